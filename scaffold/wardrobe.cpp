// Builders shared by the dress-up scene and the photo view.
#include "scaffold/wardrobe.h"

#include "bridge/AdmobHelper.h"
#include "scaffold/menu_parts.h"
#include "scaffold/screen.h"

namespace wardrobe {

namespace {
constexpr float kVideoLock = 0.8f;
constexpr float kVideoPulse = 0.8f;
constexpr int kVideoZ = 100;
}  // namespace

std::string item_file(const char* pattern, int n) {
    std::string file(pattern);
    if (const size_t at = file.find("%d"); at != std::string::npos) file.replace(at, 2, std::to_string(n));
    return file;
}

eng::Sprite* add_sprite(eng::Node* parent, const char* name, const std::string& image, eng::Vec2 design,
                        int z, float sx, float sy) {
    const eng::Vec2 ratio = menus::window_ratios();
    return menus::add_sprite(parent, name, image.c_str(), design, {sx * ratio.x, sy * ratio.y}, z);
}

void add_video_button(ScreenBase& screen, eng::Vec2 design, eng::MenuItemImage*& button, eng::Menu*& menu,
                      eng::MenuItemImage::Callback on_tap) {
    button =
        menus::make_button("video_ad_button", "video_ads_button.png", 1, design_scale(), std::move(on_tap));
    // Absolute scales: after its first shrink the button pulses between 0.9 and 1 whatever the window.
    button->run_action(menus::pulse_forever(kVideoPulse, 0.9f, 1.0f));
    menu = menus::add_menu(&screen, "video_ad_menu", button, design, kVideoZ);
}

void show_rewarded_video(ScreenBase& screen) {
    menus::play("click.mp3");
    AdmobHelper::showVideo();
    screen.lock_input(kVideoLock);
}

}  // namespace wardrobe
