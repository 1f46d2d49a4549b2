// Actions: values at given frames, start values taken in the first step, stackable moves, carry-over in
// sequences, repeats, zero-length actions, the back easings, stopping, and callbacks that remove nodes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/sprite.h"
#include "tests/engine/stage.h"

namespace {

using eng::Action;
using eng::Node;
using eng::Ptr;
using eng::Vec2;
using stage::Stage;

// Tolerance for values built up over many float steps; the curve test evaluates each function once
// and uses a tighter 1e-5.
constexpr float kEps = 1e-3f;

float x_of(const Node& n) { return n.position().x; }
float y_of(const Node& n) { return n.position().y; }
float sx_of(const Node& n) { return n.scale_x(); }
float sy_of(const Node& n) { return n.scale_y(); }
float rotation_of(const Node& n) { return n.rotation(); }
float opacity_of(const Node& n) { return n.opacity(); }
// Gives visibility as 1 or 0 so that it fits the same float reader as the other values.
float visible_of(const Node& n) { return n.visible() ? 1.0f : 0.0f; }

// Probes of one case must be in ascending frame order, since the runner only steps forward. A
// probe at frame 0 reads the node before any step.
struct Probe {
    int frames;  ///< frames run since the action was started
    float value;
};

struct ActionCase {
    const char* what;
    // Runs after the node is in the scene and before the action is handed over, so what it sets
    // becomes the start value.
    std::function<void(Node&)> prepare;
    // A factory, so that the action is built inside the case's own Stage and not when the table
    // is.
    std::function<Action*()> action;
    float (*read)(const Node&);
    std::vector<Probe> probes;
};

void no_prep(Node&) {}

TEST(Actions, ValuesAtGivenFrames) {
    // Sixty frames make one second. A rotate-to takes the shorter way round and may end outside 0
    // to 360: from 350 to 10 it adds 20, passing 360 at half time and ending at 370. Whole turns
    // in the start value are dropped first: 725 counts as 5, so half way to 0 is 2.5.
    const ActionCase cases[] = {
        {"move-to",
         no_prep,
         [] {
             // 60 units in 60 frames is one unit a frame; the probe at 90 shows that the node
             // stays at the end point.
             return eng::move_to(1, {60, 0});
         },
         x_of,
         {{0, 0}, {1, 1}, {30, 30}, {60, 60}, {90, 60}}},
        {"move-by from a start",
         [](Node& n) { n.set_position(10, 10); },
         [] {
             // 30 units down in 30 frames from y = 10: 10 - 15 = -5 at frame 15, then -20, and
             // frame 31 adds nothing.
             return eng::move_by(0.5f, {0, -30});
         },
         y_of,
         {{15, -5}, {30, -20}, {31, -20}}},
        {"scale-to from a non-default start",
         [](Node& n) { n.set_scale(2); },
         [] { return eng::scale_to(1, 1); },
         sx_of,
         {{30, 1.5f}, {60, 1}}},
        {"scale-to per axis",
         no_prep,
         [] { return eng::scale_to(1, 3, 0.5f); },
         sy_of,
         {{30, 0.75f}, {60, 0.5f}}},
        {"scale-to from 0 after a wait",
         [](Node& n) { n.set_scale(0); },
         [] { return eng::sequence(eng::delay(3), eng::scale_to(3, 1)); },
         sx_of,
         {{180, 0}, {270, 0.5f}, {360, 1}}},
        {"rotate-to the short way across 0",
         [](Node& n) { n.set_rotation(350); },
         [] { return eng::rotate_to(1, 10); },
         rotation_of,
         {{30, 360}, {60, 370}}},
        {"rotate-to a small sway",
         [](Node& n) { n.set_rotation(-3); },
         [] { return eng::rotate_to(1, 3); },
         rotation_of,
         {{30, 0}, {60, 3}}},
        {"rotate-to from beyond a turn",
         [](Node& n) { n.set_rotation(725); },
         [] { return eng::rotate_to(1, 0); },
         rotation_of,
         {{30, 2.5f}, {60, 0}}},
        {"rotate-by",
         [](Node& n) { n.set_rotation(10); },
         [] { return eng::rotate_by(1, -90); },
         rotation_of,
         {{30, -35}, {60, -80}}},
        {"fade-out from its start opacity",
         [](Node& n) { n.set_opacity(200); },
         [] { return eng::fade_out(1); },
         opacity_of,
         {{30, 100}, {60, 0}}},
        {"zero-length move completes in its first step",
         no_prep,
         [] {
             // With no duration the whole distance falls into the first step, so x is still 0 at
             // frame 0 and 5 at frame 1.
             return eng::move_to(0, {5, 5});
         },
         x_of,
         {{0, 0}, {1, 5}}},
        {"hide, wait, show",
         no_prep,
         [] { return eng::sequence(eng::hide(), eng::delay(0.5f), eng::show()); },
         visible_of,
         {{0, 1}, {1, 0}, {29, 0}, {30, 1}}},
        {"wait, then move",
         no_prep,
         [] {
             // The wait uses up 30 frames, then the move covers two units a frame, which gives 30
             // at frame 45.
             return eng::sequence(eng::delay(0.5f), eng::move_to(0.5f, {60, 0}));
         },
         x_of,
         {{30, 0}, {45, 30}, {60, 60}}},
        {"a sequence's second part",
         no_prep,
         [] {
             return eng::sequence(eng::move_by(0.5f, {30, 0}), eng::move_by(0.5f, {0, 30}));
         },
         y_of,
         {{30, 0}, {45, 15}, {60, 30}}},
        {"repeat for ever",
         no_prep,
         [] {
             // One cycle is 60 frames, out by 10 and back. Frame 75 is 15 frames into the second
             // cycle, and frame 600 ends the tenth, so rounding drift over ten cycles must stay
             // below kEps.
             return eng::repeat_forever(
                 eng::sequence(eng::move_by(0.5f, {10, 0}), eng::move_by(0.5f, {-10, 0})));
         },
         x_of,
         {{15, 5}, {30, 10}, {45, 5}, {60, 0}, {75, 5}, {600, 0}}},
        {"spawn",
         no_prep,
         [] {
             // Both moves add to the same x: at frame 30 the short one has given 10 and the long
             // one half of 20; at frame 60 the sum is 10 + 20.
             return eng::spawn(eng::move_by(0.5f, {10, 0}), eng::move_by(1, {20, 0}));
         },
         x_of,
         {{30, 20}, {60, 30}}},
        {"back-out overshoots, then lands",
         no_prep,
         [] {
             // At half time the eased progress is about 1.0877, so x is past the target before it
             // comes back to 100.
             return eng::ease_back_out(eng::move_to(1, {100, 0}));
         },
         x_of,
         {{30, 108.769875f}, {60, 100}}},
        {"back-in-out pulls back first",
         no_prep,
         [] {
             // The curve mirrors itself about its middle: about 9.97 below the start at frame 15,
             // and as far beyond the end at frame 45.
             return eng::ease_back_in_out(eng::move_by(1, {100, 0}));
         },
         x_of,
         {{15, -9.968184f}, {30, 50}, {45, 109.968184f}, {60, 100}}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        auto* n = eng::make<Node>();
        stage.scene()->add_child(n);
        c.prepare(*n);
        n->run_action(c.action());
        // Counts across all probes of the case, because their frame numbers are totals from the
        // start and not distances from the previous probe.
        int ran = 0;
        for (const Probe& p : c.probes) {
            for (; ran < p.frames; ++ran) Stage::frame();
            EXPECT_NEAR(c.read(*n), p.value, kEps) << "after " << p.frames << " frames";
        }
    }
}

TEST(Actions, BackEasingCurves) {
    struct Point {
        float t, out, in_out;
    };
    // Values below 0 or above 1 are the intended overshoot, so callers must not expect results
    // within the 0 to 1 range. The two in-out values at 0.25 and 0.75 add up to 1.
    const Point points[] = {
        {0, 0, 0}, {0.25f, 0.817410f, -0.099682f}, {0.5f, 1.087698f, 0.5f}, {0.75f, 1.064137f, 1.099682f},
        {1, 1, 1},
    };
    for (const Point& p : points) {
        EXPECT_NEAR(eng::back_out(p.t), p.out, 1e-5f) << p.t;
        EXPECT_NEAR(eng::back_in_out(p.t), p.in_out, 1e-5f) << p.t;
    }
}

// Nothing changes within the event that started an action; the start value is the one the node has
// when the action first runs.
TEST(Actions, StartValuesAreTakenInTheFirstStep) {
    Stage stage;
    auto* n = eng::make<Node>();
    stage.scene()->add_child(n);
    n->run_action(eng::scale_to(0, 2));
    n->run_action(eng::move_by(1, {60, 0}));
    EXPECT_EQ(n->scale(), 1);
    // Set after run_action but before the first step, so the move has to count from 100 and not
    // from 0.
    n->set_position(100, 0);
    Stage::frame();
    EXPECT_EQ(n->scale(), 2);
    // Starts at 1 because one frame has already run: 30 in all, half of the move, so x is 100 +
    // 30.
    for (int i = 1; i < 30; ++i) Stage::frame();
    EXPECT_NEAR(n->position().x, 130, kEps);
}

// Two moves at once add up, and a position set directly in between is kept.
TEST(Actions, MovesStack) {
    Stage stage;
    auto* n = eng::make<Node>();
    stage.scene()->add_child(n);
    n->run_action(eng::move_by(1, {60, 0}));
    for (int i = 0; i < 30; ++i) Stage::frame();
    n->run_action(eng::move_by(1, {0, 60}));
    // x is 30 here and jumps to 130; the first move then adds its remaining 30 to reach 160. A
    // move that wrote absolute positions from its own start would undo the jump.
    n->set_position(n->position() + Vec2{100, 0});
    for (int i = 0; i < 30; ++i) Stage::frame();
    EXPECT_NEAR(n->position().x, 160, kEps);
    EXPECT_NEAR(n->position().y, 30, kEps);
    // The second move needs 30 more frames; the extra ten show that it adds nothing after its end
    // and that finished actions leave the node.
    for (int i = 0; i < 40; ++i) Stage::frame();
    EXPECT_NEAR(n->position().x, 160, kEps);
    EXPECT_NEAR(n->position().y, 60, kEps);
    EXPECT_EQ(n->action_count(), 0u);
}

// Frames that do not fall on the parts' ends: each part hands its left-over time to the next.
TEST(Actions, SequencesCarryLeftOverTime) {
    Stage stage;
    auto* n = eng::make<Node>();
    stage.scene()->add_child(n);
    n->run_action(eng::sequence(eng::move_by(0.5f, {30, 0}), eng::hide(), eng::move_by(0.5f, {0, 30})));
    // Each row is x, y and visible after one more 0.3 s frame. The second frame ends at 0.6 s: the
    // first move took 0.5, hiding takes no time, and the remaining 0.1 s moves y by 6.
    const float expected[][3] = {{18, 0, 1}, {30, 6, 0}, {30, 24, 0}, {30, 30, 0}};
    for (const auto& e : expected) {
        Stage::director().frame(0.3f);
        EXPECT_NEAR(n->position().x, e[0], kEps);
        EXPECT_NEAR(n->position().y, e[1], kEps);
        EXPECT_EQ(n->visible(), e[2] == 1);
    }
    EXPECT_EQ(n->action_count(), 0u);
}

// One action object handed to two nodes: the second runs a copy, so neither moves the other.
TEST(Actions, AnActionRunningElsewhereRunsAsACopy) {
    Stage stage;
    auto* a = eng::make<Node>();
    auto* b = eng::make<Node>();
    stage.scene()->add_child(a);
    stage.scene()->add_child(b);
    Action* move = a->run_action(eng::move_by(1, {60, 0}));
    Stage::frame();
    // run_action returns the action that really runs, so a caller who wants to keep hold of it
    // must use the result and not the argument.
    EXPECT_NE(b->run_action(move), move);
    for (int i = 0; i < 30; ++i) Stage::frame();
    // The first node had one frame's head start. The copy begins from zero elapsed time, so it is
    // at 30 and not 31.
    EXPECT_NEAR(a->position().x, 31, kEps);
    EXPECT_NEAR(b->position().x, 30, kEps);
}

TEST(Actions, RepeatingAZeroLengthActionRunsOnceAFrame) {
    Stage stage;
    auto* n = eng::make<Node>();
    stage.scene()->add_child(n);
    int calls = 0;
    // The inner action uses up no time, so a repeat that looped until the frame's time was spent
    // would never return; one run a frame bounds it.
    n->run_action(eng::repeat_forever(eng::call_func([&] { ++calls; })));
    for (int i = 0; i < 5; ++i) Stage::frame();
    EXPECT_EQ(calls, 5);
}

TEST(Actions, StopAllEndsThemWhereTheyAre) {
    Stage stage;
    auto* n = eng::make<Node>();
    stage.scene()->add_child(n);
    // The counted pointer keeps the action alive after the node drops it, so that its target can
    // still be read below.
    Ptr<Action> move = n->run_action(eng::move_to(1, {60, 0}));
    n->run_action(eng::repeat_forever(eng::rotate_by(1, 360)));
    for (int i = 0; i < 30; ++i) Stage::frame();
    n->stop_all_actions();
    EXPECT_EQ(n->action_count(), 0u);
    EXPECT_EQ(move->target(), nullptr);
    // Compared exactly afterwards: with no action left, nothing may write the rotation again.
    const float rotation = n->rotation();
    for (int i = 0; i < 30; ++i) Stage::frame();
    EXPECT_NEAR(n->position().x, 30, kEps);
    EXPECT_EQ(n->rotation(), rotation);
}

// A callback that stops its own node's actions, or removes the node, ends the rest of the sequence.
TEST(Actions, CallbacksMayStopOrRemoveTheirNode) {
    Stage stage;
    auto* stopper = eng::make<Node>();
    auto* remover = eng::make<Node>();
    stage.scene()->add_child(stopper);
    stage.scene()->add_child(remover);
    std::vector<std::string> journal;
    // The wait puts this callback about six frames in, so "remove", which runs in the first frame,
    // is noted before "stop".
    stopper->run_action(eng::sequence(eng::delay(0.1f), eng::call_func([&] {
                                          journal.push_back("stop");
                                          stopper->stop_all_actions();
                                      }),
                                      eng::call_func([&] { journal.push_back("after stop"); })));
    remover->run_action(eng::sequence(eng::call_func([&] {
                                          journal.push_back("remove");
                                          // The parent lets go of the node while the node's own
                                          // sequence is still being stepped, so the stepping code
                                          // must not rely on the parent's hold.
                                          remover->remove_from_parent();
                                      }),
                                      eng::call_func([&] { journal.push_back("after remove"); })));
    for (int i = 0; i < 10; ++i) Stage::frame();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0], "remove");
    EXPECT_EQ(journal[1], "stop");
    EXPECT_EQ(stage.scene()->children().size(), 1u);
    EXPECT_EQ(stopper->action_count(), 0u);
}

