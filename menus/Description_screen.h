// Description_screen: nine white lines about the game on a dark board over the main-menu
// background, and one pulsing button back to the main menu.
#pragma once

#include "scaffold/kit.h"
#include "scaffold/screen.h"

namespace eng {
class Label;
class Menu;
class MenuItemImage;
class Node;
class Sprite;
}  // namespace eng

class Description_screen : public Screen<Description_screen> {
public:
    static constexpr ScreenTraits traits{
        .class_name = "Description_screen", .route = ScreenRoute::description, .back = BackAction::main_menu};
    static constexpr int kLines = 9;

    bool init() override;
    void Home_clicked(eng::Node* sender);

    eng::Sprite* background = nullptr;
    /// The dark board behind the lines, so white text reads on the pale background.
    eng::Sprite* text_board = nullptr;
    /// Lines 1 to 9 from top to bottom, named text_lines[1] .. text_lines[9].
    kit::Numbered<eng::Label, kLines> text_lines;
    eng::MenuItemImage* home_item = nullptr;
    eng::Menu* home_menu = nullptr;
};
