// Image sprites: geometry from the image, drawing as one textured quad.
#include "engine/core/sprite.h"

#include <utility>

#include "engine/core/render.h"
#include "engine/core/trace.h"

namespace eng {

bool Sprite::init() {
    if (!Node::init()) return false;
    // Centres the anchor before any image is set; later image changes alter the content size but
    // not this fraction.
    set_anchor({0.5f, 0.5f});
    return true;
}

bool Sprite::init(const std::string& file) {
    if (!init()) return false;
    set_image(file);
    return true;
}

bool Sprite::init(Texture* texture) {
    if (!init()) return false;
    set_texture(texture);
    return true;
}

void Sprite::set_image(const std::string& file) {
    // The cache logs a missing file once; the sprite then shows nothing and has size 0.
    Texture* tex = file.empty() ? nullptr : TextureCache::instance().get(file);
    // The sprite's own reference keeps the texture through TextureCache::trim(), which drops only
    // unexpected images whose sole holder is the cache.
    texture_ = tex;
    // The name is kept even when loading failed, so dump_fields() still reports what was asked
    // for.
    image_ = file;
    set_content_size(tex ? Size(float(tex->width()), float(tex->height())) : Size());
}

void Sprite::set_texture(Texture* texture) {
    texture_ = texture;
    image_ = texture ? texture->source() : std::string();
    set_content_size(texture ? Size(float(texture->width()), float(texture->height())) : Size());
}

void Sprite::draw(RenderContext& ctx, const Affine& world) {
    Texture* tex = texture_.get();
    // Image::empty() tests the dimensions, not the pixel buffer, so a cached image that gave up
    // its pixels after upload still draws.
    if (!tex || tex->image().empty()) return;
    const Size s = content_size();
    const Vec2 corners[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(s.width, 0)),
                             world.apply(Vec2(s.width, s.height)), world.apply(Vec2(0, s.height))};
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // Flipping swaps texture coordinates only: u runs 1 to 0 while corners and size stay put.
    if (flip_x_) std::swap(u0, u1);
    if (flip_y_) std::swap(v0, v1);
    const Color3B c = color();
    ctx.quad(tex, Blend::alpha, corners, u0, v0, u1, v1, Color4B{c.r, c.g, c.b, opacity()});
}

void Sprite::dump_fields(JsonWriter& out) const {
    Node::dump_fields(out);
    out.field("image", image_);
}

}  // namespace eng
