// Game frames on a real clock that the host does not control (the window's sleeps, the browser's
// animation callbacks): one frame per interval of real time, whatever the rate of the callbacks.
//
// The frames are due on a grid one interval apart, started at the first callback after a restart.
// A callback runs every grid frame that is due within half an interval of it, so a callback up to
// half a frame late or early still runs exactly its one frame: a busy page's callbacks wander by
// several milliseconds, and a tighter rule would skip one callback and run two frames in the next,
// one of them never drawn. At 120 Hz every other callback runs a frame; when callbacks come slower
// than the interval, one runs the frames that are due (at most kMaxFrames); after a stall (a hidden
// page, a long task, a dialog) the clock starts afresh instead of catching up in a burst.
#pragma once

#include <algorithm>

namespace host {

class FramePacer {
public:
    /// A frame due this much of an interval after the callback already runs in it.
    static constexpr double kEarlyIntervals = 0.5;
    /// Behind by more than this, the missed frames are dropped and the clock starts afresh.
    static constexpr double kMaxLagMs = 250.0;
    /// The most frames one callback runs to catch up.
    static constexpr int kMaxFrames = 4;

    /// The clock starts afresh at the next callback (at start-up, and when the game is shown again).
    void restart() { started_ = false; }

    /// How many frames to run in a callback at `now_ms`, with frames `interval_ms` apart; counts them run.
    int due(double now_ms, double interval_ms) {
        if (!started_ || now_ms - next_ms_ > kMaxLagMs) {
            next_ms_ = now_ms;
            started_ = true;
        }
        const double reach = now_ms + kEarlyIntervals * interval_ms;
        if (reach < next_ms_) return 0;
        const int n = std::min(kMaxFrames, 1 + static_cast<int>((reach - next_ms_) / interval_ms));
        next_ms_ += n * interval_ms;
        return n;
    }

    /// When the next frame is due (the window sleeps until then).
    double next_ms() const { return next_ms_; }

private:
    double next_ms_ = 0;
    bool started_ = false;
};

}  // namespace host
