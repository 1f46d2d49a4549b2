// photo_view_playarea: the girl composed from the dress-up's hand-off, the background cycle, the camera
// and the completion popup with its sharing buttons. Layout numbers live in the tables; the routines
// below only walk them.
#include "photo/photo_view_playarea.h"

#include <cstdint>
#include <string>

#include "bridge/AdmobHelper.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/render.h"  // complete type for the target's drawing context
#include "engine/core/render_target.h"
#include "scaffold/kit.h"
#include "scaffold/settings_panels.h"
#include "scaffold/wardrobe.h"
#include "state/globals.h"

using P = photo_view_playarea;
using kit::play;

namespace {

/// One item layer, its image chosen by the hand-off global the dress-up wrote.
struct ItemLayerRow {
    eng::Sprite* P::*field;
    const char* name;
    const int32_t* global;
    const char* pattern;
    /// Shown instead of item 10 (0: item 10 is shown as it is).
    int shown_for_ten;
    float x, y;  // design point
    int z;
};

/// Bottom to top. Item 10 of the dress is "nothing chosen": the dress the dress-up starts with (4)
/// is shown instead. The dress stands a little right of where the dress-up draws it.
// clang-format off
const ItemLayerRow kItemLayers[] = {
    {&P::shoes_layer, "shoes_layer", &pass_shoes_count, wardrobe::kShoesImage, 0, 460.873352f, 146.600174f, 0},
    {&P::dress_layer, "dress_layer", &pass_dress_count, wardrobe::kDressImage, 4, 401.970062f, 445.103302f, 5},
    {&P::necklace_layer, "necklace_layer", &pass_neckles_count, wardrobe::kNecklaceImage, 0,
     399.974976f, 793.539185f, 5},
    {&P::hair_layer, "hair_layer", &pass_hair_count, wardrobe::kHairImage, 0, 399.973328f, 875.403137f, 6},
    {&P::earring_layer, "earring_layer", &pass_earing_count, wardrobe::kEarringImage, 0,
     396.978241f, 876.401489f, 10},
    {&P::bracelet_layer, "bracelet_layer", &pass_braclate_count, wardrobe::kBraceletImage, 0, 395, 977, 500},
};
// clang-format on

/// One button of the completion popup, alone in its menu.
struct PopupButtonRow {
    eng::MenuItemImage* P::*button;
    eng::Menu* P::*menu;
    const char* button_name;
    const char* menu_name;
    const char* image;
    void (P::*handler)(eng::Node*);
    float scale;  // times each axis's ratio
    float x, y;   // design point of the menu
    int z;
};

/// In the order they are added: the dimmer first, under everything else of the popup.
// clang-format off
constexpr PopupButtonRow kPopupButtons[] = {
    {&P::dimmer_button, &P::dimmer_menu, "dimmer_button", "dimmer_menu",
     "black_bg.png", &P::complete_bg, 10, 384, 512, 0},
    {&P::level_button, &P::level_menu, "level_button", "level_menu",
     "Menu-Button.png", &P::level, 0.8f, 100, 900, 0},
    {&P::facebook_button, &P::facebook_menu, "facebook_button", "facebook_menu",
     "FaceBook_sharing.png", &P::facebook, 0.8f, 260, 280, 500},
    {&P::popup_video_button, &P::popup_video_menu, "popup_video_button", "popup_video_menu",
     "video_ads_button.png", &P::VideoAd, 0.8f, 390, 280, 500},
    {&P::twitter_button, &P::twitter_menu, "twitter_button", "twitter_menu",
     "Twitter_sharing.png", &P::Twitter, 0.8f, 510, 280, 500},
    {&P::close_button, &P::close_menu, "close_button", "close_menu",
     "Setting_close.png", &P::Cancle_popup, 0.5f, 610, 950, 0},
};
// clang-format on

constexpr const char* kBackgroundImage = "Background-%d.png";
constexpr int kBackgroundCount = 5;
constexpr float kBackgroundLock = 0.8f;
constexpr float kPressedScale = 0.9f;
constexpr int kBurstZ = 5;
constexpr int kPanelZ = 10;
constexpr int kPopupZ = 10;
constexpr int kPopupContentZ = 500;
constexpr uint8_t kDimmerOpacity = 150;

// The picture: the design size in pixels, whatever the window.
constexpr int kPictureWidth = 768;
constexpr int kPictureHeight = 1024;
constexpr const char* kPictureFile = "Image_Save.png";

constexpr float kPopupStep = 0.2f;

using kit::hit;

/// Grows to 1.1, shrinks to 0.9, then settles on `last` (1 to open, 0 to close).
eng::Action* popup_bounce(float last) {
    return eng::sequence(eng::delay(0), eng::scale_to(kPopupStep, 1.1f), eng::scale_to(kPopupStep, 0.9f),
                         eng::scale_to(kPopupStep, last));
}

}  // namespace

