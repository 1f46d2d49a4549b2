// The director: the order of one frame's steps, scene switching, the design-resolution policies and
// the stopped animation.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/menu.h"
#include "engine/core/render.h"
#include "tests/engine/stage.h"

namespace {

using eng::Director;
using eng::Scene;
using eng::Vec2;
using stage::Stage;

using Journal = std::vector<std::string>;

/// A scene that notes its own destruction.
class NotedScene : public Scene {
public:
    // Null means the scene dies without a note. Otherwise the journal must outlive the scene,
    // because the destructor writes into it.
    Journal* journal = nullptr;
    ~NotedScene() override {
        // name() can still be read here, since the Scene base is torn down only after this body
        // has run.
        if (journal) journal->push_back(std::string(name()) + " destroyed");
    }
};

// The scene comes from make(), so it waits in the autorelease pool; hand it to the director before
// the next frame drains the pool.
NotedScene* noted_scene(const char* name, Journal& j) {
    auto* s = eng::make<NotedScene>();
    s->set_name(name);
    s->journal = &j;
    return s;
}

/// An action that notes each step and never ends.
class NotingAction : public eng::Action {
public:
    explicit NotingAction(Journal& j) : journal_(j) {}
    void step(float) override { journal_.push_back("action"); }
    // Never being done keeps the action in every running frame, so a missing "action" entry means
    // that step was skipped.
    bool done() const override { return false; }
    Action* clone() const override { return new NotingAction(journal_); }

private:
    Journal& journal_;
};

/// A renderer that notes the frames it is asked to draw.
class NotingRenderer : public eng::Renderer {
public:
    explicit NotingRenderer(Journal& j) : journal_(j) {}
    // The start of the frame stands for the whole drawing step. The other overrides stay silent,
    // so one drawn frame adds exactly one entry however much is drawn.
    void begin_frame(const eng::Affine&, eng::Color4B) override { journal_.push_back("draw"); }
    void draw_triangles(eng::Texture*, eng::Blend, const eng::Vertex*, int) override {}
    void end_frame() override {}
    void begin_target(int, int, eng::Color4B) override {}
    eng::Image end_target() override { return {}; }
    eng::Image read_frame() override { return {}; }
    eng::Size surface_size() const override { return {768, 1024}; }

private:
    Journal& journal_;
};

/// A layer whose touch listener notes "input" and whose per-frame timer notes "timer".
eng::Layer* add_noting_layer(eng::Node* parent, Journal& j) {
    eng::Layer* layer = eng::make<eng::Layer>();
    eng::TouchHandlers h;
    h.began = [&j](eng::Touch&) {
        j.push_back("input");
        // The touch is not claimed, so the listener notes the beginning of a touch and nothing
        // later of it.
        return false;
    };
    layer->set_touch_handlers(std::move(h));
    parent->add_child(layer);
    // The timer recurs every frame, and the callback holds the journal by reference, so the
    // journal must live as long as the layer can tick.
    layer->schedule_named("timer", [&j](float) { j.push_back("timer"); });
    return layer;
}

// ---- The frame's steps -------------------------------------------------------------------------

TEST(Frame, StepsRunInOrder) {
    Stage stage;
    Journal j;
    NotingRenderer renderer(j);
    Director& d = Stage::director();
    d.set_renderer(&renderer);
    d.set_draw_every_frame(true);

    // The timer is scheduled before the action is started, and the posted call comes after both.
    // The expected order therefore reflects the frame's own steps, not the order of registration.
    eng::Layer* layer = add_noting_layer(stage.scene(), j);
    // The autorelease gives up the reference that came with new; the action goes on running on the
    // layer, as the second frame shows.
    layer->run_action(new NotingAction(j))->autorelease();
    d.post_to_main([&] { j.push_back("posted"); });
    d.after_draw([&] { j.push_back("after-draw"); });

    Stage::queue(eng::InputKind::touch_began, {10, 10});
    Stage::frame();
    EXPECT_EQ(j, (Journal{"posted", "input", "action", "timer", "draw", "after-draw"}));

    j.clear();
    Stage::frame();  // nothing queued: only the recurring steps
    EXPECT_EQ(j, (Journal{"action", "timer", "draw"}));
    // The renderer is destroyed before the stage, which was declared earlier, so the director must
    // drop its pointer while the renderer still exists.
    d.set_renderer(nullptr);
}

TEST(Frame, DrawsOnlyWhenAsked) {
    Stage stage;
    Journal j;
    NotingRenderer renderer(j);
    Director& d = Stage::director();
    d.set_renderer(&renderer);
    // Neither drawing every frame nor a single draw has been asked for, so the renderer is not
    // touched.
    Stage::frame();
    EXPECT_TRUE(j.empty());
    d.request_draw();
    Stage::frame();
    Stage::frame();
    // Two frames ran after one request, yet there is one entry: the first drawn frame uses the
    // request up.
    EXPECT_EQ(j, (Journal{"draw"}));
    d.set_renderer(nullptr);
}

TEST(Frame, NumbersAndGameTime) {
    Director& d = Director::instance();
    d.reset();
    EXPECT_EQ(d.frame_number(), 0u);
    EXPECT_EQ(d.frame_time(), 0.0);
    // The first frame after a reset counts as a frame but adds no game time.
    d.frame(stage::kDt);
    EXPECT_EQ(d.frame_number(), 1u);
    EXPECT_EQ(d.frame_time(), 0.0);
    for (int i = 0; i < 60; ++i) d.frame(stage::kDt);
    // Of 61 frames the first adds nothing and the other 60 add up to one second. The comparison is
    // exact, so no rounding residue may build up.
    EXPECT_EQ(d.frame_time(), 1.0);
    d.reset();
}

TEST(Frame, StoppedAnimationStillDeliversInputButRunsNothingElse) {
    // Both journals are declared before the stage, so they still exist when the scenes and layers
    // that write into them go away.
    Journal j, gone;
    Stage stage;
    NotingRenderer renderer(j);
    Director& d = Stage::director();
    d.set_renderer(&renderer);
    d.set_draw_every_frame(true);
    add_noting_layer(stage.scene(), j);
    // The switch is requested before the animation stops, which leaves it pending throughout the
    // stopped frames.
    d.replace_scene(noted_scene("next", gone));

    d.stop_animation();
    EXPECT_FALSE(d.animating());
    // This call runs a frame itself, so together with the next line two stopped frames pass and
    // the touch is still noted just once.
    stage.down({10, 10});
    Stage::frame();
    EXPECT_EQ(j, (Journal{"input"}));
    EXPECT_EQ(d.running_scene(), stage.scene()) << "the switch waits too";

    d.start_animation();
    j.clear();
    Stage::frame();
    // The held request was not lost: the first frame after the restart carries it out.
    EXPECT_NE(d.running_scene(), stage.scene());
    d.set_renderer(nullptr);
}

// ---- Warming the drawing states ----------------------------------------------------------------

/// A node drawing one quad with a blend mode, textured or not.
class QuadNode : public eng::Node {
public:
    using Node::init;
    bool init(eng::Texture* texture, eng::Blend blend) {
        // The texture is stored without taking a reference, so whoever created it must keep it
        // until the node's last draw.
        texture_ = texture;
        blend_ = blend;
        return Node::init();
    }
    void draw(eng::RenderContext& ctx, const eng::Affine& world) override {
        // The corners run around a square of side 4 starting at the local origin, already
        // converted to world coordinates as the quad call gets them.
        const Vec2 corners[4] = {world.apply(Vec2{0, 0}), world.apply(Vec2{4, 0}), world.apply(Vec2{4, 4}),
                                 world.apply(Vec2{0, 4})};
        ctx.quad(texture_, blend_, corners, 0, 0, 1, 1, eng::Color4B{255, 255, 255, 255});
    }

private:
    eng::Texture* texture_ = nullptr;
    eng::Blend blend_ = eng::Blend::alpha;
};

/// Notes the states warmed before the first frame ("warm first") and each one warmed after (of `cold`).
class WarmingRenderer : public NotingRenderer {
public:
    // The base class keeps its journal private, so this class holds its own reference to the same
    // one. The cold count is the number of states still to be warmed.
    WarmingRenderer(Journal& j, int cold) : NotingRenderer(j), journal_(j), cold_(cold) {}
    void warm_up(eng::DrawStates states) override {
        journal_.push_back("warm first");
        first = states;
    }
    bool warm_up_next() override {
        // False says that nothing is left. No entry is written for it, so the journal shows only
        // calls that warmed something.
        if (cold_ == 0) return false;
        --cold_;
        journal_.push_back("warm");
        return true;
    }
    eng::DrawStates first = 0;

private:
    Journal& journal_;
    int cold_;
};

TEST(WarmUp, TheFirstScenesStatesBeforeTheFirstFrameTheRestTwoADrawnFrameAfterIt) {
    Journal j;
    Stage stage;
    WarmingRenderer renderer(j, 5);
    Director& d = Stage::director();
    d.set_renderer(&renderer);
    d.set_draw_every_frame(true);
    auto* texture = new eng::Texture(eng::solid_image(2, 2, eng::Color4B{255, 255, 255, 255}), "white");
    Scene* first = eng::make<Scene>();
    first->add_child(eng::make<QuadNode>(texture, eng::Blend::premultiplied));
    // The hidden node has a blend mode no other node uses, so its state would show up in the
    // result if invisible nodes were counted.
    eng::Node* hidden = eng::make<QuadNode>(nullptr, eng::Blend::additive);
    hidden->set_visible(false);
    first->add_child(hidden);
    first->add_child(eng::make<QuadNode>(nullptr, eng::Blend::alpha));
    d.replace_scene(first);

    // No frame has run since the request, so the states are learned from the scene that is still
    // waiting to run.
    d.warm_up_first_frame();
    EXPECT_EQ(j, (Journal{"warm first"})) << "learning the states draws nothing";
    // States combine as bits. The textured premultiplied and the untextured alpha quads are there;
    // the hidden additive one is not.
    EXPECT_EQ(renderer.first,
              eng::draw_state(true, eng::Blend::premultiplied) | eng::draw_state(false, eng::Blend::alpha));

    j.clear();
    for (int i = 0; i < 5; ++i) Stage::frame();
    // With five cold states the frames go: draw; draw and warm two; draw and warm two; draw and
    // warm the last one; draw only.
    EXPECT_EQ(j, (Journal{"draw", "draw", "warm", "warm", "draw", "warm", "warm", "draw", "warm", "draw"}))
        << "the first frame is shown at once, then two a frame until none is left";
    EXPECT_EQ(d.running_scene(), first);

    d.set_draw_every_frame(false);
    // One state is still cold here, so an empty journal means warming was skipped, not that there
    // was nothing to warm.
    WarmingRenderer cold(j, 1);
    d.set_renderer(&cold);
    j.clear();
    Stage::frame();
    EXPECT_TRUE(j.empty()) << "a frame not drawn warms nothing";
    d.set_renderer(nullptr);
    // Gives back the reference from new. It comes last because the nodes of the running scene hold
    // only a plain pointer to the texture.
    texture->release();
}

/// Notes each image it is handed to upload ahead, by its source.
class PreparingRenderer : public NotingRenderer {
public:
    explicit PreparingRenderer(Journal& j) : NotingRenderer(j), journal_(j) {}
    // The source is the name given when the texture was made, which lets the journal tell the
    // images apart.
    void prepare(eng::Texture* t) override { journal_.push_back("upload " + t->source()); }

private:
    Journal& journal_;
};

TEST(UploadFirstFrame, TheSceneAboutToRunHasItsImagesUploadedOneAStepEachOnceInDrawingOrder) {
    Journal j;
    Stage stage;
    Director& d = Stage::director();
    EXPECT_FALSE(d.upload_first_frame_step()) << "no renderer: nothing to upload to";
    PreparingRenderer renderer(j);
    d.set_renderer(&renderer);
    auto* a = new eng::Texture(eng::solid_image(2, 2, eng::Color4B{255, 255, 255, 255}), "a");
    auto* b = new eng::Texture(eng::solid_image(2, 2, eng::Color4B{255, 0, 0, 255}), "b");
    auto* c = new eng::Texture(eng::solid_image(2, 2, eng::Color4B{0, 0, 255, 255}), "c");
    Scene* first = eng::make<Scene>();
    // The list puts b before a to tell drawing order from creation order, adds an untextured node
    // that has nothing to upload, and repeats b to check that it is not uploaded twice.
    for (eng::Texture* t : std::initializer_list<eng::Texture*>{b, a, nullptr, b})
        first->add_child(eng::make<QuadNode>(t, eng::Blend::alpha));
    eng::Node* hidden = eng::make<QuadNode>(c, eng::Blend::alpha);
    hidden->set_visible(false);
    first->add_child(hidden);
    d.replace_scene(first);

    int steps = 0;
    while (d.upload_first_frame_step()) ++steps;
    // Only steps that uploaded something return true: one for b and one for a. The null texture,
    // the second b and the hidden c add no step.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(j, (Journal{"upload b", "upload a"})) << "each image drawn once, nothing hidden, nothing drawn";
    EXPECT_FALSE(d.upload_first_frame_step()) << "done stays done";
    d.set_renderer(nullptr);
    for (eng::Texture* t : {a, b, c}) t->release();
}

// ---- Scene switching ---------------------------------------------------------------------------

struct SwitchCase {
    const char* what;
    std::vector<const char*> requests;  ///< in one frame; "first" is the running scene
    const char* running_after;
    // The order counts: the replaced scene is noted before a requested one that never ran.
    Journal destroyed;  ///< by the end of that frame
};

// In the third row b is asked for and then dropped in favour of the running scene, so b dies and
// first lives on. In the last row b is a single object requested twice, and it must not be
// destroyed as its own replacement.
const SwitchCase kSwitchCases[] = {
    {"one replacement", {"b"}, "b", {"first destroyed"}},
    {"the last of several wins, the others die unused", {"b", "c"}, "c", {"first destroyed", "b destroyed"}},
    {"asking for the running scene last keeps it", {"b", "first"}, "first", {"b destroyed"}},
    {"the same scene twice", {"b", "b"}, "b", {"first destroyed"}},
};

TEST(Scenes, LastRequestOfAFrameWins) {
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(c.what);
        Director& d = Director::instance();
        d.reset();
        Journal j;
        NotedScene* first = noted_scene("first", j);
        d.run_with_scene(first);
        EXPECT_EQ(d.running_scene(), nullptr) << "takes effect in the next frame";
        d.frame(stage::kDt);
        ASSERT_EQ(d.running_scene(), first);

        // These plain pointers are used only until the next frame, which may free the scenes that
        // lost.
        std::vector<NotedScene*> made;
        for (const char* name : c.requests) {
            NotedScene* s = nullptr;
            // A name already used in this round gives back the same object, so requesting "b"
            // twice really is one scene asked for twice.
            for (NotedScene* m : made)
                if (m->name() == name) s = m;
            if (std::string(name) == "first") s = first;
            if (!s) made.push_back(s = noted_scene(name, j));
            d.replace_scene(s);
        }
        EXPECT_EQ(d.running_scene(), first) << "nothing changes before the next frame";
        d.frame(stage::kDt);
        ASSERT_NE(d.running_scene(), nullptr);
        EXPECT_EQ(d.running_scene()->name(), c.running_after);
        EXPECT_EQ(j, c.destroyed);
        // The director lets go of the surviving scene while its journal still exists; the next
        // round starts with a new journal.
        d.reset();
    }
}

