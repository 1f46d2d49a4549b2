// Loading_Screen: the ten-second animated splash that opens the game, then hands over to the main menu.
#pragma once

#include "scaffold/screen.h"

namespace eng {
class Sprite;
}

class Loading_Screen : public Screen<Loading_Screen> {
public:
    // The host's view scale is only asked for after 5 s, and applied with a 1 s animation.
    static constexpr ScreenTraits traits{.class_name = "Loading_Screen",
                                         .route = ScreenRoute::loading,
                                         .back = BackAction::exit_dialog,
                                         .view_scale_duration = 1.0f,
                                         .orientation_ratios = true};

    bool init() override;
    /// Starts the view-scale poll (5 s after creation).
    void delay_5_second(float dt);
    /// Replaces the splash with the main menu (10 s after creation).
    void Replace_scene(float dt);

    eng::Sprite* background = nullptr;
    eng::Sprite* cloud_1 = nullptr;
    eng::Sprite* cloud_2 = nullptr;
    eng::Sprite* cloud_3 = nullptr;
    eng::Sprite* tree_1 = nullptr;
    eng::Sprite* tree_2 = nullptr;
    eng::Sprite* tree_3 = nullptr;
    eng::Sprite* bird_1 = nullptr;
    eng::Sprite* bird_2 = nullptr;
    eng::Sprite* bird_3 = nullptr;
    eng::Sprite* title = nullptr;
    eng::Sprite* loading_sign = nullptr;
    eng::Sprite* boy = nullptr;
    eng::Sprite* girl = nullptr;
};
