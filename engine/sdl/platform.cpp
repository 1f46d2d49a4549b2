// The SDL platform: window or off-screen surface, renderer choice, backends and the input pump.
// Headless runs use SDL's offscreen video driver with the GL renderer (Mesa); the software renderer
// is the last resort when no GL context can be had.
#include "engine/sdl/platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/log.h"
#include "engine/core/texture.h"
#include "engine/null/null_renderer.h"
#include "engine/sdl/backends.h"
#include "engine/sdl/gl_renderer.h"
#if defined(__EMSCRIPTEN__)
#include "engine/web/web_audio.h"
#endif

namespace eng {

namespace {

constexpr const char* kOrganisation = "zudori";
constexpr const char* kApplication = "vantaris";
constexpr int kMaxFingers = 10;
// SDL's own renderers (its GL ones and the software one), for a context the engine's GL renderer cannot
// use. The browser's program for pages with WebGL is built without them (VANTARIS_SDL_RENDERER=0,
// web/page.cmake): that leaves them out of its wasm, and the page loads the program with them where
// WebGL is missing.
#ifndef VANTARIS_SDL_RENDERER
#define VANTARIS_SDL_RENDERER 1
#endif
constexpr bool kSdlRenderer = VANTARIS_SDL_RENDERER;

#if defined(__EMSCRIPTEN__)
// The browser: the window is the page's canvas, of the frame's size (the page scales it to fit the
// viewport), drawn into directly; headless runs draw into it as well (there is no off-screen driver).
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

struct Platform {
    bool open = false;
    bool headless = false;
    bool video = false;  ///< SDL's video is started (a window or the off-screen surface)
    PlatformOptions options;
    bool audio_wanted = false;  ///< a sound device is to be opened after the first frame
    bool drawing_lost = false;  ///< the GL context is gone: no renderer until it is back
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl_renderer = nullptr;
    std::unique_ptr<GlRenderer> gl;               ///< the engine's own GL renderer, when the context allows
    std::unique_ptr<GlRenderer> gl_opening;       ///< that renderer while platform_open_step() makes it
    bool gl_refused = false;                      ///< platform_open_step() found the context unusable
    std::unique_ptr<SdlRenderer> renderer;        ///< else SDL's renderer (and software drawing)
    std::unique_ptr<NullRenderer> null_renderer;  ///< headless without drawing (yet)
    std::unique_ptr<SdlFontBackend> fonts;
    std::unique_ptr<AudioBackend> audio;
    std::string renderer_name;
    int frame_w = 0, frame_h = 0;
    bool mouse_down = false;
    std::function<void(const InputEvent&)> sink;
    SDL_FingerID fingers[kMaxFingers] = {};
    bool finger_used[kMaxFingers] = {};
};

Platform g;

#if defined(__SANITIZE_ADDRESS__)
/// Sanitizer builds: keeps the GL driver's modules loaded after SDL_Quit, so the leak report at exit
/// can still name them (and pass over them, below) instead of blaming an unknown module.
void pin_driver_modules() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* n = info->dlpi_name;
            if (n && (std::strstr(n, "/dri/") || std::strstr(n, "mesa") || std::strstr(n, "glapi") ||
                      std::strstr(n, "LLVM") || std::strstr(n, "libEGL") || std::strstr(n, "libGL")))
                static_cast<std::vector<std::string>*>(out)->push_back(n);
            return 0;
        },
        &names);
    for (const std::string& n : names) dlopen(n.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}
#else
void pin_driver_modules() {}
#endif

/// Creates a renderer of the named driver on `window`, or nullptr.
SDL_Renderer* make_renderer(SDL_Window* window, const char* driver, Uint32 flags) {
    if (!kSdlRenderer) return nullptr;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == driver)
            return SDL_CreateRenderer(window, i, flags);
    }
    return nullptr;
}

/// The largest zoom, at most 1, at which the frame fits the usable desktop area.
float fitting_zoom(Size frame) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1;
    // Leave room for the title bar.
    const float z = std::min(float(usable.w) / frame.width, float(usable.h - 40) / frame.height);
    return std::clamp(z, 0.1f, 1.0f);
}

