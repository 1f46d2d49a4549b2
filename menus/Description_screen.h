// Description_screen: placeholder declaration; the screen's own content is being written.
#pragma once

#include "scaffold/screen.h"

class Description_screen : public Screen<Description_screen> {
public:
    static constexpr ScreenTraits traits{"Description_screen", BackAction::main_menu, 0, false};
    bool init() override;
};
