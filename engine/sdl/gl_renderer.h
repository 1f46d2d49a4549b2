// The engine's own GL ES 2 / WebGL 1 renderer: SDL opens the window and the GL context, this draws.
// One streamed vertex buffer of quads (4 vertices each, drawn through a fixed index buffer of 6 indices
// a quad; batches are written one after another, and the buffer gets fresh storage when full), one shader
// program for every batch (an untextured batch samples a white texel) and a second without the colour
// multiply for batches at full colour, a batch per texture, blend mode and target, and no blending at all
// for an opaque image drawn at full opacity. Desktop GL 2.1 serves where no GL ES context can be had (the
// same shaders compile on both).
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/render.h"

namespace eng {

struct GlCalls;

class GlRenderer : public Renderer {
public:
    /// Makes a GL context on `window` (which was made with SDL_WINDOW_OPENGL) and what drawing needs.
    /// `to_window`: frames are drawn straight into the window (letterboxed by the viewport, see
    /// set_window_size); otherwise into a frame-sized surface of their own (headless). nullptr, with one
    /// log line naming what was missing, when the context lacks something this renderer needs.
    static std::unique_ptr<GlRenderer> open(SDL_Window* window, int frame_width, int frame_height,
                                            bool to_window);
    /// open() in pieces, for a host that must not stall (the browser, a task each): start() makes the
    /// context and sets the shaders compiling (nullptr, logged, as open() gives it); each open_step()
    /// then makes the next piece: the programs' link, and once the driver is done with it (or a step
    /// later where it cannot say) the rest. `failed` is logged; the renderer is not to be used then.
    static std::unique_ptr<GlRenderer> start(SDL_Window* window, int frame_width, int frame_height,
                                             bool to_window);
    enum class Opening { more, done, failed };
    Opening open_step();
    /// The GL attributes a window drawn by this renderer is made with (before SDL_CreateWindow): a colour
    /// buffer only.
    static void ask_for_colour_only();
    /// Where open() finds the GL functions: the context's own (SDL_GL_GetProcAddress) unless set. A test
    /// wraps it to hide or replace a function, as a context lacking it would; nullptr: the context's.
    /// (The browser build links the functions in and finds none.)
    using FunctionLookup = void* (*)(const char* name);
    static void set_function_lookup(FunctionLookup lookup);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// "gles2" (GL ES 2 or WebGL 1) or "gl" (desktop GL).
    const char* name() const { return es_ ? "gles2" : "gl"; }
    bool draws_to_window() const { return to_window_; }
    /// Whether the shaders interpolate straight across the screen, without the perspective divide (GLSL
    /// ES 3.00 with NV_shader_noperspective_interpolation, or desktop GLSL 1.30; not WebGL 1).
    bool linear_varyings() const { return linear_varyings_; }

    void begin_frame(const Affine& world_to_pixels, Color4B clear) override;
    void draw_triangles(Texture* texture, Blend blend, const Vertex* vertices, int count) override;
    bool draws_quads() const override { return true; }
    void draw_quads(Texture* texture, Blend blend, const Vertex* vertices, int quads) override;
    void end_frame() override;
    void warm_up(DrawStates states) override;
    bool warm_up_next() override;
    void prepare(Texture* texture) override { upload(texture); }
    void forget(Texture* texture) override;
    void begin_target(int width, int height, Color4B clear) override;
    Image end_target() override;
    void end_target_into(Image& out, bool bottom_first) override;
    void end_target_as(Texture& picture) override;
    bool reading(const Texture* picture) const override { return picture && later_.picture == picture; }
    void finish_reads() override;
    void trim() override;
    Image read_frame() override;
    /// The frame's pixel at (x, y), rows counted from the top as read_frame() gives them, once the
    /// drawing queued before it is done: a wait for the rasteriser that copies one pixel, not the frame
    /// (a benchmark's frame). Transparent black outside the frame or when it cannot be read.
    Color4B read_pixel(int x, int y);
    Size surface_size() const override { return {float(frame_w_), float(frame_h_)}; }

    /// Window mode: the window's drawable size in pixels; the frame is shown in the largest rectangle
    /// of its proportions that fits, centred, with black bars around it.
    void set_window_size(int width, int height);
    /// Window mode: shows the frame drawn last (with damage tracking: only when it changed).
    void present();
    /// Headless: end_frame() waits for the rasteriser (a software driver would otherwise keep every
    /// frame's work queued).
    void set_flush_each_frame(bool on) { flush_each_frame_ = on; }
    /// Hands the queued drawing to the driver and waits until it is done.
    void finish();
    /// Pictures (end_target_as) read back two frames after they are drawn rather than at once: on in
    /// the browser, where a read waits for the GPU process to finish everything asked of it.
    void set_read_pictures_later(bool on) {
        if (!on) finish_reads();
        read_later_ = on;
    }
    /// Whether this context reads pictures later behind a fence (GL ES 3, desktop GL 3.2, WebGL 2)
    /// rather than plainly; tests turn it off to take the plain read where it could.
    bool reads_behind_fences() const { return fenced_ && use_fenced_; }
    void set_reads_behind_fences(bool on) {
        finish_reads();
        use_fenced_ = on;
    }

