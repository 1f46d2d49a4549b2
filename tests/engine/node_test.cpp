// Nodes: transforms and boxes, drawing order, ownership, and the timers with their arming rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/render.h"
#include "tests/engine/stage.h"

namespace {

using eng::Affine;
using eng::Node;
using eng::Ptr;
using eng::Rect;
using eng::Size;
using eng::Vec2;
using stage::Stage;

constexpr float kEps = 1e-3f;

void expect_rect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, kEps);
    EXPECT_NEAR(r.origin.y, y, kEps);
    EXPECT_NEAR(r.size.width, w, kEps);
    EXPECT_NEAR(r.size.height, h, kEps);
}

// ---- Transforms and boxes --------------------------------------------------------------------------

struct BoxCase {
    const char* what;
    Vec2 position, anchor;
    Size size;
    float sx, sy, rotation;
    Rect box;
};

TEST(Transform, BoundingBoxes) {
    const BoxCase cases[] = {
        {"plain, anchored at the corner", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, {10, 20, 100, 50}},
        {"centred anchor", {100, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, {50, 75, 100, 50}},
        {"non-uniform scale about the anchor",
         {100, 100},
         {0.5f, 0.5f},
         {100, 50},
         2,
         0.5f,
         0,
         {0, 87.5f, 200, 25}},
        {"negative scale flips about the anchor", {100, 100}, {0, 0}, {100, 50}, -1, 1, 0, {0, 100, 100, 50}},
        // Clockwise 90: the (2x, 0.5y) box of 200 x 25 stands up as 25 wide, 200 tall.
        {"rotated 90 and scaled, centred",
         {100, 100},
         {0.5f, 0.5f},
         {100, 50},
         2,
         0.5f,
         90,
         {87.5f, 0, 25, 200}},
        // Anchor (0, 0), clockwise 90: the right edge goes down, the top edge goes right.
        {"rotated 90 about the corner", {0, 0}, {0, 0}, {100, 50}, 1, 1, 90, {0, -100, 50, 100}},
        // 45 degrees, 2 x 1 scale, anchor (0.25, 0): corners (-50,0) (150,0) (150,50) (-50,50) before
        // turning.
        {"rotated 45, anchor off centre",
         {0, 0},
         {0.25f, 0},
         {100, 50},
         2,
         1,
         45,
         {-35.355339f, -106.066017f, 176.776695f, 176.776695f}},
        {"scale 0 collapses onto the position", {30, 40}, {0.5f, 0.5f}, {100, 50}, 0, 0, 30, {30, 40, 0, 0}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        Ptr<Node> n = eng::make<Node>();
        n->set_position(c.position);
        n->set_anchor(c.anchor);
        n->set_content_size(c.size);
        n->set_scale(c.sx, c.sy);
        n->set_rotation(c.rotation);
        expect_rect(n->bounding_box(), c.box.origin.x, c.box.origin.y, c.box.size.width, c.box.size.height);
    }
}

// Boxes of unturned nodes are exact: the size is the scaled content size, not a difference of corners.
TEST(Transform, UnturnedBoxesKeepTheirExactSize) {
    Ptr<Node> n = eng::make<Node>();
    n->set_content_size({240, 110});
    n->set_anchor({0.5f, 0.5f});
    n->set_position(996.6667f, 680);
    EXPECT_EQ(n->bounding_box().size, Size(240, 110));
    n->set_scale(-0.5f, 2);
    EXPECT_EQ(n->bounding_box().size, Size(120, 220));
    EXPECT_FLOAT_EQ(n->bounding_box().origin.x, 996.6667f - 60);
}

TEST(Transform, InvisibleNodesKeepTheirBox) {
    Ptr<Node> n = eng::make<Node>();
    n->set_content_size({10, 10});
    n->set_visible(false);
    expect_rect(n->bounding_box(), 0, 0, 10, 10);
}

// A full-window layer anchored at the middle of its top edge and squeezed to 0.8 keeps its top edge:
// its y = 0 lands at 1024 - 0.8 * 1024.
TEST(Transform, LayerPivotsAboutItsAnchorButSitsAtItsCorner) {
    Stage stage;
    auto* layer = eng::make<eng::Layer>();
    layer->set_anchor({0.5f, 1});
    layer->set_scale(1, 0.8f);
    stage.scene()->add_child(layer);
    auto* child = eng::make<Node>();
    layer->add_child(child);
    const Vec2 p = child->to_world_space({0, 0});
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 204.8f);
    EXPECT_FLOAT_EQ(layer->to_world_space({384, 1024}).y, 1024);
    layer->set_position(10, 20);  // the corner moves, the pivot with it
    EXPECT_FLOAT_EQ(child->to_world_space({0, 0}).x, 10);
    EXPECT_FLOAT_EQ(child->to_world_space({0, 0}).y, 224.8f);
}

TEST(Transform, LayersFillTheWindowAndColourLayersTakeTheirAlphaAsOpacity) {
    Stage stage;
    auto* layer = eng::make<eng::Layer>();
    EXPECT_EQ(layer->content_size(), Size(768, 1024));
    EXPECT_TRUE(layer->ignores_anchor_for_position());
    auto* strip = eng::make<eng::LayerColor>(eng::Color4B{10, 20, 30, 0}, Size{3072, 1024});
    EXPECT_EQ(strip->content_size(), Size(3072, 1024));
    EXPECT_EQ(strip->opacity(), 0);
    expect_rect(strip->bounding_box(), 0, 0, 3072, 1024);
    strip->set_opacity(128);
    EXPECT_EQ(strip->fill(), (eng::Color4B{10, 20, 30, 128}));
}

TEST(Transform, NodeAndWorldSpaceAreInverse) {
    Ptr<Node> root = eng::make<Node>();
    root->set_position(100, 50);
    root->set_rotation(30);
    root->set_scale(2, 3);
    auto* child = eng::make<Node>();
    child->set_position(7, -4);
    child->set_anchor({0.5f, 0.5f});
    child->set_content_size({20, 10});
    child->set_rotation(-75);
    child->set_scale(0.5f);
    root->add_child(child);
    for (Vec2 p : {Vec2{0, 0}, Vec2{20, 10}, Vec2{-300, 812.5f}}) {
        const Vec2 back = child->to_node_space(child->to_world_space(p));
        EXPECT_NEAR(back.x, p.x, kEps);
        EXPECT_NEAR(back.y, p.y, kEps);
    }
    // The world box is the child's content under the whole chain, not its parent-space box moved.
    const Rect world = child->world_box();
    const Vec2 centre = child->to_world_space({10, 5});
    EXPECT_NEAR(world.mid_x(), centre.x, kEps);
    EXPECT_NEAR(world.mid_y(), centre.y, kEps);
    root->set_scale(0);
    EXPECT_TRUE(child->node_to_world().singular());
}

TEST(Transform, EdgesCountAsInside) {
    const Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.contains({10, 10}));
    EXPECT_TRUE(r.contains({0, 5}));
    EXPECT_FALSE(r.contains({10.001f, 5}));
    EXPECT_TRUE(r.intersects(Rect{10, 10, 5, 5}));
    EXPECT_FALSE(r.intersects(Rect{10.5f, 0, 5, 5}));
}

