// The scene's triangles on an SDL_Renderer. World points go through the view's mapping to target
// pixels and are flipped to SDL's y-down space here; textures are uploaded on first use and again
// when their pixels change (labels, render targets).
#include <algorithm>
#include <cmath>
#include <utility>

#include <SDL_opengl.h>

#include "engine/core/log.h"
#include "engine/sdl/backends.h"

namespace eng {

namespace {

/// Triangles larger than this (in pixels, either side of their box) are split for the software
/// renderer, whose rasteriser fails on very large rotated textured triangles.
constexpr float kSoftwareMaxSpan = 256;
constexpr int kMaxSplitDepth = 6;
/// Room for the uploaded images of the whole game (it has fewer); beyond it the list just grows.
constexpr size_t kUploadRoom = 1024;

/// Takes `t` out of `list`; false when it was not there.
bool drop(std::vector<Texture*>& list, Texture* t) {
    auto it = std::find(list.begin(), list.end(), t);
    if (it == list.end()) return false;
    *it = list.back();
    list.pop_back();
    return true;
}

SDL_BlendMode sdl_blend(Blend b, SDL_BlendMode premultiplied) {
    switch (b) {
        case Blend::premultiplied:
            return premultiplied;
        case Blend::additive:
            return SDL_BLENDMODE_ADD;
        case Blend::alpha:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto mid = [](Uint8 x, Uint8 y) { return Uint8((int(x) + int(y) + 1) / 2); };
    return SDL_Vertex{{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
                      {mid(a.color.r, b.color.r), mid(a.color.g, b.color.g), mid(a.color.b, b.color.b),
                       mid(a.color.a, b.color.a)},
                      {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* r, int frame_width, int frame_height, bool to_window)
    : r_(r), frame_w_(frame_width), frame_h_(frame_height), to_window_(to_window) {
    verts_.reserve(kMaxBatchVertices);  // a whole batch; only the software path's splits can go beyond
    uploaded_.reserve(kUploadRoom);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r_, &info);
    software_ = info.name && std::string(info.name) == "software";
    desktop_gl_ = info.name && std::string(info.name) == "opengl";
    premultiplied_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (!to_window_) {
        frame_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, frame_w_, frame_h_);
        if (!frame_) eng::log_error("cannot make the frame surface: %s", SDL_GetError());
    }
    current_ = {frame_, Affine::identity(), float(frame_h_), to_window_};
}

SdlRenderer::~SdlRenderer() {
    // Textures outlive the renderer (the image cache): they lose their upload and would re-upload
    // to a new renderer.
    for (Texture* t : uploaded_) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(t->backend));
        t->backend = nullptr;
        t->backend_generation = 0;
        t->uploaded_by = nullptr;
    }
    if (warm_with_) SDL_DestroyTexture(warm_with_);
    if (target_) SDL_DestroyTexture(target_);
    if (frame_) SDL_DestroyTexture(frame_);
}

void SdlRenderer::forget(Texture* t) {
    if (!drop(uploaded_, t)) return;
    auto* tex = static_cast<SDL_Texture*>(t->backend);
    t->backend = nullptr;
    t->uploaded_by = nullptr;
    int access = 0, w = 0, h = 0;
    if (!target_ && SDL_QueryTexture(tex, nullptr, &access, &w, &h) == 0 &&
        access == SDL_TEXTUREACCESS_TARGET) {
        // A picture's surface, handed over by end_target_as(): the next picture is drawn into it.
        target_ = tex;
        target_w_ = w;
        target_h_ = h;
        return;
    }
    SDL_DestroyTexture(tex);
}

void SdlRenderer::trim() {
    if (target_) SDL_DestroyTexture(std::exchange(target_, nullptr));
    target_w_ = target_h_ = 0;
}

// The GL driver compiles the shaders of a drawing state (a blend mode, with or without a texture) the
// first time it meets it, which takes several milliseconds each. Before the first frame the renderer
// draws the states that frame needs once and waits for them, so that their cost lands before the frame
// instead of in it; the others are drawn one at a time after later frames (warm_up_next), with no colour,
// so that no screen after the first meets one cold.
void SdlRenderer::warm_up(DrawStates states) {
    if (!ok() || software_) return;
    Color4B clear{0, 0, 0, 0};
    use(current_, &clear);  // the first frame clears this surface anyway
    for (int state = 0; state < 6; ++state)
        if (states & DrawStates(1u << state) & ~warm_) draw_state_once(state, SDL_Color{255, 255, 255, 128});
    finish();
}

bool SdlRenderer::warm_up_next() {
    if (!ok() || software_) return false;
    for (int state = 0; state < 6; ++state) {
        if (warm_ & DrawStates(1u << state)) continue;
        // Nothing times zero, added to the frame: the finished frame stays as it is.
        draw_state_once(state, SDL_Color{0, 0, 0, 0});
        finish();
        return true;
    }
    if (warm_with_) SDL_DestroyTexture(std::exchange(warm_with_, nullptr));
    return false;
}

void SdlRenderer::draw_state_once(int state, SDL_Color colour) {
    const bool textured = state % 2 == 1;
    const SDL_BlendMode mode = sdl_blend(Blend(state / 2), premultiplied_);
    if (textured && !warm_with_) {
        warm_with_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 2, 2);
        if (!warm_with_) return;
        const uint32_t white[4] = {~0u, ~0u, ~0u, ~0u};
        SDL_UpdateTexture(warm_with_, nullptr, white, 2 * 4);
        SDL_SetTextureScaleMode(warm_with_, SDL_ScaleModeLinear);
    }
    const SDL_Vertex v[3] = {{{0, 0}, colour, {0, 0}}, {{8, 0}, colour, {1, 0}}, {{0, 8}, colour, {0, 1}}};
    if (textured)
        SDL_SetTextureBlendMode(warm_with_, mode);
    else
        SDL_SetRenderDrawBlendMode(r_, mode);
    SDL_RenderGeometry(r_, textured ? warm_with_ : nullptr, v, 3, nullptr, 0);
    warm_ |= DrawStates(1u << state);
}

const SdlRenderer::GlCalls& SdlRenderer::gl() {
    if (!gl_.looked_up && SDL_GL_GetCurrentWindow()) {  // no GL context: the software renderer
        gl_.looked_up = true;
        gl_.finish = SDL_GL_GetProcAddress("glFinish");
        gl_.read_pixels = SDL_GL_GetProcAddress("glReadPixels");
        gl_.pixel_store = SDL_GL_GetProcAddress("glPixelStorei");
    }
    return gl_;
}

void SdlRenderer::finish() {
    using GlFinish = void(APIENTRY*)(void);
    SDL_RenderFlush(r_);
    // Without a GL context the software renderer drew at once.
    if (void* f = gl().finish) reinterpret_cast<GlFinish>(f)();
}

void SdlRenderer::use(const Surface& s, Color4B* clear) {
    current_ = s;
    SDL_SetRenderTarget(r_, s.texture);
    if (clear) {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, clear->r, clear->g, clear->b, clear->a);
        SDL_RenderClear(r_);
    }
}

