// The one place that runs the game's frames, for every loop that drives them: the window's, the
// headless runner's, the browser's animation callbacks and the playthrough benchmark (through the
// headless runner). Real-time loops take their frames from the pacer (so a stall gives no burst and a
// late callback loses no frame); the headless runner steps its virtual clock by a fixed 1/60 s.
#pragma once

#include <functional>

#include "host/frame_pacer.h"

namespace host {

/// What kind of frame the driver is about to run.
struct FrameInfo {
    bool drawn = true;   ///< drawn (and shown, in a window or page); a frame caught up is not
    bool input = false;  ///< an input event was queued for it (a script's touch or back key)
};

/// Watches every frame the driver runs: the recorder feeding a frame its input, the benchmark timing it.
class FrameHook {
public:
    virtual ~FrameHook() = default;
    virtual void before_frame(const FrameInfo&) {}
    virtual void after_frame(const FrameInfo&) {}
};

class FrameDriver {
public:
    struct Setup {
        /// Frames are shown (a window, a page): presented, and the sound device opened after the first.
        bool shows = false;
        /// A picture saved in a frame is complete before the next one (headless: what follows in the
        /// script sees it, and its trace lines stay in order).
        bool waits_for_saves = false;
    };

    /// `ended`: true once the host has ended the game (the exit dialog answered yes).
    FrameDriver(Setup setup, std::function<bool()> ended) : setup_(setup), ended_(std::move(ended)) {}

    void set_hook(FrameHook* hook) { hook_ = hook; }

    /// Runs one game frame of `seconds`; false once the host has ended the game in it (or before).
    bool frame(float seconds, FrameInfo info = {});

    /// Real-time loops: the frames due at `now_ms` on the real clock (0 when none is).
    int due(double now_ms);
    /// Runs `n` frames of the game's animation interval, only the last drawn; false once the game ended.
    bool run_due(int n);
    /// When the next frame is due on the real clock.
    double next_due_ms() const { return pacer_.next_ms(); }

    /// The host went to the background (a minimised window, a hidden page) or came back: the game's
    /// frame animation stops or starts again, and the real clock starts afresh when it is back.
    void background(bool in_background);
    /// The real clock starts afresh (drawing stopped for a while, e.g. a lost GL context): no catch-up.
    void restart_clock() { pacer_.restart(); }

    bool ended() const { return ended_flag_; }

private:
    Setup setup_;
    std::function<bool()> ended_;
    FrameHook* hook_ = nullptr;
    FramePacer pacer_;
    bool ended_flag_ = false;
};

}  // namespace host
