// The spa treatment as a player meets it: tools dragged from the strip over the face, the input
// pauses after each step, and the odd rules of the put-back, the lotion and the steamer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/headless.h"
#include "tests/support/spa_session.h"

using namespace headless;

namespace {

using namespace play;

/// The treatment in its order, written out from what each tool does (a row's place is the number
/// the game logs for it): what a player hears when its put-back makes the next tool due, and where
/// its marker (the box it tests) and its effect sit relative to the hand while it is dragged.
struct ToolCase {
    const char* name;
    bool by_put_back;  // false: a timer or the tool's own drag makes the next one due
    /// Sounds of the touch end that makes the next tool due (the next tool's block runs in it too).
    std::vector<const char*> advance_sounds = {};
    int advance_pause = 0;         // frames of input pause that touch end starts (0: none)
    std::optional<P> marker = {};  // window units from the hand; none: the hand is its own probe
    std::optional<P> effect = {};
};

constexpr P kSprayOffset{-10, 50};

const std::vector<ToolCase> kTreatment = {
    {"face cream", true, {"ohwow.mp3"}, 0, P{0, 0}},
    {"first shower", true, {"cool.mp3"}, 0, P{-65, 15}, kSprayOffset},
    {"first towel", true, {"nice1.mp3"}, 48},
    {"second cream", true, {}, 0, P{0, 0}},
    {"second shower", true, {"cool.mp3"}, 0, P{-65, 15}, kSprayOffset},
    {"second towel", true, {"nice1.mp3"}, 48},
    {"left slice", false},
    {"right slice", false},
    {"third shower", true, {"cool.mp3"}, 0, {}, kSprayOffset},
    {"third towel", true, {"nice1.mp3"}, 48},
    {"pimple remover", true, {"nice1.mp3"}, 0, P{-110, 15}},
    {"dot remover", true, {"nice1.mp3"}, 0, P{-70, 5}},
    {"tweezers", true, {"nice1.mp3"}, 48, P{-80, 10}},
    // The lotion's block runs in the same touch end: it says ohwow and pauses input for 1 s.
    {"dark-part remover", true, {"nice1.mp3", "ohwow.mp3"}, 60, P{-45, 80}},
    {"face lotion", false},
    {"steamer", false, {}, 0, {}, P{0, 0}},
    {"last towel", true, {"nice1.mp3"}},
};

/// A tool's number: its row's place in kTreatment, from 1.
int number(const char* name) {
    for (size_t i = 0; i < kTreatment.size(); ++i)
        if (std::string(kTreatment[i].name) == name) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no tool " << name;
    return 0;
}

std::string due_log(int tool) { return "tool_needto_use =" + std::to_string(tool); }

/// The due tool once the treatment is over.
int after_last() { return static_cast<int>(kTreatment.size()) + 1; }

/// Everything a player does to bring the treatment to the point where `due` is the due tool.
Script treatment_until(int due) {
    Script s;
    s.raw("frames 2");
    for (int tool = 1; tool < due; ++tool) spa_tool(s, tool);
    return s;
}

RunOptions spa() {
    RunOptions o;
    o.start = "spa";
    return o;
}

const Json& tree_root(const Json* tree) { return (*tree)["root"]; }

const Json& node(const Json* tree, const std::string& name) {
    static const Json missing;
    const Json* n = find_node(tree_root(tree), name);
    EXPECT_TRUE(n) << "no node " << name;
    return n ? *n : missing;
}

std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

int frame_of(const headless::Run& run, int index) {
    return index < 0 ? -1 : static_cast<int>(run.events[index]["frame"].num());
}

}  // namespace

