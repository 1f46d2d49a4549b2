// Level selection as a player meets it: the strip and its paging, the tiles opening their levels,
// the level-3 lock with the rate-us popup, and the ways back to the main menu.
#include "tests/menus/menu_checks.h"

using namespace headless;
using namespace menu_checks;

namespace {

// A point on whichever tile is shown (tiles hang from design y 900 and are 620 high).
const std::string kTapTile = "tap 400 600\n";

// Each tap is followed by 0.6 s so that the strip has come to rest before the next tap or touch.
// With n = 0 the result is empty and the script stays on the first tile.
std::string pages(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "tap-node next_item\nwait 0.6\n";
    return s;
}

/// Rates once from a fresh store in `data` (tile 3, the popup's rate button).
void rate_once(const TempDir& data) {
    // Tile 3 is two pages from the start, hence pages(2). The two frames after the tap let the
    // popup appear before its button is tapped.
    headless::Run run =
        run_script("frames 2\n" + pages(2) + kTapTile + "frames 2\ntap-node rate_item\nframes 2\n",
                   opts("levels", data.path()));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // The value ends up in the caller's folder, so later runs given the same data path start
    // unlocked. A failure here returns only from this helper.
    ASSERT_TRUE(run.find("store", {{"key", "chack_lock_level"}, {"value", 2}}));
}

}  // namespace

