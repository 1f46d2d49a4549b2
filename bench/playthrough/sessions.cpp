// The sessions the playthrough plays, written as scripts of the headless runner.
#include "bench/playthrough/sessions.h"

#include <iterator>
#include <string>

#include "tests/support/spa_session.h"

namespace playthrough {

using play::Script;

namespace {

/// Every tool of the treatment in turn, from the first cream to the last towel (or the first `tools`).
void spa_treatment(Script& s, int tools) {
    s.wait(0.5);
    for (int tool = 1; tool <= tools; ++tool) play::spa_tool(s, tool);
    s.wait(1.5);
}

void pick_items(Script& s, const Pick* picks, size_t n, bool all, double open_wait, double item_wait) {
    for (size_t i = 0; i < n; i += all ? 1 : 3) {
        const Pick& p = picks[i];
        const std::string c = p.category;
        if (p.next_bottom_page) s.tap_node("bottom_next_button");
        s.tap_node(c + "_tab").wait(open_wait);
        if (p.second_side_page) s.tap_node("side_next_button").wait(1);
        s.tap_node(c + "_thumbs[" + std::to_string(p.item) + "]").wait(item_wait);
    }
}

const std::string kTile = "tap 400 600";
void next_page(Script& s) { s.tap_node("next_item").wait(0.6); }

}  // namespace

/// The whole first run, from the launch to the level selection after the last photo.
std::string playthrough_script(const Plan& plan) {
    Script s;
    // Loading screen, then the main menu with its settings panel and the description.
    s.wait(10.1);
    s.tap_node("toggle_item").wait(1.5).tap_node("toggle_item").wait(1.5);
    s.tap_node("description_item").wait(1).tap_node("home_item").wait(1);
    s.tap_node("play_button").wait(1);
    // Level 1: the spa.
    s.raw(kTile).wait(1.5);  // the tile's burst, then the spa
    spa_treatment(s, plan.spa_tools);
    s.raw("key back").wait(1);
    // Level 2: the makeup, every category, then the idle window compared after the praises.
    next_page(s);
    s.raw(kTile).wait(1);
    pick_items(s, kMakeupPicks, std::size(kMakeupPicks), plan.all_categories, 1, 0.8);
    s.wait(3).wait(kIdleSeconds);
    return s.text();
}

std::string after_makeup_script(const Plan& plan) {
    Script s;
    s.raw("key back").wait(1);
    // Level 3: locked; the rate-us popup opens it. Then the dress-up, every category.
    next_page(s);
    next_page(s);
    s.raw(kTile).raw("frames 2").tap_node("rate_item").raw("frames 2").raw(kTile).wait(1.5);
    pick_items(s, kDressPicks, std::size(kDressPicks), plan.all_categories, 1.2, 1.2);
    // The photo view: another background, then ten photos.
    s.tap_node("finish_button").wait(1);
    s.tap_node("bg_change_button").wait(0.9);
    for (int i = 0; i < plan.photos; ++i)
        s.tap_node("camera_button").wait(1).tap_node("close_button").raw("frames 1").wait(1);
    s.raw("key back").wait(1);
    return s.text();
}

/// The second run: into the makeup again, every category as in the first run, its idle window.
std::string second_visit_script(const Plan& plan) {
    Script s;
    next_page(s);
    s.raw(kTile).wait(1);
    pick_items(s, kMakeupPicks, std::size(kMakeupPicks), plan.all_categories, 1, 0.8);
    s.wait(3).wait(kIdleSeconds);
    return s.text();
}

}  // namespace playthrough
