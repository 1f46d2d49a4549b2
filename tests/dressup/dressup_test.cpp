// The dress-up as a player meets it: categories opening and paging, items put on the girl, the praise
// effect, the shared full-screen advertisement and the hand-off to the photo view.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/headless.h"

using namespace headless;

namespace {

using Five = std::array<double, 5>;

/// Where one category's thumbnails stand after each step of opening and paging (design y; the
/// column is at x = 715, the parking place at x = 1500).
struct PagingCase {
    // Only labels the failure trace; the nodes are found through the next two names.
    const char* category;
    // Node name of the category's button, as the script taps it. The paging test also compares it
    // with "dress_tab" to choose the expected arrow height.
    const char* tab;
    // Name stem of the ten thumbnails, completed by thumb(). It must equal a stem in kCategories,
    // because the paging test compares the two to leave the open category out of its check of the
    // parked ones.
    const char* thumbs;
    // As in the other arrays here, index k holds the (k + 1)th item of its group of five, so index
    // 0 is item 1 here and item 6 in the 6-10 arrays.
    Five opened;       // items 1-5 on the column after the category opens
    Five entry_6_10;   // items 6-10 where they were parked on entry
    Five forward_in;   // items 6-10 on the column after paging forward
    Five forward_out;  // items 1-5 parked by paging forward
    // Kept apart from `opened` because the two can differ: hair item 1 opens at 755 but returns to
    // 750, and shoes item 1 opens at 745 but returns to 740.
    Five back_in;      // items 1-5 on the column after paging back
    // Need not match the heights on entry, nor be distinct: necklace items 6 and 7 both park at
    // 780, though on entry item 6 stood at 280.
    Five back_out;     // items 6-10 parked by paging back
};

// Not in descending order: item 6 is the lowest at 280, while items 7 to 10 step down by 100 from
// 780 to 480.
constexpr Five kEntryOthers_6_10{280, 780, 680, 580, 480};

// clang-format off
const PagingCase kPaging[] = {
    {"hair", "hair_tab", "hair_thumbs", {755, 650, 530, 400, 280}, {280, 780, 680, 580, 480},
     {740, 630, 540, 400, 280}, {770, 605, 455, 295, 380}, {750, 650, 530, 400, 280}, {705, 590, 483, 381, 240}},
    {"dress", "dress_tab", "dress_thumbs", {750, 620, 495, 375, 255}, kEntryOthers_6_10,
     {750, 620, 495, 375, 255}, {800, 650, 524, 414, 265}, {750, 620, 495, 375, 255}, {800, 650, 524, 390, 265}},
    {"earring", "earring_tab", "earring_thumbs", {750, 630, 515, 415, 300}, kEntryOthers_6_10,
     {750, 630, 515, 415, 300}, {780, 680, 580, 480, 380}, {750, 630, 515, 415, 300}, {280, 780, 680, 580, 480}},
    {"necklace", "necklace_tab", "necklace_thumbs", {730, 630, 530, 420, 300}, kEntryOthers_6_10,
     {730, 630, 530, 420, 300}, {780, 680, 580, 480, 380}, {730, 630, 530, 420, 300}, {780, 780, 680, 580, 480}},
    {"bracelet", "bracelet_tab", "bracelet_thumbs", {730, 620, 500, 370, 260}, kEntryOthers_6_10,
     {730, 620, 500, 370, 260}, {790, 650, 518, 376, 248}, {730, 620, 500, 370, 260}, {730, 620, 500, 370, 260}},
    {"shoes", "shoes_tab", "shoes_thumbs", {745, 610, 485, 365, 250}, kEntryOthers_6_10,
     {725, 610, 485, 365, 260}, {760, 610, 500, 375, 250}, {740, 610, 485, 365, 250}, {760, 610, 500, 375, 250}},
};
// clang-format on

/// The categories in the order a touch tests them.
struct Category {
    // Matched against PagingCase::thumbs by text, so both tables must spell the stem alike.
    const char* thumbs;
    // Node on the girl that wears the chosen item; its image and position tell which item was put
    // on and where the praise effect belongs.
    const char* layer;
    const char* layer_image;  // "%d": the item number
};
// The order carries meaning. The overlap test walks this table to decide which of two touched
// thumbnails comes first, and expects the first praise effect at that category's layer.
const Category kCategories[] = {
    {"hair_thumbs", "hair_layer", "Hair-%d_Use.png"},
    {"dress_thumbs", "dress_layer", "Dress %d_Use.png"},
    {"earring_thumbs", "earring_layer", "Earing-%d_Use.png"},
    {"necklace_thumbs", "necklace_layer", "Neckless-%d_Use.png"},
    {"bracelet_thumbs", "bracelet_layer", "Braclate %d_Use.png"},
    {"shoes_thumbs", "shoes_layer", "Shoe %d_use.png"},
};

// Fills the item number into a layer image pattern: "Dress %d_Use.png" with 7 gives "Dress
// 7_Use.png". The pattern must contain "%d"; without it find() returns npos and replace() throws
// std::out_of_range.
std::string item_image(const std::string& pattern, int n) {
    std::string out = pattern;
    out.replace(out.find("%d"), 2, std::to_string(n));
    return out;
}

/// Where every thumbnail of the other categories is parked when one opens, by item number.
constexpr std::array<double, 10> kParkedByOther{810, 710, 610, 510, 410, 310, 810, 710, 610, 510};

// Gives the name used both in tree dumps and in tap-node lines, such as "hair_thumbs[2]". Item
// numbers start at 1.
std::string thumb(const char* thumbs, int n) { return std::string(thumbs) + "[" + std::to_string(n) + "]"; }

// A missing node is recorded as a failure without ending the test, and the caller gets an empty
// value to go on reading. That value is static because a reference to it is returned. A found node
// is part of `tree`, so the tree must outlive the result.
const Json& node_at(const Json& tree, const std::string& name) {
    static const Json missing;
    const Json* n = find_node(tree, name);
    EXPECT_TRUE(n) << "no node " << name;
    return n ? *n : missing;
}

// Compares the node's own position, not its "world" box, and allows a hundredth of a point for
// rounding. Both coordinates are checked even when the first is off, so one run reports both.
void expect_at(const Json& tree, const std::string& name, double x, double y) {
    const Json& n = node_at(tree, name);
    EXPECT_NEAR(n["x"].num(), x, 0.01) << name;
    EXPECT_NEAR(n["y"].num(), y, 0.01) << name;
}

// Checks five consecutive items that share one x. `first` is 1 or 6, and ys[k] belongs to item
// first + k: with first = 6, ys[2] is the height of item 8.
void expect_items(const Json& tree, const char* thumbs, int first, double x, const Five& ys) {
    for (int k = 0; k < 5; ++k) expect_at(tree, thumb(thumbs, first + k), x, ys[k]);
}

// The pointers refer to events held by the run, not to the returned vector. That lets tests write
// *trees(run)[0] and keep the reference after the vector is gone, as long as the run itself lives.
std::vector<const Json*> trees(const Run& run) { return run.of_type("tree"); }

/// The log lines of the hand-off, in order.
std::vector<std::string> hand_off_lines(const Run& run) {
    std::vector<std::string> out;
    // Matches the middle of the line, since the category stands before this text and the item
    // number after it.
    for (const std::string& line : run.logs())
        if (line.find(" for photoview=") != std::string::npos) out.push_back(line);
    return out;
}

Run dressup(const std::string& script, RunOptions options = {}) {
    // Overrides any start screen the caller set; the other options, such as the window size, pass
    // through.
    options.start = "dressup";
    headless::Run run = run_script(script, options);
    // An ASSERT can't be used in a function that returns a value, so a failed run still comes back
    // to the caller. Tests that index several dumps therefore assert their number first.
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    return run;
}

// The category buttons slide in for 0.5 s; a category's opening locks input for 1 s and its
// thumbnails slide for 0.8 s; an item choice locks input for 1 s.
constexpr const char* kSettle = "wait 1.2\n";

}  // namespace

