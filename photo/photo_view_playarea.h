// Level 4, the photo view: the girl as she was dressed in level 3, a background to choose, and the
// camera that saves her picture and opens the sharing popup.
#pragma once

#include "engine/core/layer.h"
#include "engine/core/menu.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "scaffold/screen.h"
#include "scaffold/wardrobe.h"

/// The girl's fields (character, eye_white, ..., dress_layer, shoes_layer) come from GirlLayers.
class photo_view_playarea : public Screen<photo_view_playarea>, public wardrobe::GirlLayers {
public:
    static constexpr ScreenTraits traits{
        .class_name = "photo_view_playarea", .route = ScreenRoute::photo, .back = BackAction::level_screen};

    ~photo_view_playarea() override;
    bool init() override;
    /// Background button, then camera button; always claims the touch.
    bool touch_began(eng::Touch& touch) override;

    void VideoADS_clicked(eng::Node* sender);
    /// Takes the picture, saves it as "Image_Save.png" and opens the popup around it (next tick
    /// after a camera tap).
    void complete_popup(float dt);
    /// Close button: the picture and frame go at once, the rest of the popup shrinks away.
    void Cancle_popup(eng::Node* sender);
    /// The dimmer takes touches so that nothing under the open popup reacts.
    void complete_bg(eng::Node* sender);
    void level(eng::Node* sender);
    void facebook(eng::Node* sender);
    void Twitter(eng::Node* sender);
    void VideoAd(eng::Node* sender);

    /// The background last shown, 1-4; 0 before the first change and right after background 5.
    int bg_index = 0;
    eng::Sprite* background = nullptr;
    eng::ParticleSystem* bg_particle = nullptr;
    eng::Sprite* bg_change_button = nullptr;
    eng::Sprite* camera_button = nullptr;
    eng::Sprite* snapshot = nullptr;
    eng::Sprite* phone_frame = nullptr;
    eng::MenuItemImage* video_ad_button = nullptr;
    eng::Menu* video_ad_menu = nullptr;
    /// Holds the popup; scale 0 while it is closed.
    eng::Layer* popup_layer = nullptr;

    eng::MenuItemImage* dimmer_button = nullptr;
    eng::Menu* dimmer_menu = nullptr;
    eng::MenuItemImage* level_button = nullptr;
    eng::Menu* level_menu = nullptr;
    eng::MenuItemImage* facebook_button = nullptr;
    eng::Menu* facebook_menu = nullptr;
    eng::MenuItemImage* twitter_button = nullptr;
    eng::Menu* twitter_menu = nullptr;
    eng::MenuItemImage* popup_video_button = nullptr;
    eng::Menu* popup_video_menu = nullptr;
    eng::MenuItemImage* close_button = nullptr;
    eng::Menu* close_menu = nullptr;

private:
    void change_background();
    void take_picture();
    void build_popup_buttons();
    void remove_popup_buttons();
    void remove_picture();
};
