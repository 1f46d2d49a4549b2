// Makeup_screen_playarea: level 2, a layered portrait made up from eight categories of items,
// picked on a paged bottom panel of category buttons and a paged side panel of thumbnails.
#pragma once

#include <array>

#include "scaffold/kit.h"
#include "scaffold/screen.h"

namespace eng {
class Menu;
class MenuItemImage;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace eng

/// One row of the category table (makeup/Makeup_screen_playarea.cpp).
struct MakeupCategory;

/// The thumbnails of one category, indexed by item number from 1, as many as its row's count.
using MakeupThumbs = kit::NumberedList<eng::Sprite>;

class Makeup_screen_playarea : public Screen<Makeup_screen_playarea> {
public:
    static constexpr ScreenTraits traits{.class_name = "Makeup_screen_playarea",
                                         .route = ScreenRoute::makeup,
                                         .back = BackAction::level_screen,
                                         .tall_phone_correction = true};

    bool init() override;
    /// Examines one touch against the panels and thumbnails; always claims it.
    bool touch_began(eng::Touch& touch) override;

    /// The praise after an item tap: locks input for 0.7 s, then a random sound and particle burst.
    void finel_particle(float dt);
    /// The rewarded-video button.
    void VideoADS_clicked(eng::Node* sender);

    // Paging state: bottom_page 1..3 (category pages), side_page 0 (items 1-5), 1 (items 6-10), ...
    // Neither is clamped: a second tap on a sliding page button steps it again.
    int bottom_page = 0;
    int side_page = 0;

    // Which category the side panel shows; at most one is 1.
    int lens_open = 0, eyelash_open = 0, eyeshadow_open = 0, hair_open = 0;
    int lips_open = 0, blusher_open = 0, earring_open = 0, necklace_open = 0;

    // Portrait layers, bottom to top.
    eng::Sprite* background = nullptr;
    eng::Sprite* eye_white = nullptr;
    eng::Sprite* lens_layer = nullptr;
    eng::Sprite* character = nullptr;
    eng::Sprite* eyeshadow_layer = nullptr;
    eng::Sprite* eyelash_layer = nullptr;
    eng::Sprite* necklace_layer = nullptr;
    eng::Sprite* earring_layer = nullptr;
    eng::Sprite* hair_layer = nullptr;
    eng::Sprite* lips_layer = nullptr;
    eng::Sprite* blusher_layer = nullptr;

    // Bottom panel and its category buttons (plain sprites, hit-tested by touch_began).
    eng::Sprite* bottom_panel_low = nullptr;
    eng::Sprite* bottom_panel_high = nullptr;
    eng::Sprite* bottom_next_button = nullptr;
    eng::Sprite* bottom_back_button = nullptr;
    eng::Sprite* lens_tab = nullptr;
    eng::Sprite* eyelash_tab = nullptr;
    eng::Sprite* eyeshadow_tab = nullptr;
    eng::Sprite* hair_tab = nullptr;
    eng::Sprite* lips_tab = nullptr;
    eng::Sprite* blusher_tab = nullptr;
    eng::Sprite* earring_tab = nullptr;
    eng::Sprite* necklace_tab = nullptr;

    // Side panel backdrop and its page buttons.
    eng::Sprite* side_panel = nullptr;
    eng::Sprite* side_next_button = nullptr;
    eng::Sprite* side_back_button = nullptr;

    MakeupThumbs lens_thumbs, eyelash_thumbs, eyeshadow_thumbs, hair_thumbs;
    MakeupThumbs lips_thumbs, blusher_thumbs, earring_thumbs, necklace_thumbs;

    /// The latest praise burst; earlier ones stay in the scene until it ends.
    eng::ParticleSystem* praise_particle = nullptr;
    eng::MenuItemImage* video_ad_button = nullptr;
    eng::Menu* video_ad_menu = nullptr;

private:
    void build_sprites();
    void build_thumbnails();
    void build_video_button();
    void step_bottom_page(int direction);
    void step_side_page(const kit::SidePageStep& step);
    void open_category(const MakeupCategory& opened);
    void send_away(const MakeupCategory& leaving, const MakeupCategory& opened);
    void apply_item(const MakeupCategory& category, int item);
};