// The first dump catches the buttons before their slide has brought them in, the second comes
// after the slide has ended. Positions at rest are read from the second only.
TEST(DressupEntry, GirlInHerStartOutfitButtonsInAndThumbnailsParked) {
    headless::Run run = dressup("frames 1\ndump\nwait 1\ndump\n");
    ASSERT_EQ(trees(run).size(), 2u);
    const Json& start = *trees(run)[0];
    const Json& rested = *trees(run)[1];

    // This outfit differs from what the photo view shows for categories without a choice: she
    // starts with earring 4 and shoes 3, while the photo view falls back to earring 10 and shoes
    // 10.
    const std::pair<const char*, const char*> outfit[] = {
        {"dress_layer", "Dress 4_Use.png"},        {"necklace_layer", "Neckless-8_Use.png"},
        {"hair_layer", "Hair-8_Use.png"},          {"earring_layer", "Earing-4_Use.png"},
        {"bracelet_layer", "Braclate 10_Use.png"}, {"shoes_layer", "Shoe 3_use.png"},
    };
    for (const auto& [layer, image] : outfit)
        EXPECT_EQ(node_at(rested, layer)["image"].str(), image) << layer;
    EXPECT_EQ(node_at(rested, "bracelet_layer")["z"].num(), 500);

    // Listed from top to bottom, 130 points apart. This is neither the touch test order of
    // kCategories nor the order of kPaging.
    const std::pair<const char*, double> tabs[] = {{"dress_tab", 820},    {"earring_tab", 690},
                                                   {"hair_tab", 560},     {"necklace_tab", 430},
                                                   {"bracelet_tab", 300}, {"shoes_tab", 170}};
    for (const auto& [tab, y] : tabs) {
        EXPECT_LT(node_at(start, tab)["x"].num(), 0) << tab << " starts off-screen to the left";
        expect_at(rested, tab, 70, y);
    }

    for (const Category& c : kCategories) {
        // The design is 768 points wide, so x = 1500 keeps all sixty thumbnails out of sight and
        // out of reach until a category opens.
        for (int n = 1; n <= 10; ++n) EXPECT_NEAR(node_at(rested, thumb(c.thumbs, n))["x"].num(), 1500, 0.01);
    }
    // Item 2 of two categories shows that the entry heights differ by category, unlike the heights
    // given by kParkedByOther once another category has opened.
    expect_at(rested, thumb("hair_thumbs", 2), 1500, 605);
    expect_at(rested, thumb("dress_thumbs", 2), 1500, 680);
    expect_at(rested, "side_panel", 1500, 520);
    expect_at(rested, "finish_button", 710, 960);
    EXPECT_EQ(node_at(rested, "video_ad_menu")["z"].num(), 100);
}