    /// Draw only what changed: a frame's batches are kept until its end and compared, quad by quad, with
    /// the last frame's. A frame that draws the same draws and presents nothing. On the frame's own
    /// surface (headless), which keeps its last picture, a frame that changes little is redrawn only
    /// inside the rectangles of what changed. A window's back buffer holds no known picture after a
    /// swap: a window frame that changes little is redrawn inside those rectangles into a kept frame of
    /// our own, which is then copied to the window as one quad; one that changes much is drawn whole
    /// straight into the window. Where the window's back buffer keeps its picture and can be shown a
    /// rectangle at a time (a software GLX driver's copy of part of the back buffer), a frame that
    /// changes little is redrawn inside its rectangles straight into the window and only they are shown.
    /// Off: every frame is drawn whole.
    void set_damage_tracking(bool on);
    bool damage_tracking() const { return damage_; }
    /// With damage tracking: every frame is also drawn whole into a surface of its own and compared
    /// pixel by pixel with the damage-only picture (tests); mismatches are counted and the first logged.
    /// In a window stand-in the check compares what the window would show after each frame.
    void set_damage_check(bool on) { check_ = on; }
    /// Headless (tests): frames are drawn as into a window of the frame's size, a surface of its own
    /// whose picture is scribbled over whenever it is shown, as a swap leaves a back buffer; or, with
    /// `keeps_picture`, one that keeps its picture and shows only the rectangles handed to it, copied
    /// into a second surface that stands for what the screen shows.
    void set_window_stand_in(bool on, bool keeps_picture = false);
    /// Window mode: the back buffer keeps its picture and is shown a rectangle at a time.
    bool window_keeps_picture() const { return keeps_picture_; }
    struct DamageStats {
        uint64_t unchanged = 0;   ///< frames that drew nothing (nothing changed)
        uint64_t partial = 0;     ///< frames redrawn inside their damage only
        uint64_t whole = 0;       ///< frames redrawn whole
        uint64_t mismatches = 0;  ///< damage check: frames whose picture differed from a whole redraw
    };
    const DamageStats& damage_stats() const { return stats_; }
    /// The window's pixels were lost or must be shown again (exposed, resized, back from the
    /// background): the next present() shows the frame even when nothing changed.
    void window_invalidated() { show_again_ = true; }

