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
// --quick (for CI) plays every screen with less in each and fewer praises; --why N prints the call
// stacks of the first N allocations made in steady frames (from the FRAME-th frame of the session on);
// --print-script writes the first run as a script for the vantaris program and stops.
#include <SDL2/SDL.h>
#include <execinfo.h>
#include <link.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/screens.h"
#include "engine/core/director.h"
#include "engine/core/files.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/particles.h"
#include "engine/core/random.h"
#include "engine/core/sprite.h"
#include "engine/core/store.h"
#include "engine/sdl/backends.h"
#include "engine/sdl/platform.h"
#include "host/program.h"
#include "host/script.h"
#include "tests/support/spa_session.h"

// ---- Heap allocations, counted on the thread that runs the frames ------------------------------------
//
// A frame's allocations are those of this program's code (game, engine, host). The GL driver's own (the
// software rasteriser compiles a shader the first time a drawing state appears) are told apart by their
// call stacks, taken for every allocation of a frame without input.

namespace {

thread_local uint64_t t_allocations = 0;

/// Address ranges of the GL driver's code (Mesa, its LLVM), known once the display is open.
struct CodeRange {
    uintptr_t lo, hi;
};
CodeRange g_driver[32];
int g_driver_count = 0;

void find_driver_code() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* n = info->dlpi_name;
            const bool driver =
                n && (std::strstr(n, "/dri/") || std::strstr(n, "LLVM") || std::strstr(n, "libGL") ||
                      std::strstr(n, "glapi") || std::strstr(n, "gallium") || std::strstr(n, "mesa"));
            for (int i = 0; driver && i < info->dlpi_phnum && g_driver_count < 32; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
                const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
                g_driver[g_driver_count++] = {lo, lo + ph.p_memsz};
            }
            return 0;
        },
        nullptr);
}

bool in_driver(const void* address) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    for (int i = 0; i < g_driver_count; ++i)
        if (a >= g_driver[i].lo && a < g_driver[i].hi) return true;
    return false;
}

/// Every allocation of a frame without input is told apart by its call stack (the GL driver's or ours);
/// the stacks of our first few are kept until the frame turns out to be steady.
constexpr int kStackDepth = 32, kStacksPerFrame = 16;
struct Stacks {
    bool on = false;      // classifying (a frame without input)
    bool busy = false;    // inside backtrace(), whose own allocations are not classified
    uint64_t driver = 0;  // allocations made by the GL driver in this frame
    int count = 0;        // stacks of our own allocations kept
    void* frames[kStacksPerFrame][kStackDepth];
    int depth[kStacksPerFrame];
    void* scratch[kStackDepth];
    void reset(bool classify) {
        on = classify;
        driver = 0;
        count = 0;
    }
};
thread_local Stacks t_stacks;

bool through_driver(void* const* frames, int depth) {
    for (int k = 0; k < depth; ++k)
        if (in_driver(frames[k])) return true;
    return false;
}

/// `caller`: the code that called operator new. When that is the driver's, the stack is not walked (the
/// rasteriser's shader compiler allocates thousands of times, and a walk costs microseconds).
void note_allocation(const void* caller) {
    ++t_allocations;
    Stacks& s = t_stacks;
    if (!s.on || s.busy) return;
    if (in_driver(caller)) {
        ++s.driver;
        return;
    }
    s.busy = true;
    const int depth = backtrace(s.scratch, kStackDepth);
    if (through_driver(s.scratch, depth)) {
        ++s.driver;
    } else if (s.count < kStacksPerFrame) {
        std::copy(s.scratch, s.scratch + depth, s.frames[s.count]);
        s.depth[s.count++] = depth;
    }
    s.busy = false;
}

/// How many of this frame's allocations the GL driver made.
uint64_t driver_stacks() { return t_stacks.driver; }