TEST(DressupPaging, EachCategoryOpensAndPagesByItsHeights) {
    // Each category gets a run of its own. Opening a category moves the thumbnails of the others,
    // so a shared run would make the expected heights depend on what was opened before.
    for (const PagingCase& c : kPaging) {
        SCOPED_TRACE(c.category);
        // The three dumps come after opening, after paging forward and after paging back. Each
        // wait is longer than the 0.8 s slide, so the thumbnails are at rest when they are read.
        const std::string script = std::string("wait 1\ntap-node ") + c.tab + "\n" + kSettle +
                                   "dump\ntap-node side_next_button\nwait 1\ndump\n"
                                   "tap-node side_back_button\nwait 1\ndump\n";
        headless::Run run = dressup(script);
        ASSERT_EQ(trees(run).size(), 3u);
        const Json& opened = *trees(run)[0];
        const Json& forward = *trees(run)[1];
        const Json& back = *trees(run)[2];

        expect_items(opened, c.thumbs, 1, 715, c.opened);
        // Opening brings in items 1-5 only; the open category's items 6-10 must still stand where
        // they were on entry.
        expect_items(opened, c.thumbs, 6, 1500, c.entry_6_10);
        for (const Category& other : kCategories) {
            if (std::string(other.thumbs) == c.thumbs) continue;
            // Heights repeat after six items: items 1 and 7 both park at 810, items 4 and 10 both
            // at 510. They depend on the item number alone, not on the category.
            for (int n = 1; n <= 10; ++n)
                expect_at(opened, thumb(other.thumbs, n), 1500, kParkedByOther[n - 1]);
        }
        expect_at(opened, "side_panel", 700, 500);
        // The arrow stops one point lower when the dress opens, at 170.559 instead of 171.559.
        // Paging back brings it to 171.559 for every category, the dress included, so the last
        // check needs no such case.
        expect_at(opened, "side_next_button", 726.437134,
                  std::string(c.tab) == "dress_tab" ? 170.559189 : 171.559189);

        // The pages swap places: items 6-10 take the column and items 1-5 park. The arrows swap as
        // well, so only the back arrow can be reached from here.
        expect_items(forward, c.thumbs, 6, 715, c.forward_in);
        expect_items(forward, c.thumbs, 1, 1500, c.forward_out);
        expect_at(forward, "side_next_button", 1500, 170);
        expect_at(forward, "side_back_button", 716, 839.46051);

        expect_items(back, c.thumbs, 1, 715, c.back_in);
        expect_items(back, c.thumbs, 6, 1500, c.back_out);
        expect_at(back, "side_back_button", 1500, 820);
        expect_at(back, "side_next_button", 726.437134, 171.559189);

        // Opening taps and locks; the forward arrow clicks, the back arrow taps; paging never locks.
        const std::vector<const Json*> sounds = run.of_type("sound");
        // Stops the test before the three lookups by index if a sound is missing or an extra one
        // was played.
        ASSERT_EQ(sounds.size(), 3u);
        EXPECT_EQ((*sounds[0])["file"].str(), "tap_sound.mp3");
        EXPECT_EQ((*sounds[1])["file"].str(), "click.mp3");
        EXPECT_EQ((*sounds[2])["file"].str(), "tap_sound.mp3");
        // The single lock belongs to the opening; a second one would mean that an arrow locks
        // input too.
        EXPECT_EQ(run.count("input", {{"enabled", false}}), 1);
    }
}

