// Dressup_playarea: the girl, the six category buttons, the paged side panel of thumbnails and the
// hand-off to the photo view. Every layout number lives in the tables below; the routines after them
// only walk the tables.
#include "dressup/Dressup_playarea.h"

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/actions.h"
#include "engine/core/log.h"
#include "scaffold/kit.h"
#include "scaffold/praise.h"
#include "scaffold/settings_panels.h"
#include "scaffold/wardrobe.h"
#include "state/globals.h"

using D = Dressup_playarea;
using SpriteField = eng::Sprite* D::*;
using ThumbsField = D::Thumbs D::*;
using IntField = int D::*;
using Heights = std::span<const float>;  // design y of a category's items, from item 1
using kit::Column;                       // design y of one side page of items

using kit::hit;
using kit::play;
using kit::slide;

// ---- Categories ------------------------------------------------------------------------------------

/// The categories in the order of their rows.
enum Cat { kHair, kDress, kEarring, kNecklace, kBracelet, kShoes, kCats };

struct DressupCategory {
    Cat id;
    IntField open;
    SpriteField tab;
    ThumbsField thumbs;
    const char* thumbs_name;
    SpriteField layer;
    IntField count;
    IntField chosen;

    int32_t* hand_off;         // the global the finish button writes
    const char* hand_off_log;  // logged with the value written

    int items;                // thumbnails and layer images 1 to items
    const char* item_image;   // the layer's image for item n
    const char* thumb_image;  // the thumbnail of item n
    Heights entry;            // parked heights on entry, at x = kParkedX, one per item

    float tab_bounce;    // seconds of each half of the button's bounce
    float next_arrow_y;  // where the forward arrow lands when this category opens

    Column opened;  // items 1-5 on the panel column when the category opens
    // Paging forward: the new page's items onto the column, the page before off it; back: the same
    // with the page after.
    kit::SideSlide forward, back;
};