TEST(Scenes, ReplacingTwiceFromTimersInOneFrame) {
    Journal j;  // outlives the stage: the scenes note their end into it
    Stage stage;
    eng::Layer* layer = eng::make<eng::Layer>();
    stage.scene()->add_child(layer);
    layer->schedule_named(
        "a", [&](float) { Stage::director().replace_scene(noted_scene("a", j)); }, 0, 0);
    layer->schedule_named(
        "b", [&](float) { Stage::director().replace_scene(noted_scene("b", j)); }, 0, 0);
    Stage::frame();  // both timers fire here; the switch is for the next frame
    // Timers run after the point in the frame where scenes are switched, so the old scene is still
    // running when the frame ends.
    EXPECT_EQ(Stage::director().running_scene(), stage.scene());
    Stage::frame();
    EXPECT_EQ(Stage::director().running_scene()->name(), "b");
    // Scene "a" was replaced as a request before it ever ran, and dies unused. The stage's own
    // scene keeps no journal, so its end leaves no entry.
    EXPECT_EQ(j, (Journal{"a destroyed"}));
}

TEST(Scenes, ARequestFromInputWaitsForTheNextFrame) {
    Journal j;
    Stage stage;
    eng::Layer* layer = add_noting_layer(stage.scene(), j);
    eng::TouchHandlers h;
    h.began = [&](eng::Touch&) {
        j.push_back("input");
        Stage::director().replace_scene(noted_scene("next", j));
        return false;
    };
    // These handlers take the place of the ones the helper installed; the helper's timer stays and
    // shows whether the old scene is still running.
    layer->set_touch_handlers(std::move(h));
    Stage::frame();
    j.clear();
    // Sends the touch and runs the frame that delivers it.
    stage.down({10, 10});
    EXPECT_EQ(Stage::director().running_scene(), stage.scene());
    EXPECT_EQ(j, (Journal{"input", "timer"})) << "the old scene still runs this frame";
    Stage::frame();
    EXPECT_EQ(Stage::director().running_scene()->name(), "next");
    // No second "timer" entry: the switch came before the timers of this frame, so the old layer
    // did not tick again.
    EXPECT_EQ(j, (Journal{"input", "timer"}));
}