void toggle_fullscreen() {
    const bool full = platform_fullscreen();
    if (SDL_SetWindowFullscreen(g.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        eng::log_error("cannot switch full screen %s: %s", full ? "off" : "on", SDL_GetError());
}

/// The window's icon from PNG bytes; a bad icon is logged and the window keeps the desktop's default.
/// A page has no window icon (its icons are the page's own): nothing is decoded for it.
void set_icon(std::span<const uint8_t> png) {
    if (png.empty() || kBrowser) return;
    Image img;
    if (!decode_png_memory(png.data(), png.size(), img)) {
        eng::log_error("the window icon is not a readable PNG");
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32,
                                                           img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(g.window, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

Uint32 accelerated_flags(const PlatformOptions& o) {
    return SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
           (o.headless ? 0u : Uint32(SDL_RENDERER_PRESENTVSYNC));
}

/// The engine's renderer on the SDL renderer just made; false when it is unusable.
bool make_sdl_renderer() {
    if (!kSdlRenderer) return false;
    g.renderer = std::make_unique<SdlRenderer>(g.sdl_renderer, g.frame_w, g.frame_h, kBrowser);
    g.renderer->set_flush_each_frame(g.options.headless);
    return g.renderer->ok();
}

/// The window's flags (beyond GL) and size for `o`.
Uint32 window_flags(const PlatformOptions& o) {
    return kBrowser ? 0 : o.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
}
SDL_Point window_size(const PlatformOptions& o) {
    int w = g.frame_w, h = g.frame_h;
    if (!o.headless && !kBrowser) {
        const float zoom = o.zoom > 0 ? o.zoom : fitting_zoom(o.frame);
        w = std::max(1, int(std::lround(g.frame_w * zoom)));
        h = std::max(1, int(std::lround(g.frame_h * zoom)));
    }
    return {w, h};
}

SDL_Window* create_gl_window(const PlatformOptions& o) {
    // Before the window: a depth buffer would keep a software driver off its fast paths.
    GlRenderer::ask_for_colour_only();
    const SDL_Point size = window_size(o);
    return SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                            window_flags(o) | SDL_WINDOW_OPENGL);
}

/// The window (unless platform_open_window() made it already) and its renderer.
bool open_window(const PlatformOptions& o) {
    const Uint32 hidden = window_flags(o);
    const SDL_Point size = window_size(o);
    const int w = size.x, h = size.y;
    const Uint32 accelerated = accelerated_flags(o);
    const bool gl = o.renderer != "software";
    if (gl && !g.window) g.window = create_gl_window(o);
    if (g.window && o.renderer.empty() && !std::exchange(g.gl_refused, false)) {
        // The engine's own renderer draws a window straight into it (the browser's canvas too);
        // headless, into a surface of the frame's size. Opened in steps, it is made already.
        g.gl = g.gl_opening ? std::move(g.gl_opening)
                            : GlRenderer::open(g.window, g.frame_w, g.frame_h, kBrowser || !o.headless);
        if (g.gl) {
            // A desktop window draws only what changed (an unchanged frame costs the GPU nothing); the
            // browser's canvas keeps no picture of its own to draw into, and headless runs draw whole.
            g.gl->set_damage_tracking(!o.headless && !kBrowser);
            g.renderer_name = g.gl->name();
            pin_driver_modules();
            if (!o.headless) {
                SDL_SetWindowMinimumSize(g.window, 120, 120);
                set_icon(o.icon_png);
            }
            return true;
        }
    }
    if (g.window) {
        for (const char* driver : {"opengl", "opengles2"}) {
            if ((g.sdl_renderer = make_renderer(g.window, driver, accelerated))) break;
        }
    }
    if (!g.sdl_renderer) {
        // No GL at all: a plain window and the software renderer.
        if (gl) eng::log_error("no GL renderer (%s); drawing in software", SDL_GetError());
        if (g.window) SDL_DestroyWindow(g.window);
        g.window =
            SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, hidden);
        if (g.window)
            g.sdl_renderer =
                make_renderer(g.window, "software", SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!g.sdl_renderer) {
        eng::log_error("cannot open a renderer: %s", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(g.sdl_renderer, &info);
    g.renderer_name = info.name ? info.name : "";
    pin_driver_modules();
    if (!o.headless) {
        // Small enough for any desktop, large enough that the frame stays something one can tap.
        SDL_SetWindowMinimumSize(g.window, 120, 120);
        set_icon(o.icon_png);
    }
    return true;
}

/// Where the frame is shown inside the window (letterboxed, the frame's proportions kept), in
/// output pixels; `scale` is output pixels per frame pixel.
SDL_Rect frame_rect(int out_w, int out_h, float* scale) {
    const float s = std::min(float(out_w) / g.frame_w, float(out_h) / g.frame_h);
    if (scale) *scale = s;
    const int w = int(std::lround(g.frame_w * s)), h = int(std::lround(g.frame_h * s));
    return SDL_Rect{(out_w - w) / 2, (out_h - h) / 2, w, h};
}

/// Window coordinates (mouse and touch arrive in these) to frame pixels; `inside` says whether the
/// point is on the frame rather than on the letterbox bars.
Vec2 window_to_frame(float x, float y, bool* inside = nullptr) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(g.window, &ww, &wh);
    float s = 1;
    const SDL_Rect r = frame_rect(std::max(ww, 1), std::max(wh, 1), &s);
    if (!(s > 0)) s = 1;
    const Vec2 p{(x - float(r.x)) / s, (y - float(r.y)) / s};
    const float fw = float(g.frame_w), fh = float(g.frame_h);
    if (inside) *inside = p.x >= 0 && p.y >= 0 && p.x <= fw && p.y <= fh;
    // A phone's touches never leave its screen: one dragged onto the bars stays on the frame's edge.
    return {std::clamp(p.x, 0.0f, fw), std::clamp(p.y, 0.0f, fh)};
}

void deliver(const InputEvent& e) {
    if (g.sink)
        g.sink(e);
    else
        Director::instance().queue_input(e);
}

void queue_touch(InputKind kind, int id, Vec2 frame_point) {
    InputEvent e{};
    e.kind = kind;
    e.id = id;
    e.view = frame_point;
    deliver(e);
}

/// Touch ids for fingers: 1.. (0 is the mouse). -1 when every slot is taken.
int finger_slot(SDL_FingerID id, bool claim) {
    for (int i = 0; i < kMaxFingers; ++i)
        if (g.finger_used[i] && g.fingers[i] == id) return i;
    if (!claim) return -1;
    for (int i = 0; i < kMaxFingers; ++i) {
        if (!g.finger_used[i]) {
            g.finger_used[i] = true;
            g.fingers[i] = id;
            return i;
        }
    }
    return -1;
}

void handle_finger(const SDL_TouchFingerEvent& f) {
    const InputKind kind = f.type == SDL_FINGERDOWN ? InputKind::touch_began
                           : f.type == SDL_FINGERUP ? InputKind::touch_ended
                                                    : InputKind::touch_moved;
    const int slot = finger_slot(f.fingerId, kind == InputKind::touch_began);
    if (slot < 0) return;
    if (kind == InputKind::touch_ended) g.finger_used[slot] = false;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(g.window, &ww, &wh);
    bool inside = true;
    const Vec2 p = window_to_frame(f.x * float(ww), f.y * float(wh), &inside);
    if (kind == InputKind::touch_began && !inside) {
        g.finger_used[slot] = false;  // a finger put down on the bars touches nothing
        return;
    }
    queue_touch(kind, slot + 1, p);
}

/// SDL's video, the window or off-screen surface and the SDL renderer, as the options ask.
/// SDL's video, once.
bool start_video(const PlatformOptions& o) {
    if (g.video) return true;
    if (o.headless && !kBrowser)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Batching is off by default once a driver is picked by name; it is what makes many sprites cheap.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        eng::log_error("cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    g.video = true;
    return true;
}

bool open_drawing() {
    const PlatformOptions& o = g.options;
    if (!start_video(o)) return false;
    if (!open_window(o)) return false;
    if (g.gl) {
        g.gl->set_flush_each_frame(o.headless);
        return true;
    }
    return make_sdl_renderer();
}

}  // namespace

bool platform_open_window(const PlatformOptions& options) {
    if (g.open || g.window) platform_close();
    // Headless runs and software drawing make their window, if any, with the rest.
    if (options.headless || options.renderer == "software") return true;
    g.options = options;
    g.frame_w = std::max(1, int(std::lround(options.frame.width)));
    g.frame_h = std::max(1, int(std::lround(options.frame.height)));
    if (start_video(options) && (g.window = create_gl_window(options))) return true;
    if (g.video) eng::log_error("cannot open a window: %s", SDL_GetError());
    platform_close();
    return false;
}

OpenStep platform_open_step(const PlatformOptions& options) {
    // The engine's own renderer on the window platform_open_window() made, a piece a step.
    if (!g.open && g.window && !options.headless && options.renderer.empty() && !g.gl_refused) {
        if (!g.gl_opening) {
            g.gl_opening = GlRenderer::start(g.window, g.frame_w, g.frame_h, true);
            if (g.gl_opening) return OpenStep::more;
            g.gl_refused = true;  // logged: SDL's renderers next
        } else if (const auto step = g.gl_opening->open_step(); step == GlRenderer::Opening::more) {
            return OpenStep::more;
        } else if (step == GlRenderer::Opening::failed) {
            g.gl_opening.reset();
            g.gl_refused = true;
        }
    }
    return platform_open(options) ? OpenStep::done : OpenStep::failed;
}

bool platform_open(const PlatformOptions& options) {
    if (g.open) platform_close();
    g.open = true;
    g.options = options;
    g.headless = options.headless;
    g.frame_w = std::max(1, int(std::lround(options.frame.width)));
    g.frame_h = std::max(1, int(std::lround(options.frame.height)));
    Renderer* renderer = nullptr;
    if (!options.headless || options.drawing == Drawing::gpu) {
        if (!open_drawing()) {
            platform_close();
            return false;
        }
        renderer = platform_renderer();
    } else {
        // The GL renderer waits for the first picture (the game's render target, a screenshot).
        g.null_renderer =
            std::make_unique<NullRenderer>(Size{float(g.frame_w), float(g.frame_h)}, []() -> Renderer* {
                if (!open_drawing()) return nullptr;
                return g.gl ? static_cast<Renderer*>(g.gl.get()) : g.renderer.get();
            });
        renderer = g.null_renderer.get();
        g.renderer_name = "null";
    }
    Director& director = Director::instance();
    if (!director.view()) director.set_view(new RenderView(kApplication, options.frame));
    director.set_renderer(renderer);

    // The fonts draw on the CPU: the same text sizes whether or not anything is drawn.
    g.fonts = std::make_unique<SdlFontBackend>();
    FontBackend::install(g.fonts.get());

    Audio::instance().set_backend(nullptr);
    g.audio_wanted = !options.headless && !options.mute;
    return true;
}

void platform_drawing_lost() {
    if (g.gl) {
        g.gl->lose_device();  // every texture lets its upload go; the renderer stays in place
        g.drawing_lost = true;
        return;
    }
    if (!g.renderer || g.renderer_name == "software") return;
    Director& director = Director::instance();
    if (director.renderer() == g.renderer.get()) director.set_renderer(nullptr);
    g.renderer.reset();  // every texture lets its upload go
    SDL_DestroyRenderer(std::exchange(g.sdl_renderer, nullptr));
    g.drawing_lost = true;
}

bool platform_drawing_restored() {
    if (g.gl) {
        if (g.drawing_lost && !g.gl->restore_device()) {
            eng::log_error("cannot make the renderer's objects again after the GL context came back");
            return false;
        }
        g.drawing_lost = false;
        return true;
    }
    if (!g.drawing_lost) return g.renderer != nullptr;
    g.sdl_renderer = make_renderer(g.window, g.renderer_name.c_str(), accelerated_flags(g.options));
    if (!g.sdl_renderer || !make_sdl_renderer()) {
        eng::log_error("cannot make the renderer again after the GL context came back: %s", SDL_GetError());
        g.renderer.reset();
        if (g.sdl_renderer) SDL_DestroyRenderer(std::exchange(g.sdl_renderer, nullptr));
        return false;
    }
    g.drawing_lost = false;
    Director::instance().set_renderer(g.renderer.get());
    return true;
}

void platform_open_audio() {
    if (!g.open || !std::exchange(g.audio_wanted, false)) return;
#if defined(__EMSCRIPTEN__)
    // The browser mixes on its own audio thread; SDL's would mix on the page's main thread.
    auto audio = std::make_unique<WebAudioBackend>();
#else
    auto audio = std::make_unique<SdlAudioBackend>();
#endif
    if (!audio->open()) return;
    g.audio = std::move(audio);
    Audio::instance().take_up(g.audio.get());
}

bool platform_pump() {
    if (!g.open || g.headless) return true;
    if (g.gl) {
        // The letterbox of the coming frame follows the window's size (resized, maximised, full screen).
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(g.window, &w, &h);
        g.gl->set_window_size(w, h);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                // The window's pixels may be gone (uncovered, resized, restored): shown again at the
                // next present, even when the frame did not change.
                if (g.gl && e.window.event != SDL_WINDOWEVENT_MOVED &&
                    e.window.event != SDL_WINDOWEVENT_ENTER && e.window.event != SDL_WINDOWEVENT_LEAVE)
                    g.gl->window_invalidated();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
                    !g.mouse_down) {
                    bool inside = false;
                    const Vec2 p = window_to_frame(float(e.button.x), float(e.button.y), &inside);
                    if (!inside) break;  // the letterbox bars are not the phone's screen
                    g.mouse_down = true;
                    queue_touch(InputKind::touch_began, 0, p);
                }
                break;
            case SDL_MOUSEMOTION:
                if (g.mouse_down && e.motion.which != SDL_TOUCH_MOUSEID)
                    queue_touch(InputKind::touch_moved, 0,
                                window_to_frame(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && g.mouse_down) {
                    g.mouse_down = false;
                    queue_touch(InputKind::touch_ended, 0,
                                window_to_frame(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                handle_finger(e.tfinger);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggle_fullscreen();
                break;
            case SDL_KEYUP:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                    InputEvent k{};
                    k.kind = InputKind::key_released;
                    k.key = kKeyBack;
                    deliver(k);
                }
                break;
            default:
                break;
        }
    }
    return true;
}

void platform_present() {
    if (!g.open || g.headless) return;
    if (g.gl) {
        g.gl->present();  // drawn straight into the window, the letterbox as its viewport
        return;
    }
    if (!g.renderer) return;
    SDL_Renderer* r = g.sdl_renderer;
    if (g.renderer->draws_to_window()) {
        SDL_RenderPresent(r);
        return;
    }
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    int out_w = 1, out_h = 1;
    SDL_GetRendererOutputSize(r, &out_w, &out_h);
    const SDL_Rect dst = frame_rect(out_w, out_h, nullptr);
    SDL_SetTextureBlendMode(g.renderer->frame_texture(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, g.renderer->frame_texture(), nullptr, &dst);
    SDL_RenderPresent(r);
}

bool platform_screenshot(const std::string& path) {
    if (g.null_renderer) g.null_renderer->wake();
    Renderer* drawing = g.gl                             ? static_cast<Renderer*>(g.gl.get())
                        : g.renderer && g.renderer->ok() ? g.renderer.get()
                                                         : nullptr;
    if (!drawing) {
        eng::log_error("cannot take a screenshot: no renderer");
        return false;
    }
    Director::instance().draw_now();
    const Image img = drawing->read_frame();
    if (img.empty() || !write_png_atomic(path, img)) {
        eng::log_error("cannot write the screenshot %s", path.c_str());
        return false;
    }
    return true;
}

void platform_close() {
    Director& director = Director::instance();
    if (director.renderer() &&
        (director.renderer() == g.renderer.get() || director.renderer() == g.gl.get() ||
         director.renderer() == g.null_renderer.get()))
        director.set_renderer(nullptr);
    if (g.fonts && FontBackend::current() == g.fonts.get()) FontBackend::install(nullptr);
    Audio::instance().set_backend(nullptr);
    g.audio.reset();
    g.fonts.reset();
    g.null_renderer.reset();
    g.gl.reset();
    g.gl_opening.reset();
    g.gl_refused = false;
    g.renderer.reset();
    if (g.sdl_renderer) SDL_DestroyRenderer(std::exchange(g.sdl_renderer, nullptr));
    if (g.window) SDL_DestroyWindow(std::exchange(g.window, nullptr));
    if (g.video) SDL_Quit();
    g.video = g.open = false;
    g.renderer_name.clear();
    g.mouse_down = false;
    g.sink = nullptr;
    g.audio_wanted = false;
    g.drawing_lost = false;
    std::fill(std::begin(g.finger_used), std::end(g.finger_used), false);
}

void platform_set_input_sink(std::function<void(const InputEvent&)> sink) { g.sink = std::move(sink); }

bool platform_fullscreen() {
    return g.window &&
           (SDL_GetWindowFlags(g.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

std::string platform_user_data_dir() {
    char* path = SDL_GetPrefPath(kOrganisation, kApplication);
    if (!path) return {};
    std::string dir = path;
    SDL_free(path);
    return dir;
}

std::string platform_program_dir() {
    char* path = SDL_GetBasePath();
    if (!path) return {};
    std::string dir = path;
    SDL_free(path);
    return dir;
}

std::string platform_renderer_name() { return g.renderer_name; }

Renderer* platform_renderer() {
    if (g.null_renderer) return g.null_renderer.get();
    if (g.gl) return g.gl.get();
    return g.renderer.get();
}

SDL_Renderer* platform_sdl_renderer() { return g.sdl_renderer; }

GlRenderer* platform_gl_renderer() { return g.gl.get(); }

}  // namespace eng

/// The GL driver (Mesa) keeps some allocations until the process ends; they are not ours, so the
/// leak checker of sanitizer builds is told to pass over them. Unused in other builds.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglapi.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\n";
}