TEST(Spa, WholeTreatmentLeavesTheFaceCleanAndOpensTheSettings) {
    Script s = treatment_until(after_last());
    s.wait(1.5).dump();
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged(due_log(after_last())));
    // One burst per completed step in a straight run: twelve drag completions, both slices, the lotion.
    EXPECT_EQ(run.count("sound", {{"file", "Particle_sound.mp3"}}), 14);
    EXPECT_EQ(run.count("sound", {{"file", "click.mp3"}}), after_last() - 1) << "one pick per tool";

    const Json* tree = run.last("tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(node(tree, "cream_mask")["opacity"].num(), 0);
    EXPECT_EQ(node(tree, "cream2_mask")["opacity"].num(), 0);
    EXPECT_FALSE(node(tree, "dirt_mask")["visible"].boolean());
    for (const char* group : {"pimples", "pimple_dots", "brow_hairs"})
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(node(tree, indexed(group, i))["sx"].num(), 0) << indexed(group, i);
    for (const char* part : {"left_dark_part", "right_dark_part"})
        EXPECT_EQ(node(tree, part)["sx"].num(), 0) << part;
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(node(tree, indexed("water_drops", i))["sx"].num(), 0) << i;
    EXPECT_FALSE(node(tree, "left_cucumber_on_eye")["visible"].boolean());
    EXPECT_FALSE(node(tree, "right_cucumber_on_eye")["visible"].boolean());
    // The strip rests on its last page; the panel has fanned its buttons out to the right.
    EXPECT_NEAR(node(tree, "tool_strip")["x"].num(), -5 * 768, 0.01);
    EXPECT_NEAR(node(tree, "button_menus[5]")["x"].num(), 60 + 4 * 120, 0.01);
    EXPECT_FALSE(run.find("scene", {{"class", "level_screen"}}));
    // The bursts stay in the scene.
    int bursts = 0;
    for (const Json* n : all_nodes(tree_root(tree))) bursts += (*n)["name"].str() == "complition_particle";
    EXPECT_EQ(bursts, 14);
}

TEST(Spa, EndOfTheTreatmentFoldsAPanelThatWasAlreadyOpen) {
    Script s;
    s.raw("frames 2").raw("tap-node toggle_item").wait(1.5).dump();
    s.raw(treatment_until(after_last()).text()).wait(1.5).dump();
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged(due_log(after_last())));
    const auto trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_NEAR(node(trees[0], "button_menus[5]")["x"].num(), 60 + 4 * 120, 0.01);
    EXPECT_NEAR(node(trees[1], "button_menus[5]")["x"].num(), 60, 0.01);
}

TEST(Spa, CreamFillsItsMaskAtTheHundredAndTwentiethHit) {
    Script s;
    s.raw("frames 2").down(icon(1)).rub({700, 300}, 5).rub({381, 660}, 119).dump().move({381, 660}).dump();
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), 2u);
    // Moves off the mask count for nothing; every hit adds 2.
    EXPECT_EQ(node(trees[0], "cream_mask")["opacity"].num(), 238);
    EXPECT_EQ(node(trees[1], "cream_mask")["opacity"].num(), 255);
    const int done = run.index_of("sound", {{"file", "ohwow.mp3"}});
    ASSERT_GE(done, 0);
    EXPECT_GT(done, run.index_of("tree"));
    EXPECT_EQ(run.count("log", {{"text", "intersects...."}}), 120);
    EXPECT_EQ(run.count("log", {{"text", "opacity increase...."}}), 1);
    EXPECT_EQ(run.count("sound", {{"file", "Cream_playing.mp3"}, {"loop", true}}), 1);
    EXPECT_GE(run.index_of("sound", {{"file", "Particle_sound.mp3"}}, done), 0);
    EXPECT_GE(run.index_of("input", {{"enabled", false}}, done), 0);
    // The applier leaves the finger and its icon is back home.
    EXPECT_EQ(node(trees[1], "tool_hands[1]")["y"].num(), -2000);
    EXPECT_NEAR(node(trees[1], "tool_icons[1]")["x"].num(), 140.377, 1e-3);
}