namespace {

constexpr float kEntryHair[] = {770, 605, 580, 480, 380, 280, 780, 680, 580, 480};
constexpr float kEntryOthers[] = {780, 680, 580, 480, 380, 280, 780, 680, 580, 480};

/// Where the thumbnails of every other category go when one opens, by item number (as long as the
/// longest category).
constexpr float kParkedByOther[] = {810, 710, 610, 510, 410, 310, 810, 710, 610, 510};

constexpr float kNextArrowY = 171.559189f;

// In the order a touch examines them (and the thumbnails are created).
constexpr DressupCategory kCategories[] = {
    {.id = kHair,
     .open = &D::hair_open,
     .tab = &D::hair_tab,
     .thumbs = &D::hair_thumbs,
     .thumbs_name = "hair_thumbs",
     .layer = &D::hair_layer,
     .count = &D::hair_count,
     .chosen = &D::hair_chosen,
     .hand_off = &pass_hair_count,
     .hand_off_log = "hair for photoview=%d",
     .items = 10,
     .item_image = wardrobe::kHairImage,
     .thumb_image = "Hair %d_Penal.png",
     .entry = kEntryHair,
     .tab_bounce = 0.5f,
     .next_arrow_y = kNextArrowY,
     .opened = {755, 650, 530, 400, 280},
     .forward = {.in = {740, 630, 540, 400, 280}, .out = {770, 605, 455, 295, 380}},
     .back = {.in = {750, 650, 530, 400, 280}, .out = {705, 590, 483, 381, 240}}},
    {.id = kDress,
     .open = &D::dress_open,
     .tab = &D::dress_tab,
     .thumbs = &D::dress_thumbs,
     .thumbs_name = "dress_thumbs",
     .layer = &D::dress_layer,
     .count = &D::dress_count,
     .chosen = &D::dress_chosen,
     .hand_off = &pass_dress_count,
     .hand_off_log = "dress for photoview=%d",
     .items = 10,
     .item_image = wardrobe::kDressImage,
     .thumb_image = "Dress %d_Penal.png",
     .entry = kEntryOthers,
     .tab_bounce = 0.2f,
     .next_arrow_y = 170.559189f,
     .opened = {750, 620, 495, 375, 255},
     .forward = {.in = {750, 620, 495, 375, 255}, .out = {800, 650, 524, 414, 265}},
     .back = {.in = {750, 620, 495, 375, 255}, .out = {800, 650, 524, 390, 265}}},
    {.id = kEarring,
     .open = &D::earring_open,
     .tab = &D::earring_tab,
     .thumbs = &D::earring_thumbs,
     .thumbs_name = "earring_thumbs",
     .layer = &D::earring_layer,
     .count = &D::earring_count,
     .chosen = &D::earring_chosen,
     .hand_off = &pass_earing_count,
     .hand_off_log = "earing for photoview=%d",
     .items = 10,
     .item_image = wardrobe::kEarringImage,
     .thumb_image = "Earing %d_Penal.png",
     .entry = kEntryOthers,
     .tab_bounce = 0.2f,
     .next_arrow_y = kNextArrowY,
     .opened = {750, 630, 515, 415, 300},
     .forward = {.in = {750, 630, 515, 415, 300}, .out = {780, 680, 580, 480, 380}},
     .back = {.in = {750, 630, 515, 415, 300}, .out = {280, 780, 680, 580, 480}}},
    {.id = kNecklace,
     .open = &D::necklace_open,
     .tab = &D::necklace_tab,
     .thumbs = &D::necklace_thumbs,
     .thumbs_name = "necklace_thumbs",
     .layer = &D::necklace_layer,
     .count = &D::necklace_count,
     .chosen = &D::necklace_chosen,
     .hand_off = &pass_neckles_count,
     .hand_off_log = "neckless for photoview=%d",
     .items = 10,
     .item_image = wardrobe::kNecklaceImage,
     .thumb_image = "neckless_panel_%d.png",
     .entry = kEntryOthers,
     .tab_bounce = 0.2f,
     .next_arrow_y = kNextArrowY,
     .opened = {730, 630, 530, 420, 300},
     .forward = {.in = {730, 630, 530, 420, 300}, .out = {780, 680, 580, 480, 380}},
     .back = {.in = {730, 630, 530, 420, 300}, .out = {780, 780, 680, 580, 480}}},
    {.id = kBracelet,
     .open = &D::bracelet_open,
     .tab = &D::bracelet_tab,
     .thumbs = &D::bracelet_thumbs,
     .thumbs_name = "bracelet_thumbs",
     .layer = &D::bracelet_layer,
     .count = &D::bracelet_count,
     .chosen = &D::bracelet_chosen,
     .hand_off = &pass_braclate_count,
     .hand_off_log = "braclate for photoview=%d",
     .items = 10,
     .item_image = wardrobe::kBraceletImage,
     .thumb_image = "Braclate %d_Penal.png",
     .entry = kEntryOthers,
     .tab_bounce = 0.2f,
     .next_arrow_y = kNextArrowY,
     .opened = {730, 620, 500, 370, 260},
     .forward = {.in = {730, 620, 500, 370, 260}, .out = {790, 650, 518, 376, 248}},
     .back = {.in = {730, 620, 500, 370, 260}, .out = {730, 620, 500, 370, 260}}},
    {.id = kShoes,
     .open = &D::shoes_open,
     .tab = &D::shoes_tab,
     .thumbs = &D::shoes_thumbs,
     .thumbs_name = "shoes_thumbs",
     .layer = &D::shoes_layer,
     .count = &D::shoes_count,
     .chosen = &D::shoes_chosen,
     .hand_off = &pass_shoes_count,
     .hand_off_log = "shoes for photoview=%d",
     .items = 10,
     .item_image = wardrobe::kShoesImage,
     .thumb_image = "Shoe_panel_%d.png",
     .entry = kEntryOthers,
     .tab_bounce = 0.2f,
     .next_arrow_y = kNextArrowY,
     .opened = {745, 610, 485, 365, 250},
     .forward = {.in = {725, 610, 485, 365, 260}, .out = {760, 610, 500, 375, 250}},
     .back = {.in = {740, 610, 485, 365, 250}, .out = {760, 610, 500, 375, 250}}},
};

constexpr bool categories_in_enum_order() {
    for (size_t i = 0; i < std::size(kCategories); ++i)
        if (kCategories[i].id != static_cast<Cat>(i)) return false;
    return std::size(kCategories) == kCats;
}
static_assert(categories_in_enum_order(), "kCategories has one row per Cat, in the order of the enum");

// Every category has a parked height on entry for each of its items, and kParkedByOther one for the
// items of the longest category.
constexpr bool heights_match_items() {
    for (const DressupCategory& c : kCategories)
        if (c.items < 1 || std::ssize(c.entry) != c.items || std::ssize(kParkedByOther) < c.items)
            return false;
    return true;
}
static_assert(heights_match_items(), "one height per item in every category's lists");

/// The order the finish button writes the hand-off globals in.
constexpr Cat kWriteOrder[] = {kDress, kHair, kEarring, kNecklace, kBracelet, kShoes};

// ---- Layout ----------------------------------------------------------------------------------------

/// What the girl wears on entry, bottom to top: dress 4, necklace 8, hair 8, earring 4, bracelet 10,
/// shoes 3. The bracelet layer sits above the side panel and the thumbnails.
constexpr wardrobe::Part<D> kStartOutfit[] = {
    {&D::shoes_layer, "shoes_layer", "Shoe 3_use.png", 460.873352f, 146.600174f, 0},
    {&D::dress_layer, "dress_layer", "Dress 4_Use.png", 398.974976f, 445.109894f, 5},
    {&D::necklace_layer, "necklace_layer", "Neckless-8_Use.png", 399.974976f, 793.539185f, 5},
    {&D::hair_layer, "hair_layer", "Hair-8_Use.png", 399.973328f, 875.403137f, 6},
    {&D::earring_layer, "earring_layer", "Earing-4_Use.png", 396.978241f, 876.401489f, 10},
    {&D::bracelet_layer, "bracelet_layer", "Braclate 10_Use.png", 395, 977, 500},
};

struct TabRow {
    SpriteField field;
    const char* name;
    const char* image;
    float start_y;  // slides in from x = kTabStartX
    float rest_y;   // at x = kTabX
};

constexpr TabRow kTabs[] = {
    {&D::dress_tab, "dress_tab", "Dress button.png", 750, 820},
    {&D::earring_tab, "earring_tab", "Earing Button.png", 600, 690},
    {&D::hair_tab, "hair_tab", "Hair Button.png", 470, 560},
    {&D::necklace_tab, "necklace_tab", "Neckless button.png", 340, 430},
    {&D::bracelet_tab, "bracelet_tab", "Braclate Button.png", 210, 300},
    {&D::shoes_tab, "shoes_tab", "Shoe_Buttoon.png", 80, 170},
};

constexpr float kTabStartX = -1500;
constexpr float kTabX = 70;
constexpr float kPanelX = 715;    // the thumbnail column on the side panel
constexpr float kParkedX = 1500;  // off-screen to the right
constexpr float kThumbScale = 0.6f;
constexpr float kThumbShrink = 0.5f;

constexpr float kTabSlide = 0.5f;
constexpr float kPanelSlide = 0.5f;  // the side panel and its arrows
constexpr float kThumbSlide = 0.8f;
constexpr float kBouncePart = 0.2f;
constexpr float kOpenLock = 1.0f;
constexpr float kPraiseLock = 1.0f;

constexpr int kPraiseZ = 25;
constexpr int kSettingsZ = 500;

constexpr kit::SidePanelLayout kSidePanel{
    .panel_open = {700, 500},
    .next_x = 726.437134f,
    .back_open = {1500, 820},
    .column_x = kPanelX,
    .panel_seconds = kPanelSlide,
    .thumb_seconds = kThumbSlide,
};

// Forward clicks, back taps.
constexpr kit::SidePageStep kForward{
    .direction = +1, .next_to = {1500, 170}, .back_to = {716, 839.46051f}, .sound = "click.mp3"};
constexpr kit::SidePageStep kBack{
    .direction = -1, .next_to = {726.437134f, kNextArrowY}, .back_to = {1500, 820}, .sound = "tap_sound.mp3"};

}  // namespace

