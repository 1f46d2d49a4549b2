// Batching of the scene's triangles: consecutive draws that share a texture and a blend mode go to the
// backend as one call, so a screen of sprites from a few images costs a handful of draw calls.
#include "engine/core/render.h"

#include <algorithm>

namespace eng {

// The batch buffer is made as large as a batch can be once, so no frame ever grows it.
RenderContext::RenderContext(Renderer* r) : renderer_(r), quads_(r && r->draws_quads()) {
    batch_.reserve(kMaxBatchVertices);
}

void flip_rows(Image& img) {
    const size_t stride = size_t(img.width) * 4;
    if (img.height < 2 || img.rgba.size() < stride * size_t(img.height)) return;
    uint8_t* top = img.rgba.data();
    uint8_t* bottom = top + stride * size_t(img.height - 1);
    for (; top < bottom; top += stride, bottom -= stride) std::swap_ranges(top, top + stride, bottom);
}

void Renderer::end_target_into(Image& out, bool bottom_first) {
    out = end_target();
    if (bottom_first) flip_rows(out);
}

void Renderer::end_target_as(Texture& picture) { end_target_into(picture.edit_image(), true); }

Blend blend_from_factors(int src, int dst) {
    constexpr int kOne = 1, kOneMinusSrcAlpha = 771;
    if (dst == kOne) return Blend::additive;
    if (src == kOne && dst == kOneMinusSrcAlpha) return Blend::premultiplied;
    return Blend::alpha;
}

void RenderContext::quad(Texture* tex, Blend blend, const Vec2 corners[4], float u0, float v0, float u1,
                         float v1, Color4B c) {
    if (c.a == 0) return;  // invisible: skip the fill cost
    const size_t room = quads_ ? 4 * kMaxBatchQuads : kMaxBatchVertices;
    if (tex != tex_ || blend != blend_ || batch_.size() + 6 > room) {
        flush();
        tex_ = tex;
        blend_ = blend;
    }
    const Vertex bl{corners[0].x, corners[0].y, u0, v1, c.r, c.g, c.b, c.a};
    const Vertex br{corners[1].x, corners[1].y, u1, v1, c.r, c.g, c.b, c.a};
    const Vertex tr{corners[2].x, corners[2].y, u1, v0, c.r, c.g, c.b, c.a};
    const Vertex tl{corners[3].x, corners[3].y, u0, v0, c.r, c.g, c.b, c.a};
    batch_.push_back(bl);
    batch_.push_back(br);
    batch_.push_back(tr);
    if (!quads_) {
        batch_.push_back(bl);
        batch_.push_back(tr);
    }
    batch_.push_back(tl);
}

void RenderContext::triangles(Texture* tex, Blend blend, const Vertex* v, int count) {
    if (count <= 0) return;
    if (quads_) {  // not quads: drawn on their own, in their place between the batches
        flush();
        if (renderer_) renderer_->draw_triangles(tex, blend, v, count);
        return;
    }
    if (tex != tex_ || blend != blend_ || batch_.size() + size_t(count) > kMaxBatchVertices) {
        flush();
        tex_ = tex;
        blend_ = blend;
    }
    batch_.insert(batch_.end(), v, v + count);
}

void RenderContext::rect(Texture* tex, Blend blend, const Affine& world, Size size, Color4B c, bool flip_x,
                         bool flip_y) {
    const Vec2 corners[4] = {world.apply(Vec2{0, 0}), world.apply(Vec2{size.width, 0}),
                             world.apply(Vec2{size.width, size.height}), world.apply(Vec2{0, size.height})};
    quad(tex, blend, corners, flip_x ? 1.0f : 0.0f, flip_y ? 1.0f : 0.0f, flip_x ? 0.0f : 1.0f,
         flip_y ? 0.0f : 1.0f, c);
}

void RenderContext::flush() {
    if (!batch_.empty() && renderer_) {
        if (quads_)
            renderer_->draw_quads(tex_, blend_, batch_.data(), int(batch_.size() / 4));
        else
            renderer_->draw_triangles(tex_, blend_, batch_.data(), int(batch_.size()));
    }
    batch_.clear();
}

Image solid_image(int w, int h, Color4B c) {
    Image img;
    img.width = std::max(0, w);
    img.height = std::max(0, h);
    img.rgba.resize(size_t(img.width) * img.height * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = c.r;
        img.rgba[i + 1] = c.g;
        img.rgba[i + 2] = c.b;
        img.rgba[i + 3] = c.a;
    }
    return img;
}

}  // namespace eng