TEST(Spa, FingerLiftedInThePauseAdvancesOnlyAtTheNextTouchEnd) {
    Script s;
    s.raw("frames 2");
    cream(s, 1, {381, 660}, 120);  // the finger lifts in the frame after the completion
    s.wait(1.1).down(icon(2)).wait(0.5).up(icon(2)).wait(0.2);
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // The lifted finger had no touch end: nothing was put back before the second touch ended.
    EXPECT_EQ(run.count("log", {{"text", "TOOL USING =500"}}), 1);
    const int reopened =
        run.index_of("input", {{"enabled", true}}, run.index_of("input", {{"enabled", false}}));
    ASSERT_GE(reopened, 0);
    const int advanced = run.index_of("log", {{"text", "tool_needto_use =2"}});
    ASSERT_GE(advanced, 0);
    EXPECT_GT(advanced, reopened);
    // It advanced when the second touch ended, half a second after it began on the shower that
    // it could not pick yet.
    EXPECT_GE(frame_of(run, advanced) - frame_of(run, reopened), 30);
    EXPECT_EQ(run.count("sound", {{"file", "click.mp3"}}), 1);
    EXPECT_EQ(run.count("sound", {{"file", "ohwow.mp3"}}), 2);  // the completion, then the advance
    const int said = run.index_of("sound", {{"file", "ohwow.mp3"}}, reopened);
    EXPECT_EQ(frame_of(run, said), frame_of(run, advanced));
    // The shower's block runs in the same touch end and stops the sound at once.
    EXPECT_TRUE(matches(run.events[static_cast<size_t>(said) + 1], {{"type", "stop-effects"}}));
}

TEST(Spa, TowelFinishedAfterItsLastDragAdvancesWithoutBurstOrPage) {
    const int towel = number("first towel");
    Script s = treatment_until(towel);
    s.down(icon(towel));
    for (P d : kDrops) s.move(d);
    s.up(kDrops[9]).wait(0.6).tap(kAside).wait(2).dump();
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged(due_log(towel + 1)));
    EXPECT_EQ(run.count("sound", {{"file", "nice1.mp3"}}), 1);
    EXPECT_EQ(run.count("sound", {{"file", "Particle_sound.mp3"}}), 2);  // the cream's and the shower's
    const Json* tree = run.last("tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(node(tree, "tool_strip")["x"].num(), 0);  // still showing the finished page
}

TEST(Spa, SlicesStayHeldWhenPutBackAndVanishTogether) {
    const int left = number("left slice"), right_slice = number("right slice");
    Script s = treatment_until(left);
    // Put back short of the eye: the slice stays held, so a drag without a new pick moves it again.
    s.down(icon(left)).move({600, 300}).up({600, 300}).down(kAside).move({650, 350}).dump();
    s.move({276.177, 705.682}).up({276.177, 705.682}).wait(1.1).dump();
    s.down(icon(right_slice)).move({471.855, 697.695}).up({471.855, 697.695}).wait(3).dump();
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), 3u);
    EXPECT_EQ(node(trees[0], indexed("tool_hands", left))["x"].num(), 650);
    EXPECT_NEAR(node(trees[0], indexed("tool_icons", left))["x"].num(), 1646, 1e-3);
    EXPECT_TRUE(node(trees[1], "left_cucumber_on_eye")["visible"].boolean());
    EXPECT_EQ(node(trees[1], indexed("tool_icons", left))["x"].num(), 2000);  // gone from the plate
    EXPECT_FALSE(node(trees[2], "left_cucumber_on_eye")["visible"].boolean());
    EXPECT_FALSE(node(trees[2], "right_cucumber_on_eye")["visible"].boolean());
    EXPECT_EQ(node(trees[2], indexed("tool_icons", right_slice))["x"].num(), 2000);

    // The left slice's step ends with its 1 s pause; the right one lies 1 s longer than input is off.
    const int after_dump = run.index_of("tree");
    const int landed = run.index_of("input", {{"enabled", false}}, after_dump);
    const int reopened = run.index_of("input", {{"enabled", true}}, landed);
    EXPECT_EQ(frame_of(run, reopened) - frame_of(run, landed), 60);
    const int right = run.index_of("input", {{"enabled", false}}, run.index_of("tree", {}, reopened));
    const int cool = run.index_of("sound", {{"file", "cool.mp3"}}, right);
    ASSERT_GE(cool, 0);
    EXPECT_EQ(frame_of(run, cool) - frame_of(run, right), 120);
    EXPECT_GE(run.index_of("sound", {{"file", "Particle_sound.mp3"}}, cool), 0);
    const int paused = run.index_of("input", {{"enabled", false}}, cool);
    EXPECT_EQ(frame_of(run, run.index_of("input", {{"enabled", true}}, paused)) - frame_of(run, paused), 48);
}

