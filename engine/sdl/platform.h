// The SDL platform layer the program drives: a window (or, headless, SDL's off-screen video driver
// with the GL renderer), the renderer, the TrueType font backend, the audio backend and the input
// pump. The program owns the loop:
//
//     eng::PlatformOptions opt{.headless = false, .frame = {768, 1024}};
//     if (!eng::platform_open(opt)) return 1;
//     Director::instance().set_draw_every_frame(true);
//     while (eng::platform_pump()) {        // input -> Director::queue_input
//         Director::instance().frame(1.0f / 60);
//         eng::platform_present();           // shows the frame (vsync paces the loop)
//         eng::platform_open_audio();        // after the first frame; later calls do nothing
//     }
//     eng::platform_close();
//
// Headless, nothing is pumped or presented: the program calls Director::frame(dt) per script step,
// eng::wait_for_pending_saves() after each frame (render_target.h), and platform_screenshot() for a
// "screenshot" command. SDL_VIDEODRIVER=offscreen is chosen here; the user sets nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/core/math.h"

namespace eng {

struct InputEvent;

/// How a headless run draws.
enum class Drawing {
    gpu,        ///< the GL renderer on an off-screen surface, opened at once
    on_demand,  ///< nothing opened (no display, no GL driver) until a picture is first needed
};

struct PlatformOptions {
    /// No window and no sound device: off-screen drawing surface of `frame` pixels, silent audio.
    bool headless = false;
    /// The device frame size in pixels (what the phone would report).
    Size frame{768, 1024};
    /// Window mode: the window shows the frame at this many desktop pixels per frame pixel;
    /// 0 picks the largest zoom (at most 1) that fits the usable screen area.
    float zoom = 0;
    /// Window mode: open no sound device (calls are still traced).
    bool mute = false;
    std::string title = "Vantaris";
    /// Window mode: the window's icon, as the bytes of a PNG file (none when empty or unreadable).
    std::span<const uint8_t> icon_png;
    /// "" tries the engine's own GL renderer, then SDL's GL renderers, and falls back to software;
    /// "sdl" starts at SDL's GL renderers (benchmarks and tests of the old path), "software" goes
    /// straight to the fallback (tests of that path).
    std::string renderer;
    /// Headless only (a window always draws): see Drawing. With `on_demand` the null renderer stands in
    /// until the game's render target or a screenshot asks for pixels, then the GL one is opened.
    Drawing drawing = Drawing::gpu;
};

/// Opens SDL, the window or off-screen surface and the renderer; installs Director's renderer (and a
/// render view of the frame when the director has none) and FontBackend::install(). Sound stays
/// silent until platform_open_audio(). Drawing goes into a frame-sized surface that
/// the window shows letterboxed, so resizing the window changes neither the frame nor the design
/// resolution. False (and one log line) when no renderer at all can be made.
bool platform_open(const PlatformOptions& options);
/// platform_open() in two steps, for a host that must not stall (the browser, between its animation
/// frames): SDL and the window first; platform_open() with the same options then makes the rest.
/// False (and one log line) when there is no window.
bool platform_open_window(const PlatformOptions& options);
/// platform_open() after platform_open_window() in yet smaller steps, one a call: the GL context with
/// its shaders set compiling, their link, then (once the driver is done) the rest. `more` while there
/// is more to make; `failed` as platform_open() fails.
enum class OpenStep { more, done, failed };
OpenStep platform_open_step(const PlatformOptions& options);

/// Window mode: delivers pending window events as Director::queue_input (mouse and touch as touches
/// in frame pixels, Escape and the system back key as the back key). False once the window was
/// closed: the program should end at once. Headless it does nothing and returns true.
/// The window can be resized and maximised at will; the frame keeps its proportions, letterboxed,
/// and the mouse maps through the letterbox: a press on the bars is no touch, and a touch that leaves
/// the frame stays on its edge. F11 switches full screen on and off; the mouse wheel does nothing.
bool platform_pump();

/// Where platform_pump() puts input events (empty: Director::queue_input), e.g. for a host that
/// hands them to the game at its own pace or records them.
void platform_set_input_sink(std::function<void(const InputEvent&)> sink);

/// Window mode: whether the window covers the screen (F11 switches it).
bool platform_fullscreen();

/// Window mode: shows the frame drawn by the last Director::frame(). Headless: nothing.
void platform_present();

/// Window mode: opens the sound device, unless muted, and installs the audio backend, which takes up
/// the music asked for so far. The first frame does not wait for it (the mixer library and its codecs
/// load here): the window loop calls it once the first frame is shown. Headless: nothing.
void platform_open_audio();

/// The drawing surface's GPU context was lost (a browser's WebGL context, a phone's GPU reset): the
/// renderer and every GL object it made are dropped (textures lose their uploads). No frame may be
/// drawn until platform_drawing_restored(). Nothing when there is no GL renderer.
void platform_drawing_lost();

/// The context is back: the renderer is made again on the same window, and every texture uploads
/// again from its pixels when it is next drawn (images decoded again from their files; labels and
/// pictures keep theirs), so the next frame shows the screen as it was. False (logged) when no
/// renderer can be made.
bool platform_drawing_restored();

/// Draws the running scene now (no frame step, no after-draw work) and writes it as a PNG of the
/// frame's size at `path` (written atomically). False, logged, when it cannot.
bool platform_screenshot(const std::string& path);

/// Frees the backends and SDL; safe to call twice and after a failed open.
void platform_close();

/// The user's data folder for this game (SDL_GetPrefPath), created if missing; "" when unknown.
/// The program passes it (or its --data-dir) to Files::set_writable_dir().
std::string platform_user_data_dir();

/// The folder the running program file is in, ending in a slash (SDL_GetBasePath); "" when unknown.
std::string platform_program_dir();

/// The renderer installed by platform_open() (nullptr before): the GL or SDL renderer, or the null renderer
/// of a headless run that draws on demand; e.g. to install it again after Director::reset().
class Renderer;
Renderer* platform_renderer();

/// Name of the renderer in use: the engine's own "gles2" or "gl", SDL's "opengl", "opengles2" or
/// "software", or "null"; "" before open.
std::string platform_renderer_name();

}  // namespace eng
