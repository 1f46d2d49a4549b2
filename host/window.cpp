// Window mode: the frame loop paced at the game's animation interval, the exit dialog, and a
// minimised window as the host going to the background.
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
        eng::log("the exit dialog could not be shown: %s", SDL_GetError());
        return false;
    }
    return pressed == 1;
}

namespace {

// A minimised window is the desktop's "host in the background": the game's frame animation stops
// until the window is restored. Watched events arrive on this thread, inside platform_pump().
int SDLCALL watch_background(void*, SDL_Event* e) {
    eng::Application* app = eng::Application::instance();
    if (!app) return 0;
    const bool window = e->type == SDL_WINDOWEVENT;
    if ((window && e->window.event == SDL_WINDOWEVENT_MINIMIZED) || e->type == SDL_APP_DIDENTERBACKGROUND)
        app->on_background();
    else if ((window && e->window.event == SDL_WINDOWEVENT_RESTORED) || e->type == SDL_APP_DIDENTERFOREGROUND)
        app->on_foreground();
    return 0;
}

}  // namespace

int run_window(Session& session) {
    using clock = std::chrono::steady_clock;
    session.desktop.set_exit_question(ask_exit_dialog);
    SDL_AddEventWatch(watch_background, nullptr);
    eng::Director& director = eng::Director::instance();
    clock::time_point next = clock::now();
    while (eng::platform_pump()) {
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
    SDL_DelEventWatch(watch_background, nullptr);
    eng::wait_for_pending_saves();  // a picture being written is finished before the process ends
    return 0;
}

}  // namespace host