/// Prints the kept stacks of our own allocations (at most `left`); returns how many were printed.
int print_stacks(int left, size_t frame, const char* screen, const char* why) {
    Stacks& s = t_stacks;
    int printed = 0;
    for (int i = 0; i < s.count && printed < left; ++i) {
        std::fprintf(stderr, "---- allocation in steady frame %zu of the session (%s%s):\n", frame, screen,
                     why);
        backtrace_symbols_fd(s.frames[i], s.depth[i], STDERR_FILENO);
        ++printed;
    }
    return printed;
}

void* allocate(std::size_t size, const void* caller) {
    note_allocation(caller);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t align, const void* caller) {
    note_allocation(caller);
    const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

#define VANTARIS_CALLER __builtin_return_address(0)
void* operator new(std::size_t size) { return allocate(size, VANTARIS_CALLER); }
void* operator new[](std::size_t size) { return allocate(size, VANTARIS_CALLER); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    note_allocation(VANTARIS_CALLER);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    note_allocation(VANTARIS_CALLER);
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocate_aligned(size, a, VANTARIS_CALLER);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocate_aligned(size, a, VANTARIS_CALLER);
}
#undef VANTARIS_CALLER
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1000.0 / 60;  // one frame at 60 Hz
constexpr double kFrameTargetMs = kBudgetMs / 2;
constexpr double kFirstFrameTargetMs = 100;
constexpr int kStartTurns = 5;  ///< fresh processes of each kind timed to their first frame
constexpr double kAboveFloorTargetMib = 40;
constexpr double kFlatRatio = 1.1;

/// How much of the game a run plays: all of it, or (--quick, for CI) every screen with less in each.
struct Plan {
    int spa_tools;        ///< the spa's tools used, from the first
    bool all_categories;  ///< else every third category of the makeup and the dress-up
    int photos;
    int praises;  ///< extra praise bursts put on in the second run
};
constexpr Plan kFull{17, true, 10, 500};
constexpr Plan kQuick{3, false, 3, 10};
constexpr double kIdleSeconds = 3;  // the window in which the makeup's steady frames are compared
constexpr int kTurns = 4;           // seconds with the finished bursts, and as many without

// ---- The session, as script text --------------------------------------------------------------------

using play::P;
using play::Script;

/// Every tool of the treatment in turn, from the first cream to the last towel (or the first `tools`).
void spa_treatment(Script& s, int tools) {
    s.wait(0.5);
    for (int tool = 1; tool <= tools; ++tool) play::spa_tool(s, tool);
    s.wait(1.5);
}

struct Pick {
    const char* category;
    int item;
    bool second_side_page;
    bool next_bottom_page;  // the category's button is on the next bottom page
};

// Makeup: every category, on its three bottom pages.
constexpr Pick kMakeupPicks[] = {
    {"lens", 3, false, false},   {"eyelash", 7, true, false},   {"eyeshadow", 5, false, false},
    {"hair", 2, false, true},    {"lips", 4, false, false},     {"blusher", 3, false, false},
    {"earring", 2, false, true}, {"necklace", 5, false, false},
};
// Dress-up: every category.
constexpr Pick kDressPicks[] = {
    {"dress", 2, false, false},   {"hair", 8, true, false},  {"necklace", 5, false, false},
    {"earring", 2, false, false}, {"shoes", 6, true, false}, {"bracelet", 4, false, false},
};

void pick_items(Script& s, const Pick* picks, size_t n, bool all, double open_wait, double item_wait) {
    for (size_t i = 0; i < n; i += all ? 1 : 3) {
        const Pick& p = picks[i];
        const std::string c = p.category;
        if (p.next_bottom_page) s.tap_node("bottom_next_button");
        s.tap_node(c + "_tab").wait(open_wait);
        if (p.second_side_page) s.tap_node("side_next_button").wait(1);
        s.tap_node(c + "_thumbs[" + std::to_string(p.item) + "]").wait(item_wait);
    }
}

const std::string kTile = "tap 400 600";
void next_page(Script& s) { s.tap_node("next_item").wait(0.6); }

/// The whole first run, from the launch to the level selection after the last photo.
std::string playthrough_script(const Plan& plan) {
    Script s;
    // Loading screen, then the main menu with its settings panel and the description.
    s.wait(10.1);
    s.tap_node("toggle_item").wait(1.5).tap_node("toggle_item").wait(1.5);
    s.tap_node("description_item").wait(1).tap_node("home_item").wait(1);
    s.tap_node("play_button").wait(1);
    // Level 1: the spa.
    s.raw(kTile).wait(1.5);  // the tile's burst, then the spa
    spa_treatment(s, plan.spa_tools);
    s.raw("key back").wait(1);
    // Level 2: the makeup, every category, then the idle window compared after the praises.
    next_page(s);
    s.raw(kTile).wait(1);
    pick_items(s, kMakeupPicks, std::size(kMakeupPicks), plan.all_categories, 1, 0.8);
    s.wait(3).wait(kIdleSeconds);
    return s.text();
}

std::string after_makeup_script(const Plan& plan) {
    Script s;
    s.raw("key back").wait(1);
    // Level 3: locked; the rate-us popup opens it. Then the dress-up, every category.
    next_page(s);
    next_page(s);
    s.raw(kTile).raw("frames 2").tap_node("rate_item").raw("frames 2").raw(kTile).wait(1.5);
    pick_items(s, kDressPicks, std::size(kDressPicks), plan.all_categories, 1.2, 1.2);
    // The photo view: another background, then ten photos.
    s.tap_node("finish_button").wait(1);
    s.tap_node("bg_change_button").wait(0.9);
    for (int i = 0; i < plan.photos; ++i)
        s.tap_node("camera_button").wait(1).tap_node("close_button").raw("frames 1").wait(1);
    s.raw("key back").wait(1);
    return s.text();
}

/// The second run: into the makeup again, every category as in the first run, its idle window.
std::string second_visit_script(const Plan& plan) {
    Script s;
    next_page(s);
    s.raw(kTile).wait(1);
    pick_items(s, kMakeupPicks, std::size(kMakeupPicks), plan.all_categories, 1, 0.8);
    s.wait(3).wait(kIdleSeconds);
    return s.text();
}

// ---- Measurements -----------------------------------------------------------------------------------

struct Sample {
    std::string screen;
    double ms;         ///< the whole frame, until the rasteriser is done
    double engine_ms;  ///< before waiting for the rasteriser: the frame and the hand-over to the driver
    uint64_t allocations;
    uint64_t driver_allocations;  ///< made by the GL driver, not counted in `allocations`
    bool steady;
    bool scene_change;   ///< the next scene was built in this frame, or became the running one
    bool adds_nodes;     ///< the scene has more nodes after the frame than before
    bool first_image;    ///< an image is shown (so drawn, and uploaded) for the first time
    size_t images_held;  ///< images in the cache after the frame
    double held_mib;     ///< their decoded pixels still in memory plus their uploads, MiB
    double rss_mib;      ///< resident memory after the frame
    size_t on_demand;    ///< images decoded in this frame by the frame itself (not ahead)
    bool input;          ///< a touch or key was delivered in it
};

/// One screen's figures (or one phase's).
struct ScreenFigures {
    std::string screen;
    std::vector<double> all, engine, steady;
    std::vector<double> own;  ///< the frames without a scene change (those have their own target)
    uint64_t steady_allocations = 0, allocating_frames = 0, max_allocations = 0;
    uint64_t allocating_adding = 0, allocating_first_image = 0;  ///< of allocating_frames: why, where known
    uint64_t driver_allocating = 0;  ///< steady frames in which the GL driver allocated
    double build_ms = -1, switch_ms = -1;
    int new_images = 0;  ///< images first drawn by this screen when it starts (decoded while it was built)
    double new_mpx = 0;
    size_t images_held = 0;            ///< most images held in one of its frames
    double held_mib = 0, rss_mib = 0;  ///< most held in one of its frames (images; all resident memory)
    size_t on_demand = 0;              ///< images its frames decoded themselves
};

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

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

const Clock::time_point g_main_start = Clock::now();  // dynamic initialisation: just before main

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// Waits for the rasteriser to finish the frame: the GL renderer queues its commands.
void finish_gpu() {
    SDL_Renderer* r = eng::platform_sdl_renderer();
    if (!r) return;
    SDL_Rect one{0, 0, 1, 1};
    uint32_t px = 0;
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
}

const char* screen_of(const eng::Scene* scene) {
    if (!scene || scene->children().empty()) return "(none)";
    return scene->children().front()->class_name();
}

/// The praise bursts in the running scene: how many, and how many still emitting or alive.
void count_praises(const eng::Node* node, int& total, int& active) {
    if (!node) return;
    if (auto* ps = dynamic_cast<const eng::ParticleSystem*>(node); ps && node->name() == "praise_particle") {
        ++total;
        if (ps->active()) ++active;
    }
    for (const eng::Node* child : node->children()) count_praises(child, total, active);
}

/// Runs the session one frame at a time through the headless runner and times every frame.
class Driver {
public:
    Driver(host::Session& s, int why, size_t why_from) : session_(s), why_left_(why), why_from_(why_from) {
        one_.commands.resize(1);
    }

    /// False (with a message) when the session lost its way.
    bool run(const std::string& text, const char* name) {
        const host::Script script = host::parse_script(text, name);
        if (!script.error.empty()) return lost(script.error);
        for (const host::Command& c : script.commands)
            if (!execute(c)) return false;
        return true;
    }

    /// Frames until `done` holds (at most `limit` frames); false when it never did.
    template <class Done>
    bool frames_until(Done done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame(host::Op::frames, 0, 0);
        }
        return done();
    }

    std::vector<Sample>& samples() { return samples_; }
    std::vector<ScreenFigures>& switches() { return switches_; }
    double first_frame_since_main_ms() const { return first_frame_main_ms_; }
    const std::string& error() const { return error_; }

private:
    bool lost(const std::string& what) {
        error_ = what;
        return false;
    }

    bool execute(const host::Command& c) {
        using host::Op;
        switch (c.op) {
            case Op::wait:
                for (long i = std::lround(c.num[0] * 60.0); i > 0; --i) frame(Op::frames, 0, 0);
                return true;
            case Op::frames:
                for (uint64_t i = 0; i < c.count; ++i) frame(Op::frames, 0, 0);
                return true;
            case Op::down:
            case Op::move:
            case Op::up:
                frame(c.op, c.num[0], c.num[1]);
                return true;
            case Op::key_back:
                frame(Op::key_back, 0, 0);
                return true;
            case Op::tap:
                tap(c.num[0], c.num[1]);
                return true;
            case Op::tap_node: {
                const eng::Node* node = host::find_named(eng::Director::instance().running_scene(), c.text);
                if (!node)
                    return lost("line " + std::to_string(c.line) + ": no node named \"" + c.text + "\" in " +
                                screen_of(eng::Director::instance().running_scene()));
                const eng::Rect box = node->world_box();
                tap(box.mid_x(), box.mid_y());
                return true;
            }
            case Op::drag: {
                frame(Op::down, c.num[0], c.num[1]);
                const long steps = std::lround(c.num[4] * 60.0);
                for (long k = 1; k <= steps; ++k) {
                    const float f = static_cast<float>(k) / static_cast<float>(steps);
                    frame(Op::move, c.num[0] + (c.num[2] - c.num[0]) * f,
                          c.num[1] + (c.num[3] - c.num[1]) * f);
                }
                frame(Op::up, c.num[2], c.num[3]);
                return true;
            }
            case Op::dump:
            case Op::screenshot:
                return true;  // nothing to look at here
            default: {
                // Commands that run no frame (host answers, random values, background): as they are.
                one_.commands[0] = c;
                return host::run_headless(session_, one_, "playthrough") == 0 || lost("a command failed");
            }
        }
    }

    void tap(float x, float y) {
        frame(host::Op::down, x, y);
        frame(host::Op::up, x, y);
    }

    /// One frame through the runner: a `frames 1`, or one touch or back key delivered in it.
    void frame(host::Op op, float x, float y) {
        host::Command& c = one_.commands[0];
        c.op = op;
        c.count = 1;
        c.num[0] = x;
        c.num[1] = y;
        const bool input = op != host::Op::frames;
        eng::Director& d = eng::Director::instance();
        const eng::Scene* running = d.running_scene();
        const eng::Scene* pending = d.pending_scene();
        const Walk before = walk(d.running_scene(), false);

        t_stacks.reset(!input);
        const uint64_t allocations = t_allocations;
        const Clock::time_point start = Clock::now();
        host::run_headless(session_, one_, "playthrough");
        const Clock::time_point queued = Clock::now();
        finish_gpu();
        const Clock::time_point end = Clock::now();
        const uint64_t all_allocated = t_allocations - allocations;
        t_stacks.on = false;

        const double ms = ms_between(start, end);
        if (first_frame_main_ms_ < 0) first_frame_main_ms_ = ms_between(g_main_start, end);
        const bool switched = d.running_scene() != running;
        const bool built = d.pending_scene() && d.pending_scene() != pending;
        const std::string screen = screen_of(d.running_scene());
        if (built) {
            pending_build_ms_ = ms;
            pending_class_ = screen_of(d.pending_scene());
        }
        if (switched) {
            ScreenFigures f;
            f.screen = screen;
            f.switch_ms = ms;
            f.build_ms = pending_class_ == screen ? pending_build_ms_ : -1;
            switches_.push_back(f);
        }
        const Walk after = walk(d.running_scene(), true);
        if (switched) {
            switches_.back().new_images = after.new_images;
            switches_.back().new_mpx = after.new_mpx;
        }
        const bool steady = !input && !switched && !built;
        const uint64_t driver_allocated = steady ? std::min(all_allocated, driver_stacks()) : 0;
        const uint64_t allocated = all_allocated - driver_allocated;
        const bool adds = !switched && after.nodes > before.nodes;
        if (steady && allocated && why_left_ > 0 && samples_.size() >= why_from_)
            why_left_ -= print_stacks(why_left_, samples_.size(), screen.c_str(),
                                      adds               ? ", adds nodes"
                                      : after.new_images ? ", shows a new image"
                                                         : "");
        const eng::CacheHeld held = eng::TextureCache::instance().held();
        const size_t on_demand = held.decoded_on_demand - decoded_on_demand_;
        decoded_on_demand_ = held.decoded_on_demand;
        samples_.push_back({screen, ms, ms_between(start, queued), allocated, driver_allocated, steady,
                            switched || built, adds, after.new_images > 0, held.images,
                            double(held.pixel_bytes + held.uploaded_bytes) / (1024.0 * 1024.0),
                            resident_mib(), on_demand, input});
    }

    struct Walk {
        size_t nodes = 0;
        int new_images = 0;  ///< shown for the first time
        double new_mpx = 0;
    };
    /// Counts the nodes of `root`'s tree and (with `mark`) the images its visible sprites show for the
    /// first time. Outside the timed part of a frame.
    Walk walk(const eng::Node* root, bool mark) {
        Walk w;
        if (root) walk(root, mark, true, w);
        return w;
    }
    void walk(const eng::Node* node, bool mark, bool shown, Walk& w) {
        ++w.nodes;
        shown = shown && node->visible();
        if (auto* sprite = dynamic_cast<const eng::Sprite*>(node);
            mark && shown && sprite && sprite->texture()) {
            const eng::Texture* t = sprite->texture();
            if (seen_.insert(t).second) {
                ++w.new_images;
                w.new_mpx += double(t->width()) * double(t->height()) / 1e6;
            }
        }
        for (const eng::Node* child : node->children()) walk(child, mark, shown, w);
    }

    host::Session& session_;
    std::unordered_set<const eng::Texture*> seen_;
    int why_left_;
    size_t why_from_;
    host::Script one_;
    std::vector<Sample> samples_;
    std::vector<ScreenFigures> switches_;
    double pending_build_ms_ = -1;
    std::string pending_class_;
    double first_frame_main_ms_ = -1;
    size_t decoded_on_demand_ = eng::TextureCache::instance().held().decoded_on_demand;
    std::string error_;
};

