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

/// A solid rectangle of `color` and the given size (the window's by default). The colour's alpha is the
/// node's opacity, so fading or setting the opacity changes the fill.
class LayerColor : public Layer {
public:
    bool init() override { return init(Color4B{0, 0, 0, 0}); }
    bool init(Color4B color);
    bool init(Color4B color, Size size);
    const char* class_name() const override { return "LayerColor"; }
    /// The colour drawn now: the node's colour with its opacity as alpha.
    Color4B fill() const {
        const Color3B c = color();
        return {c.r, c.g, c.b, opacity()};
    }
    void draw(RenderContext& ctx, const Affine& world) override;
};

}  // namespace eng
