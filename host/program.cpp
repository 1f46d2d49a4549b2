// Command line, trace, folders and seed; then the launch and the chosen driver.
#include "host/program.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/screens.h"
#include "bridge/host_api.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/particles.h"
#include "engine/core/random.h"
#include "engine/core/store.h"
#include "engine/core/texture.h"
#include "engine/core/trace.h"
#include "engine/sdl/platform.h"
#include "state/globals.h"

#ifndef VANTARIS_VERSION
#define VANTARIS_VERSION "dev"
#endif
#ifndef VANTARIS_RESOURCES
#define VANTARIS_RESOURCES "resources"
#endif

namespace host {

namespace {

constexpr const char* kStoreFile = "vantaris.store";

int fail(const std::string& what) {
    std::fprintf(stderr, "vantaris: %s\n", what.c_str());
    return 2;
}

std::string start_names() {
    std::string names;
    for (const ScreenEntry& e : screen_table()) {
        if (!names.empty()) names += ", ";
        names += e.start_name;
    }
    return names;
}

/// Checks --start; empty when the screen can be started.
std::string check_start(const Options& o) {
    const ScreenEntry* entry = find_screen(o.start);
    if (!entry) return "unknown screen \"" + o.start + "\" for --start (one of " + start_names() + ")";
    set_first_screen(entry);
    return {};
}

bool read_text(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

/// The trace sink: standard output for "-", else the file (closed at exit by the C library).
bool open_trace(const std::string& target, std::string& error) {
    if (target.empty()) return true;
    std::FILE* f = target == "-" ? stdout : std::fopen(target.c_str(), "w");
    if (!f) {
        error = "cannot write the trace to " + target + ": " + std::strerror(errno);
        return false;
    }
    // One line at a time, so a run that is killed or crashes keeps everything up to that point.
    std::setvbuf(f, nullptr, _IOLBF, 1 << 16);
    eng::Trace::set_output(f);
    return true;
}

std::string resource_folder(const Options& o) {
    return o.resources.empty() ? std::string(VANTARIS_RESOURCES) : o.resources;
}

uint64_t seed_for(const Options& o) {
    if (o.seed) return *o.seed;
    if (o.headless) return 1;
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

void prepare_services(const Options& o, const std::string& data_dir) {
    eng::Files& files = eng::Files::instance();
    files.set_resource_root(resource_folder(o));
    files.set_writable_dir(data_dir);
    eng::Store::instance().open(files.writable_path(kStoreFile));
    eng::Random::instance().seed(seed_for(o));
}

Session::Session(Options o)
    : options(std::move(o)),
      desktop(AppActivityClassName),
      drawing(options.headless && !options.draw_every_frame ? eng::Drawing::on_demand : eng::Drawing::gpu) {}

bool launch_game(Session& s) {
    const Options& o = s.options;
    eng::Director& director = eng::Director::instance();
    // The phone's glue makes the render view with the device frame before the game starts.
    director.set_view(new eng::RenderView("vantaris", o.frame));
    s.desktop.set_view_scale(o.view_scale);
    bridge::set_host(s.host);

    vantaris_native_start(nullptr);
    eng::Application* app = eng::Application::instance();
    app->init_context_attributes();

    eng::PlatformOptions platform;
    platform.headless = o.headless;
    platform.frame = o.frame;
    platform.zoom = o.zoom;
    platform.mute = o.mute || o.headless;
    platform.drawing = s.drawing;
    if (!eng::platform_open(platform)) return false;
    director.set_draw_every_frame(!o.headless || o.draw_every_frame);

    // The loading screen has ten seconds to spare: every image is decoded in the background meanwhile
    // (and uploaded in the time its frames leave), so that neither the frame that builds a screen nor
    // the one that first shows it waits for the screen's images.
    eng::TextureCache::instance().prefetch(eng::TextureCache::resource_images());
    // The particle lists are few and small: read now, the first burst of each costs nothing to read.
    eng::preload_particle_lists(eng::Files::instance().resource_files(".plist"));
    app->on_launch();
    return true;
}

void trace_exit() { eng::Trace::event("exit").end(); }

StartedProgram start_program(const std::vector<std::string>& args, bridge::HostApi* window_host) {
    StartedProgram started;
    auto end_with = [&](int code) {
        started.code = code;
        return std::move(started);
    };
    ParsedOptions parsed = parse_options(args);
    if (!parsed.error.empty()) return end_with(fail(parsed.error));
    const Options& o = parsed.options;
    if (o.help) {
        std::fputs(usage(), stdout);
        return end_with(0);
    }
    if (o.version) {
        std::printf("vantaris %s\n", VANTARIS_VERSION);
        return end_with(0);
    }
    if (std::string e = check_start(o); !e.empty()) return end_with(fail(e));

    const std::string resources = resource_folder(o);
    std::error_code ec;
    if (!std::filesystem::is_directory(resources, ec))
        return end_with(fail("resource folder not found: " + resources));

    if (o.headless) {
        std::string text;
        if (!read_text(o.script, text))
            return end_with(fail("cannot read the script " + o.script + ": " + std::strerror(errno)));
        started.script = parse_script(text, o.script);
        if (!started.script.error.empty()) return end_with(fail(started.script.error));
    }

    std::string error;
    if (!open_trace(o.trace, error)) return end_with(fail(error));

    std::string data = o.data_dir.empty() ? eng::platform_user_data_dir() : o.data_dir;
    if (data.empty()) {
        data = ".";
        eng::log("no user data folder; the store and pictures go to the current folder");
    }
    prepare_services(o, data);

    started.session = std::make_unique<Session>(o);
    if (window_host && !o.headless) started.session->host = window_host;
    if (!launch_game(*started.session)) {
        eng::platform_close();
        std::fprintf(stderr, "vantaris: no display could be opened\n");
        started.session.reset();
        return end_with(1);
    }
    return started;
}

int run_program(int argc, char** argv) {
    StartedProgram started = start_program(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (started.code >= 0) return started.code;
    Session& session = *started.session;
    const int code = session.options.headless ? run_headless(session, started.script, session.options.script)
                                              : run_window(session);
    eng::platform_close();
    std::fflush(nullptr);
    return code;
}

}  // namespace host
