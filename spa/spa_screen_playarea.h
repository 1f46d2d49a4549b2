// spa_screen_playarea: placeholder declaration; the screen's own content is being written.
#pragma once

#include "scaffold/screen.h"

class spa_screen_playarea : public Screen<spa_screen_playarea> {
public:
    static constexpr ScreenTraits traits{"spa_screen_playarea", BackAction::level_screen, 0, false};
    bool init() override;
};