/// Figures per screen, in the order the screens were first met.
std::vector<ScreenFigures> per_screen(const std::vector<Sample>& samples, size_t from, size_t to,
                                      const std::vector<ScreenFigures>& switches) {
    std::vector<ScreenFigures> out;
    auto entry = [&](const std::string& screen) -> ScreenFigures& {
        for (ScreenFigures& f : out)
            if (f.screen == screen) return f;
        out.push_back({});
        out.back().screen = screen;
        return out.back();
    };
    for (size_t i = from; i < to; ++i) {
        const Sample& s = samples[i];
        ScreenFigures& f = entry(s.screen);
        f.images_held = std::max(f.images_held, s.images_held);
        f.held_mib = std::max(f.held_mib, s.held_mib);
        f.rss_mib = std::max(f.rss_mib, s.rss_mib);
        f.on_demand += s.on_demand;
        f.all.push_back(s.ms);
        f.engine.push_back(s.engine_ms);
        if (!s.scene_change) f.own.push_back(s.ms);
        if (!s.steady) continue;
        f.steady.push_back(s.ms);
        f.steady_allocations += s.allocations;
        f.allocating_frames += s.allocations > 0;
        f.allocating_adding += s.allocations > 0 && s.adds_nodes;
        f.driver_allocating += s.driver_allocations > 0;
        f.allocating_first_image += s.allocations > 0 && !s.adds_nodes && s.first_image;
        f.max_allocations = std::max(f.max_allocations, s.allocations);
    }
    for (const ScreenFigures& sw : switches) {
        ScreenFigures& f = entry(sw.screen);
        f.switch_ms = std::max(f.switch_ms, sw.switch_ms);
        f.build_ms = std::max(f.build_ms, sw.build_ms);
        f.new_images += sw.new_images;
        f.new_mpx += sw.new_mpx;
    }
    return out;
}