TEST(Spa, StepCompletedTwiceGivesTheNextIconASecondPulse) {
    Script s;
    s.raw("frames 2");
    cream(s, 1, {381, 660}, 120);
    s.wait(1.1).down(icon(1)).move({381, 660}).dump();
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.count("sound", {{"file", "ohwow.mp3"}}), 2);
    EXPECT_EQ(run.count("sound", {{"file", "Particle_sound.mp3"}}), 2);
    EXPECT_EQ(run.count("input", {{"enabled", false}}), 2);
    EXPECT_EQ(run.count("log", {{"text", "intersects...."}}), 120);  // the full mask takes no more
    const Json* tree = run.last("tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(node(tree, "tool_icons[2]")["actions"].num(), 2);
}

TEST(Spa, TappingTheFaceWhileTheLotionIsDueSaysOhwowAndPausesInput) {
    const int lotion = number("face lotion");
    Script s = treatment_until(lotion);
    s.tap({384, 600}).wait(0.5).tap({384, 600}).wait(0.6).tap({384, 600}).wait(1.2);
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged(due_log(lotion)));
    EXPECT_FALSE(run.logged(due_log(lotion + 1)));
    const int first = run.index_of("log", {{"text", due_log(lotion)}});
    // Two of the three taps are heard; the one inside the pause has no touch end.
    int ohwows = 0, pauses = 0;
    for (size_t i = static_cast<size_t>(first > 0 ? first - 8 : 0); i < run.events.size(); ++i) {
        const Json& e = run.events[i];
        if (e["type"].str() == "sound" && e["file"].str() == "ohwow.mp3") ++ohwows;
        if (e["type"].str() == "input" && !e["enabled"].boolean()) ++pauses;
    }
    EXPECT_EQ(ohwows, 2);
    EXPECT_EQ(pauses, 2);
    const int said = run.index_of("sound", {{"file", "ohwow.mp3"}}, first > 8 ? first - 8 : 0);
    ASSERT_GE(said, 0);
    EXPECT_TRUE(matches(run.events[static_cast<size_t>(said) + 1], {{"type", "input"}, {"enabled", false}}));
}

TEST(Spa, SteamerGrowthsStillPendingRegrowDriedDrops) {
    const int steamer = number("steamer");
    Script s = treatment_until(steamer);
    // Steam until the step is done, then towel every drop at once and hold the towel aside.
    steam(s, steamer);
    s.wait(0.5);
    s.down(icon(number("last towel")));
    for (P d : kDrops) s.move(d);
    s.rub(kOffFace, 40).dump();  // about 1.3 s after the steamer was done
    s.wait(2.5).move(kOffFace).dump();
    // A second pass after the last growth dries them for good.
    for (P d : kDrops) s.move(d);
    s.rub(kOffFace, 40).up(kOffFace).wait(1.5).dump();
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const int steamed = run.index_of("sound", {{"file", "steam_playing.mp3"}, {"loop", true}});
    ASSERT_GE(steamed, 0);
    const int done = run.index_of("sound", {{"file", "ohwow.mp3"}}, steamed);
    ASSERT_GE(done, 0);
    EXPECT_TRUE(run.logged(due_log(steamer + 1)));

    const auto trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), 3u);
    EXPECT_EQ(node(trees[0], "water_drops[1]")["sx"].num(), 0);  // its growths ended 0.4 s after
    EXPECT_EQ(node(trees[1], "water_drops[1]")["sx"].num(), 0);
    EXPECT_EQ(node(trees[1], "water_drops[10]")["sx"].num(), 1);  // grown again after the towel
    // The first pass could not finish the towel; the second one does, and the settings open.
    const int finished = run.index_of("sound", {{"file", "nice1.mp3"}}, done);
    ASSERT_GE(finished, 0);
    const int second_dump = run.index_of("tree", {}, run.index_of("tree", {}, done) + 1);
    EXPECT_GT(finished, second_dump);
    EXPECT_NEAR(node(trees[2], "button_menus[5]")["x"].num(), 60 + 4 * 120, 0.01);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(node(trees[2], indexed("water_drops", i))["sx"].num(), 0) << i;
}