// ---- Creation --------------------------------------------------------------------------------------

bool photo_view_playarea::init() {
    if (!prologue_layer()) return false;
    prologue_common();

    wardrobe::add_parts<P>(*this, wardrobe::kFixedGirl<P>);
    for (const ItemLayerRow& row : kItemLayers) {
        const int item =
            (*row.global == kNothingChosen && row.shown_for_ten) ? row.shown_for_ten : *row.global;
        this->*row.field =
            wardrobe::add_sprite(this, row.name, kit::item_file(row.pattern, item), {row.x, row.y}, row.z);
    }
    camera_button = wardrobe::add_sprite(this, "camera_button", "Camera-Button.png", {85, 750}, 0);
    bg_change_button = wardrobe::add_sprite(this, "bg_change_button", "Bg-Change-Button.png", {85, 600}, 0);

    Setting_Playarea1 = Setting_Playarea::create();
    add_child(Setting_Playarea1, kPanelZ);

    popup_layer = eng::make<eng::Layer>();
    popup_layer->set_name("popup_layer");
    add_child(popup_layer, kPopupZ);
    popup_layer->set_scale(0);

    register_touch_listener();
    kit::add_video_button(this, {700.430603f, 968.23061f}, video_ad_button, video_ad_menu,
                          [this](eng::Node* sender) { VideoADS_clicked(sender); });
    start_view_scale_poll();
    return true;
}

photo_view_playarea::~photo_view_playarea() {
    // The global names the panel of the photo view on screen; a newer photo view has replaced it
    // already when this one goes, so only our own panel is forgotten.
    if (Setting_Playarea1 && Setting_Playarea1->parent() == this) Setting_Playarea1 = nullptr;
}

// ---- Touches ---------------------------------------------------------------------------------------

bool photo_view_playarea::touch_began(eng::Touch& touch) {
    const eng::Vec2 p = touch_point(touch);
    if (hit(bg_change_button, p)) change_background();
    if (hit(camera_button, p)) take_picture();
    return true;
}

void photo_view_playarea::change_background() {
    lock_input(kBackgroundLock);
    play("texture_change.mp3");
    bg_change_button->set_scale(kPressedScale);
    const std::string shown = background->image();
    ++bg_index;
    background->set_image(kit::item_file(kBackgroundImage, bg_index));

    bg_particle = eng::make<eng::ParticleSystem>("Complete_Star_Blue_Particle.plist");
    if (bg_particle) {
        bg_particle->set_name("bg_particle");
        bg_particle->set_position(design_point(384, 512));
        bg_particle->set_scale(design_ratio_x, design_ratio_y);
        add_child(bg_particle, kBurstZ);
    }
    if (bg_index >= kBackgroundCount) bg_index = 0;
    // A background stays only while it is shown or next: the one the view started on (the dress-up's)
    // never comes back, and a cycle's image is asked for again below when its turn comes round.
    done_with_images({shown});
    // The next change shows a big image: it is decoded while the player looks at this one.
    expect_images({kit::item_file(kBackgroundImage, bg_index + 1)});
}

void photo_view_playarea::take_picture() {
    AdmobHelper::AppLovin_FullAd();
    if (Setting_Playarea1 && Setting_Playarea1->is_open)
        Setting_Playarea1->panel_clicked(Setting_Playarea1->toggle_item);
    play("camera_Click.wav");
    // Next tick, so the panel's fold has started and the popup is built outside the touch. Input
    // stays open.
    schedule_once(&P::complete_popup, 0);
}