// ---- Creation --------------------------------------------------------------------------------------

bool Dressup_playarea::init() {
    if (!prologue_layer()) return false;
    prologue_common();

    wardrobe::add_parts<D>(*this, wardrobe::kFixedGirl<D>);
    wardrobe::add_parts<D>(*this, kStartOutfit);
    build_tabs();
    build_side_panel();
    finish_button = wardrobe::add_sprite(this, "finish_button", "Next.png", {710, 960}, 0);
    // Drawn over the bracelet layer (same z, added later).
    add_child(Setting_Playarea::create(), kSettingsZ);

    register_touch_listener();
    kit::add_video_button(this, {200, 820}, video_ad_button, video_ad_menu,
                          [this](eng::Node* sender) { VideoADS_clicked(sender); });
    start_view_scale_poll();
    return true;
}

void Dressup_playarea::build_tabs() {
    for (const TabRow& row : kTabs) {
        eng::Sprite* tab = wardrobe::add_sprite(this, row.name, row.image, {kTabStartX, row.start_y}, 0);
        slide(tab, kTabSlide, kTabX, row.rest_y);
        this->*row.field = tab;
    }
}

void Dressup_playarea::build_side_panel() {
    side_panel = wardrobe::add_sprite(this, "side_panel", "Side-Penal.png", {kParkedX, 520}, 0, 1, 0.9f);
    side_next_button =
        wardrobe::add_sprite(this, "side_next_button", "dress_up_next_button.png", {kParkedX, 150}, 0);
    side_back_button =
        wardrobe::add_sprite(this, "side_back_button", "dress_up_back_button.png", {kParkedX, 905}, 0);

    for (const DressupCategory& c : kCategories) {
        Thumbs& thumbs = this->*c.thumbs;
        thumbs.resize(c.items);
        for (int n = 1; n <= c.items; ++n) {
            thumbs[n] = wardrobe::add_sprite(
                this, kit::indexed(c.thumbs_name, n).c_str(), kit::item_file(c.thumb_image, n),
                {kParkedX, c.entry[static_cast<size_t>(n - 1)]}, 0, kThumbScale, kThumbScale);
        }
    }
}

