// The trace writer (numbers that read back exactly, escaped strings, one event per line), the log
// lines that reach it, and the seeded random source.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"

namespace {

/// Everything written to a temporary stream by `write`.
template <class F>
std::string written(F write) {
    std::FILE* f = std::tmpfile();
    // The callback gets the stream on loan: it must not close it, and must let go of it before
    // returning, because it is closed below.
    write(f);
    std::fflush(f);
    std::rewind(f);
    std::string text;
    // An int is needed to tell EOF from a byte of 0xff.
    for (int ch; (ch = std::fgetc(f)) != EOF;) text.push_back(char(ch));
    std::fclose(f);
    return text;
}

template <class T>
std::string json_of(T v) {
    // The value stands alone, outside any object or array, so the text is the bare number or
    // string with no commas around it. Taking v by value turns a string literal into a const
    // char*.
    return written([&](std::FILE* f) {
        eng::JsonWriter w(f);
        w.value(v);
    });
}

struct FloatCase {
    float value;
    const char* json;
};

// The expected text is the fewest digits that read back to the same float. 204.8f is really
// 204.8000030517578125, and widening it to double before printing would show those extra digits.
// Negative zero keeps its sign.
const FloatCase kFloats[] = {
    {204.8f, "204.8"},         {0.1f, "0.1"},    {1.0f, "1"},     {0.0f, "0"},
    {-0.5f, "-0.5"},           {768.0f, "768"},  {0.8f, "0.8"},   {1.1f, "1.1"},
    {60.431f, "60.431"},       {1e-7f, "1e-07"}, {3e9f, "3e+09"}, {-0.0f, "-0"},
    {123456.79f, "123456.79"},
};

TEST(Json, FloatsInTheirShortestForm) {
    for (const FloatCase& c : kFloats) EXPECT_EQ(json_of(c.value), c.json) << c.value;
}

TEST(Json, NumbersReadBackExactly) {
    // A spread of floats over many magnitudes, and doubles such as the trace's game time.
    for (float f = 1e-6f; f < 1e7f; f *= 1.37f) {
        // Dividing by 3 gives values with no short decimal form, which need nearly all the digits
        // a float can take.
        const float v = f / 3;
        EXPECT_EQ(std::strtof(json_of(v).c_str(), nullptr), v) << json_of(v);
    }
    for (int frame = 1; frame < 2000; frame += 7) {
        // The same time rule as the director's: frame 1 is at 0 and frame 2 at 1/60.
        const double t = (frame - 1) / 60.0;
        EXPECT_EQ(std::strtod(json_of(t).c_str(), nullptr), t) << json_of(t);
    }
}

// The browser build's C++ library lacks std::to_chars for floating point; its stand-in must write
// every number exactly as the native trace does (random bit patterns, powers of ten and two, the ends).
template <class T, class Bits>
void expect_same_as_to_chars(std::initializer_list<T> edges) {
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 bits(7);
    std::vector<T> values(edges);
    for (int i = 0; i < 40000; ++i) {
        // For float the cast keeps the low 32 of the 64 random bits; for double it keeps them all.
        // Random bits reach every exponent, which evenly spread numbers would not.
        const Bits b = static_cast<Bits>(bits());
        T v;
        std::memcpy(&v, &b, sizeof v);
        // Infinities and NaN are left out because JsonWriter writes them as null, so they have no
        // digits to compare.
        if (std::isfinite(v)) values.push_back(v);
    }
    for (int e = -45; e <= 40; ++e) values.push_back(static_cast<T>(std::pow(10.0, e)));
    // At a power of two the gap to the next lower number is half the gap to the next higher one, a
    // classic trap for shortest-digit code. For float, 2^-149 is the smallest value above zero and
    // 2^-150 rounds to 0.
    for (int e = -150; e <= 127; ++e) values.push_back(std::ldexp(T(1), e));
    // Sixteenths are exact in binary and tenths are not, so the sums mix short and long forms: i =
    // 3 gives 0.1875 + 0.3, about 0.4875.
    for (int i = -1000; i <= 1000; ++i) values.push_back(static_cast<T>(i) / T(16) + T(i) * T(0.1));
    for (const T v : values) {
        char want[64], got[64];
        // std::to_chars writes no closing zero byte, so the string is built up to the end pointer
        // it returns. The longest double form has 24 characters, well within 64.
        const std::string expected(want, std::to_chars(want, want + sizeof want, v).ptr);
        const std::string actual(got, eng::shortest_chars(got, v));
        ASSERT_EQ(actual, expected) << "bits of " << expected;
    }
}

TEST(Json, ShortestFormsWithoutTheLibraryMatchIt) {
    // The edges include the smallest subnormal double, 5e-324, and the smallest normal one,
    // 2.2250738585072014e-308, where the precision changes.
    expect_same_as_to_chars<double, uint64_t>({0.0, -0.0, 1e308, 5e-324, 2.2250738585072014e-308,
                                               std::numeric_limits<double>::max(), 0.1,
                                               123456789012345680.0});
    expect_same_as_to_chars<float, uint32_t>(
        {0.0f, -0.0f, 1e38f, 1e-45f, std::numeric_limits<float>::max(), 204.8f, 16777216.0f, 1e-7f});
}

TEST(Json, NonFiniteNumbersAreNull) {
    EXPECT_EQ(json_of(std::numeric_limits<float>::quiet_NaN()), "null");
    EXPECT_EQ(json_of(std::numeric_limits<double>::infinity()), "null");
}

TEST(Json, IntegersAndBooleans) {
    // This is -(2^53 + 1), which a double cannot hold: passing through one would change the last
    // digit to 2.
    EXPECT_EQ(json_of(int64_t{-9007199254740993}), "-9007199254740993");
    EXPECT_EQ(json_of(uint64_t{42}), "42");
    EXPECT_EQ(json_of(7u), "7");
    EXPECT_EQ(json_of(true), "true");
}

TEST(Json, StringsAreEscaped) {
    EXPECT_EQ(json_of(std::string_view("a\"b\\c\nd\te\x01 f")), "\"a\\\"b\\\\c\\nd\\te\\u0001 f\"");
    EXPECT_EQ(json_of("fonts/Marker Felt.ttf"), "\"fonts/Marker Felt.ttf\"");
    EXPECT_EQ(json_of("caf\xc3\xa9"), "\"caf\xc3\xa9\"") << "UTF-8 passes through";
}

TEST(Json, NestedObjectsAndArrays) {
    const std::string text = written([](std::FILE* f) {
        eng::JsonWriter w(f);
        w.begin_object();
        w.field("name", "a");
        w.key("anchor");
        w.begin_array();
        w.value(0.5f);
        w.value(1.0f);
        w.end_array();
        w.key("children");
        w.begin_array();
        w.begin_object();
        w.end_object();
        w.begin_object();
        w.field("x", 1);
        w.end_object();
        w.end_array();
        w.key("none");
        w.null();
        w.end_object();
        // The newline also starts a new top-level value: the object after it gets no comma before
        // it.
        w.newline();
        w.begin_object();
        w.end_object();
    });
    EXPECT_EQ(text, "{\"name\":\"a\",\"anchor\":[0.5,1],\"children\":[{},{\"x\":1}],\"none\":null}\n{}");
}

// ---- Trace events and log lines ----------------------------------------------------------------

TEST(Trace, EventsCarryFrameTimeAndType) {
    eng::Director& d = eng::Director::instance();
    d.reset();
    const std::string text = written([&](std::FILE* f) {
        eng::Trace::set_output(f);
        EXPECT_TRUE(eng::Trace::on());
        eng::Trace::event("flush").end();
        d.frame(1.0f / 60);
        d.frame(1.0f / 60);
        eng::Trace::event("sound").field("file", std::string("a.mp3")).field("loop", false).end();
        // The trace must drop the stream before written() closes it, or a later event would write
        // to a closed file.
        eng::Trace::set_output(nullptr);
    });
    EXPECT_FALSE(eng::Trace::on());
    EXPECT_EQ(
        text,
        "{\"frame\":0,\"t\":0,\"type\":\"flush\"}\n"
        "{\"frame\":2,\"t\":0.016666666666666666,\"type\":\"sound\",\"file\":\"a.mp3\",\"loop\":false}\n");
    d.reset();
}

TEST(Trace, AnEventBegunInsideAnotherFollowsIt) {
    eng::Director::instance().reset();
    eng::set_log_to_stderr(false);
    const std::string text = written([&](std::FILE* f) {
        eng::Trace::set_output(f);
        eng::TraceEvent tree = eng::Trace::event("tree");
        tree.field("a", 1);
        // The tree event is still open here. The log event must wait until it ends, or its text
        // would land in the middle of the tree's line.
        eng::log("from inside");
        tree.field("b", 2).end();
        eng::Trace::event("flush").end();
        eng::Trace::set_output(nullptr);
    });
    eng::set_log_to_stderr(true);
    EXPECT_EQ(text,
              "{\"frame\":0,\"t\":0,\"type\":\"tree\",\"a\":1,\"b\":2}\n"
              "{\"frame\":0,\"t\":0,\"type\":\"log\",\"text\":\"from inside\"}\n"
              "{\"frame\":0,\"t\":0,\"type\":\"flush\"}\n");
}

TEST(Trace, WithoutOutputNothingIsWritten) {
    eng::Trace::set_output(nullptr);
    eng::TraceEvent e = eng::Trace::event("log");
    // With no output the event has no writer, yet field() and end() can still be called, so
    // callers need not ask Trace::on() first.
    EXPECT_EQ(e.writer(), nullptr);
    e.field("text", "x").end();
}

TEST(Log, LinesReachTheTraceFormatted) {
    eng::Director::instance().reset();
    eng::set_log_to_stderr(false);
    // Long enough to show a message cut off by a small fixed formatting buffer.
    const std::string long_text(3000, 'x');
    const std::string text = written([&](std::FILE* f) {
        eng::Trace::set_output(f);
        eng::log("x= %f  y = %f", 1.5, 204.8);
        eng::log("%s", long_text.c_str());
        eng::platform_log(eng::LogPriority::debug, "main", "start %d", 3);
        eng::Trace::set_output(nullptr);
    });
    eng::set_log_to_stderr(true);
    EXPECT_EQ(text,
              "{\"frame\":0,\"t\":0,\"type\":\"log\",\"text\":\"x= 1.500000  y = 204.800000\"}\n"
              "{\"frame\":0,\"t\":0,\"type\":\"log\",\"text\":\"" +
                  long_text +
                  "\"}\n"
                  "{\"frame\":0,\"t\":0,\"type\":\"platform-log\",\"tag\":\"main\",\"text\":\"start 3\"}\n");
}

// ---- Random ------------------------------------------------------------------------------------

TEST(Random, SeededSequencesRepeat) {
    eng::Random& r = eng::Random::instance();
    // Scripted values are handed out before generated ones, so any left by another test would
    // upset the sequences.
    r.clear_scripted();
    auto draw = [&](uint64_t seed) {
        r.seed(seed);
        std::vector<uint32_t> v;
        for (int i = 0; i < 16; ++i) v.push_back(r.next());
        return v;
    };
    EXPECT_EQ(draw(1), draw(1));
    EXPECT_NE(draw(1), draw(2));
    const std::vector<uint32_t> one = draw(1);
    // A generator stuck on one value would pass the repeat check above, so two neighbours are
    // compared too.
    EXPECT_NE(one[0], one[1]);
}

TEST(Random, ScriptedValuesComeFirstInOrder) {
    eng::Random& r = eng::Random::instance();
    r.clear_scripted();
    r.seed(5);
    const uint32_t first = r.next();
    r.seed(5);
    r.push_scripted(2);
    // Zero is a value like any other here, not a sign that the script is empty.
    r.push_scripted(0);
    EXPECT_EQ(r.next(), 2u);
    EXPECT_EQ(r.next(), 0u);
    EXPECT_EQ(r.scripted_count(), 0u);
    // The scripted draws did not move the generator: after reseeding with 5, the third call gives
    // what was its first number.
    EXPECT_EQ(r.next(), first) << "the generator goes on where it was";
}

}  // namespace
