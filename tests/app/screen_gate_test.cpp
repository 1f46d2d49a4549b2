// The screen gate: a host that fetches a screen's files while the game runs (the browser's packs) keeps
// the way on from building a screen whose files are not in yet. The screen is held, once in the trace,
// and built as soon as the host says its files are there; without a gate (native, headless) nothing
// ever waits and nothing is traced.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/trace.h"
#include "scaffold/screen.h"

namespace {

int g_built = 0;
bool g_ready = false;

eng::Scene* build_nothing() {
    ++g_built;
    return nullptr;
}
bool files_ready(ScreenRoute) { return g_ready; }
const char* class_of(ScreenRoute route) {
    return route == ScreenRoute::spa ? "spa_screen_playarea" : "level_screen";
}

/// Routes to two counting factories, a gate as given, and the trace into a string, for one test.
class Gate : public ::testing::Test {
protected:
    void SetUp() override {
        spa_ = screen_route(ScreenRoute::spa);
        levels_ = screen_route(ScreenRoute::level_screen);
        set_screen_route(ScreenRoute::spa, &build_nothing);
        set_screen_route(ScreenRoute::level_screen, &build_nothing);
        g_built = 0;
        g_ready = false;
        out_ = std::tmpfile();
        eng::Trace::set_output(out_);
    }
    void TearDown() override {
        eng::Trace::set_output(nullptr);
        std::fclose(out_);
        screen_gate() = {};
        go_to_held();  // nothing is left held for the next test
        set_screen_route(ScreenRoute::spa, spa_);
        set_screen_route(ScreenRoute::level_screen, levels_);
    }
    std::string trace() {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    ScreenFactory spa_ = nullptr, levels_ = nullptr;
    std::FILE* out_ = nullptr;
};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(Gate, AScreenWhoseFilesAreNotInIsHeldOnceInTheTraceAndBuiltWhenTheyAre) {
    screen_gate() = {.ready = &files_ready, .class_name = &class_of};
    go_to(ScreenRoute::spa);
    go_to(ScreenRoute::spa);  // the player taps again while it waits
    go_to_held();             // a frame asks again: still not there
    EXPECT_EQ(g_built, 0);
    EXPECT_EQ(held_screen(), ScreenRoute::spa);
    // Another way on while one waits: that one is held instead.
    go_to(ScreenRoute::level_screen);
    EXPECT_EQ(held_screen(), ScreenRoute::level_screen);

    g_ready = true;
    go_to_held();
    EXPECT_EQ(g_built, 1);
    EXPECT_EQ(held_screen(), ScreenRoute::none);
    go_to_held();  // nothing held: nothing built
    EXPECT_EQ(g_built, 1);

    const std::string text = trace();
    EXPECT_EQ(count(text, "\"type\":\"wait\""), 2u) << text;
    const size_t spa = text.find("\"type\":\"wait\",\"class\":\"spa_screen_playarea\"}");
    const size_t levels = text.find("\"type\":\"wait\",\"class\":\"level_screen\"}");
    EXPECT_NE(spa, std::string::npos) << text;
    EXPECT_NE(levels, std::string::npos) << text;
    EXPECT_LT(spa, levels);
}

TEST_F(Gate, WithoutAGateEveryScreenIsBuiltAtOnceAndNothingIsTraced) {
    go_to(ScreenRoute::spa);
    go_to(ScreenRoute::level_screen);
    EXPECT_EQ(g_built, 2);
    EXPECT_EQ(held_screen(), ScreenRoute::none);
    EXPECT_EQ(trace(), "");
}

}  // namespace
