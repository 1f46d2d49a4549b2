// The drawing interface between the scene graph and a platform renderer. Nodes push textured
// triangles into the RenderContext, which batches them by texture and blend mode and hands each
// batch to the Renderer backend.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/texture.h"

namespace eng {

struct Vertex {
    float x, y;  ///< world points
    float u, v;  ///< texture coordinates, 0..1, v down
    uint8_t r, g, b, a;
};

enum class Blend { alpha, premultiplied, additive };

/// Drawing states, one bit each: a blend mode with or without a texture. A GL driver compiles the
/// shaders of a state the first time it meets it.
using DrawStates = uint8_t;
constexpr DrawStates draw_state(bool textured, Blend blend) {
    return DrawStates(1u << (unsigned(blend) * 2 + (textured ? 1 : 0)));
}
constexpr DrawStates kAllDrawStates = DrawStates((1u << 6) - 1);

/// The blend mode closest to a pair of GL blend factors as particle lists give them
/// (770/771 alpha, 1/771 premultiplied, x/1 additive; anything else draws as alpha).
Blend blend_from_factors(int src, int dst);

/// Implemented by engine/sdl (window and off-screen) and by test doubles.
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Starts drawing into the window (or the off-screen surface). `world_to_pixels` maps world points to
    /// target pixels (y down handled by the backend), `clear` is the background colour.
    virtual void begin_frame(const Affine& world_to_pixels, Color4B clear) = 0;
    /// `texture` nullptr draws untextured (solid colour) triangles.
    virtual void draw_triangles(Texture* texture, Blend blend, const Vertex* vertices, int count) = 0;
    /// True when the renderer takes quads whole (draw_quads): 4 vertices a quad instead of 6.
    virtual bool draws_quads() const { return false; }
    /// `quads` quads of 4 vertices each, bottom-left, bottom-right, top-right, top-left: the triangles
    /// (bl, br, tr) and (bl, tr, tl). Called only when draws_quads() is true.
    virtual void draw_quads(Texture* texture, Blend blend, const Vertex* vertices, int quads) {
        (void)texture, (void)blend, (void)vertices, (void)quads;
    }
    virtual void end_frame() = 0;
    /// Draws each of `states` (and a clear) once now and waits for it, so that the first frame that
    /// needs them does not pay for their first use (the default does nothing).
    virtual void warm_up(DrawStates states) { (void)states; }
    /// Draws one state not met yet, invisibly, on the surface just drawn, and waits for it; false when
    /// none was left (the default has none).
    virtual bool warm_up_next() { return false; }
    /// Uploads `texture` now, before it is first drawn (the default does nothing).
    virtual void prepare(Texture* texture) { (void)texture; }
    /// `texture`, which this renderer uploaded (its `uploaded_by`), is being destroyed: free its upload.
    virtual void forget(Texture* texture) { (void)texture; }
    /// Redirects drawing into an off-screen picture of w x h pixels (world points map 1:1 to pixels).
    virtual void begin_target(int width, int height, Color4B clear) = 0;
    /// Ends off-screen drawing; returns its pixels (top row first).
    virtual Image end_target() = 0;
    /// Ends off-screen drawing into `out`, whose buffer is reused when it has the right size; rows
    /// bottom first when `bottom_first`. The default goes through end_target().
    virtual void end_target_into(Image& out, bool bottom_first);
    /// Ends off-screen drawing into `picture`: its pixels, rows bottom first, in its own buffer (the
    /// generation bumped). A renderer that can also makes the drawn surface the picture's texture, so
    /// that showing it needs no upload. The default reads the pixels with end_target_into().
    virtual void end_target_as(Texture& picture);
    /// Whether `picture`'s pixels are still to be read back, in a later frame, after end_target_as()
    /// (a renderer whose read waits for another process's GPU reads when the drawing is done; the
    /// default reads at once). SaveQueue::pixels_read() is told when they are in.
    virtual bool reading(const Texture* picture) const {
        (void)picture;
        return false;
    }
    /// Reads every picture still to be read back, now.
    virtual void finish_reads() {}
    /// Lets go of what it keeps for reuse (a spare off-screen surface); a screen was left.
    virtual void trim() {}
    /// The pixels of the last finished frame (top row first).
    virtual Image read_frame() = 0;
    /// Size of the drawing surface in pixels.
    virtual Size surface_size() const = 0;
};

/// Swaps the rows of `img` top <-> bottom, in place.
void flip_rows(Image& img);

/// An image of w x h pixels (negative sizes count as 0), every one of colour `c`.
Image solid_image(int w, int h, Color4B c);

/// Keeps one batch within what a backend takes comfortably in one call.
constexpr size_t kMaxBatchQuads = 8192;
constexpr size_t kMaxBatchVertices = 6 * kMaxBatchQuads;

class RenderContext {
public:
    explicit RenderContext(Renderer* r);
    /// Adds a quad: corners in world space in the order bottom-left, bottom-right, top-right, top-left,
    /// with texture coordinates (u0, v0) top-left and (u1, v1) bottom-right of the image.
    void quad(Texture* tex, Blend blend, const Vec2 corners[4], float u0, float v0, float u1, float v1,
              Color4B c);
    void triangles(Texture* tex, Blend blend, const Vertex* v, int count);
    /// Adds the content rectangle (0, 0, w, h) of a node drawn with `world`: the whole of `tex`
    /// (nullptr: a solid rectangle), mirrored as asked. Sprites, labels and colour layers use this.
    void rect(Texture* tex, Blend blend, const Affine& world, Size size, Color4B c, bool flip_x = false,
              bool flip_y = false);
    void flush();
    Renderer* renderer() const { return renderer_; }
    /// Vertices waiting in the batch.
    size_t vertex_count() const { return batch_.size(); }

private:
    Renderer* renderer_;
    bool quads_ = false;  ///< the renderer takes quads: the batch holds 4 vertices a quad, else 6
    Texture* tex_ = nullptr;
    Blend blend_ = Blend::alpha;
    std::vector<Vertex> batch_;
};

}  // namespace eng