TEST(DressupPaging, OpenCategoryIgnoresItsButtonAndQuickArrowTapsOvershoot) {
    // The second forward tap lands while the arrow is still sliding away: the page goes to 2, so
    // the back arrow only brings it to 1 and moves no thumbnail.
    headless::Run run = dressup(std::string("wait 1\ntap-node earring_tab\n") + kSettle +
                                "tap-node earring_tab\nwait 1\n"
                                "tap-node side_next_button\ntap-node side_next_button\nwait 1\n"
                                "tap-node side_back_button\nwait 1\ndump\n");
    const Json& tree = *run.last("tree");
    // The tap on the already open category's button must add no sound; if it reopened the
    // category, the count would be 3.
    EXPECT_EQ(run.count("sound", {{"file", "tap_sound.mp3"}}), 2) << "opening and the back arrow only";
    EXPECT_EQ(run.count("sound", {{"file", "click.mp3"}}), 2);
    EXPECT_EQ(run.count("input", {{"enabled", false}}), 1);
    // Items 6-10 are still on the column after the back tap, at the heights one forward step
    // gives. Index 2 is the earring row of kPaging, so reordering that table would break these
    // lookups.
    expect_items(tree, "earring_thumbs", 6, 715, kPaging[2].forward_in);
    expect_items(tree, "earring_thumbs", 1, 1500, kPaging[2].forward_out);
}

TEST(DressupChoice, ItemDressesTheGirlPraisesAndBouncesTheThumbnail) {
    headless::Run run = dressup(std::string("wait 1\ntap-node necklace_tab\n") + kSettle +
                                "tap-node necklace_thumbs[3]\n" + kSettle + "dump\n");
    const Json& tree = *run.last("tree");
    EXPECT_EQ(node_at(tree, "necklace_layer")["image"].str(), "Neckless-3_Use.png");
    expect_at(tree, "necklace_layer", 399.974976, 793.539185);
    const Json& chosen = node_at(tree, "necklace_thumbs[3]");
    // The thumbnail shrinks and then returns to 0.6 on both axes, its normal size in the full-size
    // window.
    EXPECT_NEAR(chosen["sx"].num(), 0.6, 1e-6);
    EXPECT_NEAR(chosen["sy"].num(), 0.6, 1e-6);
    EXPECT_TRUE(run.find("sound", {{"file", "texture_change.mp3"}}));
    const int sound = run.index_of("sound", {{"file", "texture_change.mp3"}});
    // The search starts at the choice's sound. Opening the category has already locked input once,
    // and a search from the beginning would find that earlier lock.
    const int lock = run.index_of("input", {{"enabled", false}}, sound);
    EXPECT_GT(lock, sound) << "the praise locks input after the choice's sound";
    EXPECT_TRUE(run.find("input", {{"enabled", true}})) << "and opens it again a second later";
}

TEST(DressupChoice, EachButtonBouncesByItsOwnHalvesAndTheThumbnailByItsShare) {
    // A button bounces to 0.9 and back to 1, each half 0.5 s for hair and 0.2 s for the others.
    struct Bounce {
        const char* tab;
        double half;
    };
    // The shoes must stay last: the script goes on to tap a shoes thumbnail, which can be reached
    // only while that category is the open one.
    const Bounce kBounces[] = {{"hair_tab", 0.5},     {"dress_tab", 0.2},    {"earring_tab", 0.2},
                               {"necklace_tab", 0.2}, {"bracelet_tab", 0.2}, {"shoes_tab", 0.2}};
    // Expected scale t seconds into a bounce. For hair (half 0.5) it is 0.96 at 0.2 s and 0.92 at
    // 0.4 s, still shrinking. For the others (half 0.2) it is 0.9 at 0.2 s, the turning point, and
    // 1 at 0.4 s. The min() holds the scale at 1 once the bounce is over.
    auto bounce_at = [](double t, double half) {
        return t < half ? 1 - 0.1 * t / half : 0.9 + 0.1 * std::min(1.0, (t - half) / half);
    };
    std::string script = "wait 1\n";
    // The two dumps are read as 0.2 s and 0.4 s after the tap. The settling wait then outlasts the
    // input lock that opening sets; without it the next button's tap would be ignored.
    for (const Bounce& b : kBounces)
        script += std::string("tap-node ") + b.tab + "\nframes 11\ndump\nframes 12\ndump\n" + kSettle;
    // The thumbnail: 0.5 of the mean axis ratio after 0.2 s, then 0.6 after 0.2 s more.
    script += "tap-node shoes_thumbs[2]\nframes 11\ndump\nframes 12\ndump\n";
    headless::Run run = dressup(script);
    const auto dumps = trees(run);
    // Two dumps for each of six buttons and two for the thumbnail make 14. Button i owns dumps 2i
    // and 2i + 1, and the thumbnail owns 12 and 13.
    ASSERT_EQ(dumps.size(), 2 * std::size(kBounces) + 2);
    for (size_t i = 0; i < std::size(kBounces); ++i) {
        const Bounce& b = kBounces[i];
        EXPECT_NEAR(node_at(*dumps[2 * i], b.tab)["sx"].num(), bounce_at(0.2, b.half), 1e-4) << b.tab;
        EXPECT_NEAR(node_at(*dumps[2 * i + 1], b.tab)["sx"].num(), bounce_at(0.4, b.half), 1e-4) << b.tab;
    }
    const Json& shrunk = node_at(*dumps[2 * std::size(kBounces)], "shoes_thumbs[2]");
    EXPECT_NEAR(shrunk["sx"].num(), 0.5, 1e-4);
    EXPECT_NEAR(shrunk["sy"].num(), 0.5, 1e-4);
    EXPECT_NEAR(node_at(*dumps.back(), "shoes_thumbs[2]")["sx"].num(), 0.6, 1e-4);
}

