// Dressup_playarea: the girl, the six category buttons, the paged side panel of thumbnails and the
// hand-off to the photo view. Every layout number lives in the tables below; the routines after them
// only walk the tables.
#include "dressup/Dressup_playarea.h"

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/actions.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "scaffold/menu_parts.h"
#include "scaffold/praise.h"
#include "scaffold/settings_panels.h"
#include "scaffold/wardrobe.h"
#include "state/globals.h"

using D = Dressup_playarea;
using SpriteField = eng::Sprite* D::*;
using ThumbsField = D::Thumbs D::*;
using IntField = int D::*;
using Heights = std::array<float, 10>;  // design y of items 1 to 10
using Column = std::array<float, 5>;    // design y of five consecutive items

using menus::play;

// ---- Categories ------------------------------------------------------------------------------------

struct DressupCategory {
    IntField open;
    SpriteField tab;
    ThumbsField thumbs;
    const char* thumbs_name;
    SpriteField layer;
    IntField count;
    IntField chosen;

    int32_t* hand_off;         // the global the finish button writes
    const char* hand_off_log;  // logged with the value written

    const char* item_image;   // the layer's image for item n
    const char* thumb_image;  // the thumbnail of item n
    Heights entry;            // parked heights on entry, at x = kParkedX

    float tab_bounce;    // seconds of each half of the button's bounce
    float next_arrow_y;  // where the forward arrow lands when this category opens

    // Heights on the panel column (x = kPanelX) ...
    Column opened;         // items 1-5 when the category opens
    Column paged_back;     // items 1-5 after paging back
    Column paged_forward;  // items 6-10 after paging forward
    // ... and off it (x = kParkedX) while the other page is shown.
    Column leave_forward;  // items 1-5 on paging forward
    Column leave_back;     // items 6-10 on paging back
};

namespace {

constexpr Heights kEntryHair{770, 605, 580, 480, 380, 280, 780, 680, 580, 480};
constexpr Heights kEntryOthers{780, 680, 580, 480, 380, 280, 780, 680, 580, 480};

/// Where the thumbnails of every other category go when one opens, by item number.
constexpr Heights kParkedByOther{810, 710, 610, 510, 410, 310, 810, 710, 610, 510};

constexpr float kNextArrowY = 171.559189f;

// In the order a touch examines them (and the thumbnails are created).
// clang-format off
constexpr DressupCategory kCategories[] = {
    {&D::hair_open, &D::hair_tab, &D::hair_thumbs, "hair_thumbs", &D::hair_layer, &D::hair_count, &D::hair_chosen,
     &pass_hair_count, "hair for photoview=%d", wardrobe::kHairImage, "Hair %d_Penal.png", kEntryHair,
     0.5f, kNextArrowY,
     {755, 650, 530, 400, 280}, {750, 650, 530, 400, 280}, {740, 630, 540, 400, 280},
     {770, 605, 455, 295, 380}, {705, 590, 483, 381, 240}},
    {&D::dress_open, &D::dress_tab, &D::dress_thumbs, "dress_thumbs", &D::dress_layer, &D::dress_count,
     &D::dress_chosen, &pass_dress_count, "dress for photoview=%d", wardrobe::kDressImage, "Dress %d_Penal.png",
     kEntryOthers, 0.2f, 170.559189f,
     {750, 620, 495, 375, 255}, {750, 620, 495, 375, 255}, {750, 620, 495, 375, 255},
     {800, 650, 524, 414, 265}, {800, 650, 524, 390, 265}},
    {&D::earring_open, &D::earring_tab, &D::earring_thumbs, "earring_thumbs", &D::earring_layer,
     &D::earring_count, &D::earring_chosen, &pass_earing_count, "earing for photoview=%d",
     wardrobe::kEarringImage, "Earing %d_Penal.png", kEntryOthers, 0.2f, kNextArrowY,
     {750, 630, 515, 415, 300}, {750, 630, 515, 415, 300}, {750, 630, 515, 415, 300},
     {780, 680, 580, 480, 380}, {280, 780, 680, 580, 480}},
    {&D::necklace_open, &D::necklace_tab, &D::necklace_thumbs, "necklace_thumbs", &D::necklace_layer,
     &D::necklace_count, &D::necklace_chosen, &pass_neckles_count, "neckless for photoview=%d",
     wardrobe::kNecklaceImage, "neckless_panel_%d.png", kEntryOthers, 0.2f, kNextArrowY,
     {730, 630, 530, 420, 300}, {730, 630, 530, 420, 300}, {730, 630, 530, 420, 300},
     {780, 680, 580, 480, 380}, {780, 780, 680, 580, 480}},
    {&D::bracelet_open, &D::bracelet_tab, &D::bracelet_thumbs, "bracelet_thumbs", &D::bracelet_layer,
     &D::bracelet_count, &D::bracelet_chosen, &pass_braclate_count, "braclate for photoview=%d",
     wardrobe::kBraceletImage, "Braclate %d_Penal.png", kEntryOthers, 0.2f, kNextArrowY,
     {730, 620, 500, 370, 260}, {730, 620, 500, 370, 260}, {730, 620, 500, 370, 260},
     {790, 650, 518, 376, 248}, {730, 620, 500, 370, 260}},
    {&D::shoes_open, &D::shoes_tab, &D::shoes_thumbs, "shoes_thumbs", &D::shoes_layer, &D::shoes_count,
     &D::shoes_chosen, &pass_shoes_count, "shoes for photoview=%d", wardrobe::kShoesImage, "Shoe_panel_%d.png",
     kEntryOthers, 0.2f, kNextArrowY,
     {745, 610, 485, 365, 250}, {740, 610, 485, 365, 250}, {725, 610, 485, 365, 260},
     {760, 610, 500, 375, 250}, {760, 610, 500, 375, 250}},
};
// clang-format on

enum Cat { kHair, kDress, kEarring, kNecklace, kBracelet, kShoes };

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

// ---- Paging ----------------------------------------------------------------------------------------

}  // namespace

