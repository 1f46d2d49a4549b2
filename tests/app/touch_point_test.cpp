// The tall-phone correction of touch locations: on a tall phone, in a screen that asks for it (the
// makeup and the dress-up), a touch at y 512 or higher is tested 44 points higher; any other touch,
// phone or screen is tested where it is.
#include <gtest/gtest.h>

#include "engine/core/events.h"
#include "engine/core/ref.h"
#include "scaffold/screen.h"
#include "state/globals.h"

namespace {

class Corrected : public Screen<Corrected> {
public:
    static constexpr ScreenTraits traits{.class_name = "Corrected", .tall_phone_correction = true};
    bool init() override { return true; }
};

class Uncorrected : public Screen<Uncorrected> {
public:
    static constexpr ScreenTraits traits{.class_name = "Uncorrected"};
    bool init() override { return true; }
};

TEST(TouchPoint, OnATallPhoneTouchesFromY512AreTested44Higher) {
    struct Case {
        bool tall;
        bool corrects;
        float y;
        float tested_y;
    };
    const Case cases[] = {
        {true, true, 0, 0},       {true, true, 511.75f, 511.75f},
        {true, true, 512, 556},   {true, true, 512.25f, 556.25f},
        {true, true, 700, 744},   {true, true, 1024, 1068},
        {false, true, 600, 600},  {true, false, 600, 600},
        {false, false, 600, 600},
    };
    Corrected* corrected = Corrected::create();
    Uncorrected* uncorrected = Uncorrected::create();
    ASSERT_TRUE(corrected && uncorrected);
    for (const Case& c : cases) {
        isiphone5 = c.tall;
        eng::Touch touch;
        touch.location = {123.5f, c.y};
        const ScreenBase& screen = c.corrects ? static_cast<ScreenBase&>(*corrected) : *uncorrected;
        const eng::Vec2 p = screen.touch_point(touch);
        EXPECT_EQ(p.x, 123.5f);
        EXPECT_EQ(p.y, c.tested_y) << "tall " << c.tall << ", correcting " << c.corrects << ", y " << c.y;
        // Moves and ends are never corrected.
        EXPECT_EQ(screen.touch_location(touch).y, c.y);
    }
    isiphone5 = false;
    eng::AutoreleasePool::instance().drain();  // the two screens, handed out autoreleased
}

}  // namespace
