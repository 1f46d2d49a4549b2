// Description_screen: the text is drawn at its own font sizes, never scaled; only its positions
// follow the window.
#include "menus/Description_screen.h"

#include <algorithm>

#include "bridge/AdmobHelper.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "scaffold/kit.h"

namespace {

// Shows a fixed page of text over a background image, with one button that leads back to the main
// menu. init() builds it in a single pass: background, board, one label for each row of kText,
// then the button, whose callback calls Home_clicked(). Touch and keyboard input are switched on
// after that, once everything they could act on exists. Nothing changes afterwards apart from the
// button's endless pulse.
struct Line {
    const char* text;
    float font_size;
    float design_y;
};

// Rows are 70 apart, from 750 down to 190, so their middle is (750 + 190) / 2 = 470, the height of
// the board. Moving the first or last line means moving kBoardDesignY too.
constexpr Line kText[Description_screen::kLines] = {
    {"Vantaris Is Waiting For you", 45, 750},
    {"Dear Girls are you waiting for Zudori Vantaris", 45, 680},
    {"Everyone likes to dress,dressup,makeup", 45, 610},
    {"Every girl like spa makeup and Dressup", 45, 540},
    {"And Enjoy this Zudori Vantaris Makeup", 45, 470},
    {"Like Vantaris Makeup and Dressupup", 45, 400},
    {"With Amazing Christmas Accessories And", 44, 330},
    {"Costumes And Ready to look like a", 45, 260},
    {"Zudori Vantaris", 45, 190},
};
// Too many rows already fail to compile, but too few would leave the remaining entries with null
// text, which init() would turn into a std::string. This catches that case.
static_assert(std::all_of(std::begin(kText), std::end(kText),
                          [](const Line& l) { return l.text != nullptr; }),
              "kText has a row for each of the kLines lines");

constexpr const char* kFont = "fonts/Marker Felt.ttf";
// Shared by the board and the labels, which keeps them on one vertical axis.
constexpr float kLineDesignX = 375.014343f;
// The dark board the white lines are written on, centred on them. The text keeps its size on every
// window, so the board keeps its width; its height follows the lines' spacing.
constexpr float kBoardDesignY = 470.0f;
constexpr eng::Color3B kWhite{255, 255, 255};
constexpr int kHomeZ = 100;

}  // namespace

bool Description_screen::init() {
    if (!prologue_layer()) return false;
    prologue_common();
    AdmobHelper::AppLovin_FullAd();

    background =
        kit::add_sprite(this, "background", "main_bg.png", {384, 512}, {design_ratio_x, design_ratio_y});
    text_board = kit::add_sprite(this, "text_board", "Description_board.png", {kLineDesignX, kBoardDesignY},
                                 {1, design_ratio_y});
    // Labels are numbered from 1 and kText from 0, hence the i - 1 below.
    for (int i = 1; i <= kLines; ++i) {
        const Line& line = kText[i - 1];
        eng::Label* label = eng::make<eng::Label>(std::string(line.text), std::string(kFont), line.font_size,
                                                  eng::Size{}, eng::TextAlign::left, eng::TextVAlign::top);
        label->set_name(kit::indexed("text_lines", i));
        label->set_text_color(kWhite);
        label->set_position(design_point(kLineDesignX, line.design_y));
        add_child(label, 0);
        text_lines[i] = label;
    }

    home_item = kit::make_button("home_item", "Description.png", 1, design_scale(),
                                 [this](eng::Node* sender) { Home_clicked(sender); });
    home_item->run_action(kit::pulse_forever(0.7f, 1.0f, 1.1f));
    home_menu = kit::add_menu(this, "home_menu", home_item, {75.506287f, 940.273621f}, kHomeZ);

    register_touch_listener();
    set_keyboard_enabled(true);
    start_view_scale_poll();
    return true;
}

void Description_screen::Home_clicked(eng::Node*) {
    kit::play("play_btn.mp3");
    kit::go_to(ScreenRoute::main_menu);
}
