// The browser's entry point. The page (web/index.html) downloads the resources, reads the saved folder
// back from IndexedDB and then calls main() with the command line it built: the frame in device
// pixels, --data-dir on the saved folder, or a headless run of a script. A headless run goes through
// the same runner and trace as the native program; a played game runs on the browser's frame loop.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/image_planner.h"
#include "app/screens.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/files.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/render_target.h"
#include "engine/core/texture.h"
#include "engine/sdl/platform.h"
#include "host/frame_driver.h"
#include "host/program.h"
#include "host/web/web_host.h"
#include "state/globals.h"

namespace {

// Main-thread time a frame leaves for decoding images ahead (one image may run over).
constexpr double kDecodeSliceMs = 4.0;
// Main-thread time one task gives the launch before the game's first frame (one step may run over). The
// launch's tasks follow one another at once (a posted message each, not an animation frame each), so the
// first screen is made as fast as the thread allows while every task stays short and the page responsive.
constexpr double kLaunchSliceMs = 8.0;
// How long the launch holds the renderer back for the page's WebGL context at most (page_drawing_ready).
constexpr double kDrawingWaitMs = 3000.0;

host::WebHost g_host(AppActivityClassName);
host::StartedProgram g_program;
std::unique_ptr<host::Launch> g_launch;  ///< the launch, until it is over
double g_launch_started = 0;             ///< when its first slice ran
int g_launch_steps = 0;                  ///< the launch's steps so far
bool g_display_open = false;             ///< the launch has opened the display: the first screen next
bool g_first_pack = false;               ///< and the loading screen's pack is whole
host::FrameDriver g_driver({.shows = true}, [] { return g_host.exit_requested(); });
bool g_running = false;
bool g_context_lost = false;  ///< no frames while the page's WebGL context is gone

// clang-format off
EM_JS(void, page_persist, (const char* path), {
    if (Module["vantarisPersist"]) Module["vantarisPersist"](UTF8ToString(path));
});
EM_JS(void, page_frame_time, (double ms), {
    if (Module["vantarisFrameTimes"]) Module["vantarisFrameTimes"].push(ms);
});
EM_JS(void, page_write_picture, (const uint8_t* rgba, int width, int height, const char* path, int id), {
    Module["vantarisWritePicture"](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                                   UTF8ToString(path), id);
});
// Emscripten lets every handler on the canvas go when a GL context of it is deleted (the page's touch
// and mouse among them): while the renderer is made again they are kept.
EM_JS(void, page_keep_canvas_handlers, (int keep), {
    if (keep) {
        JSEvents.vantarisRemove = JSEvents.removeAllHandlersOnTarget;
        JSEvents.removeAllHandlersOnTarget = () => {};
    } else if (JSEvents.vantarisRemove) {
        JSEvents.removeAllHandlersOnTarget = JSEvents.vantarisRemove;
    }
});
// The page made the canvas at the frame's size for its context ahead. SDL's window sets the canvas to
// 1 x 1 and then to the window's size, and each change makes the context's drawing buffer anew (at 4x
// slowdown a third of the window's step). While held, the sizes asked for are kept and read back as
// set; let go, the last of them is given to the canvas where it differs from what it has.
EM_JS(void, page_hold_canvas_size, (int hold), {
    const canvas = document.getElementById("canvas");
    if (!canvas) return;
    const asked = canvas.vantarisAsked || (canvas.vantarisAsked = {});
    for (const key of ["width", "height"]) {
        const own = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, key);
        if (!hold) {
            delete canvas[key];
            if (key in asked && canvas[key] !== asked[key]) canvas[key] = asked[key];
            delete asked[key];
            continue;
        }
        Object.defineProperty(canvas, key, {
            configurable: true,
            get() { return key in asked ? asked[key] : own.get.call(this); },
            set(v) { asked[key] = v >>> 0; },
        });
    }
});
// Whether the page has mounted every pack the screen of this class needs (web/packs.js); while it has
// not, the page shows the wait's progress.
EM_JS(int, page_screen_ready, (const char* class_name), {
    return Module["vantarisScreenReady"] ? Module["vantarisScreenReady"](UTF8ToString(class_name)) : 1;
});
// Whether the page has made the WebGL context and switched its extensions on, one a task (web/page.js):
// the game's GL library asks for them all when it takes the context, a fifth of a second in one piece
// on a slow phone where they are not on yet.
EM_JS(int, page_drawing_ready, (), {
    return !Module["vantarisDrawingReady"] || Module["vantarisDrawingReady"]() ? 1 : 0;
});
// Whether the loading screen's pack is whole in the file system (web/packs.js), and how many files of the
// packs the page has written so far: the game starts while that pack still downloads, decodes its images
// as their files come in, and the launch makes the first screen once the pack is whole.
EM_JS(int, page_first_pack_in, (), {
    return !Module["vantarisFirstPackIn"] || Module["vantarisFirstPackIn"]() ? 1 : 0;
});
EM_JS(int, page_files_in, (), { return Module["vantarisFilesIn"] ? Module["vantarisFilesIn"]() : 0; });
EM_JS(void, page_game_ended, (int code), {
    if (Module["vantarisEnded"]) Module["vantarisEnded"](code);
});
// clang-format on