TEST(Scenes, TheReplacedTreeDiesWithItsTimersAndClaims) {
    Journal j;
    int ticks = 0, ends = 0;
    Stage stage;
    eng::Layer* layer = eng::make<eng::Layer>();
    stage.scene()->add_child(layer);
    layer->schedule_named("tick", [&](float) { ++ticks; });
    eng::TouchHandlers h;
    // Returning true claims the touch, so its end would be delivered to this layer if the scene
    // were still there.
    h.began = [](eng::Touch&) { return true; };
    h.ended = [&](eng::Touch&) { ++ends; };
    layer->set_touch_handlers(std::move(h));
    stage.down({10, 10});
    // Taken after the frame that the touch ran, so later ticks can only come from the frames
    // around the switch.
    const int before = ticks;
    Stage::director().replace_scene(noted_scene("next", j));
    Stage::frame();
    stage.up({10, 10});
    Stage::frame();
    EXPECT_EQ(ticks, before) << "the old scene's timers stopped";
    EXPECT_EQ(ends, 0) << "the claim went with the old scene";
}

TEST(Scenes, TheSceneEventNamesTheScreenLayer) {
    class Screen : public eng::Layer {
    public:
        // The scene itself is a plain Scene, so this name can reach the event only through the
        // child layer.
        const char* class_name() const override { return "Some_Screen"; }
    };
    std::FILE* out = std::tmpfile();
    eng::Trace::set_output(out);
    Director& d = Director::instance();
    d.reset();
    Scene* s = eng::make<Scene>();
    s->add_child(eng::make<Screen>());
    d.run_with_scene(s);
    d.frame(stage::kDt);
    // The trace must stop writing to the file before it is read and closed.
    eng::Trace::set_output(nullptr);
    // Besides going back to the start, this is the repositioning that C streams require between
    // writing and reading.
    std::rewind(out);
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, out));
    std::fclose(out);
    // Only the first line is read, so the scene event must be the first thing traced. It belongs
    // to frame 1 at time 0, and fgets keeps the line end.
    EXPECT_STREQ(line, "{\"frame\":1,\"t\":0,\"type\":\"scene\",\"class\":\"Some_Screen\"}\n");
    d.reset();
}

