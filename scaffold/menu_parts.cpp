// Builders shared by the menu screens.
#include "scaffold/menu_parts.h"

#include <vector>

#include "engine/core/actions.h"
#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "scaffold/design.h"

namespace menus {

// Reads the director's window size on each call and caches nothing, so a 1536 x 2048 window gives
// {2, 2} and a 384 x 1024 one {0.5, 1}.
eng::Vec2 window_ratios() {
    const eng::Size w = eng::Director::instance().window_size();
    return {w.width / 768, w.height / 1024};
}

// Only the position is converted from design space; the scale is applied as given, so callers must
// work any window ratio into it themselves.
eng::Sprite* add_sprite(eng::Node* parent, const char* name, const char* image, eng::Vec2 design,
                        eng::Vec2 scale, int z) {
    eng::Sprite* sprite = eng::make<eng::Sprite>(std::string(image));
    sprite->set_name(name);
    sprite->set_position(design_point(design.x, design.y));
    sprite->set_scale(scale.x, scale.y);
    parent->add_child(sprite, z);
    return sprite;
}

// The button comes back unattached: it shows up once add_menu wraps it in a menu and adds that to
// a parent.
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
    // The menu takes the design position, not the item, which keeps its own place inside the menu.
    menu->set_position(design_point(design.x, design.y));
    parent->add_child(menu, z);
    return menu;
}

// Both targets are absolute scales, so the first round starts from the node's current scale and a
// full cycle lasts twice `seconds`.
eng::Action* pulse_forever(float seconds, float first, float second) {
    return eng::repeat_forever(eng::sequence(eng::scale_to(seconds, first), eng::scale_to(seconds, second)));
}

eng::Action* sway_forever(float seconds, float first, float second) {
    return eng::repeat_forever(
        eng::sequence(eng::rotate_to(seconds, first), eng::rotate_to(seconds, second)));
}

eng::Action* frames_forever(const char* stem, int count, float per_frame) {
    std::vector<std::string> frames;
    // `count` must not be negative: the cast would turn it into a huge size and reserve would
    // throw.
    frames.reserve(static_cast<size_t>(count));
    // File numbers start at 1: stem "a" with count 3 gives a1.png, a2.png, a3.png.
    for (int i = 1; i <= count; ++i) frames.push_back(std::string(stem) + std::to_string(i) + ".png");
    return eng::repeat_forever(eng::animate(std::move(frames), per_frame));
}

void go_to(ScreenRoutes::Factory ScreenRoutes::*route) {
    // The factory is tested before it is called, so an unfilled route leaves the running scene
    // alone.
    if (ScreenRoutes::Factory factory = screen_routes().*route) replace_scene(factory());
}

void play(const char* sound) { eng::Audio::instance().play_effect(sound); }

std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

}  // namespace menus
