// Command line, trace, folders and seed; then the launch and the chosen driver.
#include "host/program.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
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
#include "engine/core/threads.h"
#include "engine/core/trace.h"
#include "engine/sdl/platform.h"
#include "host/window_icon.h"
#include "state/globals.h"

#ifndef VANTARIS_VERSION
#define VANTARIS_VERSION "dev"
#endif
#ifndef VANTARIS_RESOURCES
#define VANTARIS_RESOURCES "resources"
#endif
#ifndef VANTARIS_BUILD_DIR
#define VANTARIS_BUILD_DIR "/nonexistent"
#endif
#ifndef VANTARIS_DATA_SUBDIR
#define VANTARIS_DATA_SUBDIR "share/vantaris"
#endif
#ifndef VANTARIS_INSTALLED_RESOURCES
#define VANTARIS_INSTALLED_RESOURCES "/usr/local/share/vantaris"
#endif

namespace host {

namespace {

constexpr const char* kStoreFile = "vantaris.store";
/// Blocks from this size on are mapped on their own (see launch_game).
constexpr int kBigBlock = 256 << 10;
/// Threads that decode what is left of the first screen's images once the display is open.
constexpr int kFirstScreenDecoders = 4;
// Sliced, the entries of the resource folder (hundreds) read in a launch step.
constexpr size_t kListedPerStep = 48;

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

// C streams rather than iostreams: the browser build then carries no C++ locale machinery.
bool read_text(const std::string& path, std::string& out) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    out.clear();
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) out.append(block, n);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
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

/// Standard error shows the failures only, unless --verbose; --log FILE gets every line.
bool open_log(const Options& o, std::string& error) {
    eng::set_log_echo(o.verbose ? eng::LogEcho::everything : eng::LogEcho::errors);
    if (o.log_file.empty()) return true;
    std::FILE* f = std::fopen(o.log_file.c_str(), "w");
    if (!f) {
        error = "cannot write the log to " + o.log_file + ": " + std::strerror(errno);
        return false;
    }
    eng::set_log_file(f);  // closed at exit by the C library
    return true;
}

/// The folders that may hold the resources, in the order they are tried: --resources alone when
/// given; else, for the program in its build tree, the source tree's; else the installed layout
/// beside the program (<prefix>/bin/vantaris and <prefix>/share/vantaris), then the prefix it was
/// built for.
std::vector<std::string> resource_candidates(const Options& o) {
    if (!o.resources.empty()) return {o.resources};
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string dir = eng::platform_program_dir();
    const fs::path program = dir.empty() ? fs::path() : fs::weakly_canonical(fs::path(dir), ec);
    const fs::path build = fs::weakly_canonical(fs::path(VANTARIS_BUILD_DIR), ec);
    const auto [b, p] = std::mismatch(build.begin(), build.end(), program.begin(), program.end());
    if (!program.empty() && b == build.end()) return {VANTARIS_RESOURCES};
    std::vector<std::string> out;
    if (!program.empty()) out.push_back((program.parent_path() / VANTARIS_DATA_SUBDIR).string());
    out.push_back(VANTARIS_INSTALLED_RESOURCES);
    return out;
}

/// The first folder of resource_candidates() that exists; "" and `tried` listing them when none.
std::string resource_folder(const Options& o, std::string& tried) {
    std::error_code ec;
    for (const std::string& dir : resource_candidates(o)) {
        if (std::filesystem::is_directory(dir, ec)) return dir;
        tried += (tried.empty() ? "" : ", ") + dir;
    }
    return {};
}

uint64_t seed_for(const Options& o) {
    if (o.seed) return *o.seed;
    if (o.headless) return 1;
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

uint64_t prepare_services(const Options& o, const std::string& data_dir) {
    eng::Files& files = eng::Files::instance();
    std::string tried;
    const std::string resources = resource_folder(o, tried);
    files.set_resource_root(resources.empty() ? resource_candidates(o).front() : resources);
    files.set_writable_dir(data_dir);
    eng::Store::instance().open(files.writable_path(kStoreFile));
    const uint64_t seed = seed_for(o);
    eng::Random::instance().seed(seed);
    return seed;
}

Session::Session(Options o)
    : options(std::move(o)),
      desktop(AppActivityClassName),
      drawing(options.headless && !options.draw_every_frame ? eng::Drawing::on_demand : eng::Drawing::gpu) {}

Launch::Launch(Session& session, bool sliced) : session_(session), sliced_(sliced) {}

void Launch::begin() {
#if defined(__GLIBC__)
    // Images and pictures come and go by the megabyte, from several threads: big blocks are mapped
    // and unmapped on their own, or the heap keeps every hole they leave (the C library's own limit
    // rises with each big block freed). 9 MB less at the peak of ten photos.
    mallopt(M_MMAP_THRESHOLD, kBigBlock);
#endif
    const Options& o = session_.options;
    eng::Director& director = eng::Director::instance();
    // The phone's glue makes the render view with the device frame before the game starts.
    director.set_view(new eng::RenderView("vantaris", o.frame));
    session_.desktop.set_view_scale(o.view_scale);
    bridge::set_host(session_.host);

    vantaris_native_start(nullptr);
    eng::Application::instance()->init_context_attributes();

    // The first screen's images are decoded while the display opens, and what is not done by then on
    // several threads at once (or a step at a time, sliced); from then on each screen's images are
    // decoded while the screen before runs (app/screens.cpp), and uploaded in the time drawn frames leave.
    first_images_ = first_screen_images();
    eng::TextureCache::instance().expect(first_images_);
}

eng::PlatformOptions Launch::platform_options() const {
    const Options& o = session_.options;
    eng::PlatformOptions platform;
    platform.headless = o.headless;
    platform.frame = o.frame;
    platform.zoom = o.zoom;
    platform.mute = o.mute || o.headless;
    platform.icon_png = window_icon_png();
    platform.drawing = session_.drawing;
    return platform;
}

bool Launch::step() {
    eng::TextureCache& images = eng::TextureCache::instance();
    eng::Director& director = eng::Director::instance();
    switch (stage_) {
        case Stage::begin:
            begin();
            stage_ = Stage::window;
            break;
        case Stage::window:
            // Sliced, SDL and the window in a step of their own, the renderer in the next.
            ok_ = !sliced_ || eng::platform_open_window(platform_options());
            stage_ = ok_ ? Stage::display : Stage::done;
            break;
        case Stage::display: {
            // Sliced, the renderer a piece a step (its context, its shaders' link, the rest).
            if (sliced_) {
                const eng::OpenStep step = eng::platform_open_step(platform_options());
                if (step == eng::OpenStep::more) break;
                ok_ = step == eng::OpenStep::done;
            } else {
                ok_ = eng::platform_open(platform_options());
            }
            if (ok_)
                director.set_draw_every_frame(!session_.options.headless ||
                                              session_.options.draw_every_frame);
            stage_ = ok_ ? Stage::decode : Stage::done;
            break;
        }
        case Stage::decode:
            // Sliced, the decoder takes one queued image a step; what is left (all of it, not sliced)
            // is decoded here at once, and the images move into the cache.
            if (sliced_ && images.decode_step()) break;
            images.decode_now(first_images_, eng::kEngineThreads ? kFirstScreenDecoders : 1);
            stage_ = Stage::particles;
            break;
        case Stage::particles:
            // The particle lists are few and small: read before the game, the first burst of each
            // costs nothing to read. Sliced, the folder is listed over some steps, then one list a step.
            if (!particles_listed_) {
                if (!listing_)
                    listing_ = std::make_unique<eng::ResourceListing>(eng::Files::instance().resource_root(),
                                                                      ".plist");
                if (listing_->step(sliced_ ? kListedPerStep : SIZE_MAX)) break;
                particle_lists_ = std::move(listing_->names());
                listing_.reset();
                particles_listed_ = true;
                if (sliced_) break;
            }
            if (sliced_ && next_list_ < particle_lists_.size()) {
                eng::preload_particle_lists({particle_lists_[next_list_++]});
                break;
            }
            eng::preload_particle_lists(particle_lists_);
            stage_ = Stage::game;
            break;
        case Stage::game:
            eng::Application::instance()->on_launch();
            // The drawing states the first screen draws are warmed now; the rest in the frames after it.
            director.warm_up_first_frame();
            stage_ = Stage::upload;
            break;
        case Stage::upload:
            // Sliced, the first screen's images reach the renderer one a step, not all in its first frame.
            if (sliced_ && director.upload_first_frame_step()) break;
            stage_ = Stage::done;
            break;
        case Stage::done:
            break;
    }
    return stage_ != Stage::done;
}

bool launch_game(Session& s) {
    Launch launch(s, false);
    while (launch.step()) {
    }
    return launch.ok();
}

void trace_exit() { eng::Trace::event("exit").end(); }

StartedProgram prepare_program(const std::vector<std::string>& args, bridge::HostApi* window_host) {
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

    std::string tried;
    const std::string resources = resource_folder(o, tried);
    if (resources.empty()) {
        if (!o.resources.empty()) return end_with(fail("resource folder not found: " + tried));
        return end_with(
            fail("resource folder not found (tried " + tried + "); name it with --resources DIR"));
    }

    if (o.headless) {
        std::string text;
        if (!read_text(o.script, text))
            return end_with(fail("cannot read the script " + o.script + ": " + std::strerror(errno)));
        started.script = parse_script(text, o.script);
        if (!started.script.error.empty()) return end_with(fail(started.script.error));
    }

    std::string error;
    if (!open_trace(o.trace, error) || !open_log(o, error)) return end_with(fail(error));

    std::string data = o.data_dir.empty() ? eng::platform_user_data_dir() : o.data_dir;
    if (data.empty()) {
        data = ".";
        eng::log_error("no user data folder; the store and pictures go to the current folder");
    }
    const uint64_t seed = prepare_services(o, data);

    started.session = std::make_unique<Session>(o);
    Session& session = *started.session;
    if (window_host && !o.headless) session.host = window_host;
    if (!o.record.empty() && !session.recorder.open(o.record, o, seed, error)) return end_with(fail(error));
    return started;
}

int launch_failed(StartedProgram& started) {
    eng::platform_close();
    std::fprintf(stderr, "vantaris: no display could be opened\n");
    started.session.reset();
    started.code = 1;
    return 1;
}

StartedProgram start_program(const std::vector<std::string>& args, bridge::HostApi* window_host) {
    StartedProgram started = prepare_program(args, window_host);
    if (started.code < 0 && !launch_game(*started.session)) launch_failed(started);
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
