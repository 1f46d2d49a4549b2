// The process-wide state: start values.
#include <gtest/gtest.h>

#include "app/application.h"
#include "bridge/AdmobHelper.h"
#include "bridge/host_api.h"
#include "scaffold/settings_panels.h"
#include "state/globals.h"

namespace {

TEST(Globals, EveryVariableStartsWithItsValue) {
    // Globals outlive a test, so one run earlier in this process could leave its changes behind;
    // the reset must come before the first read.
    reset_globals();
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_TRUE(is_music_on);
    EXPECT_FALSE(isiphone5);
    for (int32_t v : {pass_dress_count, pass_earing_count, pass_hair_count, pass_neckles_count,
                      pass_braclate_count, pass_shoes_count})
        EXPECT_EQ(v, kNothingChosen);
    // The loop above compares with the constant by name and would pass at whatever value both
    // sides shared; this pins the number.
    EXPECT_EQ(kNothingChosen, 10);
    EXPECT_EQ(FullScreen_ad, 0);
    EXPECT_EQ(Setting_Playarea1, nullptr);
    EXPECT_EQ(Setting_Playarea, nullptr);
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    EXPECT_STRNE(AppActivityClassName, "");
}

}  // namespace