TEST(DressupChoice, PraiseCaseFollowsTheRandomSource) {
    struct PraiseCase {
        unsigned random;
        const char* log;
        const char* sound;
        const char* particle;
    };
    // Listed in the order the choices are made: the first choice meets random value 4 and must
    // give "case2", the second meets 0 and the third 2.
    const PraiseCase cases[] = {
        {4, "case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
        {0, "case1", "pretty.mp3", "like.plist"},
        {2, "case3", "Perfect.mp3", "dress.plist"},
    };
    // Three choices in three categories; the effect stands where the chosen layer stands, cut to
    // whole numbers.
    struct Choice {
        const char* tab;
        const char* thumb;
        double x, y;
    };
    // Each entry pairs by index with the praise case above. The coordinates are already whole
    // numbers, which is why the effects can be compared exactly further down.
    const Choice choices[] = {{"dress_tab", "dress_thumbs[2]", 398, 445},
                              {"hair_tab", "hair_thumbs[5]", 399, 875},
                              {"shoes_tab", "shoes_thumbs[1]", 460, 146}};
    std::string script = "wait 1\n";
    // All three values are queued before the first tap and used up one per choice. Anything else
    // that drew from the source in between would shift the cases.
    for (const PraiseCase& c : cases) script += "random " + std::to_string(c.random) + "\n";
    for (const Choice& c : choices)
        script += std::string("tap-node ") + c.tab + "\n" + kSettle + "tap-node " + c.thumb + "\n" + kSettle;
    script += "dump\n";
    headless::Run run = dressup(script);

    std::vector<std::string> praise;
    for (const std::string& line : run.logs())
        if (line.rfind("case", 0) == 0) praise.push_back(line);
    ASSERT_EQ(praise.size(), 3u);
    int from = 0;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(praise[i], cases[i].log);
        // Each search starts where the previous sound was found, so the sounds must come in the
        // order of the choices and not merely be present.
        from = run.index_of("sound", {{"file", cases[i].sound}}, from);
        EXPECT_GE(from, 0) << cases[i].sound;
    }

    std::vector<const Json*> effects;
    // Effects are collected in tree order, and the checks below rely on this being the order in
    // which the choices were made.
    for (const Json* n : all_nodes(*run.last("tree")))
        if ((*n)["name"].str() == "praise_particle") effects.push_back(n);
    ASSERT_EQ(effects.size(), 3u) << "earlier praise effects stay in the layer";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*effects[i])["file"].str(), cases[i].particle);
        EXPECT_EQ((*effects[i])["x"].num(), choices[i].x);
        EXPECT_EQ((*effects[i])["y"].num(), choices[i].y);
        EXPECT_EQ((*effects[i])["z"].num(), 25);
    }
}

TEST(DressupChoice, SixteenthAndThirtyFirstChoiceAskForTheFullScreenAd) {
    std::string script = std::string("wait 1\ntap-node bracelet_tab\n") + kSettle;
    // The items cycle through 1 to 5, so every tap lands on the first page and no paging is needed
    // in between. Neighbouring choices always differ.
    for (int i = 0; i < 31; ++i)
        script += "tap-node bracelet_thumbs[" + std::to_string(i % 5 + 1) + "]\n" + kSettle;
    headless::Run run = dressup(script);

    // Holds, for each advertisement request, how many choice sounds came before it. The request
    // during the 16th choice precedes that choice's own sound, so it records 15; the one during
    // the 31st records 30.
    std::vector<int> choices_before_ad;
    int choices = 0;
    for (const Json& e : run.events) {
        if (e["type"].str() == "sound" && e["file"].str() == "texture_change.mp3") ++choices;
        if (e["type"].str() == "host" && e["method"].str() == "AppLovin_FullAd")
            choices_before_ad.push_back(choices);
    }
    EXPECT_EQ(choices, 31);
    // The ad is asked for inside the choice, before its sound.
    EXPECT_EQ(choices_before_ad, (std::vector<int>{15, 30}));
}