    /// Drops every GL object (textures, buffers, shaders, surfaces): the context is lost or about to be.
    /// Textures keep their pixels or can decode them again, and are uploaded anew when next drawn.
    void lose_device();
    /// Makes the objects drawing needs again in the (new) context; false when it cannot.
    bool restore_device();

private:
    GlRenderer(SDL_Window* window, SDL_GLContext context, bool es, int frame_width, int frame_height,
               bool to_window);
    struct Surface {
        unsigned framebuffer = 0;  ///< 0: the window
        unsigned texture = 0;
        int width = 0, height = 0;
    };
    bool make_objects();  ///< make_programs(), then make_buffers()
    bool make_programs();
    bool make_buffers();  ///< the buffers, the white texel, the surfaces
    /// What open() does after make_objects(): the swap interval, how the window is shown.
    void finish_open();
    /// The two programs (program_, full_colour_program_) on their way while opened in steps.
    struct Building {
        unsigned shaders[2][2] = {};
        unsigned programs[2] = {};
        int step = 0;              ///< open_step() next: compile, link, the programs, the rest
        bool can_ask = false;      ///< the driver says when a link is done (KHR_parallel_shader_compile)
        uint32_t linked_at = 0;    ///< SDL's ticks when the link was asked for
        const char* version = "";  ///< the shaders' version line (linear_varyings_version())
    };
    std::unique_ptr<Building> building_;
    /// `blue_first`: kept in the images' order where that differs (see texel_order()).
    bool make_surface(Surface& s, int width, int height, bool blue_first = false);
    void free_surface(Surface& s);
    /// Makes the window stand-in's surface (its size: window_w_ x window_h_).
    bool make_stand_in();
    /// Binds `s` with `world_to_pixels` (pixels y up); `viewport` is where its pixels lie in it.
    void use(const Surface& s, const Affine& world_to_pixels, const SDL_Rect& viewport);
    void clear(Color4B c);
    /// Draws one small quad with blend `mode` into the current surface (the driver makes its code).
    void warm_state(int mode);
    void set_blend(int mode);
    unsigned upload(Texture* t);
    /// The pixel order of an upload (blue or red first) and the storage asked for.
    unsigned texel_order(bool blue_first) const;
    unsigned texel_storage(bool blue_first) const;
    /// Draws `quads` quads already in vertex form, with `mode` (a Blend, or kOpaque).
    /// `exact`: every quad shows its texels pixel for pixel (see pixel_for_pixel), so that in the window
    /// the texture may be sampled at its nearest texel, which a software driver copies far faster.
    void draw(unsigned texture, int mode, const Vertex* vertices, int quads, bool exact = false);
    /// Whether every quad, in the current surface's pixels, is the texture's texels one for one: its
    /// edges along the pixel axes (flips allowed), one texel a pixel, texel centres on pixel centres. The
    /// nearest texel is then exactly what filtering between texels gives.
    bool pixel_for_pixel(const Texture& t, const Vertex* vertices, int quads) const;
    /// Sets `texture` (bound) to nearest or linear sampling, when it is not so already.
    void set_filter(unsigned texture, bool nearest);
    void read(int x, int y, int w, int h, Image& out);
    /// Reads the frame's pixels from (x, y) (GL's rows, bottom first) into `out`: the frame's own
    /// surface, or the window's letterbox; the whole frame (0, 0, frame size) is the letterbox whole.
    void read_frame_rect(int x, int y, int w, int h, Image& out);
    SDL_Rect letterbox() const;
    /// Where frames are drawn (the window, or the frame's own surface) and their viewport there.
    const Surface& drawn() const;
    SDL_Rect drawn_view() const;
    /// Damage tracking: a batch for the frame surface kept until end_frame(), and the frame drawn there.
    void record(unsigned texture, int mode, const Vertex* vertices, int quads, uint64_t texture_key,
                bool exact);
    void finish_recorded_frame();
    /// Draws the frame's batches into `into`, within `scissor` where given (its pixels); `damage` (frame
    /// pixels, while the frame's boxes are at hand): only the batches reaching into it.
    void replay(const Surface& into, const SDL_Rect* scissor, const SDL_Rect* damage = nullptr);
    /// Whether the frame's first batch is an opaque image whose quad covers all of `area` (pixels of a
    /// surface showing the frame in `view`): nothing under it shows.
    bool opaque_over(const SDL_Rect& area, const SDL_Rect& view) const;
    /// Window mode: makes the kept frame when there is none; false when it cannot be had.
    bool keep_frame();
    /// Window mode: the kept frame copied into the letterbox (the bars cleared around it).
    void show_kept_frame();
    /// A window that keeps its picture: `r` (window pixels, rows from the bottom) is to be shown at the
    /// next present(); the whole window when the list is full.
    void show_later(const SDL_Rect& r);
    /// The frame rectangle `r` in window pixels (the letterbox's scale, a pixel more on each side, as
    /// filtering reaches the pixels next to a scaled edge), within the letterbox.
    SDL_Rect in_window(const SDL_Rect& r) const;
    /// A window that keeps its picture: what present() shows, and its stand-in's screen.
    void show_rectangles();
    void check_frame();

    SDL_Window* window_;
    SDL_GLContext context_;
    std::unique_ptr<GlCalls> gl_;
    bool es_;
    int frame_w_, frame_h_;
    bool to_window_;
    int window_w_ = 0, window_h_ = 0;
    bool flush_each_frame_ = false;
    bool lost_ = false;