// ---- Drawing order ---------------------------------------------------------------------------------

/// A node that notes when its own content is drawn.
class Noted : public Node {
public:
    std::vector<std::string>* journal = nullptr;
    ~Noted() override {
        if (destroyed) *destroyed = true;
    }
    void draw(eng::RenderContext&, const Affine&) override {
        if (journal) journal->emplace_back(name());
    }
    bool* destroyed = nullptr;
};

Noted* noted(const std::string& name, std::vector<std::string>& journal) {
    auto* n = eng::make<Noted>();
    n->set_name(name);
    n->journal = &journal;
    return n;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

TEST(DrawingOrder, ZThenArrivalNegativeBeforeTheParent) {
    std::vector<std::string> journal;
    Ptr<Noted> parent = noted("parent", journal);
    const std::pair<const char*, int> kids[] = {{"a", 0}, {"b", -1}, {"c", 2},
                                                {"d", 0}, {"e", -1}, {"f", -5}};
    for (auto [name, z] : kids) parent->add_child(noted(name, journal), z);
    eng::RenderContext ctx(nullptr);
    parent->visit(ctx, Affine::identity());
    EXPECT_EQ(joined(journal), "f b e parent a d c");

    // A node moved to another z goes after the ones already there; hidden subtrees are skipped.
    journal.clear();
    parent->child_by_name("a")->set_local_z(2);
    parent->child_by_name("e")->set_visible(false);
    parent->visit(ctx, Affine::identity());
    EXPECT_EQ(joined(journal), "f b parent d c a");
}

TEST(DrawingOrder, ChildrenAreFoundByTagAndName) {
    std::vector<std::string> journal;
    Ptr<Node> parent = eng::make<Node>();
    Noted* one = noted("same", journal);
    Noted* two = noted("same", journal);
    parent->add_child(two, 1, 7);
    parent->add_child(one, 0, 7);
    EXPECT_EQ(parent->child_by_tag(7), one);  // first in drawing order
    EXPECT_EQ(parent->child_by_name("same"), one);
    EXPECT_EQ(parent->child_by_tag(8), nullptr);
}

// ---- Ownership -------------------------------------------------------------------------------------

TEST(Ownership, RemovedChildDiesUnlessHeld) {
    std::vector<std::string> journal;
    bool gone_a = false, gone_b = false;
    Ptr<Node> parent = eng::make<Node>();
    Noted* a = noted("a", journal);
    Noted* b = noted("b", journal);
    a->destroyed = &gone_a;
    b->destroyed = &gone_b;
    parent->add_child(a);
    parent->add_child(b);
    eng::AutoreleasePool::instance().drain();  // the parent now holds the only reference
    Ptr<Noted> keep = b;
    parent->remove_child(a);
    parent->remove_child(b);
    EXPECT_TRUE(gone_a);
    EXPECT_FALSE(gone_b);
    EXPECT_EQ(keep->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
    parent->remove_child(keep.get());  // not a child any more: nothing happens
    parent->add_child(nullptr);
    parent->add_child(parent.get());
    EXPECT_TRUE(parent->children().empty());
}

// A new object belongs to the frame's pool: kept by nobody, it dies when the frame ends, never before.
TEST(Ownership, UnkeptObjectsDieAtTheEndOfTheFrame) {
    Stage stage;
    std::vector<std::string> journal;
    bool gone_loose = false, gone_kept = false;
    Noted* loose = noted("loose", journal);
    loose->destroyed = &gone_loose;
    Noted* kept = noted("kept", journal);
    kept->destroyed = &gone_kept;
    Ptr<Noted> hold = kept;
    EXPECT_TRUE(eng::AutoreleasePool::instance().contains(loose));
    EXPECT_EQ(loose->reference_count(), 1u);
    EXPECT_FALSE(gone_loose);
    Stage::frame();
    EXPECT_TRUE(gone_loose);
    EXPECT_FALSE(gone_kept);
    hold.reset();
    EXPECT_TRUE(gone_kept);
}

TEST(Ownership, AChildCannotHaveTwoParentsOrContainItsAncestor) {
    Ptr<Node> a = eng::make<Node>(), b = eng::make<Node>();
    auto* c = eng::make<Node>();
    a->add_child(c);
    b->add_child(c);
    EXPECT_EQ(c->parent(), a.get());
    c->add_child(a.get());
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(Ownership, RunningFlagFollowsTheRunningScene) {
    Stage stage;
    Ptr<Node> n = eng::make<Node>();
    auto* child = eng::make<Node>();
    n->add_child(child);
    EXPECT_FALSE(child->is_running());
    stage.scene()->add_child(n.get());
    EXPECT_TRUE(child->is_running());
    EXPECT_EQ(child->scene(), stage.scene());
    n->remove_from_parent();
    EXPECT_FALSE(child->is_running());
    EXPECT_EQ(child->scene(), nullptr);
}

// ---- Timers ----------------------------------------------------------------------------------------

/// Counts its timer callbacks, by method, with the frame each one ran in.
class Ticker : public Node {
public:
    std::vector<uint64_t> ticks, onces;
    std::function<void(Ticker&)> on_once;
    void tick(float) { ticks.push_back(eng::Director::instance().frame_number()); }
    void once(float) {
        onces.push_back(eng::Director::instance().frame_number());
        if (on_once) on_once(*this);
    }
};

uint64_t frame_now() { return eng::Director::instance().frame_number(); }

struct TimerCase {
    const char* what;
    float interval;
    unsigned repeat;
    float delay;
    int frames;
    std::vector<uint64_t> fired;  ///< frames after the arming frame in which it fired
};

TEST(Timers, FireCountingTheFramesAfterArming) {
    const TimerCase cases[] = {
        {"every frame", 0, Node::kForever, 0, 4, {1, 2, 3, 4}},
        {"every frame after a delay", 0, Node::kForever, 0.05f, 5, {3, 4, 5}},
        {"interval", 0.05f, Node::kForever, 0, 10, {3, 6, 9}},
        {"interval, repeated twice more", 0.05f, 2, 0, 20, {3, 6, 9}},
        {"once after 1 s", 0, 0, 1.0f, 70, {60}},
        {"once after 0.7 s", 0, 0, 0.7f, 70, {42}},
        {"once at once", 0, 0, 0, 5, {1}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        auto* t = eng::make<Ticker>();
        stage.scene()->add_child(t);
        const uint64_t armed = frame_now();
        t->schedule(&Ticker::tick, c.interval, c.repeat, c.delay);
        for (int i = 0; i < c.frames; ++i) Stage::frame();
        std::vector<uint64_t> after;
        for (uint64_t f : t->ticks) after.push_back(f - armed);
        EXPECT_EQ(after, c.fired);
        EXPECT_EQ(t->is_scheduled(&Ticker::tick), c.repeat == Node::kForever);
    }
}

// Arming a method again while it is pending changes nothing: the first arming's delay still holds.
TEST(Timers, ReArmingLeavesThePendingOneAlone) {
    Stage stage;
    auto* t = eng::make<Ticker>();
    stage.scene()->add_child(t);
    const uint64_t armed = frame_now();
    t->schedule_once(&Ticker::once, 1.0f);
    for (int i = 0; i < 30; ++i) Stage::frame();
    t->schedule_once(&Ticker::once, 1.0f);
    t->schedule(&Ticker::once, 0);
    EXPECT_EQ(t->timer_count(), 1u);
    for (int i = 0; i < 90; ++i) Stage::frame();
    ASSERT_EQ(t->onces.size(), 1u);
    EXPECT_EQ(t->onces[0] - armed, 60u);
}

// A one-shot timer is disarmed before its callback runs, so the callback can arm it again.
TEST(Timers, OneShotReArmsItselfFromItsCallback) {
    Stage stage;
    auto* t = eng::make<Ticker>();
    stage.scene()->add_child(t);
    t->on_once = [](Ticker& self) {
        EXPECT_FALSE(self.is_scheduled(&Ticker::once));
        if (self.onces.size() < 3) self.schedule_once(&Ticker::once, 0.1f);
    };
    const uint64_t armed = frame_now();
    t->schedule_once(&Ticker::once, 0.1f);
    for (int i = 0; i < 40; ++i) Stage::frame();
    std::vector<uint64_t> after;
    for (uint64_t f : t->onces) after.push_back(f - armed);
    EXPECT_EQ(after, (std::vector<uint64_t>{6, 12, 18}));
    EXPECT_EQ(t->timer_count(), 0u);
}

TEST(Timers, DisarmingAnotherFromACallback) {
    Stage stage;
    auto* t = eng::make<Ticker>();
    stage.scene()->add_child(t);
    t->on_once = [](Ticker& self) { self.unschedule(&Ticker::tick); };
    t->schedule_once(&Ticker::once, 0);  // armed first, so it runs before tick in the same frame
    t->schedule(&Ticker::tick);
    for (int i = 0; i < 5; ++i) Stage::frame();
    EXPECT_EQ(t->onces.size(), 1u);
    EXPECT_TRUE(t->ticks.empty());
}

TEST(Timers, RunOnlyInTheRunningSceneAndDieWithTheirNode) {
    Stage stage;
    Ptr<Ticker> t = eng::make<Ticker>();
    t->schedule(&Ticker::tick);
    for (int i = 0; i < 3; ++i) Stage::frame();
    EXPECT_TRUE(t->ticks.empty());  // never added
    stage.scene()->add_child(t.get());
    Stage::frame();
    EXPECT_EQ(t->ticks.size(), 1u);
    t->remove_from_parent();  // removing ends its timers
    EXPECT_EQ(t->timer_count(), 0u);
    stage.scene()->add_child(t.get());
    Stage::frame();
    EXPECT_EQ(t->ticks.size(), 1u);
}

// A callback that removes its own node, or a sibling due later in the same frame, leaves the frame
// loop with nothing dangling (the sanitizer build checks the memory).
TEST(Timers, CallbacksMayRemoveNodesOnTheWay) {
    Stage stage;
    std::vector<std::string> journal;
    bool gone_first = false, gone_second = false;
    auto* first = eng::make<Ticker>();
    auto* second = eng::make<Ticker>();
    stage.scene()->add_child(first);
    stage.scene()->add_child(second);
    auto* marker_a = noted("a", journal);
    marker_a->destroyed = &gone_first;
    first->add_child(marker_a);
    auto* marker_b = noted("b", journal);
    marker_b->destroyed = &gone_second;
    second->add_child(marker_b);
    first->on_once = [second](Ticker& self) {
        second->remove_from_parent();
        self.remove_from_parent();
    };
    first->schedule_once(&Ticker::once, 0);
    second->schedule(&Ticker::tick);
    marker_b->schedule_named("never", [&](float) { journal.push_back("ran"); });
    Stage::frame();
    Stage::frame();
    EXPECT_TRUE(gone_first);
    EXPECT_TRUE(gone_second);
    EXPECT_EQ(joined(journal), "");
    EXPECT_TRUE(stage.scene()->children().empty());
}

// The nodes a frame steps are fixed when it starts stepping: a node added by a callback waits for the
// next frame even when its timer was armed long before.
TEST(Timers, ANodeAddedByACallbackStartsInTheNextFrame) {
    Stage stage;
    auto* adder = eng::make<Ticker>();
    stage.scene()->add_child(adder);
    Ptr<Ticker> late = eng::make<Ticker>();
    late->schedule(&Ticker::tick);
    Stage::frame();
    adder->on_once = [&](Ticker&) { stage.scene()->add_child(late.get()); };
    adder->schedule_once(&Ticker::once, 0);
    Stage::frame();
    ASSERT_EQ(adder->onces.size(), 1u);
    EXPECT_TRUE(late->ticks.empty());
    Stage::frame();
    EXPECT_EQ(late->ticks, (std::vector<uint64_t>{frame_now()}));
}

TEST(Timers, NamedTimersFollowTheSameRules) {
    Stage stage;
    auto* n = eng::make<Node>();
    stage.scene()->add_child(n);
    int calls = 0;
    n->schedule_named("k", [&](float) { ++calls; });
    n->schedule_named("k", [&](float) { calls += 100; });  // already armed
    Stage::frame();
    Stage::frame();
    EXPECT_EQ(calls, 2);
    n->unschedule_named("k");
    Stage::frame();
    EXPECT_EQ(calls, 2);
    n->schedule_named("self", [&](float) {
        ++calls;
        n->unschedule_all();
    });
    Stage::frame();
    Stage::frame();
    EXPECT_EQ(calls, 3);
}

}  // namespace
