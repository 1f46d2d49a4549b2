// The vantaris program: the desktop stand-in for the phone's host application. It plays the part of
// the host's native glue (render view with the device frame, start hook, launch), then drives frames
// from a window loop or from a headless script.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/sdl/platform.h"
#include "host/desktop_host.h"
#include "host/options.h"
#include "host/recorder.h"
#include "host/script.h"

namespace eng {
class Node;
}

namespace host {

/// What a run of the program works with.
struct Session {
    Options options;
    DesktopHost desktop;
    bridge::HostApi* host = &desktop;  ///< what answers the bridge
    Recorder recorder;                 ///< window mode with --record
    /// Headless runs that do not draw every frame start without a display or GL driver, and open
    /// them only when the game's render target or a screenshot first needs pixels.
    eng::Drawing drawing;
    explicit Session(Options o);
};

/// The whole program; the exit code (2 for a bad command line or script).
int run_program(int argc, char** argv);

/// A program ready for its driver, or the exit code it ends with at once (`code` >= 0).
struct StartedProgram {
    int code = -1;
    std::unique_ptr<Session> session;
    Script script;
};

/// Everything before the driver: the command line, the script, the trace, the folders, the store,
/// the seed and the launch. `window_host` (when given) answers the bridge in window mode instead of
/// the desktop stand-in; headless runs always use the stand-in, whose answers scripts set.
StartedProgram start_program(const std::vector<std::string>& args, bridge::HostApi* window_host = nullptr);
/// start_program() without the launch: a host that launches in steps (Launch) takes it from here.
StartedProgram prepare_program(const std::vector<std::string>& args, bridge::HostApi* window_host = nullptr);
/// The end of a launch that failed: the display closed, the line said, the session gone; exit code 1.
int launch_failed(StartedProgram& started);

/// Points the engine's services at the run's folders and seed, as the program does before the launch:
/// the resource folder, the writable folder `data_dir`, the store file in it, the random source.
/// The seed it gave the random source.
uint64_t prepare_services(const Options& options, const std::string& data_dir);

/// Launches the game the way the phone's host does: start hook, context attributes, display, launch.
/// False (logged) when no display at all can be opened.
bool launch_game(Session& session);

/// launch_game() as a series of short steps, for a host whose page must not stall (the browser runs a
/// few in each animation frame until the game's first frame). Sliced, the first screen's images are
/// decoded one a step and uploaded one a step once it is built; otherwise the decoding runs on
/// several threads at once. The game sees the same launch either way: the same calls in the same
/// order, so the same trace.
class Launch {
public:
    Launch(Session& session, bool sliced);
    /// Runs the next step; false once the launch is over (ok() says how it went).
    bool step();
    bool ok() const { return ok_; }
    /// The next step opens the display (the renderer and its GL context): a host may hold it back
    /// until its page has the context ready.
    bool opens_display_next() const { return stage_ == Stage::display; }

private:
    enum class Stage { begin, window, display, decode, particles, game, upload, done };
    void begin();
    eng::PlatformOptions platform_options() const;
    Session& session_;
    bool sliced_;
    bool ok_ = true;
    Stage stage_ = Stage::begin;
    std::vector<std::string> first_images_, particle_lists_;
    std::unique_ptr<eng::ResourceListing> listing_;  ///< the resource folder being read for them
    bool particles_listed_ = false;
    size_t next_list_ = 0;
};

class FrameHook;

/// Headless: runs `script` (from `file`) to its end or until the host ends the process; `hook` (when
/// given) watches every frame.
int run_headless(Session& session, const Script& script, const std::string& file, FrameHook* hook = nullptr);

/// Window mode: frames until the window is closed or the exit dialog is answered yes.
int run_window(Session& session);

/// Window mode's exit dialog: "Exit the game?" with No and Yes; true for yes.
bool ask_exit_dialog();

/// Writes the trace's "exit" event: the host ends the process.
void trace_exit();

/// The first node named `name` under `root` in drawing order (parents before their children), as
/// `tap-node` finds it; nullptr when there is none.
const eng::Node* find_named(const eng::Node* root, const std::string& name);

}  // namespace host
