// Rate_Us_Popup_screen: the modal popup the level screen puts over itself while level 3 is locked.
// Rate asks the host for its rating flow and unlocks level 3 for good; both buttons close the popup
// by parking its parts off screen (the layer stays attached until the level screen is left).
#pragma once

#include "scaffold/screen.h"

namespace eng {
class Menu;
class MenuItemImage;
class Node;
class Sprite;
}  // namespace eng

class Rate_Us_Popup_screen : public Screen<Rate_Us_Popup_screen> {
public:
    static constexpr ScreenTraits traits{.class_name = "Rate_Us_Popup_screen", .back = BackAction::main_menu};

    bool init() override;

    /// The full-screen backdrop's handler: it only takes the taps meant for the screen underneath.
    void Button_TouchMethod(eng::Node* sender);
    void rate_TouchMethod(eng::Node* sender);
    void cancel_TouchMethod(eng::Node* sender);

    eng::MenuItemImage* backdrop_item = nullptr;
    eng::Menu* backdrop_menu = nullptr;
    eng::Sprite* popup_sprite = nullptr;
    eng::Sprite* title_sprite = nullptr;
    eng::MenuItemImage* rate_item = nullptr;
    eng::Menu* rate_menu = nullptr;
    eng::MenuItemImage* cancel_item = nullptr;
    eng::Menu* cancel_menu = nullptr;

private:
    void close();
};
