// The two settings panels: the fan-out and fold, the one-second guard after a tap, the buttons'
// host calls, and the sound switch carried from screen to screen.
#include "tests/menus/menu_checks.h"

#include <cmath>

using namespace headless;
using namespace menu_checks;

namespace {

std::string menu_name(int k) { return "button_menus[" + std::to_string(k) + "]"; }

/// Expects the five menus of the last dump `step` design units apart from `home` along (dx, dy).
void expect_fanned(const Run& run, double home_x, double home_y, double dx, double dy, double step) {
    for (int k = 1; k <= 5; ++k)
        expect_at(run, menu_name(k), home_x + dx * step * (k - 1), home_y + dy * step * (k - 1), 1e-2);
}

}  // namespace

TEST(SettingsPanels, MainMenuPanelFansUpInStepsAndFoldsBack) {
    // Half a second after the tap only the first buttons have arrived (0.7 s for the first, 1.3 s for
    // the last); at 1.5 s all four stand 120 apart above the toggle.
    headless::Run run = run_script(
        "frames 2\ntap-node toggle_item\nwait 0.75\ndump\nwait 0.75\ndump\n"
        "tap-node toggle_item\nwait 1.5\ndump\n",
        opts("menu"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    const Json* early_second = dumped_node(run, 0, menu_name(2));
    const Json* early_last = dumped_node(run, 0, menu_name(5));
    ASSERT_TRUE(early_second && early_last);
    EXPECT_NEAR((*early_second)["y"].num(), 320, 1e-2);
    EXPECT_GT(std::abs((*early_last)["y"].num() - 680), 1);  // still easing (back-out overshoots)

    const std::vector<const Json*> trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), 3u);
    for (int k = 1; k <= 5; ++k) {
        const Json* open = find_node(*trees[1], menu_name(k));
        const Json* folded = find_node(*trees[2], menu_name(k));
        ASSERT_TRUE(open && folded);
        EXPECT_NEAR((*open)["x"].num(), 700, 1e-2);
        EXPECT_NEAR((*open)["y"].num(), 200 + 120 * (k - 1), 1e-2);
        EXPECT_NEAR((*folded)["y"].num(), 200, 1e-2);
    }
    EXPECT_EQ(run.count("sound", {{"file", "tap_sound.mp3"}}), 2);
}

