// Headless sessions of the makeup level: the category pages, opening categories onto the side panel,
// the side pages, putting items on the girl with their praise, and the advertisement count that the
// makeup shares with the dress-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/headless.h"

using namespace headless;

namespace {

using Heights = std::array<double, 10>;
using Column = std::array<double, 5>;

// What the player should see of each category, written out independently of the game's own tables.
struct Category {
    // The key is also compared by text in the tests: "hair", "eyelash" and "necklace" select
    // special expectations, so renaming one of them here silently switches that branch off.
    const char* key;  // "lens": lens_tab, lens_thumbs, lens_layer
    int page;         // bottom page of its button
    double thumb_scale;
    Heights rest;
    const char* open_sound;
    Column opened;    // items 1-5 right after the category opens
    double next_y;    // side next button after the opening
    // Also expected of categories that have not been opened yet: once lens opens, necklace item 1
    // is looked for at its leaving height 810, no longer at its rest height 780.
    Heights leave;    // where the ten items go when another category opens
    bool snaps_back;  // placed at once at its rest heights instead of sliding
    // The two side page moves, each array in slot order: on forward, items 6-10 arrive at fwd_in
    // and items 1-5 leave to fwd_out; on back, items 1-5 return to back_in and items 6-10 leave to
    // back_out.
    Column fwd_in, fwd_out, back_in, back_out;
    // Where items 6-10 stand after paging back. Both values in use, 1500 and the lens's 7150, lie
    // right of the 768 wide design, so the items are out of view either way.
    double back_out_x;
    // File name pattern with exactly one %d for the item number; item_file() fills it in and
    // relies on the %d being there.
    const char* item_image;
    // Equals thumb_scale except for the earring, which is made at 1 and ends its pulse at 0.7.
    double pulse_end;
    double pulse_shrink;  // the thumbnail's scale 0.2 s into its pulse, before it ends on pulse_end
};

// Entry 0 belongs to item 1, so readers index with i - 1. The four rest rows differ only in items
// 1, 2 and 10, which makes them easy to mix up.
constexpr Heights kRestA{770, 605, 580, 480, 380, 280, 780, 680, 580, 580};
constexpr Heights kRestLash{770, 605, 580, 480, 380, 280, 780, 680, 580, 480};
constexpr Heights kRestLips{780, 680, 580, 480, 380, 280, 780, 680, 580, 580};
constexpr Heights kRestB{780, 680, 580, 480, 380, 280, 780, 680, 580, 480};
// Leaving heights, again with item 1 first. The short and long rows differ only in item 10, which
// goes to 510 or 465.
constexpr Heights kLeaveLens{810, 710, 610, 510, 510, 810, 710, 610, 510, 510};
constexpr Heights kLeaveShort{810, 710, 610, 510, 410, 310, 810, 710, 610, 510};
constexpr Heights kLeaveLong{810, 710, 610, 510, 410, 310, 810, 710, 610, 465};
// The five slots on the side panel, top to bottom, 115 apart: 925, 810, 695, 580, 465. Rows that
// deviate by a few units are written out in the table instead of using this one.
constexpr Column kIn{925, 810, 695, 580, 465};

// In the order a player meets them on the bottom pages.
const Category kCategories[] = {
    {"lens",
     1,
     1,
     kRestA,
     "tap_sound.mp3",
     kIn,
     370,
     kLeaveLens,
     false,
     kIn,
     {810, 710, 610, 510, 410},
     kIn,
     {925, 810, 695, 580, 580},
     7150,
     "Lence %d_Use.png",
     1.0,
     0.8},
    {"eyelash",
     1,
     0.8,
     kRestLash,
     "tap_sound.mp3",
     {915, 810, 695, 580, 465},
     375,
     kLeaveShort,
     false,
     {920, 810, 695, 580, 465},
     {770, 605, 455, 295, 380},
     {915, 810, 695, 580, 465},
     {705, 590, 483, 381, 240},
     1500,
     "Eye Lash %d_Use.png",
     0.8,
     0.5},
    {"eyeshadow",
     1,
     0.7,
     kRestB,
     "tap_sound.mp3",
     kIn,
     375,
     kLeaveShort,
     false,
     kIn,
     {800, 650, 524, 414, 265},
     kIn,
     {800, 650, 524, 390, 265},
     1500,
     "Eye Shadow %d_Use.png",
     0.7,
     0.5},
    {"hair",
     2,
     0.6,
     kRestA,
     "tap_sound.mp3",
     kIn,
     375,
     kRestA,
     true,
     {915, 800, 685, 570, 455},
     {780, 680, 580, 480, 380},
     kIn,
     {800, 650, 524, 390, 265},
     1500,
     "makeupHair %d_Use.png",
     0.6,
     0.5},
    {"lips",
     2,
     1,
     kRestLips,
     "tap_sound.mp3",
     kIn,
     375,
     kLeaveLong,
     false,
     kIn,
     {780, 680, 580, 480, 380},
     kIn,
     {780, 780, 680, 580, 465},
     1500,
     "Lips %d_Use.png",
     1.0,
     0.5},
    {"blusher",
     2,
     1,
     kRestB,
     "tap_sound.mp3",
     kIn,
     375,
     kLeaveShort,
     false,
     kIn,
     {790, 650, 518, 376, 248},
     kIn,
     {730, 620, 500, 370, 260},
     1500,
     "Blusher %d_Use.png",
     1.0,
     0.5},
    {"earring",
     3,
     1,
     kRestB,
     "click.mp3",
     kIn,
     375,
     kLeaveLong,
     false,
     kIn,
     {790, 650, 518, 376, 248},
     kIn,
     {730, 620, 500, 370, 260},
     1500,
     "Earing %d_Use.png",
     0.7,
     0.5},
    {"necklace",
     3,
     0.5,
     kRestB,
     "tap_sound.mp3",
     kIn,
     375,
     kLeaveLong,
     false,
     {915, 810, 695, 580, 450},
     {790, 650, 518, 376, 248},
     {920, 810, 695, 580, 465},
     {730, 620, 500, 370, 260},
     1500,
     "Neckless %d_Use.png",
     0.5,
     0.3},
};

// Opening hair puts the eye-lash items back at once, item 10 at 580 rather than its rest height.
constexpr Heights kLashWhenHairOpens{770, 605, 580, 480, 380, 280, 780, 680, 580, 580};

// Wide enough for float rounding, yet far below the smallest differences the tests tell apart,
// such as the next button at 725.437 after an opening and 726.437 after paging back.
constexpr double kEps = 1e-3;

// Builds the node names the script and the tree lookups share: name("lens", "tab") gives
// "lens_tab".
std::string name(const char* key, const char* what) { return std::string(key) + "_" + what; }
// Items count from 1 here, as in the node names: item 3 of the lens is "lens_thumbs[3]".
std::string thumb(const Category& c, int item) {
    return name(c.key, "thumbs") + "[" + std::to_string(item) + "]";
}

// item_file("Lence %d_Use.png", 3) gives "Lence 3_Use.png". The pattern must contain %d: without
// it find() returns npos and replace() throws std::out_of_range.
std::string item_file(const char* pattern, int n) {
    std::string s(pattern);
    s.replace(s.find("%d"), 2, std::to_string(n));
    return s;
}

/// A run that starts in the makeup; `frame` empty: the default 768 x 1024 frame.
Run play(const std::string& script, const std::string& frame = "") {
    RunOptions options;
    options.start = "makeup";
    options.frame = frame;
    return run_script(script, options);
}

// A missing node is recorded as a failure, but the test goes on, so one run reports all the
// missing names. The static empty value gives the returned reference something to refer to in that
// case.
const Json& node(const Json& tree, const std::string& n) {
    static const Json missing;
    const Json* found = find_node(tree, n);
    EXPECT_TRUE(found) << "no node " << n;
    return found ? *found : missing;
}

// The node name and the moment go into the message because the callers loop over many nodes and
// dumps, where a bare pair of numbers would not tell which one failed.
void expect_at(const Json& tree, const std::string& n, double x, double y, const std::string& when) {
    const Json& nd = node(tree, n);
    EXPECT_NEAR(nd["x"].num(), x, kEps) << n << " " << when;
    EXPECT_NEAR(nd["y"].num(), y, kEps) << n << " " << when;
}

/// A script that visits every category in turn: it pages the bottom panel to the category's page
/// (by the next button, or the back button at design (30, 310.335)), opens it and runs its lines.
template <class Lines>
std::string each_category(Lines lines) {
    std::string script = "frames 2\n";
    int page = 1;
    for (const Category& c : kCategories) {
        // The page carries over from one category to the next, so only a change of page costs
        // taps: lens, eyelash and eyeshadow need none, hair needs one, earring one more.
        for (; page < c.page; ++page) script += "tap-node bottom_next_button\n";
        for (; page > c.page; --page) script += "tap 30 310\n";
        // lines(c) runs once per category in table order while the script is being built, so a
        // callback may count its calls. Its text must end in a newline, because the next
        // category's first command is appended straight after it.
        script += "tap-node " + name(c.key, "tab") + "\n" + lines(c);
    }
    return script;
}

std::vector<const Json*> trees(const Run& run) { return run.of_type("tree"); }

/// Events between two positions of the trace that match.
int count_between(const Run& run, int from, int to, std::string_view type, Fields fields = {}) {
    int n = 0;
    // Both ends are left out: from 3 to 6 looks at events 4 and 5. Passing the positions of two
    // dumps therefore counts just what happened between them.
    for (int i = from + 1; i < to; ++i)
        n += matches(run.events[static_cast<size_t>(i)], {{"type", Json(type)}}) &&
             matches(run.events[static_cast<size_t>(i)], fields);
    return n;
}

// Returns every sound of the frame in trace order, so comparing it with a one-element list checks
// both that the sound was played and that no other was.
std::vector<std::string> sounds_in_frame(const Run& run, double frame) {
    std::vector<std::string> files;
    for (const Json* e : run.of_type("sound"))
        if ((*e)["frame"].num() == frame) files.push_back((*e)["file"].str());
    return files;
}

/// The next input lock after trace position `from`: the frame it starts in and how many frames it
/// lasts (-1, -1 when input is not switched off and on again).
std::pair<double, double> next_lock(const Run& run, int from = 0) {
    // The switch-on is searched from the switch-off onwards, so an earlier one cannot be paired
    // with it. Off in frame 100 and on in frame 142 gives {100, 42}.
    const int off = run.index_of("input", {{"enabled", false}}, from);
    const int on = off < 0 ? -1 : run.index_of("input", {{"enabled", true}}, off);
    if (on < 0) return {-1, -1};
    const double start = run.events[static_cast<size_t>(off)]["frame"].num();
    return {start, run.events[static_cast<size_t>(on)]["frame"].num() - start};
}

// Positions rather than pointers, because next_lock() and count_between() take places in the whole
// trace, where dumps are mixed with sounds and input events.
std::vector<int> tree_positions(const Run& run) {
    std::vector<int> at;
    for (size_t i = 0; i < run.events.size(); ++i)
        if (run.events[i]["type"].str() == "tree") at.push_back(static_cast<int>(i));
    return at;
}

// ---- Creation --------------------------------------------------------------------------------------

TEST(MakeupScene, StartsWithTheDefaultLookAndEverythingOfThePanelsParked) {
    headless::Run run = play("frames 2\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    ASSERT_TRUE(run.find("scene", {{"class", "Makeup_screen_playarea"}}));
    const Json& tree = *run.last("tree");

    // One layer of the girl as it must look before any item has been chosen.
    struct Look {
        const char* layer;
        const char* image;
        int z;
    };
    // The default items are not all number 1: eye lash and hair start with 4, the necklace with 3
    // and the earring with 10. The earring layer is also the one with a z other than 0.
    for (const Look& l :
         {Look{"background", "makeup_I-Pad-Size.png", 0}, Look{"eye_white", "Eye-White-Part.png", 0},
          Look{"lens_layer", "Eye-Ball.png", 0}, Look{"character", "makeup_Character.png", 0},
          Look{"eyeshadow_layer", "Eye Shadow 1_Use.png", 0}, Look{"eyelash_layer", "Eye Lash 4_Use.png", 0},
          Look{"necklace_layer", "Neckless 3_Use.png", 0}, Look{"earring_layer", "Earing 10_Use.png", 10},
          Look{"hair_layer", "makeupHair 4_Use.png", 0}, Look{"lips_layer", "Lips 1_Use.png", 0},
          Look{"blusher_layer", "Blusher 1_Use.png", 0}}) {
        EXPECT_EQ(node(tree, l.layer)["image"].str(), l.image) << l.layer;
        EXPECT_EQ(node(tree, l.layer)["z"].num(), l.z) << l.layer;
    }
    // Drawing order: the eye white and eye ball lie under the body.
    std::vector<std::string> order;
    // Nodes without a name are kept as empty strings so that each index still matches the node's
    // place in the tree. The order needs its own check because these layers share z 0, so z says
    // nothing about which lies on top.
    for (const Json* n : all_nodes(tree)) order.push_back(n->get("name") ? (*n)["name"].str() : "");
    // A name that is not found yields order.size(), a place behind every node. The layers compared
    // here were already looked up above, where a missing one is reported.
    auto pos = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(pos("lens_layer"), pos("character"));
    EXPECT_LT(pos("character"), pos("eyeshadow_layer"));

    for (const Category& c : kCategories) {
        for (int i = 1; i <= 10; ++i) {
            const Json& t = node(tree, thumb(c, i));
            // At x 1500 all eighty thumbnails wait right of the 768 wide frame; the heights come
            // from the rest row, not from the leaving row that applies once some category has been
            // opened.
            expect_at(tree, thumb(c, i), 1500, c.rest[static_cast<size_t>(i - 1)], "at creation");
            // In the default frame both axis ratios are 1, so the scale in the tree is the table
            // value itself. In another frame it would be multiplied by the ratio of each axis.
            EXPECT_NEAR(t["sx"].num(), c.thumb_scale, kEps) << thumb(c, i);
            EXPECT_NEAR(t["sy"].num(), c.thumb_scale, kEps) << thumb(c, i);
        }
    }
    // The parked height is not the one in use: opening a category brings the panel from (1500,
    // 520) to (700, 680), and the next button also changes its height on the way in.
    expect_at(tree, "side_panel", 1500, 520, "at creation");
    EXPECT_NEAR(node(tree, "side_panel")["sy"].num(), 0.8, kEps);
    expect_at(tree, "side_next_button", 1500, 140, "at creation");
    expect_at(tree, "side_back_button", 1500, 905, "at creation");

    const Json& video = node(tree, "video_ad_menu");
    // Above the earring layer's z of 10, the highest among the girl's layers.
    EXPECT_EQ(video["z"].num(), 100);
    EXPECT_NEAR(video["x"].num(), 60.431, kEps);
    EXPECT_NEAR(video["y"].num(), 850.251, kEps);
    EXPECT_EQ(node(tree, "video_ad_button")["tag"].num(), 1);
}

// ---- Bottom pages ----------------------------------------------------------------------------------

TEST(MakeupBottomPanel, PagesForwardTwiceAndBackTwice) {
    // Each step dumps the panel.
    headless::Run run = play(
        "frames 2\ndump\n"
        "tap-node bottom_next_button\ndump\n"
        "tap-node bottom_next_button\ndump\n"
        "tap 30 310\ndump\n"
        "tap 30 310\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto dumps = trees(run);
    ASSERT_EQ(dumps.size(), 5u);

    // The order matters twice: each row of Step::at is read with the same index, and entries 0 and
    // 1 are the page buttons, which the loop below keeps out of the list of shown categories.
    const char* kButtons[] = {"bottom_next_button", "bottom_back_button", "lens_tab", "eyelash_tab",
                              "eyeshadow_tab",      "hair_tab",           "lips_tab", "blusher_tab",
                              "earring_tab",        "necklace_tab"};
    struct Step {
        const char* when;
        std::array<std::array<double, 2>, 10> at;  // in the order of kButtons
        std::vector<std::string> shown;            // the category buttons on the panel
    };
    // Pages 1 and 2 occur twice with different rows, because paging back does not restore every
    // coordinate. Hair waits at x 1650 at the start but at 1500 after the return, lips stands at
    // 380 going forward and 370 coming back, and the hidden back button ends 10 higher.
    const Step kSteps[] = {
        {"page 1",
         {{{735.422, 310.335},
           {-30, 310.335},
           {150, 190},
           {370, 230},
           {650, 200},
           {1650, 200},
           {1500, 150},
           {1500, 150},
           {1500, 150},
           {1500, 150}}},
         {"lens_tab", "eyelash_tab", "eyeshadow_tab"}},
        {"forward to 2",
         {{{735.422, 310.335},
           {30, 310.335},
           {-1500, 200},
           {-370, 230},
           {-650, 200},
           {150, 200},
           {380, 230},
           {650, 200},
           {1500, 150},
           {1500, 150}}},
         {"hair_tab", "lips_tab", "blusher_tab"}},
        {"forward to 3",
         {{{7350.422, 310.335},
           {30, 310.335},
           {-1500, 200},
           {-370, 230},
           {-650, 200},
           {-1500, 200},
           {-3800, 230},
           {-6500, 200},
           {150, 200},
           {620, 200}}},
         {"earring_tab", "necklace_tab"}},
        {"back to 2",
         {{{735.422, 310.335},
           {30, 310.335},
           {-1500, 200},
           {-370, 230},
           {-650, 200},
           {150, 200},
           {370, 230},
           {650, 200},
           {1500, 200},
           {6500, 200}}},
         {"hair_tab", "lips_tab", "blusher_tab"}},
        {"back to 1",
         {{{735.422, 310.335},
           {-30, 320.335},
           {150, 190},
           {370, 230},
           {650, 200},
           {1500, 200},
           {3700, 230},
           {6500, 200},
           {1500, 200},
           {6500, 200}}},
         {"lens_tab", "eyelash_tab", "eyeshadow_tab"}},
    };
    for (size_t s = 0; s < std::size(kSteps); ++s) {
        const Json& tree = *dumps[s];
        std::vector<std::string> shown;
        for (size_t b = 0; b < 10; ++b) {
            expect_at(tree, kButtons[b], kSteps[s].at[b][0], kSteps[s].at[b][1], kSteps[s].when);
            const double x = node(tree, kButtons[b])["x"].num();
            // Visibility is worked out from the dumped x, not from the table: hair at 150 is on
            // the panel, lens at -1500 and earring at 1500 are not. This catches a row whose
            // numbers match but put the wrong buttons on screen.
            if (b >= 2 && x >= 0 && x <= 768) shown.push_back(kButtons[b]);
        }
        EXPECT_EQ(shown, kSteps[s].shown) << kSteps[s].when;
    }
    // Every page step clicks; paging never locks input.
    const int first_tree = run.index_of("tree");
    // Counting starts at the first dump, so sounds from the scene's start-up stay out; what
    // remains is one click for each of the four page taps.
    EXPECT_EQ(
        count_between(run, first_tree, static_cast<int>(run.events.size()), "sound", {{"file", "click.mp3"}}),
        4);
    EXPECT_EQ(
        count_between(run, first_tree, static_cast<int>(run.events.size()), "input", {{"enabled", false}}),
        0);
}

// ---- Opening categories ----------------------------------------------------------------------------

TEST(MakeupSidePanel, OpeningEachCategoryInTurnShowsOnlyItsFirstFiveItems) {
    // Per category: open it, dump at once (placements), dump after the slides, tap its button again,
    // dump (nothing may happen).
    headless::Run run = play(each_category([](const Category& c) {
        // The three dumps per category land at 3k, 3k + 1 and 3k + 2. The wait of 1 s outlasts the
        // 0.7 s input lock, so the second tap really reaches the button and its lack of effect is
        // not due to the lock.
        return "dump\nwait 1\ndump\ntap-node " + name(c.key, "tab") + "\nframes 2\ndump\n";
    }));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const std::vector<int> at = tree_positions(run);
    // Must stop the test on a mismatch, since the loop below indexes this list unchecked up to 3 *
    // 8 - 1 = 23.
    ASSERT_EQ(at.size(), 3 * std::size(kCategories));

    // Start of the search for the next lock. It moves to the last dump of each category, so an
    // opening cannot be credited with the lock of the one before it.
    int previous_tree = 0;
    for (size_t k = 0; k < std::size(kCategories); ++k) {
        const Category& open = kCategories[k];
        const std::string when = std::string("after opening ") + open.key;
        const Json& at_once = run.events[static_cast<size_t>(at[3 * k])]["root"];
        const Json& settled = run.events[static_cast<size_t>(at[3 * k + 1])]["root"];

        // The opening: its sound alone in the frame of the tap, and input locked for 0.7 s.
        const auto [frame, locked] = next_lock(run, previous_tree);
        // At 60 frames a second 0.7 s is 42 frames; one more is allowed because the lock ends on a
        // whole frame.
        EXPECT_GE(locked, 42) << when;
        EXPECT_LE(locked, 43) << when;
        EXPECT_EQ(sounds_in_frame(run, frame), std::vector<std::string>{open.open_sound}) << when;

        // Read from the dump taken right after the tap: a slide would still be under way there, so
        // matching heights prove the items were put in place without one.
        if (std::string(open.key) == "hair") {
            for (int i = 1; i <= 10; ++i)
                expect_at(at_once, "eyelash_thumbs[" + std::to_string(i) + "]", 1500,
                          kLashWhenHairOpens[static_cast<size_t>(i - 1)], "placed at once when hair opens");
        }

        expect_at(settled, "side_panel", 700, 680, when);
        // The height comes from the table because the lens opens with the button at 370 and the
        // other seven categories with 375.
        expect_at(settled, "side_next_button", 725.437, open.next_y, when);
        expect_at(settled, "side_back_button", 1500, 970, when);
        for (const Category& c : kCategories) {
            for (int i = 1; i <= 10; ++i) {
                const size_t n = static_cast<size_t>(i - 1);
                // Comparing addresses works because both references point into kCategories itself;
                // looping over copies would make this condition false for every category.
                if (&c == &open && i <= 5) {
                    expect_at(settled, thumb(c, i), 715, open.opened[n], when);
                } else if (&c == &open) {
                    // Items 6-10 of the open category only have to be out of view; their heights
                    // are not checked here.
                    EXPECT_GE(node(settled, thumb(c, i))["x"].num(), 1500) << thumb(c, i) << " " << when;
                } else if (std::string(c.key) == "eyelash" && std::string(open.key) == "hair") {
                    // Has to come before the general case, which would ask for the leaving
                    // heights: eye-lash item 1 stands at 770 while hair is open, not at 810. As
                    // soon as lips opens, the general case holds for it again.
                    expect_at(settled, thumb(c, i), 1500, kLashWhenHairOpens[n], when);
                } else {
                    expect_at(settled, thumb(c, i), 1500, c.leave[n], when);
                }
            }
        }

        // A second tap on the open category's button: no sound, no lock, nothing moves.
        const Json& again = run.events[static_cast<size_t>(at[3 * k + 2])]["root"];
        EXPECT_EQ(count_between(run, at[3 * k + 1], at[3 * k + 2], "sound"), 0) << when;
        EXPECT_EQ(count_between(run, at[3 * k + 1], at[3 * k + 2], "input"), 0) << when;
        // No running action on any thumbnail two frames after the tap means that no slide was
        // started, which comparing positions so early could miss.
        for (const Category& c : kCategories)
            for (int i = 1; i <= 10; ++i)
                EXPECT_EQ(node(again, thumb(c, i))["actions"].num(), 0) << thumb(c, i) << " " << when;
        previous_tree = at[3 * k + 2];
    }
}

// ---- Side pages ------------------------------------------------------------------------------------

TEST(MakeupSidePanel, SidePagesMoveOnlyTheOpenCategory) {
    // Each wait of 1 s lets the slide finish before the dump, and the first one also outlasts the
    // input lock of the opening, which would swallow the tap on the next button.
    headless::Run run = play(each_category([](const Category&) {
        return std::string(
            "wait 1\ndump\ntap-node side_next_button\nwait 1\ndump\n"
            "tap-node side_back_button\nwait 1\ndump\n");
    }));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto dumps = trees(run);
    ASSERT_EQ(dumps.size(), 3 * std::size(kCategories));

    for (size_t k = 0; k < std::size(kCategories); ++k) {
        const Category& open = kCategories[k];
        const Json& before = *dumps[3 * k];
        const Json& forward = *dumps[3 * k + 1];
        const Json& back = *dumps[3 * k + 2];
        const std::string fwd = std::string(open.key) + " page forward";
        const std::string bck = std::string(open.key) + " page back";

        // The two page buttons swap: at any time one is on the panel and the other is parked at x
        // 1500.
        expect_at(forward, "side_next_button", 1500, 170, fwd);
        expect_at(forward, "side_back_button", 716, 1000, fwd);
        // The same place for every category, and not where the opening puts it: x is 726.437
        // instead of 725.437, and y is 370 even for the categories that open with 375.
        expect_at(back, "side_next_button", 726.437, 370, bck);
        expect_at(back, "side_back_button", 1500, 970, bck);
        for (int i = 1; i <= 5; ++i) {
            const size_t n = static_cast<size_t>(i - 1);
            // Item i + 5 takes the slot that item i gives up. For the lens, item 6 arrives at
            // (715, 925) while item 1 leaves to (1500, 810).
            expect_at(forward, thumb(open, i + 5), 715, open.fwd_in[n], fwd);
            expect_at(forward, thumb(open, i), 1500, open.fwd_out[n], fwd);
            expect_at(back, thumb(open, i), 715, open.back_in[n], bck);
            expect_at(back, thumb(open, i + 5), open.back_out_x, open.back_out[n], bck);
        }
        for (const Category& c : kCategories) {
            if (&c == &open) continue;
            for (int i = 1; i <= 10; ++i) {
                // Compared with the dump taken before paging rather than with the table, so the
                // check is that nothing moved, wherever the other categories happened to stand.
                expect_at(forward, thumb(c, i), node(before, thumb(c, i))["x"].num(),
                          node(before, thumb(c, i))["y"].num(), fwd + " (not open)");
                expect_at(back, thumb(c, i), node(before, thumb(c, i))["x"].num(),
                          node(before, thumb(c, i))["y"].num(), bck + " (not open)");
            }
        }
    }
    // Side paging clicks and never locks input: the only locks are the eight openings.
    EXPECT_EQ(run.count("input", {{"enabled", false}}), 8);
}

TEST(MakeupSidePanel, APageButtonTappedAgainWhileSlidingStepsThePageWithoutMovingItems) {
    // The second forward tap catches the next button on its way out: the page is 2, so the items stay;
    // a back tap then lands on page 1, which is not page 0, and again nothing moves.
    headless::Run run = play(
        "frames 2\ntap-node lens_tab\nwait 1\n"
        "tap-node side_next_button\nframes 3\ntap-node side_next_button\nwait 1\ndump\n"
        "tap-node side_back_button\nwait 1\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto dumps = trees(run);
    ASSERT_EQ(dumps.size(), 2u);
    const Category& lens = kCategories[0];
    // Both dumps must show the same picture: items 6-10 stay on the panel after the second forward
    // tap and also after the back tap, which changes the page number without moving them.
    for (const Json* tree : dumps) {
        for (int i = 1; i <= 5; ++i) {
            expect_at(*tree, thumb(lens, i + 5), 715, lens.fwd_in[static_cast<size_t>(i - 1)],
                      "page 6-10 kept");
            expect_at(*tree, thumb(lens, i), 1500, lens.fwd_out[static_cast<size_t>(i - 1)],
                      "page 1-5 kept away");
        }
    }
    // All three page taps click, although only the first of them moved items.
    EXPECT_EQ(run.count("sound", {{"file", "click.mp3"}}), 3);
}

TEST(MakeupSidePanel, OpeningAnotherCategoryFromSidePageOneSendsAllTenAway) {
    headless::Run run = play(
        "frames 2\ntap-node lens_tab\nwait 1\ntap-node side_next_button\nwait 1\n"
        "tap-node eyelash_tab\nwait 1\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const Json& tree = *run.last("tree");
    const Category& lens = kCategories[0];
    const Category& lash = kCategories[1];
    // The leaving row applies whichever half was showing: item 6 goes from (715, 925) to (1500,
    // 810), and item 1, already out of view at 810, ends at 810 as well.
    for (int i = 1; i <= 10; ++i)
        expect_at(tree, thumb(lens, i), 1500, lens.leave[static_cast<size_t>(i - 1)], "lens sent away");
    for (int i = 1; i <= 5; ++i)
        expect_at(tree, thumb(lash, i), 715, lash.opened[static_cast<size_t>(i - 1)], "eye lash shown");
    // The new category starts on its first side page even though the lens was left on the second,
    // so the next button is offered and the back button is away.
    expect_at(tree, "side_next_button", 725.437, 375, "next shown again");
    expect_at(tree, "side_back_button", 1500, 970, "back parked");
}

// ---- Items and praise ------------------------------------------------------------------------------

TEST(MakeupItems, EveryCategoryPutsItsItemOnTheGirlAndPraises) {
    // Item 3 of each category from side page 0, the praise case queued before each tap; the necklace
    // also gets item 8 from side page 1.
    int taps = 0;
    // taps is captured by reference and counts from 0 to 8 before each_category() returns, queuing
    // 0, 1, 2, 0, 1, 2, 0, 1. The wait of 0.8 s after each tap outlasts the 0.7 s lock.
    std::string script = each_category([&taps](const Category& c) {
        return "wait 1\nrandom " + std::to_string(taps++ % 3) + "\ntap-node " + thumb(c, 3) + "\nwait 0.8\n";
    });
    // The ninth tap, with 8 % 3 = 2 queued. Item 8 can be tapped only after paging, as the opening
    // shows items 1-5.
    script += "tap-node side_next_button\nwait 1\nrandom " + std::to_string(taps++ % 3) +
              "\ntap-node necklace_thumbs[8]\nwait 0.8\ndump\n";
    headless::Run run = play(script);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const Json& tree = *run.last("tree");

    for (const Category& c : kCategories) {
        // The necklace was tapped twice, so its layer shows the later item 8. Its item 3 is still
        // checked below: paging moved that thumbnail away but left the scale its pulse ended on.
        const int item = std::string(c.key) == "necklace" ? 8 : 3;
        EXPECT_EQ(node(tree, name(c.key, "layer"))["image"].str(), item_file(c.item_image, item)) << c.key;
        // The pulse ends on the category's end scale, uniform: the earring ends at 0.7, smaller than made.
        EXPECT_NEAR(node(tree, thumb(c, 3))["sx"].num(), c.pulse_end, kEps) << c.key;
        EXPECT_NEAR(node(tree, thumb(c, 3))["sy"].num(), c.pulse_end, kEps) << c.key;
    }
    EXPECT_EQ(run.count("sound", {{"file", "texture_change.mp3"}}), taps);

    // Praise: the queued values 0, 1, 2, 0, ... pick case 1, 2, 3, 1, ...
    struct Praise {
        const char* log;
        const char* sound;
        const char* particle;
    };
    // Indexed by the queued random value, while the logged names count from 1: value 0 logs
    // "case1".
    const Praise kPraise[] = {{"case1", "pretty.mp3", "like.plist"},
                              {"case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
                              {"case3", "Perfect.mp3", "dress.plist"}};
    std::vector<std::string> logs, expected_logs, particles, expected_particles;
    // rfind() with position 0 tests for a prefix, so log lines that merely contain "case" further
    // on are left out.
    for (const std::string& l : run.logs())
        if (l.rfind("case", 0) == 0) logs.push_back(l);
    std::vector<const Json*> bursts;
    // The bursts are collected from the last dump alone, so the test relies on all nine still
    // being in the tree then, in the order of the taps.
    for (const Json* n : all_nodes(tree))
        if ((*n)["name"].str() == "praise_particle") bursts.push_back(n);
    int sounds[3] = {};
    // Nine taps make three of each praise. Working this out from taps keeps the expectations right
    // when a tap is added to the script.
    for (int t = 0; t < taps; ++t) {
        expected_logs.push_back(kPraise[t % 3].log);
        expected_particles.push_back(kPraise[t % 3].particle);
        ++sounds[t % 3];
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(run.count("sound", {{"file", kPraise[c].sound}}), sounds[c]);
    EXPECT_EQ(logs, expected_logs);
    for (const Json* b : bursts) {
        particles.push_back((*b)["file"].str());
        EXPECT_NEAR((*b)["x"].num(), 358, kEps);
        EXPECT_NEAR((*b)["y"].num(), 560, kEps);
        EXPECT_EQ((*b)["z"].num(), 5);
    }
    EXPECT_EQ(particles, expected_particles);
}

TEST(MakeupItems, EachCategorysThumbnailFirstShrinksToItsOwnScale) {
    // Sampled 0.2 s after the tap, when the shrink half of the pulse is just over.
    const std::string script = each_category([](const Category& c) {
        // The dump has to fall at the turn of the pulse, so the frame count is tied to its timing.
        // The wait after it lets the lock end before the next category's button is tapped.
        return "wait 1\ntap-node " + thumb(c, 3) + "\nframes 11\ndump\nwait 0.8\n";
    });
    headless::Run run = play(script);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto dumps = trees(run);
    ASSERT_EQ(dumps.size(), std::size(kCategories));
    for (size_t i = 0; i < dumps.size(); ++i) {
        const Category& c = kCategories[i];
        // Ten times tighter than kEps: a thumbnail that is still shrinking or already growing
        // again should not pass as being at its turning point.
        EXPECT_NEAR(node(*dumps[i], thumb(c, 3))["sx"].num(), c.pulse_shrink, 1e-4) << c.key;
        EXPECT_NEAR(node(*dumps[i], thumb(c, 3))["sy"].num(), c.pulse_shrink, 1e-4) << c.key;
    }
}

TEST(MakeupItems, TheEarringThumbnailEndsAtSevenTenthsAndPulsesFromThere) {
    // Tall frame: design_scale (W / 768 + H / 1024) / 2 differs from both axis ratios, so the pulse's
    // uniform scale shows the lost stretch.
    headless::Run run = play(
        "frames 2\n"
        "tap-node bottom_next_button\ntap-node bottom_next_button\n"
        "tap-node earring_tab\nwait 1\ndump\n"
        "tap-node earring_thumbs[2]\nframes 12\ndump\nwait 0.6\ndump\n",
        "640x1136");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto dumps = trees(run);
    ASSERT_EQ(dumps.size(), 3u);
    // The 640x1136 frame has a 320 x 568 window, so rx is about 0.417, ry about 0.555 and their
    // mean ds about 0.486. The three are far enough apart to show which one a scale was built
    // with.
    const double rx = 320.0 / 768, ry = 568.0 / 1024, ds = (rx + ry) / 2;
    const Json& made = node(*dumps[0], "earring_thumbs[2]");
    EXPECT_NEAR(made["sx"].num(), rx, kEps);
    EXPECT_NEAR(made["sy"].num(), ry, kEps);
    // 0.2 s in: at the shrink scale.
    EXPECT_NEAR(node(*dumps[1], "earring_thumbs[2]")["sx"].num(), 0.5 * ds, 0.02);
    const Json& done = node(*dumps[2], "earring_thumbs[2]");
    // About 0.340 on both axes, where the thumbnail was made at 0.417 by 0.555: the pulse replaces
    // the stretched scale with a uniform one instead of returning to it.
    EXPECT_NEAR(done["sx"].num(), 0.7 * ds, kEps);
    EXPECT_NEAR(done["sy"].num(), 0.7 * ds, kEps);
    EXPECT_EQ(node(*dumps[2], "earring_layer")["image"].str(), "Earing 2_Use.png");
}

TEST(MakeupItems, InputStaysLockedForSevenTenthsAfterAnItem) {
    // A second item tap 0.3 s after the first is lost; one 0.8 s after it counts.
    headless::Run run = play(
        "frames 2\ntap-node lens_tab\nwait 1\n"
        "tap-node lens_thumbs[1]\nwait 0.3\ntap-node lens_thumbs[2]\nwait 0.8\ntap-node lens_thumbs[4]\n"
        "wait 0.8\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // The first and third taps. The picture alone could not show that the second was lost, since
    // item 4 would cover item 2 anyway; the count of sounds does.
    EXPECT_EQ(run.count("sound", {{"file", "texture_change.mp3"}}), 2);
    EXPECT_EQ(node(*run.last("tree"), "lens_layer")["image"].str(), "Lence 4_Use.png");
}

TEST(MakeupItems, TheFullScreenAdCountIsSharedWithTheDressUp) {
    // Ten item taps here, then through the level screen (unlocking level 3 with the rate button) six
    // in the dress-up: the sixteenth asks for the advertisement, and only it.
    std::string script = "frames 2\ntap-node lens_tab\nwait 1\n";
    // t % 5 + 1 runs through items 1 to 5, the ones on the panel after an opening, and each wait
    // outlasts the lock so that all ten taps count.
    for (int t = 0; t < 10; ++t)
        script += "tap-node lens_thumbs[" + std::to_string(t % 5 + 1) + "]\nwait 0.8\n";
    script +=
        "key back\nwait 1\n"
        "tap-node next_item\nwait 0.8\ntap-node next_item\nwait 0.8\n"
        "tap-node level_tile_3\nwait 0.5\ntap-node rate_item\nwait 0.5\n"
        "tap-node level_tile_3\nwait 1.5\n"
        "tap-node hair_tab\nwait 1.5\n";
    // The dress-up gets a longer wait than the makeup's 0.8 s between taps, so that each of the
    // six is counted.
    for (int t = 0; t < 6; ++t)
        script += "tap-node hair_thumbs[" + std::to_string(t % 5 + 1) + "]\nwait 1.1\n";
    headless::Run run = play(script);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    ASSERT_TRUE(run.find("scene", {{"class", "Dressup_playarea"}}));

    // Both screens play the same sound for an item, so its places in the trace number the taps
    // across the change of scene.
    std::vector<int> item_taps;
    for (size_t i = 0; i < run.events.size(); ++i)
        if (matches(run.events[i], {{"type", "sound"}, {"file", "texture_change.mp3"}}))
            item_taps.push_back(static_cast<int>(i));
    // Stops here on a lost tap: the indexes 14 and 15 below would otherwise be out of range or
    // mean other taps.
    ASSERT_EQ(item_taps.size(), 16u);
    EXPECT_EQ(run.count("host", {{"method", "AppLovin_FullAd"}}), 1);
    const int ad = run.index_of("host", {{"method", "AppLovin_FullAd"}});
    // Index 14 is the fifteenth tap and index 15 the sixteenth. The request lies between their
    // sounds, so the sixteenth tap asks for the advertisement before it plays its own sound.
    EXPECT_GT(ad, item_taps[14]);
    EXPECT_LT(ad, item_taps[15]);
}

TEST(MakeupScene, ComingBackFromTheLevelsStartsFromTheDefaultLookAgain) {
    headless::Run run = play(
        "frames 2\ntap-node lens_tab\nwait 1\ntap-node lens_thumbs[2]\nwait 0.8\n"
        "key back\nwait 0.5\ntap-node next_item\nwait 0.8\ntap-node level_tile_2\nwait 1.5\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // One scene event for the start and one for the return. Without the second, the dump below
    // would not show a fresh makeup screen.
    ASSERT_EQ(run.count("scene", {{"class", "Makeup_screen_playarea"}}), 2);
    const Json& tree = *run.last("tree");
    EXPECT_EQ(node(tree, "lens_layer")["image"].str(), "Eye-Ball.png");
    // Rest heights, not leaving heights: the lens was opened on the first visit, so positions kept
    // from then would put item 1 of the other categories at 810.
    for (const Category& c : kCategories)
        for (int i = 1; i <= 10; ++i)
            expect_at(tree, thumb(c, i), 1500, c.rest[static_cast<size_t>(i - 1)], "on the second visit");
    expect_at(tree, "side_panel", 1500, 520, "on the second visit");
}

// ---- Touch handling --------------------------------------------------------------------------------

TEST(MakeupTouches, OnTheTallPhoneATouchAt520IsTestedAt564) {
    // Window 320 x 568. On side page 1 the back button's box starts above 520 and holds 564; lens item
    // 6 holds 500 and 520 but not 564. So 500 (below 512, unchanged) puts item 6 on, 520 pages back.
    headless::Run run = play(
        "frames 2\ntap-node lens_tab\nwait 1\ntap-node side_next_button\nwait 1\ndump\n"
        "tap 298 500\nwait 0.8\ndump\n"
        "tap 298 520\nwait 1\ndump\n",
        "640x1136");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto dumps = trees(run);
    ASSERT_EQ(dumps.size(), 3u);

    // The code reads entry 1 of the box as its lower edge and entry 3 as its height, in the same
    // window units as the tap coordinates.
    const Json& back = node(*dumps[0], "side_back_button")["world"];
    const Json& item6 = node(*dumps[0], "lens_thumbs[6]")["world"];
    // These conditions keep the test meaningful: 520 itself misses the back button and hits item
    // 6, while 564 hits the back button and misses item 6. If the layout changes, they fail here
    // instead of letting the taps prove nothing.
    ASSERT_GT(back[1].num(), 520);
    ASSERT_LT(back[1].num(), 564);
    ASSERT_GT(back[1].num() + back[3].num(), 564);
    ASSERT_LT(item6[1].num() + item6[3].num(), 564);
    ASSERT_GT(item6[1].num() + item6[3].num(), 520);
    ASSERT_LT(item6[1].num(), 500);

    EXPECT_EQ(node(*dumps[1], "lens_layer")["image"].str(), "Lence 6_Use.png");
    const double ry = 568.0 / 1024;
    // 925 * 568 / 1024 is about 513.09, the top slot scaled to this window.
    EXPECT_NEAR(node(*dumps[2], "lens_thumbs[1]")["y"].num(), 925 * ry, kEps);  // page 0 again
    EXPECT_EQ(node(*dumps[2], "lens_layer")["image"].str(), "Lence 6_Use.png");
    // Needed besides the picture: had the tap at 520 hit item 6, the layer would show the same
    // image, but the sound would have been played twice.
    EXPECT_EQ(run.count("sound", {{"file", "texture_change.mp3"}}), 1);
}

TEST(MakeupTouches, UnderAHostViewScaleButtonsAreTestedWhereTheyWouldStandUnscaled) {
    // With the layer squeezed to (1, 0.8) about its top edge the lens button is drawn at y 356.8, but
    // the touch is compared with its box in the layer's own space: only a tap at (150, 190) opens it.
    RunOptions options;
    options.start = "makeup";
    options.args = {"--view-scale", "0.8"};
    // The drawn height follows from squeezing about the top edge: 1024 - (1024 - 190) * 0.8 =
    // 356.8. That spot is tapped first and must do nothing.
    headless::Run run = run_script("frames 3\ntap 150 356.8\nframes 2\ntap 150 190\nframes 2\n", options);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    ASSERT_TRUE(run.logged("corvin_VIEW_SCALE= 0.800000"));
    EXPECT_EQ(run.count("sound", {{"file", "tap_sound.mp3"}}), 1);
    const int tap = run.index_of("sound", {{"file", "tap_sound.mp3"}});
    ASSERT_GE(tap, 0);
    // The sound cannot come from the first tap, which follows just three frames after the start;
    // by frame 6 the script has moved on to the second.
    EXPECT_GE(run.events[static_cast<size_t>(tap)]["frame"].num(), 6);
}

TEST(MakeupTouches, VideoButtonAsksForARewardedVideoAndTheBackKeyLeavesForTheLevels) {
    headless::Run run = play("frames 2\ntap-node video_ad_button\nwait 1\nkey back\nframes 3\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    ASSERT_GE(run.index_of("host", {{"method", "displayVideoAds"}}), 0);
    EXPECT_TRUE(run.logged("showVideo"));
    EXPECT_GE(run.index_of("sound", {{"file", "click.mp3"}}), 0);
    // 0.8 s at 60 frames a second, longer than the 0.7 s after an opening or an item. The script
    // waits 1 s so that the back key is pressed after the lock has ended.
    const double locked = next_lock(run).second;
    EXPECT_GE(locked, 48);
    EXPECT_LE(locked, 49);
    EXPECT_TRUE(run.logged("You pressed back button"));
    EXPECT_TRUE(run.find("scene", {{"class", "level_screen"}}));
}

}  // namespace
