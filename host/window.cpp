// Window mode: the frame loop paced at the game's animation interval (host/frame_driver.h), the exit dialog,
// a minimised window as the host going to the background, and the session recorder (--record).
#include <SDL.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/render_target.h"
#include "engine/sdl/platform.h"
#include "host/frame_driver.h"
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
    FrameDriver* driver = nullptr;
    bool in_background = false;
};

// A minimised window is the desktop's "host in the background": the game's frame animation stops
// until the window is restored. A window restored from maximised was never in the background, so
// only a real change is passed on. Watched events arrive on this thread, inside platform_pump().
int SDLCALL watch_background(void* user, SDL_Event* e) {
    auto* state = static_cast<WindowState*>(user);
    if (!eng::Application::instance()) return 0;
    const bool window = e->type == SDL_WINDOWEVENT;
    const bool minimised =
        (window && e->window.event == SDL_WINDOWEVENT_MINIMIZED) || e->type == SDL_APP_DIDENTERBACKGROUND;
    const bool restored =
        (window && e->window.event == SDL_WINDOWEVENT_RESTORED) || e->type == SDL_APP_DIDENTERFOREGROUND;
    if ((!minimised && !restored) || minimised == state->in_background) return 0;
    state->in_background = minimised;
    state->recorder->background(minimised);
    state->driver->background(minimised);
    return 0;
}

/// While recording, the game gets one input event a frame, as a script line gives it.
class RecordedInput final : public FrameHook {
public:
    explicit RecordedInput(Recorder& recorder) : recorder_(recorder) {
        eng::platform_set_input_sink([this](const eng::InputEvent& e) {
            if (!pacer_.push(e)) eng::log_error("recording: input dropped, the game is too far behind");
        });
    }
    ~RecordedInput() override { eng::platform_set_input_sink(nullptr); }

    void before_frame(const FrameInfo&) override {
        eng::InputEvent e{};
        if (pacer_.next(e)) {
            recorder_.input(e);
            eng::Director::instance().queue_input(e);
        } else {
            recorder_.idle_frame();
        }
    }

private:
    Recorder& recorder_;
    InputPacer pacer_;
};

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int run_window(Session& session) {
    Recorder& recorder = session.recorder;
    session.desktop.set_exit_question([&recorder] {
        const bool yes = ask_exit_dialog();
        if (yes) recorder.exit_answered_yes();
        return yes;
    });
    FrameDriver driver({.shows = true}, [&session] { return session.desktop.exit_requested(); });
    WindowState state{.recorder = &recorder, .driver = &driver};
    SDL_AddEventWatch(watch_background, &state);
    std::optional<RecordedInput> recorded;
    if (recorder.active()) driver.set_hook(&recorded.emplace(recorder));
    // The game runs on its own time step; the loop only waits for the wall clock to catch up.
    while (eng::platform_pump() && driver.run_due(driver.due(now_ms()))) {
        const double wait_ms = driver.next_due_ms() - now_ms();
        if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait_ms));
    }
    // The exit dialog answered yes, or the window was closed: either way the host ends the process.
    trace_exit();
    recorded.reset();
    SDL_DelEventWatch(watch_background, &state);
    recorder.close();
    eng::wait_for_pending_saves();  // a picture being written is finished before the process ends
    return 0;
}

}  // namespace host