struct SidePageStep {
    int direction;
    eng::Vec2 next_to, back_to;  // where the two arrows slide
    const char* sound;
    int lands_on;  // the page whose thumbnails slide in when side_page becomes it
    int first_in;  // item number of the first of the five that come onto the column
    Column DressupCategory::*in;
    int first_out;
    Column DressupCategory::*out;
};

namespace {

// clang-format off
constexpr SidePageStep kForward{+1, {1500, 170}, {716, 839.46051f}, "click.mp3",
                                1, 6, &DressupCategory::paged_forward, 1, &DressupCategory::leave_forward};
constexpr SidePageStep kBack{-1, {726.437134f, kNextArrowY}, {1500, 820}, "tap_sound.mp3",
                             0, 1, &DressupCategory::paged_back, 6, &DressupCategory::leave_back};
// clang-format on

// ---- Praise ----------------------------------------------------------------------------------------

struct PraiseRow {
    const char* log_line;
    const char* sound;
    const char* particle;
};

constexpr PraiseRow kPraise[] = {
    {"case1", "pretty.mp3", "like.plist"},
    {"case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
    {"case3", "Perfect.mp3", "dress.plist"},
};

bool hit(const eng::Node* node, eng::Vec2 p) { return node->bounding_box().contains(p); }

void slide(eng::Node* node, float seconds, float x, float y) {
    node->run_action(eng::move_to(seconds, design_point(x, y)));
}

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
    wardrobe::add_video_button(*this, {200, 820}, video_ad_button, video_ad_menu,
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
        for (int n = 1; n <= 10; ++n) {
            thumbs[n] = wardrobe::add_sprite(this, menus::indexed(c.thumbs_name, n).c_str(),
                                             wardrobe::item_file(c.thumb_image, n),
                                             {kParkedX, c.entry[n - 1]}, 0, kThumbScale, kThumbScale);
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
        for (int n = 1; n <= 10; ++n) {
            if (hit((this->*c.thumbs)[n], p)) choose_item(c, n);
        }
    }
    return true;
}

const DressupCategory* Dressup_playarea::open_category_row() const {
    for (const DressupCategory& c : kCategories) {
        if (this->*c.open == 1) return &c;
    }
    return nullptr;
}

void Dressup_playarea::step_side_page(const SidePageStep& step) {
    slide(side_next_button, kPanelSlide, step.next_to.x, step.next_to.y);
    slide(side_back_button, kPanelSlide, step.back_to.x, step.back_to.y);
    side_page += step.direction;
    play(step.sound);

    // side_page is not clamped: a second tap before the arrow has slid away overshoots, and then
    // nothing slides until a category button resets it.
    const DressupCategory* open = open_category_row();
    if (!open || side_page != step.lands_on) return;
    Thumbs& thumbs = this->*open->thumbs;
    const Column& in = open->*step.in;
    const Column& out = open->*step.out;
    for (int k = 0; k < 5; ++k) {
        slide(thumbs[step.first_in + k], kThumbSlide, kPanelX, in[k]);
        slide(thumbs[step.first_out + k], kThumbSlide, kParkedX, out[k]);
    }
}

void Dressup_playarea::open_category(const DressupCategory& opened) {
    for (const DressupCategory& c : kCategories) this->*c.open = &c == &opened ? 1 : 0;
    lock_input(kOpenLock);
    play("tap_sound.mp3");
    (this->*opened.tab)
        ->run_action(
            eng::sequence(eng::scale_to(opened.tab_bounce, 0.9f), eng::scale_to(opened.tab_bounce, 1.0f)));
    side_page = 0;

    slide(side_panel, kPanelSlide, 700, 500);
    slide(side_next_button, kPanelSlide, 726.437134f, opened.next_arrow_y);
    slide(side_back_button, kPanelSlide, 1500, 820);

    Thumbs& thumbs = this->*opened.thumbs;
    for (int n = 1; n <= 5; ++n) slide(thumbs[n], kThumbSlide, kPanelX, opened.opened[n - 1]);

    for (const DressupCategory& c : kCategories) {
        if (&c == &opened) continue;
        Thumbs& others = this->*c.thumbs;
        for (int n = 1; n <= 10; ++n) slide(others[n], kThumbSlide, kParkedX, kParkedByOther[n - 1]);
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
    layer->set_image(wardrobe::item_file(c.item_image, item));
    finel_particle(0.1f);
}

void Dressup_playarea::finel_particle(float) {
    lock_input(kPraiseLock);
    // The game's own random source, not the C library's arc4random that <cstdlib> declares under the
    // same name: only the engine's source can be seeded and scripted.
    const PraiseRow& praise = kPraise[eng::Random::instance().next() % 3];
    eng::log("%s", praise.log_line);
    play(praise.sound);
    praise_particle = eng::make<eng::ParticleSystem>(praise.particle);
    if (!praise_particle) return;
    praise_particle->set_name("praise_particle");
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
    menus::go_to(&ScreenRoutes::photo);
}

void Dressup_playarea::VideoADS_clicked(eng::Node*) { wardrobe::show_rewarded_video(*this); }
