// The playthrough's frames, timed and counted one by one, and the figures per screen.
#include "bench/playthrough/frames.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench/playthrough/allocations.h"
#include "bench/playthrough/process.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "engine/sdl/backends.h"
#include "engine/sdl/platform.h"

namespace playthrough {

// Times every frame between before_frame and after_frame, keeps one Sample of each, and turns the
// samples into printed figures. FrameTimer notes the scenes, node count, allocation count and
// clock before a frame, then compares them with the state afterwards, so the two calls must come
// as a pair around each frame. Scene switches are also kept in a list of their own. per_screen
// merges samples and switches into one entry per screen for print_table, while print_longest reads
// the samples directly.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, without interpolation: for 4 values the median is ceil(2) - 1 = index 1, the
    // lower of the middle two. With fewer than 100 values the 0.99 quantile is the maximum: for
    // 10, ceil(9.9) - 1 = index 9.
    const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

namespace {
const Clock::time_point g_main_start = Clock::now();  // dynamic initialisation: just before main
}  // namespace

Clock::time_point main_start() { return g_main_start; }

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void finish_gpu() {
    SDL_Renderer* r = eng::platform_sdl_renderer();
    if (!r) return;
    SDL_Rect one{0, 0, 1, 1};
    uint32_t px = 0;
    // Reading a pixel back makes SDL flush its queue and wait for the drawing; the value itself is
    // dropped. The last argument is the row pitch, 4 bytes for one RGBA pixel.
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
}

const char* screen_of(const eng::Scene* scene) {
    if (!scene || scene->children().empty()) return "(none)";
    // The first child stands for the screen, so a scene that puts another node in front has its
    // frames filed under that node's class.
    return scene->children().front()->class_name();
}

// Adds to the counts without clearing them, so the caller must zero both first. The search also
// goes on below a matching node.
void count_praises(const eng::Node* node, int& total, int& active) {
    if (!node) return;
    if (auto* ps = dynamic_cast<const eng::ParticleSystem*>(node); ps && node->name() == "praise_particle") {
        ++total;
        if (ps->active()) ++active;
    }
    for (const eng::Node* child : node->children()) count_praises(child, total, active);
}
void FrameTimer::before_frame(const host::FrameInfo& info) {
    eng::Director& d = eng::Director::instance();
    // after_frame only compares these two pointers with the director's, without following them, as
    // the frame may have replaced the scenes.
    running_ = d.running_scene();
    pending_ = d.pending_scene();
    before_ = walk(running_, false);
    // The counting starts after the tree walk and the clock is read last, so neither figure
    // includes this preparation. Stacks are classified only without input, because only steady
    // frames use the driver's share.
    begin_frame(!info.input);
    allocations_ = allocations();
    start_ = Clock::now();
}

void FrameTimer::after_frame(const host::FrameInfo& info) {
    // Taken before the wait for the rasteriser, so engine_ms leaves that wait out while ms
    // includes it.
    const Clock::time_point queued = Clock::now();
    finish_gpu();
    const Clock::time_point end = Clock::now();
    // Read before the strings and vectors below are touched, so the bookkeeping's own allocations
    // are not charged to the frame.
    const uint64_t all_allocated = allocations() - allocations_;
    end_frame();

    eng::Director& d = eng::Director::instance();
    const double ms = ms_between(start_, end);
    if (first_frame_main_ms_ < 0) first_frame_main_ms_ = ms_between(g_main_start, end);
    const bool switched = d.running_scene() != running_;
    // A scene that was already pending before the frame does not count again, so frames that
    // merely wait for the switch are not builds.
    const bool built = d.pending_scene() && d.pending_scene() != pending_;
    const std::string screen = screen_of(d.running_scene());
    if (built) {
        pending_build_ms_ = ms;
        pending_class_ = screen_of(d.pending_scene());
    }
    if (switched) {
        ScreenFigures f;
        f.screen = screen;
        f.switch_ms = ms;
        // The build time is used only if the scene last built has the class now running; otherwise
        // -1, which the table shows as "-".
        f.build_ms = pending_class_ == screen ? pending_build_ms_ : -1;
        switches_.push_back(f);
    }
    const Walk after = walk(d.running_scene(), true);
    if (switched) {
        switches_.back().new_images = after.new_images;
        switches_.back().new_mpx = after.new_mpx;
    }
    const bool steady = !info.input && !switched && !built;
    // The minimum keeps the unsigned subtraction below from wrapping. In frames that are not
    // steady the driver's share stays 0 and its allocations remain in the total.
    const uint64_t driver_allocated = steady ? std::min(all_allocated, driver_allocations()) : 0;
    const uint64_t allocated = all_allocated - driver_allocated;
    // Across a switch the two counts belong to different trees, so they are not compared.
    const bool adds = !switched && after.nodes > before_.nodes;
    if (steady && allocated && why_left_ > 0 && samples_.size() >= why_from_)
        why_left_ -= print_stacks(why_left_, samples_.size(), screen.c_str(),
                                  adds               ? ", adds nodes"
                                  : after.new_images ? ", shows a new image"
                                                     : "");
    const eng::CacheHeld held = eng::TextureCache::instance().held();
    // The cache's figure is a running total: going from 12 to 14 means 2 images decoded since the
    // previous sample.
    const size_t on_demand = held.decoded_on_demand - decoded_on_demand_;
    decoded_on_demand_ = held.decoded_on_demand;
    // Filled by position, so the values must follow the order of Sample's fields; neighbours of
    // the same type would swap unnoticed.
    samples_.push_back({screen, ms, ms_between(start_, queued), allocated, driver_allocated, steady,
                        switched || built, adds, after.new_images > 0, held.images,
                        double(held.pixel_bytes + held.uploaded_bytes) / (1024.0 * 1024.0), resident_mib(),
                        on_demand, info.input});
}

FrameTimer::Walk FrameTimer::walk(const eng::Node* root, bool mark) {
    Walk w;
    if (root) walk(root, mark, true, w);
    return w;
}

void FrameTimer::walk(const eng::Node* node, bool mark, bool shown, Walk& w) {
    ++w.nodes;
    // A hidden node hides its whole subtree from the image count, yet its nodes are still counted.
    shown = shown && node->visible();
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(node); mark && shown && sprite && sprite->texture()) {
        const eng::Texture* t = sprite->texture();
        // The set lasts as long as the timer: a texture shared by several sprites, or met on an
        // earlier screen, counts once. One of 2000 x 1000 adds 2 Mpx.
        if (seen_.insert(t).second) {
            ++w.new_images;
            w.new_mpx += double(t->width()) * double(t->height()) / 1e6;
        }
    }
    for (const eng::Node* child : node->children()) walk(child, mark, shown, w);
}

