// Dressup_playarea: placeholder declaration; the screen's own content is being written.
#pragma once

#include "scaffold/screen.h"

class Dressup_playarea : public Screen<Dressup_playarea> {
public:
    static constexpr ScreenTraits traits{"Dressup_playarea", BackAction::level_screen, 0, true};
    bool init() override;
};
