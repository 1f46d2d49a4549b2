// Small builders shared by the menu screens and the settings panels: named sprites and one-button
// menus placed in the design space, and the repeated pulses and frame loops they run.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/core/menu.h"
#include "scaffold/screen.h"

namespace eng {
class Action;
class Node;
class Sprite;
}  // namespace eng

namespace menus {

/// W / 768 and H / 1024 read from the director now (screens that keep no window-size fields).
eng::Vec2 window_ratios();

/// A sprite of `image` named `name`, at design point `design`, scaled (sx, sy), added at z.
eng::Sprite* add_sprite(eng::Node* parent, const char* name, const char* image, eng::Vec2 design,
                        eng::Vec2 scale, int z = 0);

/// An image button showing `image` for both states, named `name`, with `tag` and uniform `scale`.
eng::MenuItemImage* make_button(const char* name, const char* image, int tag, float scale,
                                eng::MenuItemImage::Callback on_tap);
/// A menu named `name` holding `item`, at design point `design`, added to `parent` at z.
eng::Menu* add_menu(eng::Node* parent, const char* name, eng::MenuItemImage* item, eng::Vec2 design, int z);

/// Repeated for ever: scale-to `first` over `seconds`, then scale-to `second` over `seconds`.
eng::Action* pulse_forever(float seconds, float first, float second);
/// Repeated for ever: rotate-to `first` over `seconds`, then rotate-to `second` over `seconds`.
eng::Action* sway_forever(float seconds, float first, float second);
/// Repeated for ever: "<stem>1.png" to "<stem><count>.png", `per_frame` seconds each.
eng::Action* frames_forever(const char* stem, int count, float per_frame);

/// Replaces the running scene with a new scene of the screen behind `route` (nothing while the
/// route is empty).
void go_to(ScreenRoutes::Factory ScreenRoutes::*route);

/// One sound effect at pitch 1, pan 0, gain 1.
void play(const char* sound);

/// "name[i]" for the i-th node of an array field.
std::string indexed(const char* name, int i);

}  // namespace menus
