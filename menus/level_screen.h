// level_screen: placeholder declaration; the screen's own content is being written.
#pragma once

#include "scaffold/screen.h"

class level_screen : public Screen<level_screen> {
public:
    static constexpr ScreenTraits traits{"level_screen", BackAction::main_menu, 0, false};
    bool init() override;
};
