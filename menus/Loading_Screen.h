// Loading_Screen: placeholder declaration; the screen's own content is being written.
#pragma once

#include "scaffold/screen.h"

class Loading_Screen : public Screen<Loading_Screen> {
public:
    static constexpr ScreenTraits traits{"Loading_Screen", BackAction::exit_dialog, 1.0f, false};
    bool init() override;
};
