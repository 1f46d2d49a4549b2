// Window mode: the frame loop paced at the game's animation interval, the exit dialog, a minimised
// window as the host going to the background, and the session recorder (--record).
#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/render_target.h"
#include "engine/sdl/platform.h"
#include "host/program.h"

namespace host {

bool ask_exit_dialog() {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = SDL_GetKeyboardFocus();
    box.title = "Vantaris";
    box.message = "Exit the game?";
    box.numbuttons = SDL_arraysize(buttons);
    box.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        eng::log_error("the exit dialog could not be shown: %s", SDL_GetError());
        return false;
    }
    return pressed == 1;
}

namespace {

struct WindowState {
    Recorder* recorder = nullptr;
    bool in_background = false;
};

// A minimised window is the desktop's "host in the background": the game's frame animation stops
// until the window is restored. A window restored from maximised was never in the background, so
// only a real change is passed on. Watched events arrive on this thread, inside platform_pump().
int SDLCALL watch_background(void* user, SDL_Event* e) {
    eng::Application* app = eng::Application::instance();
    auto* state = static_cast<WindowState*>(user);
    if (!app) return 0;
    const bool window = e->type == SDL_WINDOWEVENT;
    const bool minimised =
        (window && e->window.event == SDL_WINDOWEVENT_MINIMIZED) || e->type == SDL_APP_DIDENTERBACKGROUND;
    const bool restored =
        (window && e->window.event == SDL_WINDOWEVENT_RESTORED) || e->type == SDL_APP_DIDENTERFOREGROUND;
    if ((!minimised && !restored) || minimised == state->in_background) return 0;
    state->in_background = minimised;
    state->recorder->background(minimised);
    if (minimised)
        app->on_background();
    else
        app->on_foreground();
    return 0;
}

}  // namespace

int run_window(Session& session) {
    using clock = std::chrono::steady_clock;
    Recorder& recorder = session.recorder;
    session.desktop.set_exit_question([&recorder] {
        const bool yes = ask_exit_dialog();
        if (yes) recorder.exit_answered_yes();
        return yes;
    });
    WindowState state{.recorder = &recorder};
    SDL_AddEventWatch(watch_background, &state);
    // While recording, the game gets one input event a frame, as a script line gives it.
    InputPacer pacer;
    if (recorder.active())
        eng::platform_set_input_sink([&pacer](const eng::InputEvent& e) {
            if (!pacer.push(e)) eng::log_error("recording: input dropped, the game is too far behind");
        });
    eng::Director& director = eng::Director::instance();
    clock::time_point next = clock::now();
    while (eng::platform_pump()) {
        if (recorder.active()) {
            eng::InputEvent e{};
            if (pacer.next(e)) {
                recorder.input(e);
                director.queue_input(e);
            } else {
                recorder.idle_frame();
            }
        }
        // The game runs on its own time step; the loop only waits for the wall clock to catch up.
        const double interval = director.animation_interval();
        director.frame(static_cast<float>(interval));
        eng::platform_present();
        eng::platform_open_audio();  // once, after the first frame is shown
        if (session.desktop.exit_requested()) break;
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(interval));
        const clock::time_point now = clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else if (now - next > std::chrono::milliseconds(250))
            next = now;  // after a stall (a dialog, a drag of the window) do not race to catch up
    }
    // The exit dialog answered yes, or the window was closed: either way the host ends the process.
    trace_exit();
    eng::platform_set_input_sink(nullptr);
    SDL_DelEventWatch(watch_background, &state);
    recorder.close();
    eng::wait_for_pending_saves();  // a picture being written is finished before the process ends
    return 0;
}

}  // namespace host