    unsigned program_ = 0, vertex_buffer_ = 0, index_buffer_ = 0, white_ = 0;
    unsigned full_colour_program_ = 0;  ///< for batches at full colour (0: none, the first serves)
    struct Program {
        unsigned name = 0;
        int u_x = -1, u_y = -1;
        uint64_t transform = 0;  ///< the transform_serial_ its uniforms hold
    };
    Program programs_[2];  ///< program_, full_colour_program_
    Program* used_program_ = nullptr;
    float transform_[6]{};  ///< the current surface's world-to-clip rows
    uint64_t transform_serial_ = 1;
    void use_program(Program& p);
    size_t stream_at_ = 0;  ///< where the next batch goes in the streamed vertex buffer
    int blend_mode_ = -1;   ///< the blend state set now (-1: unknown)
    unsigned bound_texture_ = 0;
    Surface frame_;   ///< headless: the frame's own surface; window: the kept frame
    Surface target_;  ///< render-target pictures (reused while the size stays)
    /// In the browser every read back (and every glGetError) waits until the GPU process has done all
    /// the drawing asked of it: a picture's pixels are read into a buffer of the GPU's behind a fence
    /// as it is drawn, and copied out a band of rows a frame once the GPU is past it (FencedReads);
    /// where the context has no fences, read in one go two frames after it was drawn, its surface
    /// kept until then.
    struct LaterRead {
        Texture* picture = nullptr;  ///< retained until its pixels are in
        uint8_t* pixels = nullptr;   ///< its buffer (bottom row first), not changed meanwhile
        unsigned framebuffer = 0;
        int width = 0, height = 0;
        int frames = 0;         ///< frames begun since it was drawn
        int passed_frames = 0;  ///< of them, begun with the read passed and a later frame drawing
        bool fenced = false;    ///< read into the GPU's buffer, behind a fence
        int rows_in = 0;        ///< fenced: the rows copied out so far (a band a frame)
        bool ok = true;         ///< fenced: every band was copied
    };
    LaterRead later_;
    bool read_later_ = false;
    struct FencedReads;
    std::unique_ptr<FencedReads> fenced_;  ///< nullptr: the context has no fences
    bool use_fenced_ = true;
    void poll_later_read();
    /// The read, or its next band of rows (`all`: every row left).
    void read_later(bool all);
    void end_later_read(bool ok);
    const Surface* current_ = nullptr;
    Affine current_transform_;
    SDL_Rect current_viewport_{};
    const Surface* saved_ = nullptr;  ///< what begin_target() interrupted
    Affine saved_transform_;
    SDL_Rect saved_viewport_{};
    Surface window_surface_;    ///< the window's own framebuffer (0)
    Surface warm_surface_;      ///< a tiny surface the later states are warmed in
    DrawStates warm_ = 0;       ///< states drawn at least once
    bool warm_opaque_ = false;  ///< drawing without blending, likewise
    std::vector<Texture*> uploaded_;
    std::vector<uint8_t> texels_;   ///< a band of an upload's rows, blue first (made once)
    bool linear_varyings_ = false;  ///< see linear_varyings()
    bool blue_first_ = false;       ///< images are kept blue first (see texel_order())

    struct Box {
        float x0, y0, x1, y1;
    };
    struct Command {
        unsigned texture;
        int mode;
        size_t first;  ///< its first vertex in frame_vertices_
        int quads;
        bool exact;  ///< drawn pixel for pixel (see draw())
    };
    std::vector<unsigned> nearest_;  ///< textures set to nearest sampling now
    bool damage_ = false, check_ = false;
    bool recording_ = false;      ///< between begin_frame() and end_frame() with damage tracking
    bool whole_next_ = true;      ///< the frame surface does not hold the last frame's picture
    bool changed_ = false;        ///< the frame surface changed since present() last showed it
    bool show_again_ = true;      ///< the window must be shown again even without a change
    bool kept_stale_ = true;      ///< window: the kept frame does not hold the last frame's picture
    bool no_kept_ = false;        ///< window: no kept frame could be made
    bool stand_in_ = false;       ///< headless: the window is a surface of its own (tests)
    bool keeps_picture_ = false;  ///< window: the back buffer keeps its picture, shown by rectangles
    struct PartShow;
    std::unique_ptr<PartShow> part_show_;  ///< how a real window shows a rectangle of its back buffer
    static constexpr size_t kShownRects = 8;
    SDL_Rect to_show_[kShownRects]{};  ///< window pixels to show at the next present()
    size_t to_show_count_ = 0;
    int swapped_w_ = -1, swapped_h_ = -1;  ///< the window's size at its last swap
    bool size_unsure_ = true;              ///< whether the back buffer took that size is not known yet
    Surface screen_;       ///< the stand-in of a window that keeps its picture: what its screen shows
    int kept_filter_ = 0;  ///< the kept frame's texture filter now (0: as made)
    Affine frame_transform_, last_transform_;
    Color4B frame_clear_{}, last_clear_{};
    std::vector<Command> commands_;
    std::vector<Vertex> frame_vertices_;
    std::vector<uint64_t> keys_, last_keys_;  ///< per quad: its vertices, texture and blend
    std::vector<Box> boxes_, last_boxes_;     ///< per quad: its box in frame pixels
    static constexpr size_t kDamageRects = 4;
    Box dirty_[kDamageRects]{};  ///< what a frame redraws
    Surface check_surface_;
    Image check_whole_, check_damaged_;
    Image pixel_;  ///< read_pixel()'s, kept so that reading a pixel a frame allocates nothing
    DamageStats stats_;
};

}  // namespace eng
