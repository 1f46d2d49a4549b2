// The frame driver every host loop runs its frames through: of the frames a late callback catches up
// only the last is drawn, the hook sees every frame, and once the host has ended the game no further
// frame runs.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/director.h"
#include "host/frame_driver.h"

namespace {

struct Watch final : host::FrameHook {
    std::vector<bool> drawn;
    int before = 0;
    void before_frame(const host::FrameInfo&) override { ++before; }
    void after_frame(const host::FrameInfo& info) override { drawn.push_back(info.drawn); }
};

TEST(FrameDriver, OfTheFramesCaughtUpOnlyTheLastIsDrawnAndTheEndStopsTheRest) {
    eng::Director& director = eng::Director::instance();
    const double interval_ms = director.animation_interval() * 1000.0;
    int ended_after = -1;  // frames after which the host ends the game (-1: never)
    Watch watch;
    host::FrameDriver driver({}, [&] { return ended_after >= 0 && int(watch.drawn.size()) >= ended_after; });
    driver.set_hook(&watch);
    const uint64_t first = director.frame_number();

    ASSERT_EQ(driver.due(1000), 1);
    EXPECT_TRUE(driver.run_due(1));
    // 60 ms later: the frames due since, at most four, the last one drawn.
    const int due = driver.due(1000 + 60);
    EXPECT_EQ(due, 4);
    EXPECT_TRUE(driver.run_due(due));
    EXPECT_EQ(watch.drawn, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(watch.before, 5);
    EXPECT_EQ(director.frame_number() - first, 5u);
    EXPECT_DOUBLE_EQ(driver.next_due_ms(), 1000 + 5 * interval_ms);

    // The host ends the game in the second of three frames: the third never runs.
    ended_after = 7;
    EXPECT_FALSE(driver.run_due(3));
    EXPECT_TRUE(driver.ended());
    EXPECT_EQ(watch.drawn.size(), 7u);
    EXPECT_FALSE(driver.frame(1.0f / 60));
    EXPECT_EQ(director.frame_number() - first, 7u);
    director.set_draw_every_frame(false);
}

}  // namespace
