// Makeup_screen_playarea: placeholder declaration; the screen's own content is being written.
#pragma once

#include "scaffold/screen.h"

class Makeup_screen_playarea : public Screen<Makeup_screen_playarea> {
public:
    static constexpr ScreenTraits traits{"Makeup_screen_playarea", BackAction::level_screen, 0, true};
    bool init() override;
};