void SdlRenderer::begin_frame(const Affine& world_to_pixels, Color4B clear) {
    use(Surface{frame_, world_to_pixels, float(frame_h_), to_window_}, &clear);
}

void SdlRenderer::end_frame() {
    if (!flush_each_frame_) return;  // a window's present hands the frame to the driver
    // Waits for the rasteriser: a flush alone lets the driver's threads keep several frames' scenes
    // queued when nothing else waits for them (about 50 MiB more on a makeup screen).
    finish();
}

void SdlRenderer::begin_target(int width, int height, Color4B clear) {
    if (!target_ || target_w_ != width || target_h_ != height) {
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
        target_w_ = target_ ? width : 0;
        target_h_ = target_ ? height : 0;
        if (!target_)
            eng::log_error("cannot make an off-screen picture of %d x %d: %s", width, height, SDL_GetError());
        else
            SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    }
    saved_ = current_;
    use(Surface{.texture = target_,
                .to_pixels = Affine::identity(),
                .height = float(height),
                .rows_bottom_first = true},
        &clear);
}

Image SdlRenderer::end_target() {
    Image img;
    end_target_into(img, false);
    return img;
}

void SdlRenderer::end_target_into(Image& out, bool bottom_first) {
    // The picture was drawn with its rows bottom first (begin_target).
    if (!target_ || !read(target_, target_w_, target_h_, out)) out = Image{};
    use(saved_, nullptr);
    if (!bottom_first) flip_rows(out);
}

void SdlRenderer::end_target_as(Texture& picture) {
    end_target_into(picture.edit_image(), true);
    if (picture.image().empty()) return;
    // The drawn surface becomes the picture's texture: showing the picture needs no upload, and the
    // pixels live once in the driver rather than twice. Its earlier texture goes (or is the next
    // picture's surface).
    SDL_Texture* drawn = std::exchange(target_, nullptr);
    target_w_ = target_h_ = 0;
    if (picture.uploaded_by) picture.uploaded_by->forget(&picture);
    SDL_SetTextureScaleMode(drawn, SDL_ScaleModeLinear);
    picture.backend = drawn;
    picture.backend_generation = picture.generation();
    picture.uploaded_by = this;
    uploaded_.push_back(&picture);
}

Image SdlRenderer::read_frame() {
    Image img;
    read(frame_, frame_w_, frame_h_, img);
    return img;
}