// The screens wait for their packs: the page downloads them while the game runs.
bool screen_ready(ScreenRoute route) {
    const ScreenEntry* e = screen_of_route(route);
    return !e || page_screen_ready(e->class_name) != 0;
}
const char* screen_class(ScreenRoute route) {
    const ScreenEntry* e = screen_of_route(route);
    return e ? e->class_name : "";
}

// Saved pictures the page is encoding, by the id it answers with.
std::map<int, std::function<void(bool)>> g_pictures;
int g_next_picture = 0;

void end_game() {
    g_running = false;
    emscripten_cancel_main_loop();
    host::trace_exit();
    eng::wait_for_pending_saves();
    eng::platform_close();
    page_game_ended(0);
}

/// Hands the page the time of every drawn frame (its frame-time statistics).
class PageFrameTimes final : public host::FrameHook {
public:
    void before_frame(const host::FrameInfo&) override { start_ = emscripten_get_now(); }
    void after_frame(const host::FrameInfo& info) override {
        if (info.drawn) page_frame_time(emscripten_get_now() - start_);
    }

private:
    double start_ = 0;
};
PageFrameTimes g_frame_times;

void play();

// Whether the launch waits for the page's context before it makes the renderer (or until the page has had
// long enough).
bool waits_for_drawing(double now) {
    return g_launch->opens_display_next() && !page_drawing_ready() && now - g_launch_started < kDrawingWaitMs;
}

// The first screen's images that have come in since the launch began, queued for decoding.
void expect_arrived() {
    static int seen = 0;
    if (const int in = page_files_in(); in != seen) {
        seen = in;
        eng::TextureCache::instance().expect(first_screen_images());
    }
}

// While the loading screen's pack arrives, the first screen's images are decoded as their files come in
// (the launch's own decoding finds them ready): true while there is more of that to do now.
bool decode_arriving(double until) {
    expect_arrived();
    bool more = false;
    while (emscripten_get_now() < until && (more = eng::TextureCache::instance().decode_step())) {
    }
    return more;
}

// The launch's steps, as many as the slice holds. While it works its slices follow each other as posted
// tasks; while it waits it looks again once an animation frame, leaving the thread to the page and the
// downloads. The game's frames begin in the next animation frame.
void launch_slice() {
    const double now = emscripten_get_now(), until = now + kLaunchSliceMs;
    if (g_launch_started == 0) g_launch_started = now;
    bool more = true;
    while (more && emscripten_get_now() < until) {
        if (waits_for_drawing(now)) {
            emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
            return;
        }
        // The first screen once the loading screen's pack is whole.
        if (g_display_open && !g_first_pack) {
            if (!page_first_pack_in()) {
                const bool busy = decode_arriving(until);
                emscripten_set_main_loop_timing(busy ? EM_TIMING_SETIMMEDIATE : EM_TIMING_RAF, busy ? 0 : 1);
                return;
            }
            expect_arrived();
            g_first_pack = true;
        }
        // A renderer that cannot use the context deletes it, and with it the window's handlers.
        const bool display = g_launch->opens_display_next(), window = g_launch_steps == 1;
        if (display) page_keep_canvas_handlers(1);
        if (window) page_hold_canvas_size(1);
        more = g_launch->step();
        if (window) page_hold_canvas_size(0);
        if (display) {
            page_keep_canvas_handlers(0);
            g_display_open = !g_launch->opens_display_next();
        }
        // The dearest steps, each in a task of its own (the game's start, SDL and its window, then the
        // renderer's pieces): together they would make one over 50 ms on a slow phone.
        if (++g_launch_steps <= 2 || display) break;
    }
    if (more) {
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
        return;
    }
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    const bool ok = g_launch->ok();
    g_launch.reset();
    if (ok) return play();
    emscripten_cancel_main_loop();
    page_game_ended(host::launch_failed(g_program));
}

void frame() {
    if (g_launch) return launch_slice();
    if (!g_running || g_context_lost) return;
    const int due = g_driver.due(emscripten_get_now());
    if (due == 0) return;
    eng::platform_pump();
    // A screen held for its pack is built in the first frame after the pack is in.
    go_to_held();
    if (!g_driver.run_due(due)) return end_game();
    // What the next screens will show, decoded a slice at a time in the time this frame leaves.
    const double until = emscripten_get_now() + kDecodeSliceMs;
    while (emscripten_get_now() < until && eng::TextureCache::instance().decode_step()) {
    }
}

// A hidden page is the host going to the background; shown again, it comes back.
EM_BOOL visibility_changed(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!eng::Application::instance() || !g_running) return EM_FALSE;
    g_driver.background(e->hidden);
    return EM_FALSE;
}

// The page's WebGL context lost: its GL objects are gone; the frames stop until it is back. The
// answer (true) keeps the context restorable.
EM_BOOL context_lost(int, const void*, void*) {
    if (g_context_lost) return EM_TRUE;
    eng::log("the page's WebGL context was lost: drawing stops until it is back");
    page_keep_canvas_handlers(1);
    eng::platform_drawing_lost();
    page_keep_canvas_handlers(0);
    g_context_lost = true;
    return EM_TRUE;
}

