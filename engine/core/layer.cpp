// Scenes, layers and solid colour layers: full-window nodes placed by their bottom-left corner.
#include "engine/core/layer.h"

#include "engine/core/director.h"
#include "engine/core/render.h"

namespace eng {

namespace {

/// Scenes and layers fill the window, sit at their bottom-left corner and pivot about their centre.
void init_full_window(Node& n) {
    n.set_ignores_anchor_for_position(true);
    n.set_anchor({0.5f, 0.5f});
    n.set_content_size(Director::instance().window_size());
}

}  // namespace

bool Scene::init() {
    init_full_window(*this);
    return true;
}

bool Layer::init() {
    init_full_window(*this);
    return true;
}

bool LayerColor::init(Color4B color) { return init(color, Director::instance().window_size()); }

bool LayerColor::init(Color4B color, Size size) {
    Layer::init();
    set_content_size(size);
    set_color({color.r, color.g, color.b});
    set_opacity(color.a);
    return true;
}

void LayerColor::draw(RenderContext& ctx, const Affine& world) {
    const Size s = content_size();
    if (opacity() == 0 || s.width <= 0 || s.height <= 0) return;
    const Vec2 corners[4] = {world.apply(Vec2{0, 0}), world.apply(Vec2{s.width, 0}),
                             world.apply(Vec2{s.width, s.height}), world.apply(Vec2{0, s.height})};
    ctx.quad(nullptr, Blend::alpha, corners, 0, 0, 1, 1, fill());
}

}  // namespace eng