TEST(LevelScreen, LayoutOfTheStripAndItsButtons) {
    headless::Run run = run_script("frames 1\ndump\n", opts("levels"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    // Two full-screen advertisement requests while the screen is built, before it runs.
    const int scene = run.index_of("scene", {{"class", "level_screen"}});
    EXPECT_EQ(run.count("host", {{"method", "showFullAd"}}), 2);
    EXPECT_LT(run.index_of("host", {{"method", "showFullAd"}}), scene);
    EXPECT_TRUE(run.logged("Android full screen called"));

    const Json* strip = last_node(run, "level_strip");
    ASSERT_TRUE(strip);
    // Four tiles, each one 768-wide page: 4 * 768 = 3072.
    EXPECT_EQ((*strip)["size"], Json::array({3072.0, 1024.0}));
    EXPECT_EQ((*strip)["z"].num(), 50);
    for (int level = 1; level <= 4; ++level) {
        const std::string name = "level_tile_" + std::to_string(level);
        // Tile centres lie one page apart in strip coordinates: level 1 at 384, level 3 at 384 +
        // 768 * 2 = 1920. The anchor (0.5, 1.0) makes 900 the tile's top edge.
        expect_at(run, name, 384 + 768 * (level - 1), 900);
        const Json* tile = last_node(run, name);
        EXPECT_EQ((*tile)["anchor"], Json::array({0.5, 1.0}));
        // Without a stored rating only tile 3 is dimmed; an opacity of 150 stands for locked
        // throughout these tests.
        EXPECT_EQ((*tile)["opacity"].num(), level == 3 ? 150 : 255) << name;
    }
    // The same x as the centre of tile 3, so the lock hangs over that tile and travels with the
    // strip.
    expect_at(run, "lock_sprite", 1920, 700);
    EXPECT_EQ((*last_node(run, "lock_sprite"))["sx"].num(), 2);
    EXPECT_EQ((*last_node(run, "lock_sprite"))["z"].num(), 200);
    expect_at(run, "video_button", 700.430603, 958.25061);
    expect_at(run, "home_menu", 60, 840);
    expect_at(run, "next_menu", 700, 220);
    // There is no page before the first, so this button starts beyond the left edge while the next
    // button is in view.
    expect_at(run, "previous_menu", -70, 220);
    EXPECT_EQ((*last_node(run, "Setting_Playarea"))["z"].num(), 5);
    EXPECT_TRUE(run.logged("4.1"));
}

TEST(LevelScreen, PagingThreeTimesEachWayParksTheButtonsAtTheEnds) {
    std::string back;
    for (int i = 0; i < 3; ++i) back += "tap-node previous_item\nwait 0.6\n";
    headless::Run run = run_script("frames 2\n" + pages(3) + "dump\n" + back + "dump\n", opts("levels"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    const Json* strip = dumped_node(run, 0, "level_strip");
    ASSERT_TRUE(strip);
    // Three pages of 768 to the left: the fourth tile now fills the window.
    EXPECT_NEAR((*strip)["x"].num(), -2304, 1e-2);
    const Json* next = dumped_node(run, 0, "next_menu");
    const Json* previous = dumped_node(run, 0, "previous_menu");
    // Past the right edge of the 768-wide window, so no further page can be asked for, while the
    // previous button has come in to x 70.
    EXPECT_EQ((*next)["x"].num(), 1200);
    EXPECT_NEAR((*previous)["x"].num(), 70, 1e-3);
    EXPECT_NEAR((*previous)["y"].num(), 220, 1e-3);

    EXPECT_NEAR((*last_node(run, "level_strip"))["x"].num(), 0, 1e-2);
    // After returning, the button is parked at -200, not at the -70 it has when the screen is
    // first built; the two positions are separate values and both are checked.
    expect_at(run, "previous_menu", -200, 220);
    expect_at(run, "next_menu", 700, 220);
    // Six taps, three each way, with one click for each.
    EXPECT_EQ(run.count("sound", {{"file", "click.mp3"}}), 6);
}

TEST(LevelScreen, EachTileBurstsWhereItWasTappedAndOpensItsLevelOneSecondLater) {
    struct Case {
        int page;
        const char* scene;
        const char* particle;
    };
    const Case cases[] = {
        {0, "spa_screen_playarea", "ExplodingRing.plist"},
        {1, "Makeup_screen_playarea", "dress.plist"},
        {2, "Dressup_playarea", "Complete_Star_Blue_Particle.plist"},
        {3, "photo_view_playarea", "Complete_Star_Blue_Particle.plist"},
    };
    TempDir data;
    // Without this the tap on page 2 would open the rate-us popup instead of a level. The four
    // runs below share the folder, so one rating serves them all.
    rate_once(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // The dump at 0.3 s catches the burst while the level screen is still up. The further
        // second takes the run to 1.3 s after the tap, past the 1 s delay before the level opens.
        headless::Run run = run_script("frames 2\n" + pages(c.page) + kTapTile + "wait 0.3\ndump\nwait 1\n",
                                       opts("levels", data.path()));
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        const Json* tap = run.find("sound", {{"file", "level_viewtap.mp3"}});
        ASSERT_TRUE(tap);
        // The tile was found in strip space, the burst stands at the touch in world space.
        const Json* burst = last_node(run, "level_particle");
        ASSERT_TRUE(burst);
        EXPECT_EQ((*burst)["file"].str(), c.particle);
        // On the last page the strip stands at -2304, so the touch at 400 is 2704 in strip space.
        // Expecting 400 on every page shows that the burst does not use the strip's coordinates.
        EXPECT_NEAR((*burst)["x"].num(), 400, 1e-3);
        EXPECT_NEAR((*burst)["y"].num(), 600, 1e-3);
        EXPECT_EQ((*burst)["z"].num(), 5000);
        const Json* opened = run.find("scene", {{"class", c.scene}});
        ASSERT_TRUE(opened) << "the level did not open";
        EXPECT_NEAR(t_of(opened) - t_of(tap), 1.0, 0.05);
    }
}

TEST(LevelScreen, RatingUnlocksLevelThreeWithinAFrameAndForGood) {
    TempDir data;
    headless::Run run =
        run_script("frames 2\n" + pages(2) + kTapTile +
                       "frames 2\ndump\ntap-node rate_item\nframes 1\ndump\n" + kTapTile + "wait 1.2\n",
                   opts("levels", data.path()));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    // Locked: the tap plays its sound and opens the popup; no burst, no level.
    ASSERT_TRUE(dumped_node(run, 0, "Rate_Us_Popup_screen"));
    EXPECT_EQ((*dumped_node(run, 0, "Rate_Us_Popup_screen"))["z"].num(), 10000);
    EXPECT_FALSE(dumped_node(run, 0, "level_particle"));
    EXPECT_EQ((*dumped_node(run, 0, "level_tile_3"))["opacity"].num(), 150);

    // Rate: sound, host, store 2 and flush, then the unlock in the very next frame.
    const int click = run.index_of("sound", {{"file", "click.mp3"}},
                                   run.index_of("sound", {{"file", "level_viewtap.mp3"}}));
    // Each search starts at the event found before it, so the chain proves the order and not just
    // the presence of the events. The click is looked up after the tile's sound because the paging
    // buttons play click.mp3 as well.
    const int rate = run.index_of("host", {{"method", "rateUs"}}, click);
    const int store = run.index_of("store", {{"key", "chack_lock_level"}, {"value", 2}}, rate);
    const int flush = run.index_of("flush", {}, store);
    const int unlocked = run.index_of("log", {{"text", "5"}}, flush);
    ASSERT_TRUE(click >= 0 && rate > click && store > rate && flush > store && unlocked > flush);
    // Compares frame numbers, not times: the unlock may come in the frame of the store write or
    // the one after it.
    EXPECT_LE(frame_of(&run.events[size_t(unlocked)]) - frame_of(&run.events[size_t(store)]), 1);
    EXPECT_EQ((*dumped_node(run, 1, "level_tile_3"))["opacity"].num(), 255);
    const Json* lock = dumped_node(run, 1, "lock_sprite");
    // The lock is not removed from the tree but moved out of view; a y of 2000 lies above the
    // 1024-high strip. The popup's backdrop_menu is moved to x 2000 in the same way.
    EXPECT_EQ((*lock)["x"].num(), 2000);
    EXPECT_EQ((*lock)["y"].num(), 2000);
    EXPECT_EQ((*dumped_node(run, 1, "backdrop_menu"))["x"].num(), 2000);
    // The unlock must run once, although the screen goes on for more than a second after it.
    EXPECT_EQ(run.count("log", {{"text", "5"}}), 1);

    // The next tap opens dress-up after 1 s.
    const int second_tap = run.index_of("sound", {{"file", "level_viewtap.mp3"}}, unlocked);
    // Searched from the unlock onwards, so the first tap, which only opened the popup, cannot be
    // taken for this one.
    ASSERT_GT(second_tap, 0);
    const Json* dressup = run.find("scene", {{"class", "Dressup_playarea"}});
    ASSERT_TRUE(dressup);
    EXPECT_NEAR(t_of(dressup) - t_of(&run.events[size_t(second_tap)]), 1.0, 0.05);

    // A restart with the same data keeps the unlock: unlocked in the first frame, nothing written.
    headless::Run again =
        run_script("frames 1\ndump\n" + pages(2) + kTapTile + "wait 1.2\n", opts("levels", data.path()));
    ASSERT_EQ(again.exit_code, 0) << again.stderr_text;
    // No write of any key is accepted here: the unlock must come from reading the stored value,
    // not from storing it again.
    EXPECT_EQ(again.count("store", {}), 0);
    // The dump was taken after a single frame, so the tile may not be shown locked first and
    // lightened later.
    EXPECT_EQ((*dumped_node(again, 0, "level_tile_3"))["opacity"].num(), 255);
    EXPECT_TRUE(again.find("scene", {{"class", "Dressup_playarea"}}));
    EXPECT_EQ(again.count("tree"), 1);
}

TEST(LevelScreen, CancelKeepsTheLockAndTheNextTapShowsANewPopup) {
    // The second tap is followed by 1.2 s, longer than the 1 s a level takes to open, so a level
    // started by mistake would show up among the scenes.
    headless::Run run =
        run_script("frames 2\n" + pages(2) + kTapTile + "frames 2\ntap-node cancel_item\nframes 2\n" +
                       kTapTile + "wait 1.2\ndump\n",
                   opts("levels"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.count("store", {{"key", "chack_lock_level"}, {"value", 2}}), 0);
    EXPECT_EQ(run.count("host", {{"method", "rateUs"}}), 0);
    // Two taps on the locked tile give two popups over the run: cancelling does not stop the next
    // tap from asking again.
    EXPECT_EQ(named_count(run, "Rate_Us_Popup_screen"), 2);
    EXPECT_EQ(run.count("sound", {{"file", "level_viewtap.mp3"}}), 2);
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"level_screen"}));
    EXPECT_EQ((*last_node(run, "level_tile_3"))["opacity"].num(), 150);
}

TEST(LevelScreen, PopupIsScaledAgainOnTopOfTheScaledLevelScreen) {
    headless::Run run = run_script("frames 2\n" + pages(2) + kTapTile + "frames 3\ndump\n",
                                   opts("levels", "", {"--view-scale", "0.8"}));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_NEAR((*last_node(run, "level_screen"))["sy"].num(), 0.8, 1e-6);
    const Json* popup = last_node(run, "popup_sprite");
    ASSERT_TRUE(popup);
    // The popup sits inside the level screen, so its own 0.8 is multiplied by the screen's: 0.8 *
    // 0.8 = 0.64. A sprite 500 high would therefore stand 320 high in the world.
    EXPECT_NEAR((*popup)["world"][3].num(), (*popup)["size"][1].num() * 0.64, 1e-3);
}

TEST(LevelScreen, BackKeyAndHomeLeadToTheMainMenuOnce) {
    // The key is pressed while the popup is open, the case in which two listeners could each ask
    // for the main menu. The three frames that follow leave room for a second scene change to be
    // seen.
    headless::Run back =
        run_script("frames 2\n" + pages(2) + kTapTile + "frames 2\nkey back\nframes 3\n", opts("levels"));
    ASSERT_EQ(back.exit_code, 0) << back.stderr_text;
    // Screen and popup both hear the key; the main menu is shown once.
    EXPECT_EQ(back.count("log", {{"text", "You pressed back button"}}), 2);
    EXPECT_EQ(scenes(back), (std::vector<std::string>{"level_screen", "HelloWorld"}));

    headless::Run home = run_script("frames 2\ntap-node home_item\nframes 2\n", opts("levels"));
    ASSERT_EQ(home.exit_code, 0) << home.stderr_text;
    EXPECT_GE(home.index_of("sound", {{"file", "click.mp3"}}), 0);
    EXPECT_EQ(scenes(home), (std::vector<std::string>{"level_screen", "HelloWorld"}));
}

TEST(LevelScreen, VideoButtonLocksInputForTilesAndTheBackKey) {
    headless::Run run = run_script(
        "frames 2\ntap-node video_button\n" + kTapTile + "key back\nwait 1\n" + kTapTile + "frames 2\n",
        opts("levels"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.count("host", {{"method", "displayVideoAds"}}), 1);
    const int off = run.index_of("input", {{"enabled", false}});
    ASSERT_GE(off, 0);
    // The tile tap and the back key during the lock are lost; the tap after it counts.
    EXPECT_FALSE(run.logged("You pressed back button"));
    // Holds for the last tap too: the run ends two frames after it, well before the 1 s delay
    // would open the level.
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"level_screen"}));
    // The script taps the tile twice, so a single sound means one tap was lost. The comparison
    // after it shows which: the sound comes after input was enabled again.
    EXPECT_EQ(run.count("sound", {{"file", "level_viewtap.mp3"}}), 1);
    EXPECT_GT(run.index_of("sound", {{"file", "level_viewtap.mp3"}}),
              run.index_of("input", {{"enabled", true}}, off));
}