bool SdlRenderer::read(SDL_Texture* from, int w, int h, Image& out) {
    if (!from && !to_window_) return false;
    SDL_SetRenderTarget(r_, from);
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * h * 4);
    bool ok = false;
    if (from && desktop_gl_ && gl().read_pixels && gl_.pixel_store) {
        // The target's framebuffer is bound; SDL's queued drawing is run first (setting the target that
        // is set already does not). Its rows come as SDL's own read gives them.
        using PixelStore = void(APIENTRY*)(GLenum, GLint);
        using ReadPixels = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
        SDL_RenderFlush(r_);
        const auto store = reinterpret_cast<PixelStore>(gl_.pixel_store);
        store(GL_PACK_ALIGNMENT, 4);
        store(GL_PACK_ROW_LENGTH, 0);  // SDL's read leaves its own row length behind
        reinterpret_cast<ReadPixels>(gl_.read_pixels)(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
        ok = true;
    } else {
        ok = SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) == 0;
    }
    if (!ok) {
        eng::log_error("cannot read the picture back: %s", SDL_GetError());
        out = Image{};
    }
    SDL_SetRenderTarget(r_, current_.texture);
    return ok;
}

SDL_Texture* SdlRenderer::upload(Texture* t) {
    auto* tex = static_cast<SDL_Texture*>(t->backend);
    if (tex && t->backend_generation == t->generation()) return tex;
    // An image whose pixels do not fill its size is never read past its end: it draws nothing.
    if (t->width() <= 0 || t->height() <= 0 || !t->restore_pixels() ||
        t->image().rgba.size() < size_t(t->width()) * t->height() * 4)
        return nullptr;
    if (tex) {
        int w = 0, h = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
        if (w != t->width() || h != t->height()) {
            SDL_DestroyTexture(tex);
            drop(uploaded_, t);
            tex = nullptr;
        }
    }
    if (!tex) {
        tex =
            SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
        if (!tex) {
            eng::log_error("cannot upload image \"%s\": %s", t->source().c_str(), SDL_GetError());
            t->backend = nullptr;
            return nullptr;
        }
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        uploaded_.push_back(t);
    }
    SDL_UpdateTexture(tex, nullptr, t->image().rgba.data(), t->width() * 4);
    t->backend = tex;
    t->backend_generation = t->generation();
    t->uploaded_by = this;
    t->upload_done();
    return tex;
}

void SdlRenderer::push_triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth) {
    const float min_x = std::min({a.position.x, b.position.x, c.position.x});
    const float max_x = std::max({a.position.x, b.position.x, c.position.x});
    const float min_y = std::min({a.position.y, b.position.y, c.position.y});
    const float max_y = std::max({a.position.y, b.position.y, c.position.y});
    if (depth >= kMaxSplitDepth || (max_x - min_x <= kSoftwareMaxSpan && max_y - min_y <= kSoftwareMaxSpan)) {
        verts_.push_back(a);
        verts_.push_back(b);
        verts_.push_back(c);
        return;
    }
    const SDL_Vertex ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    push_triangle(a, ab, ca, depth + 1);
    push_triangle(ab, b, bc, depth + 1);
    push_triangle(ca, bc, c, depth + 1);
    push_triangle(ab, bc, ca, depth + 1);
}

void SdlRenderer::draw_triangles(Texture* texture, Blend blend, const Vertex* vertices, int count) {
    if (count < 3 || (!current_.texture && !current_.window)) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        tex = upload(texture);
        if (!tex) return;
    }
    warm_ |= draw_state(tex != nullptr, blend);  // met in real drawing
    SDL_BlendMode mode = sdl_blend(blend, premultiplied_);
    if (tex && SDL_SetTextureBlendMode(tex, mode) != 0) {
        mode = SDL_BLENDMODE_BLEND;  // the software renderer has no custom modes
        SDL_SetTextureBlendMode(tex, mode);
    }
    if (!tex && SDL_SetRenderDrawBlendMode(r_, mode) != 0)
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);

    const Affine& m = current_.to_pixels;
    // y = y0 + dy * world y: turned to SDL's y down, or kept (pictures with their rows bottom first).
    const bool up = current_.rows_bottom_first;
    const float y0 = up ? 0.0f : current_.height, dy = up ? 1.0f : -1.0f;
    verts_.clear();
    count -= count % 3;
    auto convert = [&](const Vertex& v) {
        const Vec2 p = m.apply(Vec2{v.x, v.y});
        return SDL_Vertex{{p.x, y0 + dy * p.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}};
    };
    if (software_) {
        for (int i = 0; i < count; i += 3)
            push_triangle(convert(vertices[i]), convert(vertices[i + 1]), convert(vertices[i + 2]), 0);
    } else {
        verts_.resize(size_t(count));
        for (int i = 0; i < count; ++i) verts_[size_t(i)] = convert(vertices[i]);
    }
    SDL_RenderGeometry(r_, tex, verts_.data(), int(verts_.size()), nullptr, 0);
}

}  // namespace eng
