// The main menu as a player meets it: its buttons, the late back key and more-games request, the
// video button's input lock and the description screen round trip.
#include "tests/menus/menu_checks.h"

using namespace headless;
using namespace menu_checks;

TEST(MainMenu, LayoutStandsWhereTheTitleScreenIsDrawn) {
    headless::Run run = run_script("frames 1\ndump\n", opts("menu"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    struct Row {
        const char* name;
        double x, y;
        int z;
    };
    const Row rows[] = {
        {"background", 384, 512, 0},
        {"title", 431.920868, 870.440857, 0},
        {"character", 271, 360, 0},
        {"play_button", 384, 200, 0},
        {"video_button", 100, 200, 0},
        {"description_menu", 75.506287, 940.273621, 100},
        {"page_menu", 75.506287, 768.273621, 100},
        {"Baby_setting_panel", 0, 0, 5},
    };
    for (const Row& row : rows) {
        expect_at(run, row.name, row.x, row.y);
        const Json* node = last_node(run, row.name);
        ASSERT_TRUE(node);
        EXPECT_EQ((*node)["z"].num(), row.z) << row.name;
    }
    EXPECT_EQ((*last_node(run, "description_item"))["image"].str(), "Description.png");
    EXPECT_EQ((*last_node(run, "page_item"))["image"].str(), "FaceBook_sharing.png");
    EXPECT_EQ((*last_node(run, "character"))["image"].str(), "Character-1.png");
}

TEST(MainMenu, BackKeyWorksOnlyAfterTheMoreGamesRequestOneSecondIn) {
    headless::Run run = run_script("wait 0.5\nkey back\nwait 0.6\nkey back\nframes 1\n", opts("menu"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    const Json* more = run.find("host", {{"method", "moreGames"}});
    ASSERT_TRUE(more);
    // A frame's "t" is its start: the timer that reaches 1 s in frame 60 shows t = 59 / 60.
    EXPECT_NEAR(t_of(more), 1.0, 0.02);
    // The first press (0.5 s) is not heard at all; the second reaches the exit dialog.
    EXPECT_EQ(run.count("log", {{"text", "You pressed back button"}}), 1);
    EXPECT_EQ(run.count("host", {{"method", "extiDialog"}}), 1);
    EXPECT_GT(t_of(run.find("host", {{"method", "extiDialog"}})), t_of(more));
}

TEST(MainMenu, PlayOpensLevelSelectionAndComingBackAsksForMoreGamesAgain) {
    headless::Run run =
        run_script("frames 2\ntap-node play_button\nframes 2\ntap-node home_item\nwait 1.2\n", opts("menu"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    EXPECT_EQ(scenes(run), (std::vector<std::string>{"HelloWorld", "level_screen", "HelloWorld"}));
    const int play = run.index_of("sound", {{"file", "play_btn.mp3"}});
    ASSERT_GE(play, 0);
    EXPECT_LT(play, run.index_of("scene", {{"class", "level_screen"}}));
    // Left before its first second, the first menu never asked; the second one did, 1 s in.
    ASSERT_EQ(run.count("host", {{"method", "moreGames"}}), 1);
    const double back_at = t_of(run.last("scene", {{"class", "HelloWorld"}}));
    EXPECT_NEAR(t_of(run.find("host", {{"method", "moreGames"}})) - back_at, 1.0, 0.05);
}

TEST(MainMenu, VideoButtonLocksAllInputForPointEightSeconds) {
    headless::Run run = run_script(
        "frames 2\ntap-node video_button\ntap-node play_button\nwait 1\ntap-node play_button\nframes 2\n",
        opts("menu"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    const int click = run.index_of("sound", {{"file", "click.mp3"}});
    const int video = run.index_of("host", {{"method", "displayVideoAds"}});
    const int off = run.index_of("input", {{"enabled", false}});
    const int on = run.index_of("input", {{"enabled", true}}, off);
    ASSERT_TRUE(click >= 0 && video > click && off > video && on > off);
    EXPECT_NEAR(t_of(&run.events[size_t(on)]) - t_of(&run.events[size_t(off)]), 0.8, 0.05);
    // The tap during the lock did nothing; the one after it opened the levels.
    EXPECT_EQ(run.count("sound", {{"file", "play_btn.mp3"}}), 1);
    EXPECT_GT(run.index_of("sound", {{"file", "play_btn.mp3"}}), on);
    EXPECT_TRUE(run.find("scene", {{"class", "level_screen"}}));
}

TEST(MainMenu, PageButtonOpensTheHostPage) {
    headless::Run run = run_script("frames 2\ntap-node page_item\nframes 1\n", opts("menu"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const int sound = run.index_of("sound", {{"file", "play_btn.mp3"}});
    ASSERT_GE(sound, 0);
    EXPECT_GT(run.index_of("host", {{"method", "facebook_page"}}), sound);
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"HelloWorld"}));
}
