// Whole roads through the game from a fresh data directory: every menu screen, the rate-us popup and
// every level, with what the trace must show in order; and the level-4 tile starting the photo view
// from the no-choice girl.
#include "tests/menus/menu_checks.h"

using namespace headless;
using namespace menu_checks;

namespace {

// One expected event. The type must match exactly, and each listed field must equal the event's
// own value. Fields the step leaves out are ignored, so flush(), which lists none, accepts the
// next event of its type.
struct Step {
    const char* type;
    std::vector<std::pair<std::string, Json>> fields;
};

/// Expects every step in the trace in this order (other events may come between them).
void expect_in_order(const headless::Run& run, const std::vector<Step>& steps) {
    // Index of the first event not yet used up. A match moves it one past the matched event, so
    // one event can never satisfy two steps: the two showFullAd steps in a row need two separate
    // events.
    size_t from = 0;
    for (const Step& step : steps) {
        bool found = false;
        for (size_t i = from; i < run.events.size() && !found; ++i) {
            const Json& e = run.events[i];
            if (e["type"].str() != step.type) continue;
            bool all = true;
            for (const auto& [key, value] : step.fields) all = all && e[key] == value;
            if (all) {
                found = true;
                from = i + 1;
            }
        }
        // ASSERT leaves only this helper at the first missing step, and the calling test carries
        // on. The message shows the first field's value, which is enough to tell steps of the same
        // type apart, and guards against steps without fields.
        ASSERT_TRUE(found) << "missing, or out of order: " << step.type << " "
                           << (step.fields.empty() ? "" : step.fields.front().second.dump());
    }
}

// Taps a fixed point, so the tile opened is whichever one the strip has been paged to. It has to
// stay defined above kOpenAndBack, which is built from it during static initialisation.
const std::string kTile = "tap 400 600\n";
const std::string kNext = "tap-node next_item\nwait 0.6\n";
// Into a level and back with the back key once its screen has settled.
const std::string kOpenAndBack = kTile + "wait 2.5\nkey back\nframes 2\n";

Step scene(const char* cls) { return {"scene", {{"class", cls}}}; }
Step sound(const char* file) { return {"sound", {{"file", file}}}; }
Step host(const char* method) { return {"host", {{"method", method}}}; }
Step log_line(const char* text) { return {"log", {{"text", text}}}; }
Step store(const char* key, int value) { return {"store", {{"key", key}, {"value", value}}}; }
Step flush() { return {"flush", {}}; }

}  // namespace

// Each return to the level screen starts the strip at the first tile again, so the kNext count
// before a tile is its level minus one: 0, 1, 2, then 3. The first tap on level 3 only raises the
// rate-us popup. After rate_item the strip still stands there, so kOpenAndBack follows without
// paging.
TEST(Road, FreshGameThroughEveryMenuThePopupAndEveryLevel) {
    const std::string script =
        "wait 10.1\n"
        "tap-node description_item\nframes 2\ntap-node home_item\nframes 2\n"
        "tap-node play_button\nframes 2\n" +
        kOpenAndBack + kNext + kOpenAndBack + kNext + kNext + kTile +
        "frames 2\ntap-node rate_item\nframes 2\n" + kOpenAndBack + kNext + kNext + kNext + kOpenAndBack;
    headless::Run run = run_script(script);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    // clang-format off
    expect_in_order(run, {
        store("temp", 1), flush(), store("chack_lock_level", 1), flush(),
        scene("Loading_Screen"), scene("HelloWorld"),
        sound("play_btn.mp3"), host("AppLovin_FullAd"), scene("Description_screen"),
        sound("play_btn.mp3"), scene("HelloWorld"),
        sound("play_btn.mp3"), host("showFullAd"), host("showFullAd"), scene("level_screen"),
        sound("level_viewtap.mp3"), scene("spa_screen_playarea"),
        log_line("You pressed back button"), scene("level_screen"),
        sound("click.mp3"), sound("level_viewtap.mp3"), scene("Makeup_screen_playarea"),
        log_line("You pressed back button"), scene("level_screen"),
        sound("level_viewtap.mp3"), sound("click.mp3"), host("rateUs"), store("chack_lock_level", 2), flush(),
        log_line("5"),
        sound("level_viewtap.mp3"), scene("Dressup_playarea"),
        log_line("You pressed back button"), scene("level_screen"),
        sound("level_viewtap.mp3"), scene("photo_view_playarea"),
        log_line("You pressed back button"), scene("level_screen"),
    });
    // clang-format on
    EXPECT_TRUE(run.bad_lines.empty());
}

// Hair 2 is picked in the dress-up and carried to the photo view by the finish button. Entering
// again through the fourth tile must drop that pick and show hair 10.
TEST(Road, LevelFourTileStartsThePhotoViewFromTheNoChoiceGirl) {
    headless::Run run = run_script(
        "wait 1\ntap-node hair_tab\nwait 1.2\ntap-node hair_thumbs[2]\nwait 1.2\n"
        "tap-node finish_button\nframes 3\ndump\nwait 1.5\nkey back\nframes 2\n" +
            kNext + kNext + kNext + kTile + "wait 1.2\ndump\n",
        opts("dressup"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // Compares the whole scene list, so an extra or repeated scene change fails too. The two photo
    // views in it are the ones dumped: dump 0 after finish_button, dump 1 after the tile.
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"Dressup_playarea", "photo_view_playarea",
                                                     "level_screen", "photo_view_playarea"}));
    const Json* dressed = dumped_node(run, 0, "hair_layer");
    const Json* reset = dumped_node(run, 1, "hair_layer");
    ASSERT_TRUE(dressed && reset);
    EXPECT_EQ((*dressed)["image"].str(), "Hair-2_Use.png");
    EXPECT_EQ((*reset)["image"].str(), "Hair-10_Use.png");
}