TEST(DressupChoice, TouchInTwoThumbnailsAppliesBothInTestOrder) {
    // Opening the dress right after paging the hair forward leaves hair items 6-10 near the column
    // (their slide in and their parking add up) where the dress items 1-5 arrive. Find two
    // thumbnails that overlap on screen, then replay and touch their common part.
    const std::string setup = std::string("wait 1\ntap-node hair_tab\n") + kSettle +
                              "tap-node side_next_button\ntap-node dress_tab\nwait 1.5\n";
    // This run only finds out where the thumbnails come to rest. The touch is made in a second run
    // with the same setup, which works because the same script leads to the same positions.
    headless::Run first = dressup(setup + "dump\n");
    ASSERT_TRUE(first.last("tree"));
    const Json& tree = *first.last("tree");

    struct Shown {
        const Category* category;
        int item;
        double left, bottom, right, top;
    };
    std::vector<Shown> shown;  // in test order
    for (const Category& c : kCategories) {
        for (int n = 1; n <= 10; ++n) {
            // The "world" box is x, y, width and height; it is turned into edges here so that
            // clipping and overlap become plain comparisons.
            const Json& w = node_at(tree, thumb(c.thumbs, n))["world"];
            const Shown s{&c, n, w[0].num(), w[1].num(), w[0].num() + w[2].num(), w[1].num() + w[3].num()};
            // Only what lies on screen can be touched.
            const Shown clipped{s.category,
                                s.item,
                                std::max(s.left, 0.0),
                                std::max(s.bottom, 0.0),
                                std::min(s.right, 768.0),
                                std::min(s.top, 1024.0)};
            // Drops parked thumbnails and slivers: at x = 1500 the clipped right edge is 768 and
            // lies left of the left edge, so the width is negative.
            if (clipped.right - clipped.left > 2 && clipped.top - clipped.bottom > 2)
                shown.push_back(clipped);
        }
    }
    std::optional<std::pair<Shown, Shown>> pair;
    for (size_t i = 0; i < shown.size() && !pair; ++i) {
        // j starts after i and `shown` is in test order, so the first of the pair is always the
        // one tested first. The later checks of the effects' order depend on that.
        for (size_t j = i + 1; j < shown.size() && !pair; ++j) {
            const Shown& a = shown[i];
            const Shown& b = shown[j];
            if (a.category == b.category) continue;
            // The common part runs from the larger left to the smaller right edge. Boxes spanning
            // 600 to 700 and 650 to 760 share 650 to 700, which is 50 wide. More than 2 points are
            // required on each axis, so the centre lies clearly inside both.
            if (std::min(a.right, b.right) - std::max(a.left, b.left) > 2 &&
                std::min(a.top, b.top) - std::max(a.bottom, b.bottom) > 2)
                pair.emplace(a, b);
        }
    }
    ASSERT_TRUE(pair) << "no two thumbnails of different categories overlap on screen";
    const auto& [a, b] = *pair;
    // The centre of the common part, as far as possible from every edge; for the example above it
    // is x = 675.
    const double px = (std::max(a.left, b.left) + std::min(a.right, b.right)) / 2;
    const double py = (std::max(a.bottom, b.bottom) + std::min(a.top, b.top)) / 2;

    headless::Run run =
        dressup(setup + "tap " + std::to_string(px) + " " + std::to_string(py) + "\n" + kSettle + "dump\n");
    // The setup itself chooses nothing, so both sounds come from the one tap. A first hit that
    // ended the test would give 1, and a third thumbnail under the point would give 3.
    EXPECT_EQ(run.count("sound", {{"file", "texture_change.mp3"}}), 2);
    const Json& after = *run.last("tree");
    EXPECT_EQ(node_at(after, a.category->layer)["image"].str(), item_image(a.category->layer_image, a.item));
    EXPECT_EQ(node_at(after, b.category->layer)["image"].str(), item_image(b.category->layer_image, b.item));

    // Each praise effect stands at its own layer: the first at the layer tested first.
    std::vector<const Json*> effects;
    for (const Json* n : all_nodes(after))
        if ((*n)["name"].str() == "praise_particle") effects.push_back(n);
    ASSERT_EQ(effects.size(), 2u);
    const Json& first_layer = node_at(after, a.category->layer);
    const Json& second_layer = node_at(after, b.category->layer);
    // Layers can stand at fractions of a point while effects stand on whole ones; std::trunc cuts
    // toward zero and does not round, so 793.54 becomes 793.
    EXPECT_EQ((*effects[0])["x"].num(), std::trunc(first_layer["x"].num()));
    EXPECT_EQ((*effects[0])["y"].num(), std::trunc(first_layer["y"].num()));
    EXPECT_EQ((*effects[1])["x"].num(), std::trunc(second_layer["x"].num()));
    EXPECT_EQ((*effects[1])["y"].num(), std::trunc(second_layer["y"].num()));
}

