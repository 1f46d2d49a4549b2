// Fresh processes of this program (the floor, a first frame) and the memory figures of this one.
#include "bench/playthrough/process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/screens.h"
#include "bench/playthrough/frames.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/render.h"
#include "engine/core/store.h"
#include "engine/sdl/platform.h"
#include "host/script.h"

namespace playthrough {

namespace {

/// Milliseconds since the process was started by the system (its start time in /proc, 10 ms steps).
double since_process_start_ms() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // Field 22 (starttime) counted after the command name, which ends with the last ')'.
    const char* p = stat.c_str() + close + 2;
    for (int field = 3; field < 22 && *p; ++field) p = std::strchr(p, ' ') ? std::strchr(p, ' ') + 1 : "";
    const double start_s = std::strtod(p, nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - start_s) * 1000;
}

/// Monotonic nanoseconds: a parent reads it just before it starts a child and hands it over, so the
/// child times itself from its exec (the system's own start time counts in 10 ms steps).
long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

/// Milliseconds from `spawned_ns` (the parent's monotonic_ns() at the spawn) to now; run by hand, without
/// one (-1), since the process start as the system counts it, in 10 ms steps.
double since_spawn_ms(long long spawned_ns) {
    return spawned_ns >= 0 ? double(monotonic_ns() - spawned_ns) / 1e6 : since_process_start_ms();
}

/// What a child printed: its peak resident memory and the time from its spawn to its frame drawn.
struct Child {
    long kb = -1;
    double first_frame_ms = -1;
};

/// Starts this program again with `mode` and the spawn time (and `data` when not empty), waits for it
/// and reads what it printed; -1 figures when it failed.
Child spawn_self(const char* mode, const std::string& data = {}) {
    const char* self = "/proc/self/exe";
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = "bench_playthrough", mode_arg = mode, data_arg = data, spawned;
    char* argv[] = {program.data(), mode_arg.data(), nullptr, data.empty() ? nullptr : data_arg.data(),
                    nullptr};
    pid_t pid = -1;
    spawned = std::to_string(monotonic_ns());  // as late as can be: the child's clock starts here
    argv[2] = spawned.data();
    const int started = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    if (started != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    Child c;
    if (std::sscanf(text.c_str(), "%ld %lf", &c.kb, &c.first_frame_ms) != 2) return {};
    return c;
}

/// The child's report: its peak memory and `ms`, the time from its spawn to its first frame.
void print_child(double ms) {
    std::printf("%ld %.3f\n", image_peak_kb(), ms);
    std::fflush(stdout);
}

}  // namespace

long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

/// The peak resident memory of this process image, from /proc (unlike the resource usage, it starts
/// afresh when a program is executed, so a child started by this one reports its own).
long image_peak_kb() {
    long kb = -1;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) break;
        std::fclose(f);
    }
    return kb;
}

double resident_mib() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The floor: SDL, the off-screen surface and the renderer (its drawing states warmed as the game's are)
/// drawing one frame, nothing of the game. Its peak resident memory is the floor the game's peak is
/// measured against.
int run_floor(long long spawned_ns) {
    eng::set_log_to_stderr(false);
    eng::PlatformOptions options;
    options.headless = true;
    if (!eng::platform_open(options)) return 2;
    eng::Renderer* r = eng::platform_renderer();
    r->begin_frame(eng::Affine::identity(), eng::Color4B{0, 0, 0, 255});
    r->end_frame();
    finish_gpu();
    const double ms = since_spawn_ms(spawned_ns);
    // The game warms every drawing state, most of them after its first frame: so does the floor, so that
    // the driver's memory for them is in both peaks.
    while (r->warm_up_next()) {
    }
    print_child(ms);
    eng::platform_close();
    return 0;
}

/// The game launched as the playthrough launches it, into the store of `data`.
bool launch_session(host::Session& session, const std::string& data) {
    eng::set_log_to_stderr(false);
    set_first_screen(find_screen("loading"));
    eng::Files::instance().set_resource_root(VANTARIS_RESOURCES);
    eng::Files::instance().set_writable_dir(data);
    eng::Store::instance().open(eng::Files::instance().writable_path("vantaris.store"));
    eng::Random::instance().seed(1);
    return host::launch_game(session);
}

host::Options session_options(const std::string& data) {
    host::Options options;
    options.headless = true;
    options.draw_every_frame = true;
    options.data_dir = data;
    return options;
}

/// A fresh process's first frame: the game launched into `data` (empty: a first run; a folder a run has
/// used: a later one), one frame run and drawn until the rasteriser is done.
int run_first_frame(long long spawned_ns, const std::string& data) {
    host::Session session(session_options(data));
    if (!launch_session(session, data)) return 2;
    host::Script one;
    one.commands.resize(1);
    one.commands[0].op = host::Op::frames;
    one.commands[0].count = 1;
    host::run_headless(session, one, "first frame");
    finish_gpu();
    print_child(since_spawn_ms(spawned_ns));
    eng::platform_close();
    return 0;
}

/// A fresh data folder for the run's store and pictures.
std::string make_data_dir() {
    std::string dir = (std::filesystem::temp_directory_path() / "vantaris-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return {};
    return dir;
}

StartFigures measure_starts(int turns) {
    StartFigures f;
    const std::string later = make_data_dir();
    if (later.empty() || spawn_self("--first-frame", later).first_frame_ms < 0) return f;
    for (int i = 0; i < turns; ++i) {
        const std::string fresh = make_data_dir();
        if (fresh.empty()) break;
        const Child first = spawn_self("--first-frame", fresh);
        std::error_code ec;
        std::filesystem::remove_all(fresh, ec);
        const Child again = spawn_self("--first-frame", later);
        const Child floor = spawn_self("--floor");
        if (first.first_frame_ms < 0 || again.first_frame_ms < 0 || floor.first_frame_ms < 0) break;
        f.first_run.push_back(first.first_frame_ms);
        f.later_run.push_back(again.first_frame_ms);
        f.floor.push_back(floor.first_frame_ms);
        f.floor_kb = std::max(f.floor_kb, floor.kb);
    }
    std::error_code ec;
    std::filesystem::remove_all(later, ec);
    return f;
}

/// "median M ms (from A to B)" of `v`.
std::string median_range(std::vector<double> v) {
    if (v.empty()) return "not measured";
    std::sort(v.begin(), v.end());
    char buf[96];
    std::snprintf(buf, sizeof buf, "median %.1f ms (%.1f to %.1f)", percentile(v, 0.5), v.front(), v.back());
    return buf;
}

}  // namespace playthrough
