// HelloWorld: the main menu. Play leads to level selection; it also offers a rewarded video, the
// description screen, the page link and the main-menu settings panel.
#pragma once

#include "scaffold/screen.h"

namespace eng {
class Menu;
class MenuItemImage;
class Node;
class Sprite;
}  // namespace eng

class HelloWorld : public Screen<HelloWorld> {
public:
    static constexpr ScreenTraits traits{
        .class_name = "HelloWorld", .route = ScreenRoute::main_menu, .back = BackAction::exit_dialog};

    /// The window size is read at each use here: the win_size fields stay zero.
    bool init() override;
    /// Play and the video button are plain sprites tested here; every touch is claimed.
    bool touch_began(eng::Touch& touch) override;

    void Desc_clicked(eng::Node* sender);
    void Facebook_clicked(eng::Node* sender);
    /// One second after creation: the host's more-games offer, then the back key starts working.
    void set_keypad_enable(float dt);

    eng::Sprite* background = nullptr;
    eng::Sprite* title = nullptr;
    eng::Sprite* character = nullptr;
    eng::Sprite* play_button = nullptr;
    eng::Sprite* video_button = nullptr;
    eng::MenuItemImage* description_item = nullptr;
    eng::Menu* description_menu = nullptr;
    eng::MenuItemImage* page_item = nullptr;
    eng::Menu* page_menu = nullptr;
};
