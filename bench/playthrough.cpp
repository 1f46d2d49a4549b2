// Frame-time run of a whole game: the headless driver plays a scripted session from the loading screen
// through the menus, the whole spa treatment, a makeup of every category, a dressing of every category and
// ten photos, drawing every frame on the off-screen renderer. Afterwards the makeup is visited again and
// items are put on the girl many times over, each praise burst left to finish, to show that finished
// effects cost nothing.
//
//     bench_playthrough [--quick] [--praises N] [--why N [--why-from FRAME]] [--print-script]
//
// Per screen (the class of the running scene's layer): frame time median, 99th percentile and maximum
// (Director::frame with its drawing, until the rasteriser is done: a one-pixel read-back), the same
// before that wait ("engine": the frame and the hand-over of its drawing to the GL driver), the frame in
// which the screen's scene was built and the one in which it became the running scene with the images it
// showed for the first time, heap allocations per steady frame (no input delivered, no scene built or
// switched to; counted by the operator new of this program, on the frame thread), the peak resident
// memory, and the time from exec to the first drawn frame of fresh processes (this program started again
// in turns: the game's first run, a later run, the drawing stack alone). Targets are checked and printed; the
// exit code is 1 when one fails (2 when the session lost its way: a node to tap was missing).
// --quick (for CI, a ctest test) plays every screen with less in each, fewer praises and one fresh
// process of each kind, and fails only on the targets that do not depend on the machine's load (no
// allocating steady frame, memory against the floor, frame cost flat with the finished bursts measured
// in turns); the others are printed as figures. --why N prints the call stacks of the first N
// allocations made in steady frames (from the FRAME-th frame of the session on);
// --print-script writes the first run as a script for the vantaris program and stops.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "bench/playthrough/allocations.h"
#include "bench/playthrough/frames.h"
#include "bench/playthrough/process.h"
#include "bench/playthrough/sessions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/layer.h"
#include "engine/core/texture.h"
#include "engine/sdl/platform.h"
#include "host/program.h"
#include "host/script.h"

namespace {

using namespace playthrough;

constexpr double kBudgetMs = 1000.0 / 60;  // one frame at 60 Hz
constexpr double kFrameTargetMs = kBudgetMs / 2;
constexpr double kFirstFrameTargetMs = 100;
constexpr int kStartTurns = 5;  ///< fresh processes of each kind timed to their first frame
constexpr double kAboveFloorTargetMib = 40;
constexpr double kFlatRatio = 1.1;
constexpr int kTurns = 4;  // seconds with the finished bursts, and as many without

/// Plays scripts through the headless runner, every frame timed by the FrameTimer.
class Player {
public:
    Player(host::Session& s, FrameTimer& timer) : session_(s), timer_(timer) {
        one_frame_ = host::parse_script("frames 1\n", "frame");
    }

    /// False (with a message) when the session lost its way.
    bool run(const std::string& text, const char* name) {
        const host::Script script = host::parse_script(text, name);
        if (!script.error.empty()) return lost(script.error);
        if (host::run_headless(session_, script, name, &timer_) != 0)
            return lost(std::string(name) + ": a command failed (above) in " +
                        screen_of(eng::Director::instance().running_scene()));
        return true;
    }

    /// Frames until `done` holds (at most `limit` frames); false when it never did.
    template <class Done>
    bool frames_until(Done done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            host::run_headless(session_, one_frame_, "frame", &timer_);
        }
        return done();
    }

    const std::string& error() const { return error_; }

private:
    bool lost(const std::string& what) {
        error_ = what;
        return false;
    }

    host::Session& session_;
    FrameTimer& timer_;
    host::Script one_frame_;
    std::string error_;
};

int g_failures = 0;

/// `timed`: the target depends on the machine's load, and a quick run only prints it.
bool g_quick = false;
void check(bool ok, const std::string& what, bool timed = false) {
    if (timed && g_quick) {
        std::printf("  %s  %s (timed: not a target of a quick run)\n", ok ? "pass" : "miss", what.c_str());
        return;
    }
    std::printf("  %s  %s\n", ok ? "PASS" : "FAIL", what.c_str());
    if (!ok) ++g_failures;
}

