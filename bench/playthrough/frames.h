// The playthrough's frames: each one timed (until the rasteriser is done), its allocations counted,
// what it did noted (input, a scene built or switched to, nodes added, images shown for the first
// time); and the figures per screen made from them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/texture.h"
#include "host/frame_driver.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace playthrough {

using Clock = std::chrono::steady_clock;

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

/// The `q` quantile of `v` (0.5: the median; 1: the maximum); 0 for none.
double percentile(std::vector<double> v, double q);
double ms_between(Clock::time_point a, Clock::time_point b);
/// When main() was about to run (the start of the first frame's figure).
Clock::time_point main_start();
/// Waits for the rasteriser to finish the frame: the GL renderer queues its commands.
void finish_gpu();
/// The class of the scene's screen layer.
const char* screen_of(const eng::Scene* scene);
/// The praise bursts under `node`: how many, and how many still emitting or alive.
void count_praises(const eng::Node* node, int& total, int& active);

/// Watches every frame the headless runner runs and keeps a Sample of each.
class FrameTimer final : public host::FrameHook {
public:
    /// `why`: the call stacks of the first `why` allocations in steady frames from the `why_from`-th on
    /// are printed.
    FrameTimer(int why, size_t why_from) : why_left_(why), why_from_(why_from) {}

    void before_frame(const host::FrameInfo& info) override;
    void after_frame(const host::FrameInfo& info) override;

    std::vector<Sample>& samples() { return samples_; }
    const std::vector<ScreenFigures>& switches() const { return switches_; }
    double first_frame_since_main_ms() const { return first_frame_main_ms_; }

private:
    struct Walk {
        size_t nodes = 0;
        int new_images = 0;  ///< shown for the first time
        double new_mpx = 0;
    };
    /// Counts the nodes of `root`'s tree and (with `mark`) the images its visible sprites show for the
    /// first time. Outside the timed part of a frame.
    Walk walk(const eng::Node* root, bool mark);
    void walk(const eng::Node* node, bool mark, bool shown, Walk& w);

    std::unordered_set<const eng::Texture*> seen_;
    int why_left_;
    size_t why_from_;
    std::vector<Sample> samples_;
    std::vector<ScreenFigures> switches_;
    double pending_build_ms_ = -1;
    std::string pending_class_;
    double first_frame_main_ms_ = -1;
    size_t decoded_on_demand_ = eng::TextureCache::instance().held().decoded_on_demand;
    // The frame under way.
    const eng::Scene* running_ = nullptr;
    const eng::Scene* pending_ = nullptr;
    Walk before_;
    uint64_t allocations_ = 0;
    Clock::time_point start_;
};

/// Figures per screen of samples [from, to), in the order the screens were first met.
std::vector<ScreenFigures> per_screen(const std::vector<Sample>& samples, size_t from, size_t to,
                                      const std::vector<ScreenFigures>& switches);
void print_table(const char* title, const std::vector<ScreenFigures>& screens);
/// The `n` longest frames of samples [0, to), with what happened in each: where a long frame comes from.
void print_longest(const std::vector<Sample>& samples, size_t to, size_t n);

}  // namespace playthrough