TEST(DressupHandOff, FinishWritesOnlyTheChosenCategoriesAndOpensThePhotoView) {
    // The dress is chosen twice, item 3 and then item 7 from the second page, while four
    // categories are left alone. Only the 7 may reach the photo view.
    headless::Run run =
        dressup(std::string("wait 1\ntap-node hair_tab\n") + kSettle + "tap-node hair_thumbs[2]\n" + kSettle +
                "tap-node dress_tab\n" + kSettle + "tap-node dress_thumbs[3]\n" + kSettle +
                "tap-node side_next_button\nwait 1\ntap-node dress_thumbs[7]\n" + kSettle +
                "tap-node finish_button\nframes 3\ndump\n");
    // Written in dress-first order, with the last choice of each category.
    EXPECT_EQ(hand_off_lines(run),
              (std::vector<std::string>{"dress for photoview=7", "hair for photoview=2"}));
    const int well_done = run.index_of("sound", {{"file", "well_done.mp3"}});
    const int scene = run.index_of("scene", {{"class", "photo_view_playarea"}});
    // A missing event gives a negative index, and the comparison below would then pass for any
    // scene found; this check rules that out.
    ASSERT_GE(well_done, 0);
    EXPECT_GT(scene, well_done);
    // The choices are written before the closing sound, and the sound comes before the scene
    // changes, so the photo view finds them ready when it is built.
    EXPECT_GT(well_done, run.index_of("log", {{"text", "hair for photoview=2"}}));

    const Json& photo = *run.last("tree");
    EXPECT_EQ(node_at(photo, "dress_layer")["image"].str(), "Dress 7_Use.png");
    EXPECT_EQ(node_at(photo, "hair_layer")["image"].str(), "Hair-2_Use.png");
    // Categories without a choice do not carry over what the girl wore: she had earring 4 and
    // shoes 3 on, yet the photo view shows item 10 of both.
    EXPECT_EQ(node_at(photo, "earring_layer")["image"].str(), "Earing-10_Use.png");
    EXPECT_EQ(node_at(photo, "shoes_layer")["image"].str(), "Shoe 10_use.png");
}

TEST(DressupHandOff, FinishWithNothingChosenWritesNothing) {
    headless::Run run = dressup("wait 1\ntap-node finish_button\nframes 3\ndump\n");
    EXPECT_TRUE(hand_off_lines(run).empty());
    EXPECT_TRUE(run.find("sound", {{"file", "well_done.mp3"}}));
    EXPECT_TRUE(run.find("scene", {{"class", "photo_view_playarea"}}));
    const Json& photo = *run.last("tree");
    // The fallback is not the same number everywhere: dress 4 but necklace 10, although she wore
    // necklace 8 in the dress-up.
    EXPECT_EQ(node_at(photo, "dress_layer")["image"].str(), "Dress 4_Use.png");
    EXPECT_EQ(node_at(photo, "necklace_layer")["image"].str(), "Neckless-10_Use.png");
}

TEST(DressupKeys, BackKeyReturnsToTheLevelScreen) {
    headless::Run run = dressup("wait 1\nkey back\nframes 2\n");
    EXPECT_TRUE(run.logged("You pressed back button"));
    EXPECT_TRUE(run.find("scene", {{"class", "level_screen"}}));
}

TEST(DressupWindows, SmallWindowStretchesPerAxisUntilTheFirstBounce) {
    // 640 x 960 runs a 320 x 480 window: ratios 320 / 768 and 480 / 1024.
    RunOptions small;
    small.frame = "640x960";
    headless::Run run = dressup(std::string("wait 1\ndump\ntap-node dress_tab\n") + kSettle +
                                    "tap-node dress_thumbs[1]\n" + kSettle + "dump\n",
                                small);
    ASSERT_EQ(run.of_type("tree").size(), 2u);
    const Json& before = *run.of_type("tree")[0];
    const Json& after = *run.of_type("tree")[1];
    // About 0.4167 across and 0.46875 up. The axes differ, so a check against the wrong ratio
    // fails.
    const double rx = 320.0 / 768, ry = 480.0 / 1024;

    EXPECT_NEAR(node_at(before, "dress_tab")["sx"].num(), rx, 1e-6);
    EXPECT_NEAR(node_at(before, "dress_tab")["sy"].num(), ry, 1e-6);
    EXPECT_NEAR(node_at(before, "dress_tab")["x"].num(), 70 * rx, 1e-3);
    EXPECT_NEAR(node_at(before, "dress_tab")["y"].num(), 820 * ry, 1e-3);
    // Thumbnails multiply their own 0.6 by each ratio, giving 0.25 across and 0.28125 up.
    EXPECT_NEAR(node_at(before, "dress_thumbs[1]")["sx"].num(), 0.6 * rx, 1e-6);
    EXPECT_NEAR(node_at(before, "dress_thumbs[1]")["sy"].num(), 0.6 * ry, 1e-6);

    // The bounces end on absolute, uniform scales.
    EXPECT_NEAR(node_at(after, "dress_tab")["sx"].num(), 1, 1e-6);
    EXPECT_NEAR(node_at(after, "dress_tab")["sy"].num(), 1, 1e-6);
    // The bounce ends on one scale for both axes, 0.6 times the mean ratio: 0.6 * 0.4427 = 0.2656.
    // The button above ends at 1 whatever the window.
    EXPECT_NEAR(node_at(after, "dress_thumbs[1]")["sx"].num(), 0.6 * (rx + ry) / 2, 1e-6);
    EXPECT_NEAR(node_at(after, "dress_thumbs[1]")["sy"].num(), 0.6 * (rx + ry) / 2, 1e-6);
    // Only the scale changes its rule; the position is still stretched per axis, here to about
    // 297.9 and 351.6.
    expect_at(after, "dress_thumbs[1]", 715 * rx, 750 * ry);
    EXPECT_EQ(node_at(after, "dress_layer")["image"].str(), "Dress 1_Use.png");
}

