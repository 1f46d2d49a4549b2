// Start-up as the player meets it: the display chosen from the frame, the music, the first-run keys,
// and the host going to the background and back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless.h"

namespace {

using namespace headless;

// Runs short scripts through the headless game and judges each launch by the events it recorded,
// the last tree it dumped and the store file it left behind. Each run_script call is a launch of
// its own, so state passes from one launch to the next only when both are given the same data_dir.
// Tests about stored keys therefore keep one TempDir and read or write the file of this name in it
// between launches. The others look at a single run, where the order of events matters as much as
// their content.
constexpr const char* kStoreFile = "vantaris.store";

/// The size of the running screen's layer: the window size every screen reads.
Json screen_size(const headless::Run& run) {
    // Only a dump command records a tree, so a script without one yields an empty Json here and
    // the size comparison fails instead of a null pointer being followed.
    const Json* tree = run.last("tree");
    if (!tree) return {};
    // Relies on the running screen being the root's first child.
    return (*tree)["root"]["children"][0]["size"];
}

struct FrameRow {
    const char* frame;
    float window_w, window_h;
    bool stretched;  // 768 x 1024 set show-all, then exact-fit ("corvin and")
};

TEST(Display, TheFrameSizeChoosesTheDesignResolutionByExactMatch) {
    // The near misses carry the rule: 640x1136 maps to 320x568, but 641x1136 and 640x1137, one
    // pixel off, fall back to 768x1024. 568x320 falls back too, so a turned frame is not matched
    // by swapping its sides.
    const FrameRow rows[] = {
        {"320x568", 320, 568, false},  {"640x1136", 320, 568, false},  {"320x480", 320, 480, false},
        {"640x960", 320, 480, false},  {"1080x1920", 768, 1024, true}, {"641x1136", 768, 1024, true},
        {"640x1137", 768, 1024, true}, {"568x320", 768, 1024, true},   {"768x1024", 768, 1024, true},
    };
    for (const FrameRow& row : rows) {
        SCOPED_TRACE(row.frame);
        const headless::Run run = run_script("frames 1\ndump\n", {.frame = row.frame});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        EXPECT_EQ(screen_size(run), Json::array({row.window_w, row.window_h}));
        EXPECT_EQ(run.logged("corvin and"), row.stretched);
    }
}

TEST(Startup, TheLaunchTracesTheStartHookTheMusicTheKeysAndTheFirstScene) {
    const headless::Run run = run_script("frames 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // One hook event plus the ten wanted below; the loop indexes up to events[10], so a shorter
    // run has to stop here.
    ASSERT_GE(run.events.size(), 11u);
    // Compared by type and tag alone, which leaves the hook's other fields free to change.
    const Json& hook = run.events[0];
    EXPECT_EQ(hook["type"], Json("platform-log"));
    EXPECT_EQ(hook["tag"], Json("main"));
    // Order is part of the expectation: each store is followed by its own flush, temp goes before
    // chack_lock_level, and the scene comes last, on frame 1.
    const std::vector<Json> want = {
        Json::object({{"frame", 0}, {"t", 0}, {"type", "log"}, {"text", "corvin and"}}),
        Json::object({{"frame", 0},
                      {"t", 0},
                      {"type", "music"},
                      {"op", "play"},
                      {"file", "Duskfair.mp3"},
                      {"loop", true}}),
        Json::object({{"frame", 0}, {"t", 0}, {"type", "music"}, {"op", "volume"}, {"volume", 0.5}}),
        Json::object({{"frame", 0}, {"t", 0}, {"type", "effects-volume"}, {"volume", 1}}),
        Json::object({{"frame", 0}, {"t", 0}, {"type", "store"}, {"key", "temp"}, {"value", 1}}),
        Json::object({{"frame", 0}, {"t", 0}, {"type", "flush"}}),
        Json::object({{"frame", 0}, {"t", 0}, {"type", "store"}, {"key", "chack_lock_level"}, {"value", 1}}),
        Json::object({{"frame", 0}, {"t", 0}, {"type", "flush"}}),
        Json::object({{"frame", 0}, {"t", 0}, {"type", "input"}, {"enabled", true}}),
        Json::object({{"frame", 1}, {"t", 0}, {"type", "scene"}, {"class", "Loading_Screen"}}),
    };
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(run.events[i + 1], want[i]) << "event " << i + 1;
    // The two are the play and the volume event listed above.
    EXPECT_EQ(run.count("music"), 2) << "the music is started once and never stopped";
}

TEST(Startup, TheFirstRunKeysAreWrittenOnceAndAStoredTwoSurvivesRestarts) {
    TempDir data;
    const headless::Run first = run_script("frames 1\n", {.data_dir = data.path()});
    ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
    EXPECT_EQ(first.count("store"), 2);
    // The whole text is compared, so the header and the key order count: chack_lock_level comes
    // first in the file although temp was stored first.
    EXPECT_EQ(read_file(data.file(kStoreFile)), "vantaris-store 1\nchack_lock_level=1\ntemp=1\n");

    const headless::Run second = run_script("frames 1\n", {.data_dir = data.path()});
    EXPECT_EQ(second.count("store"), 0) << "a later launch writes nothing";
    EXPECT_EQ(second.count("flush"), 0);

    // The rate-us popup's 2 (written here by hand) is kept by every later launch.
    write_file(data.file(kStoreFile), "vantaris-store 1\nchack_lock_level=2\ntemp=1\n");
    // Two launches, so that a change which only shows on the launch after it was made is caught as
    // well.
    for (int launch = 0; launch < 2; ++launch) {
        const headless::Run again = run_script("frames 1\n", {.data_dir = data.path()});
        EXPECT_EQ(again.count("store"), 0);
    }
    EXPECT_EQ(read_file(data.file(kStoreFile)), "vantaris-store 1\nchack_lock_level=2\ntemp=1\n");
}

TEST(Startup, AStoreWithTempButNoLockKeyIsLeftAsItIs) {
    TempDir data;
    // temp alone marks the first run as done: chack_lock_level is absent, yet the launch does not
    // add it.
    write_file(data.file(kStoreFile), "vantaris-store 1\ntemp=1\n");
    const headless::Run run = run_script("frames 1\n", {.data_dir = data.path()});
    EXPECT_EQ(run.count("store"), 0);
    EXPECT_EQ(read_file(data.file(kStoreFile)), "vantaris-store 1\ntemp=1\n");
}

TEST(Startup, GoingToTheBackgroundFreezesTheSceneAndTouchesNothingElse) {
    const headless::Run run =
        run_script("wait 1\ndump\nbackground\nwait 3\ndump\nforeground\nframes 1\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const std::vector<const Json*> dumps = run.of_type("tree");
    ASSERT_EQ(dumps.size(), 3u);
    // Only the roots are compared, since the events' own fields, such as the frame number, may
    // differ between dumps.
    EXPECT_EQ((*dumps[0])["root"], (*dumps[1])["root"]) << "nothing moves while in the background";
    EXPECT_FALSE((*dumps[1])["root"] == (*dumps[2])["root"]) << "the animations go on after coming back";
    // Index of the first dump, taken just before the background command; the searches below start
    // there, and -1 means nothing was found.
    const int since = run.index_of("tree");
    EXPECT_EQ(run.index_of("music", {}, since), -1);
    EXPECT_EQ(run.index_of("store", {}, since), -1);
    EXPECT_EQ(run.index_of("scene", {}, since), -1);
    EXPECT_EQ(run.count("music"), 2);
}

}  // namespace