TEST(Spa, VideoButtonPausesInputForItsOwnSpellAndBackLeadsToTheLevels) {
    headless::Run run = run_script("frames 2\ntap-node video_ad_button\nwait 1\nkey back\nframes 2\n", spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const int tapped = run.index_of("sound", {{"file", "click.mp3"}});
    ASSERT_GE(tapped, 0);
    EXPECT_GE(run.index_of("host", {{"method", "displayVideoAds"}}, tapped), 0);
    const int off = run.index_of("input", {{"enabled", false}}, tapped);
    const int on = run.index_of("input", {{"enabled", true}}, off);
    ASSERT_GE(on, 0);
    EXPECT_EQ(frame_of(run, on) - frame_of(run, off), 48);  // 0.8 s
    // The video tap is no touch of the spa's own: nothing was put back.
    EXPECT_FALSE(run.logged("TOOL USING =500"));
    EXPECT_TRUE(run.find("scene", {{"class", "level_screen"}}));
}

// ---- Tool by tool: what each tool's put-back, marker and timer give ---------------------------------

TEST(SpaTools, EachPutBackThatMakesTheNextToolDueSoundsAndPausesAsItsRowSays) {
    const int tools = static_cast<int>(kTreatment.size());
    ASSERT_EQ(tools, kSpaTools) << "the session plays every tool";
    Script s = treatment_until(tools + 1);
    s.wait(1.5);
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    for (size_t i = 0; i < kTreatment.size(); ++i) {
        const ToolCase& tool = kTreatment[i];
        SCOPED_TRACE(tool.name);
        const int number = static_cast<int>(i) + 1;
        if (!tool.by_put_back) continue;
        const int advanced = run.index_of("log", {{"text", due_log(number + 1)}});
        ASSERT_GE(advanced, 0);
        // The sounds of that touch end: from the touch end's first block up to the state log.
        const int frame = frame_of(run, advanced);
        std::vector<std::string> heard;
        int paused = -1;
        for (int k = advanced - 1; k >= 0 && frame_of(run, k) == frame; --k) {
            const Json& e = run.events[static_cast<size_t>(k)];
            if (e["type"].str() == "log" && e["text"].str().rfind("x= ", 0) == 0)
                break;  // an earlier touch end
            if (e["type"].str() == "sound") heard.insert(heard.begin(), e["file"].str());
            if (e["type"].str() == "input" && !e["enabled"].boolean()) paused = k;
        }
        std::vector<std::string> expected(tool.advance_sounds.begin(), tool.advance_sounds.end());
        EXPECT_EQ(heard, expected);
        if (tool.advance_pause == 0) {
            EXPECT_LT(paused, 0) << "no pause at this advance";
            continue;
        }
        ASSERT_GE(paused, 0) << "the advance pauses input";
        const int reopened = run.index_of("input", {{"enabled", true}}, paused);
        ASSERT_GE(reopened, 0);
        EXPECT_EQ(frame_of(run, reopened) - frame_of(run, paused), tool.advance_pause);
    }
    // The lotion's step ends 5 s after it is picked, with a burst and a 1 s pause.
    const int lotion_due = run.index_of("log", {{"text", due_log(number("face lotion"))}});
    const int picked = run.index_of("sound", {{"file", "click.mp3"}}, lotion_due);
    ASSERT_GE(picked, 0);
    const int burst = run.index_of("sound", {{"file", "Particle_sound.mp3"}}, picked);
    ASSERT_GE(burst, 0);
    EXPECT_EQ(frame_of(run, burst) - frame_of(run, picked), 300);
    const int off = run.index_of("input", {{"enabled", false}}, burst);
    EXPECT_EQ(frame_of(run, off), frame_of(run, burst));
    EXPECT_EQ(frame_of(run, run.index_of("input", {{"enabled", true}}, off)) - frame_of(run, off), 60);
}

TEST(SpaTools, EachMarkerAndEffectFollowsTheHandAtItsOwnOffset) {
    // Before each tool's turn, a player picks it, drags it where it touches nothing and puts it back.
    // (The lotion's put-back would pause input, so its effect is left out.)
    Script s;
    s.raw("frames 2");
    std::vector<int> probed;
    const int last = number("steamer");
    for (int tool = 1; tool <= last; ++tool) {
        const ToolCase& c = kTreatment[static_cast<size_t>(tool - 1)];
        if (c.marker || c.effect) {
            s.down(icon(tool)).move(kOffFace).dump().up(kOffFace);
            probed.push_back(tool);
        }
        spa_tool(s, tool);
    }
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged(due_log(last + 1))) << "the probes did not get in the treatment's way";
    const auto trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), probed.size());
    for (size_t i = 0; i < probed.size(); ++i) {
        const int tool = probed[i];
        const ToolCase& f = kTreatment[static_cast<size_t>(tool - 1)];
        SCOPED_TRACE(f.name);
        const Json& hand = node(trees[i], indexed("tool_hands", tool));
        EXPECT_EQ(hand["x"].num(), kOffFace.x);
        EXPECT_EQ(hand["y"].num(), kOffFace.y);
        auto expect_at = [&](const char* group, const P& offset) {
            const Json& n = node(trees[i], indexed(group, tool));
            EXPECT_NEAR(n["x"].num(), kOffFace.x + offset.x, 1e-3) << group;
            EXPECT_NEAR(n["y"].num(), kOffFace.y + offset.y, 1e-3) << group;
        };
        if (f.marker) expect_at("tool_markers", *f.marker);
        if (f.effect) expect_at("tool_effects", *f.effect);
    }
}