TEST(DressupWindows, TallPhoneShiftsTouchesInTheUpperHalf) {
    // 640 x 1136 runs a 320 x 568 window; a touch at y >= 512 is tested 44 higher. Just under the
    // top of the finish button a touch misses it; at 512 it is tested at 556 and finishes.
    RunOptions tall;
    tall.frame = "640x1136";
    // The button's box in this window is measured first, so the touches below need no fixed
    // coordinates.
    headless::Run probe = dressup("wait 1\ndump\n", tall);
    ASSERT_TRUE(probe.last("tree"));
    const Json& box = node_at(*probe.last("tree"), "finish_button")["world"];
    const double x = box[0].num() + box[2].num() / 2;
    const double top = box[1].num() + box[3].num();
    // A touch at 512 is tested at 556, so the button's top must lie at least a point above that
    // for the hit to count.
    ASSERT_GE(top, 512 + 44 + 1) << "the finish button reaches high enough for the probe";

    // The touch lies inside the button as drawn, 2 points under its top, but is tested 42 points
    // above the top. As top is at least 557, the touch is above 512 and gets the shift.
    headless::Run miss =
        dressup("wait 1\ntap " + std::to_string(x) + " " + std::to_string(top - 2) + "\nframes 3\n", tall);
    EXPECT_FALSE(miss.find("sound", {{"file", "well_done.mp3"}}));
    headless::Run hit = dressup("wait 1\ntap " + std::to_string(x) + " 512\nframes 3\n", tall);
    EXPECT_TRUE(hit.find("sound", {{"file", "well_done.mp3"}}));
    EXPECT_TRUE(hit.find("scene", {{"class", "photo_view_playarea"}}));
}

TEST(DressupHandOff, DressTenShowsDressFourAndAnEarlierVisitsChoiceStays) {
    // First visit: hair 2 and dress 10. Back to the levels, level 3 unlocked through the rate-us
    // popup, second visit: dress 5 only. The photo view then shows hair 2 from the first visit.
    const std::string to_level_3 = "tap-node next_item\nwait 0.6\ntap-node next_item\nwait 0.6\n";
    // Both visits are made in one script, so that what the first leaves behind can show up in the
    // second. The photo view is dumped once per visit.
    headless::Run run = dressup(std::string("wait 1\ntap-node hair_tab\n") + kSettle +
                                "tap-node hair_thumbs[2]\n" + kSettle + "tap-node dress_tab\n" + kSettle +
                                "tap-node side_next_button\nwait 1\ntap-node dress_thumbs[10]\n" + kSettle +
                                "tap-node finish_button\nwait 0.5\ndump\n"
                                "key back\nwait 0.5\n" +
                                to_level_3 +
                                "tap 400 600\nframes 2\ntap-node rate_item\nframes 2\ntap 400 600\nwait 1.5\n"
                                "tap-node dress_tab\n" +
                                kSettle + "tap-node dress_thumbs[5]\n" + kSettle +
                                "tap-node finish_button\nwait 0.5\ndump\n");
    // The second visit writes one line only: the hair of the first visit is not written again,
    // although the photo view still shows it.
    EXPECT_EQ(hand_off_lines(run), (std::vector<std::string>{"dress for photoview=10", "hair for photoview=2",
                                                             "dress for photoview=5"}));
    const std::vector<const Json*> photos = trees(run);
    ASSERT_EQ(photos.size(), 2u);
    // The hand-off line carries 10, yet the picture shown is dress 4, the same one as when no
    // dress was chosen.
    EXPECT_EQ(node_at(*photos[0], "dress_layer")["image"].str(), "Dress 4_Use.png");
    EXPECT_EQ(node_at(*photos[0], "hair_layer")["image"].str(), "Hair-2_Use.png");
    EXPECT_EQ(node_at(*photos[1], "dress_layer")["image"].str(), "Dress 5_Use.png");
    EXPECT_EQ(node_at(*photos[1], "hair_layer")["image"].str(), "Hair-2_Use.png");
    // The shoes were chosen in neither visit, so the fallback to item 10 still holds in the second
    // photo view.
    EXPECT_EQ(node_at(*photos[1], "shoes_layer")["image"].str(), "Shoe 10_use.png");
}