void print_table(const char* title, const std::vector<ScreenFigures>& screens) {
    std::printf("\n%s\n", title);
    std::printf("%-22s %6s %6s %7s %7s %7s %7s %7s %7s %12s %8s %9s %13s %8s %8s\n", "screen", "frames",
                "steady", "median", "p99", "max", "engine", "build", "switch", "new images", "alloc/",
                "allocating", "images held", "resident", "decoded");
    std::printf("%-22s %6s %6s %7s %7s %7s %7s %7s %7s %12s %8s %9s %13s %8s %8s\n", "", "", "", "ms", "ms",
                "ms", "p99 ms", "ms", "ms", "(Mpx)", "steady", "(most)", "(MiB), most", "MiB", "on frame");
    for (const ScreenFigures& f : screens) {
        auto ms = [](double v) {
            char buf[16];
            if (v < 0) return std::string("-");
            std::snprintf(buf, sizeof buf, "%.3f", v);
            return std::string(buf);
        };
        const double per = f.steady.empty() ? 0 : double(f.steady_allocations) / double(f.steady.size());
        char allocating[32], images[32], held[32];
        std::snprintf(held, sizeof held, "%zu(%.1f)", f.images_held, f.held_mib);
        std::snprintf(allocating, sizeof allocating, "%llu(%llu)", (unsigned long long)f.allocating_frames,
                      (unsigned long long)f.max_allocations);
        std::snprintf(images, sizeof images, "%d(%.1f)", f.new_images, f.new_mpx);
        std::printf("%-22s %6zu %6zu %7s %7s %7s %7s %7s %7s %12s %8.3f %9s %13s %8.1f %8zu\n",
                    f.screen.c_str(), f.all.size(), f.steady.size(), ms(percentile(f.own, 0.5)).c_str(),
                    ms(percentile(f.own, 0.99)).c_str(), ms(percentile(f.own, 1.0)).c_str(),
                    ms(percentile(f.engine, 0.99)).c_str(), ms(f.build_ms).c_str(), ms(f.switch_ms).c_str(),
                    images, per, allocating, held, f.rss_mib, f.on_demand);
    }
}

