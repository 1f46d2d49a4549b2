// The screen kit (see kit.h).
#include "scaffold/kit.h"

#include <vector>

#include "bridge/AdmobHelper.h"
#include "engine/core/actions.h"
#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "scaffold/design.h"

namespace kit {

namespace {
// Seconds that input stays locked after a tap on the video button. It equals kVideoPulse, but the
// two are independent: that one times each half of the pulse, so a full cycle takes 1.6 s.
constexpr float kVideoLock = 0.8f;
constexpr float kVideoPulse = 0.8f;
constexpr int kVideoZ = 100;
}  // namespace

std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

std::string item_file(const char* pattern, int n) {
    std::string file(pattern);
    // Only the first "%d" is replaced, and a pattern without one comes back unchanged: "hat%d.png"
    // with 12 gives "hat12.png".
    if (const size_t at = file.find("%d"); at != std::string::npos) file.replace(at, 2, std::to_string(n));
    return file;
}

eng::Sprite* add_sprite(eng::Node* parent, const char* name, const char* image, eng::Vec2 design,
                        eng::Vec2 scale, int z) {
    eng::Sprite* sprite = eng::make<eng::Sprite>(std::string(image));
    sprite->set_name(name);
    sprite->set_position(design_point(design.x, design.y));
    // Unlike the position, the scale is applied as given, so the caller must already have
    // multiplied in the window ratios.
    sprite->set_scale(scale.x, scale.y);
    parent->add_child(sprite, z);
    return sprite;
}

eng::MenuItemImage* make_button(const char* name, const char* image, int tag, float scale,
                                eng::MenuItemImage::Callback on_tap) {
    eng::MenuItemImage* item =
        eng::make<eng::MenuItemImage>(std::string(image), std::string(image), std::move(on_tap));
    item->set_name(name);
    item->set_tag(tag);
    item->set_scale(scale);
    return item;
}

eng::Menu* add_menu(eng::Node* parent, const char* name, eng::MenuItemImage* item, eng::Vec2 design, int z) {
    eng::Menu* menu = eng::make<eng::Menu>(item);
    menu->set_name(name);
    // The menu is placed, not the item inside it, so a button is moved by moving its menu.
    menu->set_position(design_point(design.x, design.y));
    parent->add_child(menu, z);
    return menu;
}

eng::Action* pulse_forever(float seconds, float first, float second) {
    // Both targets are absolute, so the node's own scale matters only as the start of the very
    // first leg.
    return eng::repeat_forever(eng::sequence(eng::scale_to(seconds, first), eng::scale_to(seconds, second)));
}

eng::Action* sway_forever(float seconds, float first, float second) {
    return eng::repeat_forever(
        eng::sequence(eng::rotate_to(seconds, first), eng::rotate_to(seconds, second)));
}

eng::Action* frames_forever(const char* stem, int count, float per_frame) {
    std::vector<std::string> frames;
    // A negative count would turn into a huge size here, so count must be 0 or more.
    frames.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) frames.push_back(std::string(stem) + std::to_string(i) + ".png");
    return eng::repeat_forever(eng::animate(std::move(frames), per_frame));
}

void play(const char* sound) { eng::Audio::instance().play_effect(sound); }

void add_video_button(eng::Node* parent, eng::Vec2 design, eng::MenuItemImage*& button, eng::Menu*& menu,
                      eng::MenuItemImage::Callback on_tap) {
    // Written straight into the caller's field, and needed before the menu that wraps it. In a 320
    // x 568 window the starting scale is about 0.49.
    button = make_button("video_ad_button", "video_ads_button.png", 1, design_scale(), std::move(on_tap));
    // Absolute scales: after its first shrink the button pulses between 0.9 and 1 whatever the window.
    button->run_action(pulse_forever(kVideoPulse, 0.9f, 1.0f));
    menu = add_menu(parent, "video_ad_menu", button, design, kVideoZ);
}

void show_rewarded_video(ScreenBase& screen) {
    play("click.mp3");
    AdmobHelper::showVideo();
    // The lock covers the whole game, and the timer that lifts it belongs to `screen`.
    screen.lock_input(kVideoLock);
}

bool hit(const eng::Node* node, eng::Vec2 p) { return node && node->bounding_box().contains(p); }

void place(eng::Node* node, float x, float y) {
    if (node) node->set_position(design_point(x, y));
}

void slide(eng::Node* node, float seconds, float x, float y) {
    // The target is converted once, at the call: x 1500 in a 320-wide window becomes 625, beyond
    // the right edge.
    if (node) node->run_action(eng::move_to(seconds, design_point(x, y)));
}

}  // namespace kit