TEST(SpaTools, SteamerGrowsEachDropAfterItsOwnDelay) {
    // One drag event of the steamer starts every drop's growth: 0.2 s long, after the drop's delay.
    constexpr double kDelays[10] = {0.2, 0.5, 1, 1.4, 1.6, 1.8, 2.2, 2.6, 2.9, 3.4};
    const int steamer = number("steamer");
    Script s = treatment_until(steamer);
    s.down(icon(steamer)).move({384, 600});
    // A dump just before each drop starts and one just after it is full, counted from the move's frame.
    std::vector<int> at;
    for (double d : kDelays) {
        at.push_back(static_cast<int>(std::lround(d * 60)) - 1);
        at.push_back(static_cast<int>(std::lround((d + 0.2) * 60)) + 1);
    }
    std::vector<int> order = at;
    std::sort(order.begin(), order.end());
    int now = 0;
    for (int f : order) {
        if (f > now) s.raw("frames " + std::to_string(f - now));
        s.dump();
        now = f;
    }
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const int moved = run.index_of("sound", {{"file", "steam_playing.mp3"}, {"loop", true}});
    ASSERT_GE(moved, 0);
    const int start = frame_of(run, moved);
    std::vector<const Json*> trees;
    for (const Json* t : run.of_type("tree"))
        if ((*t)["frame"].num() >= start) trees.push_back(t);
    ASSERT_EQ(trees.size(), order.size());
    auto tree_at = [&](int frames) -> const Json* {
        for (const Json* t : trees)
            if ((*t)["frame"].num() - start == frames) return t;
        return nullptr;
    };
    for (int drop = 1; drop <= 10; ++drop) {
        SCOPED_TRACE(drop);
        const Json* before = tree_at(at[static_cast<size_t>(2 * drop - 2)]);
        const Json* full = tree_at(at[static_cast<size_t>(2 * drop - 1)]);
        ASSERT_TRUE(before && full);
        EXPECT_EQ(node(before, indexed("water_drops", drop))["sx"].num(), 0) << "not grown before its delay";
        EXPECT_EQ(node(full, indexed("water_drops", drop))["sx"].num(), 1) << "full 0.2 s after its delay";
    }
}

// ---- The page buttons, which only a script can reach -------------------------------------------

namespace {

// The back button starts at design (-50, 360.335), its 60-unit image wholly past the left edge; the
// next button far to the right. A touch at x -50 reaches it only because a script may touch there.
constexpr P kBackAtStart{-50, 360.335};
constexpr P kNextShown{735.422, 380.335};
constexpr P kBackShown{30, 380.335};

void page_back(Script& s, P at) { s.tap(at).wait(1.1); }
void page_on(Script& s) { s.tap(kNextShown).wait(0.9); }

void expect_node_at(const Json* tree, const char* name, double x, double y) {
    const Json& n = node(tree, name);
    EXPECT_NEAR(n["x"].num(), x, 1e-3) << name;
    EXPECT_NEAR(n["y"].num(), y, 1e-3) << name;
}

}  // namespace