std::vector<ScreenFigures> per_screen(const std::vector<Sample>& samples, size_t from, size_t to,
                                      const std::vector<ScreenFigures>& switches) {
    std::vector<ScreenFigures> out;
    // The returned reference points into `out` and may dangle after the next call, which can grow
    // the vector, so each loop turn fetches its own.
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
        // Everything below covers steady frames only; the figures above include input and scene
        // changes.
        if (!s.steady) continue;
        f.steady.push_back(s.ms);
        f.steady_allocations += s.allocations;
        f.allocating_frames += s.allocations > 0;
        f.allocating_adding += s.allocations > 0 && s.adds_nodes;
        f.driver_allocating += s.driver_allocations > 0;
        // Adding nodes takes precedence, so a frame that also shows a new image is counted under
        // one reason only.
        f.allocating_first_image += s.allocations > 0 && !s.adds_nodes && s.first_image;
        f.max_allocations = std::max(f.max_allocations, s.allocations);
    }
    // `from` and `to` do not limit the switches: the caller passes those that belong to the range.
    // Repeated visits keep the slowest times but add up their new images.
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
        // The mean over all steady frames, including those without allocations: 30 in 120 frames
        // prints 0.250.
        const double per = f.steady.empty() ? 0 : double(f.steady_allocations) / double(f.steady.size());
        char allocating[32], images[32], held[32];
        std::snprintf(held, sizeof held, "%zu(%.1f)", f.images_held, f.held_mib);
        std::snprintf(allocating, sizeof allocating, "%llu(%llu)", (unsigned long long)f.allocating_frames,
                      (unsigned long long)f.max_allocations);
        std::snprintf(images, sizeof images, "%d(%.1f)", f.new_images, f.new_mpx);
        // Median, p99 and max leave out scene changes, whereas the engine's p99 covers all frames
        // of the screen.
        std::printf("%-22s %6zu %6zu %7s %7s %7s %7s %7s %7s %12s %8.3f %9s %13s %8.1f %8zu\n",
                    f.screen.c_str(), f.all.size(), f.steady.size(), ms(percentile(f.own, 0.5)).c_str(),
                    ms(percentile(f.own, 0.99)).c_str(), ms(percentile(f.own, 1.0)).c_str(),
                    ms(percentile(f.engine, 0.99)).c_str(), ms(f.build_ms).c_str(), ms(f.switch_ms).c_str(),
                    images, per, allocating, held, f.rss_mib, f.on_demand);
    }
}

void print_longest(const std::vector<Sample>& samples, size_t to, size_t n) {
    // Indices are sorted instead of samples, so each keeps its frame number; `to` must not exceed
    // the number of samples.
    std::vector<size_t> order(to);
    for (size_t i = 0; i < to; ++i) order[i] = i;
    n = std::min(n, to);
    std::partial_sort(order.begin(), order.begin() + long(n), order.end(),
                      [&](size_t a, size_t b) { return samples[a].ms > samples[b].ms; });
    std::printf("longest frames:");
    for (size_t k = 0; k < n; ++k) {
        const Sample& s = samples[order[k]];
        // Frames are numbered from 1 here. Only the first matching reason is printed, so a scene
        // change in a frame with input shows as "scene change".
        std::printf("%s %.1f ms (frame %zu, %s, %s%s)", k ? ";" : "", s.ms, order[k] + 1, s.screen.c_str(),
                    s.scene_change ? "scene change"
                    : s.input      ? "input"
                    : s.adds_nodes ? "adds nodes"
                                   : "steady",
                    s.on_demand ? ", decodes an image" : "");
    }
    std::printf("\n");
}

}  // namespace playthrough