// ---- Design resolution -------------------------------------------------------------------------

struct ViewCase {
    const char* what;
    eng::Size frame, design;
    std::vector<eng::ResolutionPolicy> policies;  ///< set in turn; the last one is in force
    // Frame pixels per design unit on each axis.
    float sx, sy;
    // The border before the design area, in frame pixels.
    Vec2 offset;
    // View points count y down from the top of the frame; world points count y up from the bottom
    // of the design area.
    Vec2 view, world;  ///< one conversion
};

using P = eng::ResolutionPolicy;
// Show-all takes the smaller ratio and centres the rest: 768/768 is 1 and 1366/1024 is about 1.33,
// so the scale is 1 and each border is (1366 - 1024) / 2 = 171. A point loses the offset, is
// divided by the scale and has y flipped: view y 171 gives 1024 - 0 = 1024. Exact-fit has no
// border, so view y 683 is half the frame and gives 512.
const ViewCase kViewCases[] = {
    {"same size", {768, 1024}, {768, 1024}, {P::show_all}, 1, 1, {0, 0}, {0, 0}, {0, 1024}},
    {"double size", {1536, 2048}, {768, 1024}, {P::show_all}, 2, 2, {0, 0}, {384, 1024}, {192, 512}},
    {"show-all on a taller frame: borders top and bottom",
     {768, 1366},
     {768, 1024},
     {P::show_all},
     1,
     1,
     {0, 171},
     {10, 171},
     {10, 1024}},
    {"show-all on a wider frame: borders left and right",
     {1000, 1024},
     {768, 1024},
     {P::show_all},
     1,
     1,
     {116, 0},
     {116, 1024},
     {0, 0}},
    {"exact-fit stretches each axis",
     {768, 1366},
     {768, 1024},
     {P::exact_fit},
     1,
     1366.0f / 1024,
     {0, 0},
     {384, 683},
     {384, 512}},
    {"setting again replaces the policy",
     {768, 1366},
     {768, 1024},
     {P::show_all, P::exact_fit},
     1,
     1366.0f / 1024,
     {0, 0},
     {0, 1366},
     {0, 0}},
    {"tall phone", {640, 1136}, {320, 568}, {P::show_all}, 2, 2, {0, 0}, {640, 0}, {320, 568}},
};