// ---- The picture and the popup ---------------------------------------------------------------------

void photo_view_playarea::complete_popup(float) {
    // Not part of the scene: it lives until the frame ends; the queued save and the snapshot keep
    // its picture.
    eng::RenderTarget* target = eng::make<eng::RenderTarget>(kPictureWidth, kPictureHeight);
    if (!target) return;

    // The scene's own buttons stay out of the picture.
    eng::Node* hidden[] = {camera_button, bg_change_button, Setting_Playarea1};
    for (eng::Node* n : hidden)
        if (n) n->set_visible(false);
    target->begin();
    target->visit(this);
    target->end();
    for (eng::Node* n : hidden)
        if (n) n->set_visible(true);
    target->save_png(kPictureFile);

    // A second camera tap before the popup has grown under the finger builds it again: the earlier
    // picture and frame go, or closing would leave them behind in the popup.
    remove_picture();

    const eng::Size win = eng::Director::instance().window_size();
    snapshot = eng::make<eng::Sprite>(target->texture());
    snapshot->set_name("snapshot");
    snapshot->set_flipped_y(true);
    // (k * W) / 768, in this order: the picture's scale as the popup has always computed it.
    snapshot->set_scale(0.5f * win.width / kDesignSize.width, 0.68f * win.height / kDesignSize.height);
    snapshot->set_position(384, 540);
    popup_layer->add_child(snapshot, kPopupContentZ);

    phone_frame = eng::make<eng::Sprite>(std::string("IPhone_6S_Rose_Gold.png"));
    phone_frame->set_name("phone_frame");
    phone_frame->set_scale(0.55f * design_ratio_x, 0.55f * design_ratio_y);
    phone_frame->set_position(384, 550);
    popup_layer->add_child(phone_frame, kPopupContentZ);

    popup_layer->run_action(popup_bounce(1));
    build_popup_buttons();
}

void photo_view_playarea::build_popup_buttons() {
    // Each opening builds its own set; the set of the last opening goes, so one dimmer and one set
    // of buttons are ever in the popup.
    remove_popup_buttons();
    for (const PopupButtonRow& row : kPopupButtons) {
        const auto handler = row.handler;
        eng::MenuItemImage* button = kit::make_button(row.button_name, row.image, -1, 1,
                                                      [this, handler](eng::Node* s) { (this->*handler)(s); });
        button->set_scale(row.scale * design_ratio_x, row.scale * design_ratio_y);
        this->*row.button = button;
        this->*row.menu = kit::add_menu(popup_layer, row.menu_name, button, {row.x, row.y}, row.z);
    }
    dimmer_button->set_opacity(kDimmerOpacity);
}

void photo_view_playarea::remove_popup_buttons() {
    for (const PopupButtonRow& row : kPopupButtons) {
        if (eng::Menu*& menu = this->*row.menu) popup_layer->remove_child(menu);
        this->*row.menu = nullptr;
        this->*row.button = nullptr;
    }
}

void photo_view_playarea::Cancle_popup(eng::Node*) {
    popup_layer->run_action(popup_bounce(0));
    remove_picture();
    if (dimmer_button) dimmer_button->set_opacity(0);
}

void photo_view_playarea::remove_picture() {
    if (phone_frame) popup_layer->remove_child(phone_frame);
    if (snapshot) popup_layer->remove_child(snapshot);
    phone_frame = snapshot = nullptr;
}

void photo_view_playarea::complete_bg(eng::Node*) {}

void photo_view_playarea::level(eng::Node*) {
    play("click.mp3");
    go_to(ScreenRoute::level_screen);
}

void photo_view_playarea::facebook(eng::Node*) {
    play("click.mp3");
    AdmobHelper::ShareFb();
}

void photo_view_playarea::Twitter(eng::Node*) {
    play("click.mp3");
    AdmobHelper::shareTwitter();
}

void photo_view_playarea::VideoAd(eng::Node*) {
    play("click.mp3");
    AdmobHelper::showVideo();
}

void photo_view_playarea::VideoADS_clicked(eng::Node*) { kit::show_rewarded_video(*this); }
