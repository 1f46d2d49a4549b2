// Rate_Us_Popup_screen: placeholder declaration; the screen's own content is being written.
#pragma once

#include "scaffold/screen.h"

class Rate_Us_Popup_screen : public Screen<Rate_Us_Popup_screen> {
public:
    static constexpr ScreenTraits traits{"Rate_Us_Popup_screen", BackAction::main_menu, 0, false};
    bool init() override;
};
