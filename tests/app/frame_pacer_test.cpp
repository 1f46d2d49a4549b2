// The browser's frame pacing: game frames follow real time whatever the rate of the page's animation
// callbacks, and a page hidden for a while does not come back with a burst of frames.
#include <gtest/gtest.h>

#include <cmath>

#include "host/frame_pacer.h"

namespace {

constexpr double kInterval = 1000.0 / 60;

struct Display {
    const char* name;
    double hz;
    double jitter_ms;  // callbacks alternate this much early and late
};

/// Game frames run over `seconds` of callbacks at the display's rate.
int frames_over(const Display& d, double seconds) {
    host::FramePacer pacer;
    pacer.restart(0);
    int frames = 0;
    const int callbacks = static_cast<int>(std::lround(seconds * d.hz));
    for (int i = 0; i < callbacks; ++i) {
        const double now = i * 1000.0 / d.hz + (i % 2 ? d.jitter_ms : -d.jitter_ms);
        frames += pacer.due(std::max(0.0, now), kInterval);
    }
    return frames;
}

TEST(FramePacer, OneGameFramePerSixtiethOfASecondAtAnyDisplayRate) {
    const Display displays[] = {
        {"60 Hz", 60, 0},
        {"60 Hz with 1.5 ms jitter", 60, 1.5},
        {"59.94 Hz", 59.94, 0},
        {"75 Hz", 75, 0},
        {"90 Hz", 90, 0},
        {"120 Hz", 120, 0},
        {"120 Hz with 1 ms jitter", 120, 1},
        {"144 Hz", 144, 0},
        {"30 Hz", 30, 0},
        {"20 Hz", 20, 0},
    };
    for (const Display& d : displays) EXPECT_NEAR(frames_over(d, 10), 600, 2) << d.name;
}

TEST(FramePacer, AStallOrAHiddenPageGivesNoBurst) {
    host::FramePacer pacer;
    pacer.restart(0);
    for (int i = 0; i < 60; ++i) pacer.due(i * kInterval, kInterval);
    // Five seconds without callbacks (a hidden page): the next callback runs one frame, not 300.
    EXPECT_EQ(pacer.due(5000, kInterval), 1);
    EXPECT_EQ(pacer.due(5000 + kInterval, kInterval), 1);
    // A slow callback (100 ms late) catches up with at most kMaxFrames.
    EXPECT_EQ(pacer.due(5000 + kInterval + 100, kInterval), host::FramePacer::kMaxFrames);
    // Shown again: restart() starts the clock at the moment of showing.
    pacer.restart(9000);
    EXPECT_EQ(pacer.due(8999, kInterval), 1);  // within the early allowance
    EXPECT_EQ(pacer.due(9005, kInterval), 0);
}

}  // namespace