TEST(SettingsPanels, ToggleTappedTwiceWithinASecondEndsOpen) {
    headless::Run run = run_script(
        "frames 2\ntap-node toggle_item\nwait 0.5\ntap-node toggle_item\nwait 2\ndump\n", opts("levels"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.count("sound", {{"file", "tap_sound.mp3"}}), 1);
    // The in-game panel fans to the right from (60, 960) and its toggle has turned half a round.
    expect_fanned(run, 60, 960, 1, 0, 120);
    EXPECT_NEAR((*last_node(run, "toggle_item"))["rotation"].num(), 180, 1e-3);
}

TEST(SettingsPanels, InGamePanelFoldsBackAndTurnsTheToggleBack) {
    headless::Run run = run_script(
        "frames 2\ntap-node toggle_item\nwait 1.5\ntap-node toggle_item\nwait 1.5\ndump\n", opts("levels"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    expect_fanned(run, 60, 960, 1, 0, 0);
    EXPECT_NEAR((*last_node(run, "toggle_item"))["rotation"].num(), 0, 1e-3);
}

TEST(SettingsPanels, ButtonsReachTheHost) {
    struct Case {
        const char* start;
        const char* button;
        const char* log;  // "" for none
        const char* host;
        int tap_sounds;  // toggle tap included
    };
    const Case cases[] = {
        {"menu", "rate_us_item", "RATE US", "rateUs", 2},
        {"menu", "share_item", "", "shareApp", 3},  // the main-menu panel plays its tap twice
        {"menu", "more_item", "More_games", "moreGames", 2},
        {"levels", "share_item", "", "shareApp", 2},
        {"levels", "more_item", "More_games", "moreGames", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.button);
        headless::Run run = run_script(
            "frames 2\ntap-node toggle_item\nwait 1.5\ntap-node " + std::string(c.button) + "\nwait 0.5\n",
            opts(c.start));
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        EXPECT_EQ(run.count("sound", {{"file", "tap_sound.mp3"}}), c.tap_sounds);
        const int tap = run.index_of("sound", {{"file", "tap_sound.mp3"}},
                                     run.index_of("sound", {{"file", "tap_sound.mp3"}}) + 1);
        ASSERT_GE(tap, 0);
        EXPECT_GT(run.index_of("host", {{"method", c.host}}, tap), tap);
        if (*c.log) {
            EXPECT_GT(run.index_of("log", {{"text", c.log}}, tap), tap);
        }
        // Rating from the main menu leaves the level lock alone.
        EXPECT_EQ(run.count("store", {{"key", "chack_lock_level"}, {"value", 2}}), 0);
    }
}

TEST(SettingsPanels, MenuButtonOfTheLevelScreenOpensANewLevelScreenHalfASecondLater) {
    headless::Run run =
        run_script("frames 2\ntap-node toggle_item\nwait 1.5\ntap-node menu_item\nwait 1\n", opts("levels"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"level_screen", "level_screen"}));
    const int tap = run.index_of("sound", {{"file", "tap_sound.mp3"}},
                                 run.index_of("sound", {{"file", "tap_sound.mp3"}}) + 1);
    ASSERT_GE(tap, 0);
    EXPECT_NEAR(t_of(run.last("scene")) - t_of(&run.events[size_t(tap)]), 0.5, 0.05);
}

TEST(SettingsPanels, SoundSwitchedOffStaysOffOnTheNextScreenAndComesBackOn) {
    headless::Run run = run_script(
        "frames 2\ntap-node toggle_item\nwait 1.5\ntap-node sound_item\nwait 1.2\ndump\n"
        "tap-node home_item\nframes 3\ndump\n"
        "tap-node toggle_item\nwait 1.5\ntap-node sound_item\nframes 2\ndump\n",
        opts("levels"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    // Off on the level screen: both volumes 0, the music keeps playing (no stop or pause).
    const int toggle = run.index_of("sound", {{"file", "tap_sound.mp3"}});
    const int off = run.index_of("sound", {{"file", "tap_sound.mp3"}}, toggle + 1);
    ASSERT_GE(off, 0);
    const int effects_off = run.index_of("effects-volume", {{"volume", 0}}, off);
    const int music_off = run.index_of("music", {{"op", "volume"}, {"volume", 0}}, off);
    EXPECT_GT(effects_off, off);
    EXPECT_GT(music_off, effects_off);
    EXPECT_EQ((*dumped_node(run, 0, "sound_item"))["image"].str(), "Sound-Off.png");
    EXPECT_EQ(run.count("music", {{"op", "stop"}}) + run.count("music", {{"op", "pause"}}), 0);

    // The main menu's panel is created silent and sets both volumes to 0 again.
    const int menu = run.index_of("scene", {{"class", "HelloWorld"}});
    ASSERT_GT(menu, music_off);
    const int home_click = run.index_of("sound", {{"file", "click.mp3"}}, music_off);
    EXPECT_GT(run.index_of("effects-volume", {{"volume", 0}}, home_click), home_click);
    EXPECT_GT(run.index_of("music", {{"op", "volume"}, {"volume", 0}}, home_click), home_click);
    EXPECT_EQ((*dumped_node(run, 1, "sound_item"))["image"].str(), "Sound-Off.png");

    // Back on: effects 1, music 0.5, and the switch's own tap sound after the panel's.
    const int on_tap = run.index_of("sound", {{"file", "tap_sound.mp3"}}, menu + 1);
    const int on_tap2 = run.index_of("sound", {{"file", "tap_sound.mp3"}}, on_tap + 1);
    const int on_tap3 = run.index_of("sound", {{"file", "tap_sound.mp3"}}, on_tap2 + 1);
    ASSERT_GE(on_tap3, 0);
    const int effects_on = run.index_of("effects-volume", {{"volume", 1}}, on_tap2);
    EXPECT_GT(effects_on, on_tap2);
    EXPECT_GT(run.index_of("music", {{"op", "volume"}, {"volume", 0.5}}, effects_on), effects_on);
    EXPECT_GT(on_tap3, effects_on);
    EXPECT_EQ((*dumped_node(run, 2, "sound_item"))["image"].str(), "Sound-On.png");
}

TEST(SettingsPanels, SoundSwitchedOffOnTheLevelScreenStaysOffInTheLevel) {
    headless::Run run = run_script(
        "frames 2\ntap-node toggle_item\nwait 1.5\ntap-node sound_item\nwait 1.2\n"
        "tap 400 600\nwait 1.5\ndump\n",
        opts("levels"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const int tile = run.index_of("sound", {{"file", "level_viewtap.mp3"}});
    const int spa = run.index_of("scene", {{"class", "spa_screen_playarea"}});
    ASSERT_TRUE(tile >= 0 && spa > tile);
    // The level's panel, created with the scene, sets both volumes to 0 again.
    const int effects = run.index_of("effects-volume", {{"volume", 0}}, tile);
    const int music = run.index_of("music", {{"op", "volume"}, {"volume", 0}}, tile);
    EXPECT_TRUE(effects > tile && effects < spa);
    EXPECT_TRUE(music > tile && music < spa);
    const Json* sound = last_node(run, "sound_item");
    ASSERT_TRUE(sound);
    EXPECT_EQ((*sound)["image"].str(), "Sound-Off.png");
}