TEST(Actions, ANodeOutsideTheRunningSceneIsNotStepped) {
    Stage stage;
    // Held by a counted pointer because no parent holds it, and the frames below drain the pool
    // that make<>() puts it in.
    Ptr<Node> n = eng::make<Node>();
    n->run_action(eng::move_to(1, {60, 0}));
    for (int i = 0; i < 30; ++i) Stage::frame();
    EXPECT_EQ(n->position().x, 0);  // never added
    stage.scene()->add_child(n.get());
    for (int i = 0; i < 30; ++i) Stage::frame();
    // The 30 frames spent outside the scene do not count: the action starts once the node is in,
    // and is now half done.
    EXPECT_NEAR(n->position().x, 30, kEps);
    n->remove_from_parent();  // leaving ends its actions
    EXPECT_EQ(n->action_count(), 0u);
    // Null passes through the factories and run_action as null, so a nested call with a null
    // action gives null as a whole.
    EXPECT_EQ(n->run_action(nullptr), nullptr);
    EXPECT_EQ(eng::ease_back_out(nullptr), nullptr);
    EXPECT_EQ(eng::repeat_forever(nullptr), nullptr);
}

// A frame animation shows frame i from i * per_frame on and keeps the last one; a missing image gives
// an empty sprite, never a crash.
TEST(Actions, FrameAnimationShowsEachImageInTurn) {
    Stage stage;
    auto* s = eng::make<eng::Sprite>();
    stage.scene()->add_child(s);
    s->run_action(eng::animate({"anim-missing-1.png", "anim-missing-2.png", "anim-missing-3.png"}, 0.5f));
    // At 0.5 s an image, a change falls on each 30th frame: frame 29 still shows the first image
    // and frame 30 the second. Frame 200 lies well past the end at frame 90.
    const std::pair<int, const char*> expected[] = {{1, "anim-missing-1.png"},
                                                    {29, "anim-missing-1.png"},
                                                    {30, "anim-missing-2.png"},
                                                    {60, "anim-missing-3.png"},
                                                    {200, "anim-missing-3.png"}};
    int ran = 0;
    for (auto [frames, image] : expected) {
        for (; ran < frames; ++ran) Stage::frame();
        EXPECT_EQ(s->image(), image) << "after " << frames << " frames";
    }
    EXPECT_EQ(s->content_size(), eng::Size());
}

}  // namespace
