// The null renderer: nothing drawn until pixels are asked for, then everything handed to the real one.
#include "engine/null/null_renderer.h"

#include <cmath>
#include <utility>

namespace eng {

// Forwards drawing to a real renderer once one is open and until then drops it. Only
// begin_target(), read_frame() and an outside wake() open it; the other calls test real_ alone.
// Where none can be had, pictures are filled with one colour from the remembered size.
NullRenderer::NullRenderer(Size surface, std::function<Renderer*()> open_real)
    : surface_(surface), open_real_(std::move(open_real)) {}

// The opener is emptied before it is called, so it runs at most once: after a nullptr result later
// calls return nullptr without trying again.
Renderer* NullRenderer::wake() {
    if (!real_ && open_real_) real_ = std::exchange(open_real_, nullptr)();
    return real_;
}

// Frames begun before the real renderer opened are not replayed, so platform_screenshot() wakes it
// first and then redraws.
void NullRenderer::begin_frame(const Affine& world_to_pixels, Color4B clear) {
    if (real_) real_->begin_frame(world_to_pixels, clear);
}

void NullRenderer::draw_triangles(Texture* texture, Blend blend, const Vertex* vertices, int count) {
    if (real_) real_->draw_triangles(texture, blend, vertices, count);
}

void NullRenderer::end_frame() {
    if (real_) real_->end_frame();
}

void NullRenderer::prepare(Texture* texture) {
    if (real_) real_->prepare(texture);
}

void NullRenderer::begin_target(int width, int height, Color4B clear) {
    if (wake()) return real_->begin_target(width, height, clear);
    target_w_ = width;
    target_h_ = height;
    target_clear_ = clear;
}

// No wake() here: begin_target() already tried, so both ends of a picture reach the same renderer.
Image NullRenderer::end_target() {
    if (real_) return real_->end_target();
    return solid_image(target_w_, target_h_, target_clear_);
}

void NullRenderer::end_target_into(Image& out, bool bottom_first) {
    if (real_) return real_->end_target_into(out, bottom_first);
    out = solid_image(target_w_, target_h_, target_clear_);  // one colour: the row order does not matter
}

void NullRenderer::end_target_as(Texture& picture) {
    if (real_) return real_->end_target_as(picture);
    Renderer::end_target_as(picture);
}

void NullRenderer::trim() {
    if (real_) real_->trim();
}

// Sizes round to nearest: a width of 479.6 gives 480 pixels.
Image NullRenderer::read_frame() {
    if (wake()) return real_->read_frame();
    return solid_image(int(std::lround(surface_.width)), int(std::lround(surface_.height)),
                       Color4B{0, 0, 0, 255});
}

Size NullRenderer::surface_size() const { return real_ ? real_->surface_size() : surface_; }

}  // namespace eng
