// photo_view_playarea: placeholder declaration; the screen's own content is being written.
#pragma once

#include "scaffold/screen.h"

class photo_view_playarea : public Screen<photo_view_playarea> {
public:
    static constexpr ScreenTraits traits{"photo_view_playarea", BackAction::level_screen, 0, false};
    bool init() override;
};
