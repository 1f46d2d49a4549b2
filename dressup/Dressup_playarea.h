// Level 3, the dress-up: six categories of items put on the girl, then handed to the photo view.
#pragma once

#include <array>

#include "engine/core/menu.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "scaffold/kit.h"
#include "scaffold/screen.h"
#include "scaffold/wardrobe.h"

/// One row of the category table (dressup/Dressup_playarea.cpp).
struct DressupCategory;

/// The girl's fields (character, eye_white, ..., dress_layer, shoes_layer) come from GirlLayers.
class Dressup_playarea : public Screen<Dressup_playarea>, public wardrobe::GirlLayers {
public:
    static constexpr ScreenTraits traits{.class_name = "Dressup_playarea",
                                         .route = ScreenRoute::dressup,
                                         .back = BackAction::level_screen,
                                         .tall_phone_correction = true};

    /// A category's thumbnails, by item number from 1, as many as its row's count.
    using Thumbs = kit::NumberedList<eng::Sprite>;

    bool init() override;
    /// Examines one touch against every button and thumbnail in a fixed order; always claims it.
    bool touch_began(eng::Touch& touch) override;

    void VideoADS_clicked(eng::Node* sender);
    /// The praise after an item choice: locks input for 1 s, then a random sound and particle burst.
    void finel_particle(float dt);

    // Which category's thumbnails the side panel shows (at most one is 1).
    int hair_open = 0, earring_open = 0, necklace_open = 0, dress_open = 0, bracelet_open = 0, shoes_open = 0;
    /// 0: items 1-5 shown, 1: items 6-10, ... (not held to the pages: quick taps on an arrow go further).
    int side_page = 0;

    eng::Sprite* background = nullptr;
    eng::Sprite* finish_button = nullptr;
    eng::Sprite* hair_tab = nullptr;
    eng::Sprite* earring_tab = nullptr;
    eng::Sprite* necklace_tab = nullptr;
    eng::Sprite* dress_tab = nullptr;
    eng::Sprite* bracelet_tab = nullptr;
    eng::Sprite* shoes_tab = nullptr;
    eng::MenuItemImage* video_ad_button = nullptr;
    eng::Menu* video_ad_menu = nullptr;

    eng::Sprite* side_panel = nullptr;
    eng::Sprite* side_next_button = nullptr;
    eng::Sprite* side_back_button = nullptr;

    Thumbs hair_thumbs{}, earring_thumbs{}, necklace_thumbs{}, dress_thumbs{}, bracelet_thumbs{},
        shoes_thumbs{};

    /// Where the next praise effect appears, in the layer's coordinates.
    int effect_x = 0, effect_y = 0;
    eng::ParticleSystem* praise_particle = nullptr;

    /// The item last chosen in each category.
    int dress_count = 0, hair_count = 0, necklace_count = 0, earring_count = 0, bracelet_count = 0,
        shoes_count = 0;
    /// 1 once something of that category was chosen in this visit: only those are handed off.
    int dress_chosen = 0, hair_chosen = 0, necklace_chosen = 0, earring_chosen = 0, bracelet_chosen = 0,
        shoes_chosen = 0;

private:
    void build_tabs();
    void build_side_panel();
    void open_category(const DressupCategory& opened);
    void step_side_page(const kit::SidePageStep& step);
    void choose_item(const DressupCategory& c, int item);
    void hand_off();
};
