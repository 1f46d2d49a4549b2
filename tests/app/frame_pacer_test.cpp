// The frame pacing of the window and the browser: game frames follow real time whatever the rate of
// the callbacks, a callback that comes late or early by less than half a frame still runs its one
// frame, and a stall does not come back with a burst of frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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
    pacer.restart();
    int frames = 0;
    const int callbacks = static_cast<int>(std::lround(seconds * d.hz));
    for (int i = 0; i < callbacks; ++i)
        frames += pacer.due(100 + i * 1000.0 / d.hz + (i % 2 ? d.jitter_ms : -d.jitter_ms), kInterval);
    return frames;
}

TEST(FramePacer, TheLimitsAreTheseValues) {
    EXPECT_EQ(host::FramePacer::kEarlyIntervals, 0.5);
    EXPECT_EQ(host::FramePacer::kMaxLagMs, 250.0);
    EXPECT_EQ(host::FramePacer::kMaxFrames, 4);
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
        {"120 Hz with 3 ms jitter", 120, 3},
        {"144 Hz", 144, 0},
        {"30 Hz", 30, 0},
        {"20 Hz", 20, 0},
    };
    for (const Display& d : displays) EXPECT_NEAR(frames_over(d, 10), 600, 2) << d.name;
}

// A busy page (a slow phone, a throttled processor) hands out its 60 Hz callbacks milliseconds early
// or late: each still runs exactly one frame, so every frame is drawn. Two callbacks can sit 2 x 4 ms
// apart from where the grid expects them (the first one started it).
TEST(FramePacer, At60HzACallbackUpToHalfAFrameOffRunsExactlyOneFrame) {
    for (const double jitter_ms : {1.0, 2.5, 4.0}) {
        host::FramePacer pacer;
        pacer.restart();
        uint32_t seed = 12345;
        int frames = 0, not_one = 0;
        for (int i = 0; i < 600; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double off = (static_cast<double>(seed >> 8) / double(1u << 24) * 2 - 1) * jitter_ms;
            const int n = pacer.due(100 + i * kInterval + off, kInterval);
            frames += n;
            not_one += n != 1;
        }
        EXPECT_EQ(not_one, 0) << jitter_ms << " ms of jitter";
        EXPECT_EQ(frames, 600) << jitter_ms << " ms of jitter";
    }
    // Late by half a frame and more, then on time again: the late one runs one frame, so does the next.
    host::FramePacer pacer;
    pacer.restart();
    EXPECT_EQ(pacer.due(1000, kInterval), 1);
    EXPECT_EQ(pacer.due(1000 + kInterval + 8.3, kInterval), 1);
    EXPECT_EQ(pacer.due(1000 + 2 * kInterval, kInterval), 1);
    // Late by more than half a frame: the frame after it is due too, and runs in the same callback.
    EXPECT_EQ(pacer.due(1000 + 3 * kInterval + 8.4, kInterval), 2);
    EXPECT_EQ(pacer.due(1000 + 4 * kInterval, kInterval), 0);
}

TEST(FramePacer, AStallOrAHiddenPageGivesNoBurst) {
    host::FramePacer pacer;
    pacer.restart();
    for (int i = 0; i < 60; ++i) pacer.due(i * kInterval, kInterval);
    // Five seconds without callbacks (a hidden page): the next callback runs one frame, not 300.
    EXPECT_EQ(pacer.due(5000, kInterval), 1);
    EXPECT_EQ(pacer.due(5000 + kInterval, kInterval), 1);
    // A slow callback (100 ms late) catches up with at most kMaxFrames.
    EXPECT_EQ(pacer.due(5000 + kInterval + 100, kInterval), 4);
    // Shown again: restart() starts the clock at the next callback, whenever it comes.
    pacer.restart();
    EXPECT_EQ(pacer.due(8999, kInterval), 1);
    EXPECT_EQ(pacer.due(9005, kInterval), 0);
    EXPECT_EQ(pacer.due(8999 + kInterval, kInterval), 1);
}

// Behind by 250 ms the game still catches up; behind by more, the clock starts afresh.
TEST(FramePacer, TheLagLimitIsTwoHundredAndFiftyMilliseconds) {
    struct Case {
        double behind_ms;
        int frames;
    };
    const Case cases[] = {{249.5, 4}, {249.9, 4}, {250.1, 1}, {251.5, 1}};
    for (const Case& c : cases) {
        host::FramePacer pacer;
        pacer.restart();
        ASSERT_EQ(pacer.due(0, kInterval), 1);
        EXPECT_EQ(pacer.due(kInterval + c.behind_ms, kInterval), c.frames) << c.behind_ms << " ms behind";
    }
}

}  // namespace
