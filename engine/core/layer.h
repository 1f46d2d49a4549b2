// Scenes, layers and solid colour layers. Scenes and layers place their bottom-left corner at their
// position and fill the window by default.
#pragma once

#include "engine/core/node.h"

namespace eng {

class Scene : public Node {
public:
    bool init() override;
    const char* class_name() const override { return "Scene"; }
};

class Layer : public Node {
public:
    bool init() override;
    const char* class_name() const override { return "Layer"; }
};

/// A solid rectangle of `color` (alpha included) and the given size.
class LayerColor : public Layer {
public:
    bool init() override { return init(Color4B{0, 0, 0, 0}); }
    bool init(Color4B color);
    bool init(Color4B color, Size size);
    const char* class_name() const override { return "LayerColor"; }
    Color4B fill() const { return fill_; }
    void draw(RenderContext& ctx, const Affine& world) override;

private:
    Color4B fill_;
};

}  // namespace eng
