// The null renderer: for headless runs that need no pixels. It draws nothing and needs no display or GL
// driver; a picture drawn off-screen comes back transparent (its clear colour) and the frame black.
// Given a way to open a real renderer, it opens one the first time a picture is asked for (the game's
// own render target, a screenshot) and from then on hands every call to it.
#pragma once

#include <functional>

#include "engine/core/render.h"

namespace eng {

class NullRenderer : public Renderer {
public:
    /// `open_real` (may be empty: never) makes the real renderer when pixels are first needed; it keeps
    /// ownership of it. nullptr from it (logged there) keeps this one drawing nothing.
    explicit NullRenderer(Size surface, std::function<Renderer*()> open_real = {});

    /// The real renderer, opened now if it is not yet; nullptr when there is none.
    Renderer* wake();
    /// The real renderer once opened, else nullptr.
    Renderer* real() const { return real_; }

    void begin_frame(const Affine& world_to_pixels, Color4B clear) override;
    void draw_triangles(Texture* texture, Blend blend, const Vertex* vertices, int count) override;
    void end_frame() override;
    void prepare(Texture* texture) override;
    void begin_target(int width, int height, Color4B clear) override;
    Image end_target() override;
    void end_target_into(Image& out, bool bottom_first) override;
    void end_target_as(Texture& picture) override;
    void trim() override;
    Image read_frame() override;
    Size surface_size() const override;

private:
    Size surface_;
    std::function<Renderer*()> open_real_;
    Renderer* real_ = nullptr;
    int target_w_ = 0, target_h_ = 0;
    Color4B target_clear_{0, 0, 0, 0};
};

}  // namespace eng
