// Game frames on a real clock that the host does not control (the browser's animation callbacks):
// one frame per interval of real time, whatever the rate of the callbacks. At 120 Hz every other
// callback runs a frame; when callbacks come slower than the interval, one runs the frames that are
// due (at most kMaxFrames); after a stall (a hidden page, a long task) the clock starts afresh instead
// of catching up in a burst.
#pragma once

#include <algorithm>

namespace host {

class FramePacer {
public:
    /// A callback this early still counts as on time (a display's jitter).
    static constexpr double kEarlyMs = 2.0;
    /// Behind by more than this, the missed frames are dropped.
    static constexpr double kMaxLagMs = 250.0;
    static constexpr int kMaxFrames = 4;

    /// The clock starts at `now_ms` (also after the page is shown again).
    void restart(double now_ms) { next_ms_ = now_ms; }

    /// How many frames to run in a callback at `now_ms`, with frames `interval_ms` apart; counts them run.
    int due(double now_ms, double interval_ms) {
        if (now_ms - next_ms_ > kMaxLagMs) next_ms_ = now_ms;
        if (now_ms + kEarlyMs < next_ms_) return 0;
        const int n =
            std::min(kMaxFrames, 1 + static_cast<int>((now_ms + kEarlyMs - next_ms_) / interval_ms));
        next_ms_ += n * interval_ms;
        return n;
    }

private:
    double next_ms_ = 0;
};

}  // namespace host