TEST(View, DesignResolutionPolicies) {
    for (const ViewCase& c : kViewCases) {
        SCOPED_TRACE(c.what);
        eng::RenderView v("v", c.frame);
        // Where a case lists two policies, the second must leave nothing of the first, such as the
        // 171 pixel border.
        for (P p : c.policies) v.set_design_resolution(c.design.width, c.design.height, p);
        EXPECT_FLOAT_EQ(v.scale_x(), c.sx);
        EXPECT_FLOAT_EQ(v.scale_y(), c.sy);
        EXPECT_EQ(v.offset(), c.offset);
        EXPECT_EQ(v.policy(), c.policies.back());
        const Vec2 w = v.view_to_world(c.view);
        // The tolerance allows for rounding when the scale is a fraction such as 1366/1024.
        EXPECT_NEAR(w.x, c.world.x, 1e-3);
        EXPECT_NEAR(w.y, c.world.y, 1e-3);
    }
}

TEST(View, WindowSizeIsTheDesignOnceSet) {
    Director& d = Director::instance();
    d.reset();
    EXPECT_EQ(d.window_size(), eng::Size());
    d.set_view(new eng::RenderView("v", {640, 1136}));
    // Until a design resolution is set, the window has the size of the frame itself.
    EXPECT_EQ(d.window_size(), eng::Size(640, 1136));
    d.view()->set_design_resolution(320, 568, P::show_all);
    EXPECT_EQ(d.window_size(), eng::Size(320, 568));
    // The bottom left of the frame: 1136 pixels at scale 2 are 568 units down, and 568 - 568 is 0.
    EXPECT_EQ(d.view_to_world({0, 1136}), Vec2(0, 0));
    d.reset();
}

}  // namespace

