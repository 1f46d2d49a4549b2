// The bridge against an in-process host: which host method each call reaches, the log rules (found
// or not), the banner flag, and the view-scale answer the game accepts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "bridge/AdmobHelper.h"
#include "bridge/host_api.h"
#include "engine/core/log.h"
#include "scaffold/praise.h"
#include "state/globals.h"
#include "tests/bridge/bridge_cases.h"
#include "tests/bridge/trace_capture.h"

namespace {

using headless::Json;

/// Records each call; lacks the methods it is told to lack.
class FakeHost final : public bridge::HostApi {
public:
    std::vector<std::string> calls;  // "<class> <method><signature>[ <arg>]"
    // Matched by method name alone; class and signature play no part.
    std::set<std::string> lacking;
    bool lacks_all = false;
    // Starts at the value scale_view has after a reset, so a test must change it to see an answer
    // arrive.
    float scale = 1.0f;

    bool call_void(const char* c, const char* n, const char* s) override { return take(c, n, s, ""); }
    bool call_void_long(const char* c, const char* n, const char* s, int64_t arg) override {
        return take(c, n, s, " " + std::to_string(arg));
    }
    bool call_float(const char* c, const char* n, const char* s, float& result) override {
        // A lacking method leaves result untouched, so the caller keeps whatever it held before
        // the call.
        if (!take(c, n, s, "")) return false;
        result = scale;
        return true;
    }

private:
    // Shared path of the three overrides. A lacking method returns false before anything is
    // recorded, so calls holds answered calls only; the argument text is appended with its leading
    // space, or is empty.
    bool take(const char* c, const char* n, const char* s, const std::string& arg) {
        if (lacks_all || lacking.contains(n)) return false;
        calls.push_back(std::string(c) + " " + n + s + arg);
        return true;
    }
};

// The bridge's host pointer and the game's globals outlive a single test, so they are set up
// before and put back after each one.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        eng::set_log_to_stderr(false);
        reset_globals();
        bridge::set_host(&host);
    }
    void TearDown() override {
        // The host is a member of this fixture and is destroyed after TearDown; without this the
        // bridge would keep a dangling pointer.
        bridge::set_host(nullptr);
        reset_globals();
    }
    FakeHost host;
    TraceCapture trace;
};

/// The game's own log lines (the host's "not found" reports left out).
std::vector<std::string> game_logs(const std::vector<Json>& events) {
    std::vector<std::string> out;
    // A missing method adds a "host method ..." line of its own; dropping it lets the found and
    // the missing case be held to the same expected lines.
    for (const std::string& t : log_texts(events))
        if (t.rfind("host method ", 0) != 0) out.push_back(t);
    return out;
}

// A null log becomes an empty list, so such a case also proves that no line was written.
std::vector<std::string> expected_logs(const bridge_cases::Case& c) {
    return c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{};
}

TEST_F(Bridge, EveryCallReachesItsHostMethodOnTheActivityClassAndLogsItsLine) {
    for (const bridge_cases::Case& c : bridge_cases::kCases) {
        SCOPED_TRACE(c.bridge);
        host.calls.clear();
        c.call();
        std::string want = std::string(AppActivityClassName) + " " + c.method + c.signature;
        // Must match the number submitScore is given in the case table; 1234567890123 is far above
        // the 32-bit maximum of 2147483647. Another "(J)V" case would need the same argument.
        if (std::string(c.signature) == "(J)V") want += " 1234567890123";  // widened, not cut to 32 bits
        // Comparing with a one-element list also rules out a second call to the host.
        EXPECT_EQ(host.calls, std::vector<std::string>{want});

        const std::vector<Json> events = trace.take();
        ASSERT_FALSE(events.empty());
        // Being at the front, the host event is shown to come before the call's log line.
        EXPECT_EQ(events.front(), Json::object({{"frame", 0},
                                                {"t", 0},
                                                {"type", "host"},
                                                {"method", c.method},
                                                {"signature", c.signature},
                                                {"found", true}}));
        EXPECT_EQ(game_logs(events), expected_logs(c));
    }
}

