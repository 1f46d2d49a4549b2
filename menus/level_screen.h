// level_screen: the hub between the main menu and the four activities. One tile per page on a strip
// that pages by 768; a tile tap bursts a particle where the player tapped and opens its level 1 s
// later. Level 3 stays locked (and opens the rate-us popup) until "chack_lock_level" holds 2.
#pragma once

#include <array>
#include <cstdint>

#include "scaffold/screen.h"

namespace eng {
class LayerColor;
class Menu;
class MenuItemImage;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace eng

class level_screen : public Screen<level_screen> {
public:
    static constexpr ScreenTraits traits{
        .class_name = "level_screen", .route = ScreenRoute::level_screen, .back = BackAction::main_menu};
    static constexpr int kLevels = 4;

    bool init() override;
    bool touch_began(eng::Touch& touch) override;
    void touch_moved(eng::Touch& touch) override;
    void touch_ended(eng::Touch& touch) override;

    void Home_clicked(eng::Node* sender);
    void next_clicked(eng::Node* sender);
    void previous_clicked(eng::Node* sender);
    /// Per frame until the store holds 2 under "chack_lock_level": then tile 3 shows unlocked.
    void lockopen(float dt);
    /// The burst for chosen_level at the latest touch (0.1 s after a tile tap).
    void particle(float dt);
    // The level openings, 1 s after a tile tap.
    void spa_replace(float dt);
    void makeup_replace(float dt);
    void dress_replace(float dt);
    void photoview_replace(float dt);

    /// World location of the latest touch (began, moved or ended). Hides ScreenBase::touch_location().
    eng::Vec2 touch_location;
    eng::Sprite* background = nullptr;
    eng::LayerColor* level_strip = nullptr;
    eng::Sprite* level_tile_1 = nullptr;
    eng::Sprite* level_tile_2 = nullptr;
    eng::Sprite* level_tile_3 = nullptr;
    eng::Sprite* level_tile_4 = nullptr;
    eng::Sprite* lock_sprite = nullptr;
    eng::Sprite* video_button = nullptr;
    eng::MenuItemImage* home_item = nullptr;
    eng::Menu* home_menu = nullptr;
    eng::MenuItemImage* next_item = nullptr;
    eng::Menu* next_menu = nullptr;
    eng::MenuItemImage* previous_item = nullptr;
    eng::Menu* previous_menu = nullptr;
    int32_t page_index = 0;    ///< 0 (level 1) to 3 (level 4)
    int32_t chosen_level = 0;  ///< the level whose tile was tapped last; 0 before any
    eng::ParticleSystem* level_particle = nullptr;

private:
    void page(int direction);
};