namespace {

// ---- Bad input ---------------------------------------------------------------------------------

TEST(BadInput, NullsAndEmptyStagesAreHarmless) {
    Director& d = Director::instance();
    d.reset();
    d.run_with_scene(nullptr);
    d.replace_scene(nullptr);
    d.set_view(nullptr);
    EXPECT_EQ(d.view_to_world({3, 4}), Vec2(3, 4)) << "no view: no conversion";
    eng::InputEvent e;
    e.kind = eng::InputKind::touch_began;
    d.queue_input(e);
    e.kind = eng::InputKind::key_released;
    d.queue_input(e);
    // Drawing is requested so that the frame gets as far as the drawing step with no renderer set.
    d.request_draw();
    d.frame(stage::kDt);  // no scene, no view, no renderer
    EXPECT_EQ(d.running_scene(), nullptr);

    // The cast gives the null a pointer type that make() can pass on to the menu's init.
    eng::Menu* menu = eng::make<eng::Menu>(static_cast<eng::MenuItemImage*>(nullptr));
    ASSERT_TRUE(menu);
    menu->add_item(nullptr);
    // Neither the null given at creation nor the one added later becomes a child.
    EXPECT_TRUE(menu->children().empty());
    eng::Sprite* sprite = eng::make<eng::Sprite>(static_cast<eng::Texture*>(nullptr));
    ASSERT_TRUE(sprite);
    // A sprite without a texture is still created, with zero size.
    EXPECT_EQ(sprite->content_size(), eng::Size());
    d.reset();
}

}  // namespace