// Back: the renderer made again, the screen drawn as it was in the next frame.
EM_BOOL context_restored(int, const void*, void*) {
    if (!g_context_lost) return EM_TRUE;
    page_keep_canvas_handlers(1);
    const bool ok = eng::platform_drawing_restored();
    page_keep_canvas_handlers(0);
    if (!ok) return EM_TRUE;
    eng::log("the page's WebGL context is back: drawing again");
    g_context_lost = false;
    g_driver.restart_clock();
    return EM_TRUE;
}

}  // namespace

extern "C" {

/// The page's back: the browser's history back on a phone.
EMSCRIPTEN_KEEPALIVE void vantaris_web_back() {
    if (!g_running) return;
    eng::InputEvent e{};
    e.kind = eng::InputKind::key_released;
    e.key = eng::kKeyBack;
    eng::Director::instance().queue_input(e);
}

/// The page has mounted another pack: what the next screens show and could not be decoded ahead
/// while its files were missing is decoded now, before those screens are built.
EMSCRIPTEN_KEEPALIVE void vantaris_web_pack_mounted() {
    if (g_running) replan_images();
}

/// The page's exit dialog was answered: 1 for yes.
EMSCRIPTEN_KEEPALIVE void vantaris_web_exit_answer(int yes) { g_host.answer_exit(yes != 0); }

/// The saved folder could not be written to IndexedDB: what was written lives in this page only.
EMSCRIPTEN_KEEPALIVE void vantaris_web_sync_failed(const char* why) {
    eng::log("the browser could not keep the saved game: %s", why ? why : "unknown error");
}

/// The page wrote the picture `id` into place (1), or could not (0).
EMSCRIPTEN_KEEPALIVE void vantaris_web_picture_written(int id, int ok) {
    const auto it = g_pictures.find(id);
    if (it == g_pictures.end()) return;
    const std::function<void(bool)> done = std::move(it->second);
    g_pictures.erase(it);
    done(ok != 0);
}

/// Where the page shows the centre of the first node called `name` in the running scene (as tap-node
/// finds it), or the world point (x, y) when `name` is empty: frame pixels from the top left into
/// `out` [2]. 0 when there is no such node. Lets a site's automation and the browser test touch
/// what the player sees.
EMSCRIPTEN_KEEPALIVE int vantaris_web_locate(const char* name, float x, float y, float* out) {
    const eng::Director& director = eng::Director::instance();
    const eng::RenderView* view = director.view();
    if (!view || !out) return 0;
    eng::Vec2 world{x, y};
    if (name && *name) {
        const eng::Node* node = host::find_named(director.running_scene(), name);
        if (!node) return 0;
        const eng::Rect box = node->world_box();
        world = {box.mid_x(), box.mid_y()};
    }
    const eng::Vec2 frame_up = view->world_to_frame().apply(world);
    out[0] = frame_up.x;
    out[1] = view->frame_size().height - frame_up.y;
    return 1;
}

}  // extern "C"

namespace {

// The game launched: the page's hooks in place, and its frames from the next animation frame on.
void play() {
    // The store after every flush and every saved picture: the page writes the folder to IndexedDB.
    eng::Files::instance().set_written_hook([](const std::string& path) { page_persist(path.c_str()); });
    // The photo encoded by the browser off its frame (a headless run keeps the engine's encoder: its
    // file is complete in the frame that saved it).
    eng::SaveQueue::instance().set_picture_writer(
        [](const eng::Image& image, const std::string& path, std::function<void(bool)> done) {
            const int id = ++g_next_picture;
            g_pictures.emplace(id, std::move(done));
            page_write_picture(image.rgba.data(), image.width, image.height, path.c_str(), id);
        });
    // A headless run starts once every pack is in (its trace is the native program's); a played game
    // starts on the loading screen's pack and fetches the others while it runs.
    screen_gate() = {.ready = &screen_ready, .class_name = &screen_class};
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibility_changed);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, context_lost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, context_restored);
    g_running = true;
    g_driver.set_hook(&g_frame_times);
}

}  // namespace

int main(int argc, char** argv) {
    // No threads: the images expected next are decoded in the frame loop's spare time.
    eng::TextureCache::instance().set_background_decoding(false);
    g_program =
        host::prepare_program(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), &g_host);
    if (g_program.code >= 0) {
        page_game_ended(g_program.code);
        return g_program.code;
    }
    host::Session& session = *g_program.session;
    if (session.options.headless) {
        // A script runs to its end in this call, on the virtual clock: launched at once, as natively.
        if (!host::launch_game(session)) {
            const int code = host::launch_failed(g_program);
            page_game_ended(code);
            return code;
        }
        const int code = host::run_headless(session, g_program.script, session.options.script);
        eng::platform_close();
        std::fflush(nullptr);
        page_game_ended(code);
        return code;
    }
    // Played, the launch runs a slice a task before the game's first frame.
    g_launch = std::make_unique<host::Launch>(session, true);
    emscripten_set_main_loop(frame, 0, EM_FALSE);
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 0;
}