TEST(SpaPaging, PagingPastZeroAndToFiveMovesTheButtonsAsTheirRulesSay) {
    Script s;
    s.raw("frames 2").tap({0, 360.335}).wait(1).dump();  // the left edge: the back button's art stops short
    page_back(s, kBackAtStart);
    s.dump();  // page -1: the strip one page to the right, the next button on screen
    for (int page = 0; page <= 5; ++page) page_on(s);
    s.wait(1).dump();  // page 5
    for (int page = 4; page >= 0; --page) page_back(s, kBackShown);
    s.dump();  // page 0 again
    headless::Run run = run_script(s.text(), spa());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), 4u);

    EXPECT_EQ(node(trees[0], "tool_strip")["x"].num(), 0);
    expect_node_at(trees[0], "bottom_back_button", -50, 360.335);
    EXPECT_NEAR(node(trees[0], "bottom_next_button")["x"].num(), 735000.422, 0.1);  // a float that far out

    EXPECT_NEAR(node(trees[1], "tool_strip")["x"].num(), 768, 1e-3);
    expect_node_at(trees[1], "bottom_next_button", 735.422, 380.335);
    expect_node_at(trees[1], "bottom_back_button", -50, 360.335);  // -1 is not 0: it stays

    EXPECT_NEAR(node(trees[2], "tool_strip")["x"].num(), -5 * 768, 1e-3);
    expect_node_at(trees[2], "bottom_next_button", 1500, 360.335);
    expect_node_at(trees[2], "bottom_back_button", 30, 380.335);

    EXPECT_NEAR(node(trees[3], "tool_strip")["x"].num(), 0, 1e-3);
    expect_node_at(trees[3], "bottom_back_button", -30, 360.335);
    expect_node_at(trees[3], "bottom_next_button", 735.422, 380.335);

    EXPECT_EQ(run.count("sound", {{"file", "click.mp3"}}), 1 + 6 + 5);
    // A page forward locks input for 0.8 s, a page back for 1 s.
    const int back = run.index_of("sound", {{"file", "click.mp3"}});
    const int off = run.index_of("input", {{"enabled", false}}, back);
    EXPECT_EQ(frame_of(run, run.index_of("input", {{"enabled", true}}, off)) - frame_of(run, off), 60);
    const int on = run.index_of("sound", {{"file", "click.mp3"}}, back + 1);
    const int off2 = run.index_of("input", {{"enabled", false}}, on);
    EXPECT_EQ(frame_of(run, run.index_of("input", {{"enabled", true}}, off2)) - frame_of(run, off2), 48);
    EXPECT_EQ(run.count("host", {{"method", "showChartboost_FULLAD"}}), 0) << "no tool was due for one";
}

TEST(SpaPaging, LandingOnAPageWhileItsToolIsDuePulsesTheNextIconsAndMayShowAnAdvert) {
    struct PageCase {
        const char* due;
        int page;
        std::vector<const char*> pulsed;
        bool advert;
    };
    const PageCase cases[] = {
        {"first towel", 1, {"second cream"}, false},
        {"second towel", 2, {"left slice", "right slice"}, true},
        {"third shower", 3, {"pimple remover"}, false},
        {"dot remover", 4, {"dark-part remover"}, true},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.page);
        const int due = number(c.due);
        Script s = treatment_until(due);
        s.wait(1.2).tap(kAside).wait(0.2);  // its touch end logs the due tool
        page_back(s, kBackAtStart);
        for (int page = 0; page <= c.page; ++page) page_on(s);
        s.dump();
        headless::Run run = run_script(s.text(), spa());
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        ASSERT_TRUE(run.logged(due_log(due)));
        const Json* tree = run.last("tree");
        ASSERT_TRUE(tree);
        for (const char* tool : c.pulsed)
            EXPECT_EQ(node(tree, indexed("tool_icons", number(tool)))["actions"].num(), 1) << tool;
        EXPECT_EQ(run.count("host", {{"method", "showChartboost_FULLAD"}}), c.advert ? 1 : 0);
    }
}
