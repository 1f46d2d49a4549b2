// The SDL2 backends behind the engine's interfaces; platform.cpp creates and wires them.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/audio.h"
#include "engine/core/label.h"
#include "engine/core/render.h"

struct _TTF_Font;
struct Mix_Chunk;
struct _Mix_Music;

namespace eng {

/// Draws through an SDL_Renderer with SDL_RenderGeometry. Every frame goes into a frame-sized target
/// texture (so a window and the off-screen surface read back the same pixels); the window shows it.
class SdlRenderer : public Renderer {
public:
    /// `to_window`: frames are drawn straight into the window, which is of the frame's size (the
    /// browser, where a frame-sized target texture makes the GL driver wait on every switch).
    SdlRenderer(SDL_Renderer* r, int frame_width, int frame_height, bool to_window = false);
    ~SdlRenderer() override;
    /// False when the frame texture could not be made (the renderer is unusable).
    bool ok() const { return frame_ != nullptr || to_window_; }
    bool draws_to_window() const { return to_window_; }

    void begin_frame(const Affine& world_to_pixels, Color4B clear) override;
    void draw_triangles(Texture* texture, Blend blend, const Vertex* vertices, int count) override;
    void end_frame() override;
    void warm_up(DrawStates states) override;
    bool warm_up_next() override;
    void prepare(Texture* texture) override { upload(texture); }
    void forget(Texture* texture) override;
    void begin_target(int width, int height, Color4B clear) override;
    Image end_target() override;
    void end_target_into(Image& out, bool bottom_first) override;
    void end_target_as(Texture& picture) override;
    void trim() override;
    Image read_frame() override;
    Size surface_size() const override { return {float(frame_w_), float(frame_h_)}; }

    SDL_Renderer* sdl() const { return r_; }
    SDL_Texture* frame_texture() const { return frame_; }
    /// Headless: nothing is presented, and a software GL driver then keeps every drawn frame's work
    /// queued (a minute of drawing every frame grew past a gigabyte); end_frame() waits for it.
    void set_flush_each_frame(bool on) { flush_each_frame_ = on; }

private:
    struct Surface {  ///< where drawing goes now: a target texture and its world-to-pixel mapping
        SDL_Texture* texture = nullptr;
        Affine to_pixels;
        float height = 0;
        bool window = false;  ///< `texture` is null: the window itself
        /// World y up stays up in the texture's rows (off-screen pictures, kept bottom row first);
        /// otherwise y is turned to SDL's y down.
        bool rows_bottom_first = false;
    };
    void use(const Surface& s, Color4B* clear);
    /// Draws a triangle of `state` with `colour` into the current surface.
    void draw_state_once(int state, SDL_Color colour);
    /// Hands the queued drawing to the GL driver and waits until it is done.
    void finish();
    SDL_Texture* upload(Texture* t);
    void push_triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth);
    /// Reads a target's pixels into `out` (top row first), reusing its buffer; false on failure.
    bool read(SDL_Texture* from, int w, int h, Image& out);

    bool flush_each_frame_ = false;
    DrawStates warm_ = 0;               ///< drawing states drawn at least once (warm_up, real drawing)
    SDL_Texture* warm_with_ = nullptr;  ///< a white 2 x 2 texture for warming, kept while any state is cold
    /// The GL driver's own functions that SDL does not wrap, looked up once per renderer (a driver
    /// opened again after SDL_Quit may sit at another address); null where there is no GL context.
    struct GlCalls {
        bool looked_up = false;
        void* finish = nullptr;
        void* read_pixels = nullptr;
        void* pixel_store = nullptr;
    };
    const GlCalls& gl();
    GlCalls gl_;
    /// SDL's desktop GL renderer: targets are read with the driver's glReadPixels straight into the
    /// caller's buffer (SDL's own read goes through a buffer of its own and a copy).
    bool desktop_gl_ = false;

    SDL_Renderer* r_;
    bool software_ = false;
    SDL_BlendMode premultiplied_;
    int frame_w_, frame_h_;
    bool to_window_ = false;
    SDL_Texture* frame_ = nullptr;
    SDL_Texture* target_ = nullptr;  ///< render-target pictures (reused while the size stays)
    int target_w_ = 0, target_h_ = 0;
    Surface current_, saved_;
    std::vector<SDL_Vertex> verts_;  ///< reused: steady frames do not allocate
    /// Every texture with an upload here. A list with room kept, so a first upload allocates nothing.
    std::vector<Texture*> uploaded_;
};

struct Ttf;

/// TrueType text through SDL_ttf, loaded with the first text; fonts stay open per (file, size).
class SdlFontBackend : public FontBackend {
public:
    ~SdlFontBackend() override;
    Image render(const std::string& font_file, float point_size, const std::string& text) override;

private:
    std::map<std::pair<std::string, int>, _TTF_Font*> fonts_;
    const Ttf* ttf_ = nullptr;  ///< the font library, started at the first text
    bool tried_ = false;
};

/// Music and effects through SDL_mixer. Decoded effects are cached by path.
class SdlAudioBackend : public AudioBackend {
public:
    /// Opens the sound device; false (nothing opened) when there is none.
    bool open();
    ~SdlAudioBackend() override;
    void play_music(const std::string& path, bool loop) override;
    void set_music_volume(float v) override;
    void pause_music() override;
    void resume_music() override;
    void stop_music() override;
    unsigned play_effect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void set_effects_volume(float v) override;
    void stop_all_effects() override;

private:
    void apply_volume(int channel);
    const struct Mixer* mix_ = nullptr;  ///< the mixer library's functions, once open() found them
    bool open_ = false;
    _Mix_Music* music_ = nullptr;
    std::unordered_map<std::string, Mix_Chunk*> effects_;
    std::vector<float> gains_;  ///< per channel: the gain its effect was started with
    float effects_volume_ = 1;
    unsigned next_id_ = 0;
};

/// The SDL renderer under platform_renderer() (benchmarks compare against it); nullptr before open.
SDL_Renderer* platform_sdl_renderer();

class GlRenderer;
/// The engine's own GL renderer under platform_renderer(); nullptr when SDL's renderer draws (or before
/// open). Its lose_device() / restore_device() drop and make again every GL object (a lost context).
GlRenderer* platform_gl_renderer();

}  // namespace eng