TEST_F(Bridge, AMissingHostMethodIsSkippedButItsLineIsStillLogged) {
    host.lacks_all = true;
    for (const bridge_cases::Case& c : bridge_cases::kCases) {
        SCOPED_TRACE(c.bridge);
        c.call();
        const std::vector<Json> events = trace.take();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front()["found"], Json(false));
        EXPECT_EQ(events.front()["method"], Json(c.method));
        EXPECT_EQ(game_logs(events), expected_logs(c));
    }
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(Bridge, WithNoHostAtAllEveryCallIsReportedMissing) {
    bridge::set_host(nullptr);
    AdmobHelper::AppLovin_FullAd();
    AdmobHelper::getScale_View();
    const std::vector<Json> events = trace.take();
    EXPECT_EQ(game_logs(events), std::vector<std::string>{"AppLovin_FullAd CALLED"});
    // Counts host events only, skipping the log lines between them: one for each of the two calls
    // made above.
    int missing = 0;
    for (const Json& e : events) {
        if (e["type"].str() != "host") continue;
        EXPECT_EQ(e["found"], Json(false));
        ++missing;
    }
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(scale_view, 1.0f);
}

TEST_F(Bridge, TheBannerFlagFollowsOnlyCallsTheHostAnswered) {
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    AdmobHelper::hideAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing);
    // Assigning replaces the whole set, so at each step just the named method is lacking; below,
    // showAd answers again once hideAd takes its place.
    host.lacking = {"showAd"};
    AdmobHelper::showAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing) << "a host without showAd leaves the flag as it was";
    host.lacking = {"hideAd"};
    AdmobHelper::showAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    AdmobHelper::hideAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

TEST_F(Bridge, TheViewScaleIsStoredAndLoggedOnlyWhenTheHostAnswers) {
    host.lacking = {"getScaleLevel"};
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_TRUE(game_logs(trace.take()).empty()) << "no line when the host has no getScaleLevel";

    host.lacking.clear();
    host.scale = 0.75f;
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 0.75f);
    EXPECT_EQ(game_logs(trace.take()), std::vector<std::string>{"Get Scale Height 0.750000"});
}

// A scale that is not a positive finite number would squash every screen to nothing (or poison its
// transform): it is refused and logged, 1.0 stays, and the screens go on asking.
TEST_F(Bridge, AViewScaleThatIsNotPositiveAndFiniteIsRefused) {
    // NaN needs its own row because comparisons such as value <= 0 are false for it, so a plain
    // sign check would let it through. Infinity is positive and would pass one as well.
    const float kBad[] = {0.0f,
                          -0.0f,
                          -0.5f,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    for (float bad : kBad) {
        SCOPED_TRACE(bad);
        host.scale = bad;
        AdmobHelper::getScale_View();
        EXPECT_EQ(scale_view, 1.0f);
        const std::vector<std::string> logs = game_logs(trace.take());
        // Stops before logs[0] is read from an empty list, and shows that a refusal writes one
        // line, without the usual "Get Scale Height".
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].rfind("refused view scale", 0), 0u) << logs[0];
    }
    // Above 1 on purpose: positive and finite is enough, with no upper limit at 1.
    host.scale = 1.25f;
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 1.25f) << "a later good answer is taken";
}

TEST_F(Bridge, TheSharedItemCounterAsksForAFullScreenAdAtThe16thPickThenEvery15th) {
    std::vector<int> asked_at;
    for (int pick = 1; pick <= 46; ++pick) {
        // Cleared before each pick, so a non-empty list means this very pick reached the host.
        host.calls.clear();
        count_item_pick();
        if (!host.calls.empty()) asked_at.push_back(pick);
    }
    EXPECT_EQ(asked_at, (std::vector<int>{16, 31, 46}));
    // Pick 46 has just asked and the counter reads 1, not 0: the asking pick counts towards the
    // next round, which fits the gaps of 15 after a first ask at 16.
    EXPECT_EQ(FullScreen_ad, 1);
}

}  // namespace