/// The `n` longest frames of samples [0, to), with what happened in each: where a long frame comes from.
void print_longest(const std::vector<Sample>& samples, size_t to, size_t n) {
    std::vector<size_t> order(to);
    for (size_t i = 0; i < to; ++i) order[i] = i;
    n = std::min(n, to);
    std::partial_sort(order.begin(), order.begin() + long(n), order.end(),
                      [&](size_t a, size_t b) { return samples[a].ms > samples[b].ms; });
    std::printf("longest frames:");
    for (size_t k = 0; k < n; ++k) {
        const Sample& s = samples[order[k]];
        std::printf("%s %.1f ms (frame %zu, %s, %s%s)", k ? ";" : "", s.ms, order[k] + 1, s.screen.c_str(),
                    s.scene_change ? "scene change"
                    : s.input      ? "input"
                    : s.adds_nodes ? "adds nodes"
                                   : "steady",
                    s.on_demand ? ", decodes an image" : "");
    }
    std::printf("\n");
}

int g_failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("  %s  %s\n", ok ? "PASS" : "FAIL", what.c_str());
    if (!ok) ++g_failures;
}

std::string fmt(const char* f, double a, double b = 0, double c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// ---- Fresh processes: the floor and the first frame ---------------------------------------------------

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

/// The first frames of fresh processes, from their spawn: the game's first run (an empty data folder),
/// a later run (a folder a run has used) and the floor, in turns.
struct StartFigures {
    std::vector<double> first_run, later_run, floor;
    long floor_kb = -1;
};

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
    const double launch_ms = ms_between(g_main_start, Clock::now());  // display open, first scene made
    find_driver_code();
    double load_start[1] = {-1};
    getloadavg(load_start, 1);

    Driver driver(session, args.why, args.why_from);
    std::vector<Sample>& samples = driver.samples();
    bool ok = driver.run(playthrough_script(args.plan), "playthrough");
    const size_t makeup_idle_from = samples.size() - static_cast<size_t>(kIdleSeconds * 60);
    const size_t first_run_end_makeup = samples.size();
    ok = ok && driver.run(after_makeup_script(args.plan), "after the makeup");
    const size_t first_run_end = samples.size();
    const size_t first_switches = driver.switches().size();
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
    const StartFigures starts = measure_starts(kStartTurns);
    const long floor = starts.floor_kb;

    // ---- Report ---------------------------------------------------------------------------------------
    std::vector<ScreenFigures> switches(driver.switches().begin(),
                                        driver.switches().begin() + long(first_switches));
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
    const std::vector<ScreenFigures> second_switches(driver.switches().begin() + long(first_switches),
                                                     driver.switches().end());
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
        driver.first_frame_since_main_ms(), launch_ms);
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
              percentile(all, 0.99)));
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
              worst_screen);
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
              kBudgetMs, worst_build, worst_switch));
    const double first_start = percentile(starts.first_run, 0.5);
    const double later_start = percentile(starts.later_run, 0.5);
    check(!starts.later_run.empty() && std::max(first_start, later_start) <= kFirstFrameTargetMs,
          fmt("first frame within %.0f ms of the exec (medians): %.1f ms a first run, %.1f ms a later one",
              kFirstFrameTargetMs, first_start, later_start));
    check(floor > 0 && peak_mib - floor_mib <= kAboveFloorTargetMib,
          fmt("peak memory at most %.0f MiB above the floor: %.1f MiB above", kAboveFloorTargetMib,
              peak_mib - floor_mib));
    check(praises - before >= args.plan.praises && ratio > 0 && ratio <= kFlatRatio,
          fmt("frame cost flat with the finished bursts: ratio %.3f (at most %.1f) over %.0f bursts", ratio,
              kFlatRatio, praises));
    check(turns_ratio > 0 && turns_ratio <= kFlatRatio,
          fmt("the same in turns with and without them: ratio %.3f (at most %.1f)", turns_ratio, kFlatRatio));
    check(praised_allocating == 0,
          fmt("no steady frame allocating with the bursts: %.0f did", double(praised_allocating)));
    std::printf("%s\n", g_failures ? "FAIL" : "PASS");
    return g_failures ? 1 : 0;
}