std::string fmt(const char* f, double a, double b = 0, double c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

struct Args {
    bool quick = false;
    bool floor = false;
    bool first_frame = false;
    long long spawned_ns = -1;  ///< --floor, --first-frame: the parent's monotonic clock at the spawn
    std::string data;           ///< --first-frame: the data folder
    Plan plan = kFull;
    int why = 0;
    size_t why_from = 0;
    bool print_script = false;
};

bool parse_args(int argc, char** argv, Args& a) {
    int praises = -1;  // --praises, whichever plan
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            a.quick = true;
            a.plan = kQuick;
        } else if (arg == "--praises" && i + 1 < argc) {
            praises = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--floor") {
            a.floor = true;
            if (i + 1 < argc) a.spawned_ns = std::atoll(argv[++i]);
        } else if (arg == "--first-frame" && i + 2 < argc) {
            a.first_frame = true;
            a.spawned_ns = std::atoll(argv[++i]);
            a.data = argv[++i];
        } else if (arg == "--print-script") {
            a.print_script = true;
        } else if (arg == "--why" && i + 1 < argc) {
            a.why = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--why-from" && i + 1 < argc) {
            a.why_from = static_cast<size_t>(std::max(0, std::atoi(argv[++i])));
        } else {
            std::fprintf(stderr,
                         "usage: bench_playthrough [--quick] [--praises N] [--why N [--why-from FRAME]] "
                         "[--print-script]\n");
            return false;
        }
    }
    if (praises >= 0) a.plan.praises = praises;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parse_args(argc, argv, args)) return 2;
    g_quick = args.quick;
    if (args.floor) return run_floor(args.spawned_ns);
    if (args.first_frame) return run_first_frame(args.spawned_ns, args.data);
    if (args.print_script) {
        // The first run as a script for the vantaris program (vantaris --headless --script FILE).
        std::fputs(playthrough_script(args.plan).c_str(), stdout);
        std::fputs(after_makeup_script(args.plan).c_str(), stdout);
        return 0;
    }

    const std::string data = make_data_dir();
    if (data.empty()) {
        std::fprintf(stderr, "bench_playthrough: no temporary folder\n");
        return 2;
    }
    host::Session session(session_options(data));
    if (!launch_session(session, data)) {
        std::fprintf(stderr, "bench_playthrough: no display could be opened\n");
        return 2;
    }
    const double launch_ms = ms_between(main_start(), Clock::now());  // display open, first scene made
    find_driver_code();
    double load_start[1] = {-1};
    getloadavg(load_start, 1);

    FrameTimer timer(args.why, args.why_from);
    Player driver(session, timer);
    std::vector<Sample>& samples = timer.samples();
    bool ok = driver.run(playthrough_script(args.plan), "playthrough");
    const size_t makeup_idle_from = samples.size() - static_cast<size_t>(kIdleSeconds * 60);
    const size_t first_run_end_makeup = samples.size();
    ok = ok && driver.run(after_makeup_script(args.plan), "after the makeup");
    const size_t first_run_end = samples.size();
    const size_t first_switches = timer.switches().size();
    const long first_run_peak = peak_kb();
    ok = ok && driver.run(second_visit_script(args.plan), "second visit");
    const size_t second_idle_from = samples.size() - static_cast<size_t>(kIdleSeconds * 60);
    const size_t second_idle_to = samples.size();

    // The praise run: items put on the girl over and over, each burst left to finish.
    eng::Director& director = eng::Director::instance();
    // The thumbnails of the category the walk left open, items 1 to 5 in turn.
    const std::string open = kMakeupPicks[args.plan.all_categories ? std::size(kMakeupPicks) - 1
                                                                   : (std::size(kMakeupPicks) - 1) / 3 * 3]
                                 .category;
    auto count = [&director](int& total, int& alive) {
        total = alive = 0;
        count_praises(director.running_scene(), total, alive);
    };
    int praises = 0, active = 0;
    count(praises, active);
    const int before = praises;
    const auto start_praises = Clock::now();
    for (int i = 0; ok && i < args.plan.praises; ++i) {
        const int had = praises;
        ok = driver.run("tap-node " + open + "_thumbs[" + std::to_string(i % 5 + 1) + "]", "praise") &&
             driver.frames_until(
                 [&] {
                     count(praises, active);
                     return active == 0 && director.dispatcher().enabled();
                 },
                 600);
        if (ok && praises != had + 1) {
            std::fprintf(stderr, "bench_playthrough: a tap on an item gave %d praise bursts\n",
                         praises - had);
            ok = false;
        }
        if (!ok && driver.error().empty())
            std::fprintf(stderr, "bench_playthrough: a praise never finished\n");
    }
    const double praise_seconds = ms_between(start_praises, Clock::now()) / 1000;
    const size_t idle_from = samples.size();
    ok = ok && driver.run("wait " + std::to_string(kIdleSeconds), "idle");
    const size_t idle_to = samples.size();

    // The same cost measured in turns, so a machine whose load drifts over the minutes cannot hide it:
    // the finished bursts are taken out of the scene for a second, put back for a second, and so on.
    struct Burst {
        eng::Node* node;
        eng::Node* parent;
        int z;
    };
    std::vector<Burst> bursts;
    auto collect = [&bursts](auto& self, eng::Node* node) -> void {
        if (node->name() == "praise_particle") {
            node->retain();
            bursts.push_back({node, node->parent(), node->local_z()});
        }
        for (eng::Node* child : node->children()) self(self, child);
    };
    if (ok && director.running_scene()) collect(collect, director.running_scene());
    std::vector<double> with_bursts, without_bursts;
    for (int turn = 0; ok && !bursts.empty() && turn < 2 * kTurns; ++turn) {
        const bool with = turn % 2 == 1;
        for (const Burst& b : bursts) {
            if (with)
                b.parent->add_child(b.node, b.z);
            else
                b.node->remove_from_parent();
        }
        const size_t from = samples.size();
        ok = driver.run("wait 1", "turns");
        for (size_t i = from; i < samples.size(); ++i)
            if (samples[i].steady) (with ? with_bursts : without_bursts).push_back(samples[i].ms);
    }
    for (const Burst& b : bursts) b.node->release();
    const double turns_ratio = percentile(without_bursts, 0.5) > 0
                                   ? percentile(with_bursts, 0.5) / percentile(without_bursts, 0.5)
                                   : 0;
    const std::string renderer = eng::platform_renderer_name();
    const eng::CacheHeld end_held = eng::TextureCache::instance().held();
    eng::platform_close();

    if (!ok) {
        std::fprintf(stderr, "bench_playthrough: the session lost its way: %s\n", driver.error().c_str());
        return 2;
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    const StartFigures starts = measure_starts(args.quick ? 1 : kStartTurns);
    const long floor = starts.floor_kb;

    // ---- Report ---------------------------------------------------------------------------------------
    std::vector<ScreenFigures> switches(timer.switches().begin(),
                                        timer.switches().begin() + long(first_switches));
    std::vector<ScreenFigures> screens = per_screen(samples, 0, first_run_end, switches);
    std::printf("Vantaris playthrough, headless, drawing every frame on the %s renderer (%s)\n",
                renderer.c_str(), args.quick ? "quick" : "full");
    double load_end[1] = {-1};
    getloadavg(load_end, 1);
    std::printf(
        "machine: %ld processors, load average %.1f at the start and %.1f at the end (times grow with "
        "the load: the rasteriser runs on every processor)\n",
        sysconf(_SC_NPROCESSORS_ONLN), load_start[0], load_end[0]);
    std::printf(
        "frame = Director::frame with its drawing, until the rasteriser is done (engine: before that "
        "wait); steady = no input, no scene built or switched to.\nPer screen, median, p99 and max leave "
        "out the frames of scene changes: the frame that builds the next scene (build, counted in the "
        "screen left)\nand the one that first runs and draws it (switch); the whole run has every "
        "frame.\n");
    print_table(args.quick ? "First run: every screen, a part of each (quick)"
                           : "First run: loading screen, menus, spa, makeup, dress-up, ten photos",
                screens);

    std::vector<double> all, steady;
    uint64_t allocating = 0, steady_count = 0, adding = 0, first_image = 0, driver_allocating = 0;
    double worst_switch = 0, worst_build = 0;
    for (const ScreenFigures& f : screens) {
        all.insert(all.end(), f.all.begin(), f.all.end());
        steady_count += f.steady.size();
        allocating += f.allocating_frames;
        adding += f.allocating_adding;
        first_image += f.allocating_first_image;
        driver_allocating += f.driver_allocating;
        worst_switch = std::max(worst_switch, f.switch_ms);
        worst_build = std::max(worst_build, f.build_ms);
    }
    std::printf("%-22s %6zu %6llu %7.3f %7.3f %7.3f %7s %7.3f %7.3f\n", "whole run", all.size(),
                (unsigned long long)steady_count, percentile(all, 0.5), percentile(all, 0.99),
                percentile(all, 1.0), "", worst_build, worst_switch);
    print_longest(samples, first_run_end, 5);

    // The makeup's idle window after every category, the first visit against the visit with the praises.
    std::vector<double> first_idle, praised_idle;
    uint64_t praised_allocating = 0;
    std::vector<double> second_idle;
    for (size_t i = makeup_idle_from; i < first_run_end_makeup; ++i)
        if (samples[i].steady) first_idle.push_back(samples[i].ms);
    for (size_t i = second_idle_from; i < second_idle_to; ++i)
        if (samples[i].steady) second_idle.push_back(samples[i].ms);
    for (size_t i = idle_from; i < idle_to; ++i) {
        if (!samples[i].steady) continue;
        praised_idle.push_back(samples[i].ms);
        praised_allocating += samples[i].allocations > 0;
    }
    const std::vector<ScreenFigures> second_switches(timer.switches().begin() + long(first_switches),
                                                     timer.switches().end());
    std::vector<ScreenFigures> praise_figures =
        per_screen(samples, first_run_end, samples.size(), second_switches);
    print_table("Second run: the makeup again, with the praise bursts", praise_figures);
    const double first_median = percentile(first_idle, 0.5), praised_median = percentile(praised_idle, 0.5);
    const double ratio = first_median > 0 ? praised_median / first_median : 0;
    std::printf("praise bursts in the makeup: %d (%d put on in %.1f s in the second run, %d still alive)\n",
                praises, praises - before, praise_seconds, active);
    std::printf(
        "makeup idle window (%.0f s after every category): median %.3f ms first visit, %.3f ms second "
        "visit before the bursts, %.3f ms with %d finished bursts: ratio %.3f\n",
        kIdleSeconds, first_median, percentile(second_idle, 0.5), praised_median, praises, ratio);
    std::printf(
        "in turns of a second: median %.3f ms with the %zu finished bursts in the scene, %.3f ms without: "
        "ratio %.3f\n",
        percentile(with_bursts, 0.5), bursts.size(), percentile(without_bursts, 0.5), turns_ratio);

    std::printf(
        "start: fresh processes timed from their spawn to the first drawn frame, %zu of each in turns: "
        "first run (empty data folder) %s, later run %s; the drawing stack alone (the floor) %s\n",
        starts.later_run.size(), median_range(starts.first_run).c_str(),
        median_range(starts.later_run).c_str(), median_range(starts.floor).c_str());
    std::printf(
        "in this process: the first drawn frame %.1f ms after main, of which %.1f ms to open the display and "
        "launch the game (the first scene made)\n",
        timer.first_frame_since_main_ms(), launch_ms);
    const double peak_mib = double(image_peak_kb()) / 1024, floor_mib = double(floor) / 1024;
    std::printf("peak memory (maxrss): %.1f MiB after the first run, %.1f MiB at the end\n",
                double(first_run_peak) / 1024, peak_mib);
    std::printf("images held at the end: %zu, %.1f MiB of decoded pixels, %.1f MiB uploaded\n",
                end_held.images, double(end_held.pixel_bytes) / (1024.0 * 1024.0),
                double(end_held.uploaded_bytes) / (1024.0 * 1024.0));
    std::printf(
        "floor (this program again: the off-screen surface and the renderer drawing one frame, no game): "
        "%.1f MiB; the game's peak is %.1f MiB above it\n",
        floor_mib, peak_mib - floor_mib);

    std::printf("\nTargets\n");
    check(percentile(all, 0.99) < kFrameTargetMs,
          fmt("every frame below %.2f ms at the 99th percentile: %.3f ms", kFrameTargetMs,
              percentile(all, 0.99)),
          true);
    bool screens_ok = true;
    std::string worst_screen;
    double worst_p99 = 0;
    for (const ScreenFigures& f : screens) {
        const double p99 = percentile(f.own, 0.99);
        screens_ok = screens_ok && p99 < kFrameTargetMs;
        if (p99 > worst_p99) {
            worst_p99 = p99;
            worst_screen = f.screen;
        }
    }
    check(screens_ok,
          fmt("every screen below the same at its own 99th percentile (scene changes apart): worst "
              "%.3f ms, ",
              worst_p99) +
              worst_screen,
          true);
    check(allocating == 0,
          fmt("no steady frame allocating: %.0f of %.0f did", double(allocating), double(steady_count)));
    std::printf(
        "        of them %llu added nodes to the scene (effects a timer makes), %llu showed an image for the "
        "first time (its upload), %llu other (--why shows them)\n",
        (unsigned long long)adding, (unsigned long long)first_image,
        (unsigned long long)(allocating - adding - first_image));
    std::printf(
        "        (apart from these, the GL driver allocated in %llu steady frames: shaders it compiles for "
        "a drawing state first met)\n",
        (unsigned long long)driver_allocating);
    check(worst_switch <= kBudgetMs && worst_build <= kBudgetMs,
          fmt("scene switches within one frame (%.1f ms): worst build %.3f ms, worst switch %.3f ms",
              kBudgetMs, worst_build, worst_switch),
          true);
    const double first_start = percentile(starts.first_run, 0.5);
    const double later_start = percentile(starts.later_run, 0.5);
    check(!starts.later_run.empty() && std::max(first_start, later_start) <= kFirstFrameTargetMs,
          fmt("first frame within %.0f ms of the exec (medians): %.1f ms a first run, %.1f ms a later one",
              kFirstFrameTargetMs, first_start, later_start),
          true);
    check(floor > 0 && peak_mib - floor_mib <= kAboveFloorTargetMib,
          fmt("peak memory at most %.0f MiB above the floor: %.1f MiB above", kAboveFloorTargetMib,
              peak_mib - floor_mib));
    check(praises - before >= args.plan.praises && ratio > 0 && ratio <= kFlatRatio,
          fmt("frame cost flat with the finished bursts: ratio %.3f (at most %.1f) over %.0f bursts", ratio,
              kFlatRatio, praises),
          true);  // windows minutes apart: a load that drifts moves it (the turns below are the target)
    check(turns_ratio > 0 && turns_ratio <= kFlatRatio,
          fmt("the same in turns with and without them: ratio %.3f (at most %.1f)", turns_ratio, kFlatRatio));
    check(praised_allocating == 0,
          fmt("no steady frame allocating with the bursts: %.0f did", double(praised_allocating)));
    std::printf("%s\n", g_failures ? "FAIL" : "PASS");
    return g_failures ? 1 : 0;
}
