// A running scene on a 768 x 1024 design window for engine tests, with input at world points.
//
//     Stage stage;                        // fresh director, view and running scene
//     stage.scene()->add_child(layer);
//     stage.tap({100, 200});              // touch 0 down and up, one frame each
#pragma once

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/trace.h"

namespace stage {

constexpr float kDt = 1.0f / 60;

class Stage {
public:
    explicit Stage(eng::Size frame = {768, 1024}) {
        eng::Director& d = director();
        d.reset();
        auto* view = new eng::RenderView("test", frame);
        view->set_design_resolution(768, 1024, eng::ResolutionPolicy::show_all);
        d.set_view(view);
        scene_ = eng::make<eng::Scene>();
        d.run_with_scene(scene_);
        d.frame(kDt);
    }
    ~Stage() { director().reset(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    static eng::Director& director() { return eng::Director::instance(); }
    eng::Scene* scene() const { return scene_; }

    /// View location (frame pixels, y down) of a world point.
    static eng::Vec2 view_of(eng::Vec2 world) {
        const eng::RenderView* v = director().view();
        return {world.x * v->scale_x() + v->offset().x,
                v->frame_size().height - (world.y * v->scale_y() + v->offset().y)};
    }
    static void queue(eng::InputKind kind, eng::Vec2 world, int id = 0) {
        eng::InputEvent e;
        e.kind = kind;
        e.id = id;
        e.view = view_of(world);
        director().queue_input(e);
    }
    static void frame() { director().frame(kDt); }
    void down(eng::Vec2 p, int id = 0) {
        queue(eng::InputKind::touch_began, p, id);
        frame();
    }
    void move(eng::Vec2 p, int id = 0) {
        queue(eng::InputKind::touch_moved, p, id);
        frame();
    }
    void up(eng::Vec2 p, int id = 0) {
        queue(eng::InputKind::touch_ended, p, id);
        frame();
    }
    void tap(eng::Vec2 p, int id = 0) {
        down(p, id);
        up(p, id);
    }
    void key(int code) {
        eng::InputEvent e;
        e.kind = eng::InputKind::key_released;
        e.key = code;
        director().queue_input(e);
        frame();
    }

private:
    eng::Scene* scene_ = nullptr;
};

}  // namespace stage