// ---- Touches ---------------------------------------------------------------------------------------

bool Dressup_playarea::touch_began(eng::Touch& touch) {
    // Every test sees the same point, whatever the tests before it did; nothing ends the walk early.
    const eng::Vec2 p = touch_point(touch);
    if (hit(finish_button, p)) hand_off();
    if (hit(side_next_button, p)) step_side_page(kForward);
    if (hit(side_back_button, p)) step_side_page(kBack);
    for (const DressupCategory& c : kCategories) {
        if (this->*c.open == 0 && hit(this->*c.tab, p)) open_category(c);
    }
    for (const DressupCategory& c : kCategories) {
        for (int n = 1; n <= c.items; ++n) {
            if (hit((this->*c.thumbs)[n], p)) choose_item(c, n);
        }
    }
    return true;
}

void Dressup_playarea::step_side_page(const kit::SidePageStep& step) {
    // side_page is not clamped: a second tap before the arrow has slid away overshoots, and then
    // nothing slides until a category button resets it.
    kit::step_side_page<D, DressupCategory>(*this, kCategories, kSidePanel, step);
}

void Dressup_playarea::open_category(const DressupCategory& opened) {
    kit::open_only<D, DressupCategory>(*this, kCategories, opened);
    lock_input(kOpenLock);
    play("tap_sound.mp3");
    (this->*opened.tab)
        ->run_action(
            eng::sequence(eng::scale_to(opened.tab_bounce, 0.9f), eng::scale_to(opened.tab_bounce, 1.0f)));
    side_page = 0;
    kit::open_side_panel(*this, kSidePanel, opened, opened.next_arrow_y, opened.opened);

    for (const DressupCategory& c : kCategories) {
        if (&c == &opened) continue;
        Thumbs& others = this->*c.thumbs;
        for (int n = 1; n <= c.items; ++n) slide(others[n], kThumbSlide, kParkedX, kParkedByOther[n - 1]);
    }
}

// ---- Items, praise, hand-off and the video button --------------------------------------------------

void Dressup_playarea::choose_item(const DressupCategory& c, int item) {
    this->*c.count = item;
    this->*c.chosen = 1;
    eng::Sprite* layer = this->*c.layer;
    effect_x = static_cast<int>(layer->position().x);
    effect_y = static_cast<int>(layer->position().y);
    count_item_pick();
    play("texture_change.mp3");
    const float ratio = (design_ratio_x + design_ratio_y) / 2;
    (this->*c.thumbs)[item]->run_action(eng::sequence(eng::scale_to(kBouncePart, kThumbShrink * ratio),
                                                      eng::scale_to(kBouncePart, kThumbScale * ratio)));
    layer->set_image(kit::item_file(c.item_image, item));
    finel_particle(0.1f);
}

void Dressup_playarea::finel_particle(float) {
    praise_particle = start_praise(*this, kPraiseLock);
    if (!praise_particle) return;
    // effect_x / effect_y are already in the layer's own units.
    praise_particle->set_position(static_cast<float>(effect_x), static_cast<float>(effect_y));
    praise_particle->set_scale(design_ratio_x, design_ratio_y);
    add_child(praise_particle, kPraiseZ);
}

void Dressup_playarea::hand_off() {
    for (const Cat i : kWriteOrder) {
        const DressupCategory& c = kCategories[i];
        if (this->*c.chosen != 1) continue;
        *c.hand_off = this->*c.count;
        eng::log(c.hand_off_log, *c.hand_off);
    }
    play("well_done.mp3");
    kit::go_to(ScreenRoute::photo);
}

void Dressup_playarea::VideoADS_clicked(eng::Node*) { kit::show_rewarded_video(*this); }
