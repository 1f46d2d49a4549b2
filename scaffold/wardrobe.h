// What the dress-up scene and the photo view both know about the girl: the art of her six item
// families, her fixed face, and the small builders both screens lay her out with.
#pragma once

#include <span>
#include <string>

#include "engine/core/math.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"

namespace wardrobe {

// Layer images of the six item families; "%d" is the item number.
inline constexpr const char* kHairImage = "Hair-%d_Use.png";
inline constexpr const char* kDressImage = "Dress %d_Use.png";
inline constexpr const char* kEarringImage = "Earing-%d_Use.png";
inline constexpr const char* kNecklaceImage = "Neckless-%d_Use.png";
inline constexpr const char* kBraceletImage = "Braclate %d_Use.png";
inline constexpr const char* kShoesImage = "Shoe %d_use.png";

/// The girl's sprites that both screens keep under the same field names: her body and fixed makeup,
/// and the six layers that show her items.
struct GirlLayers {
    eng::Sprite* eyelash_layer = nullptr;
    eng::Sprite* lips_layer = nullptr;
    eng::Sprite* eyeshadow_layer = nullptr;
    eng::Sprite* blusher_layer = nullptr;
    eng::Sprite* eye_white = nullptr;
    eng::Sprite* left_eye_ball = nullptr;
    eng::Sprite* right_eye_ball = nullptr;
    eng::Sprite* character = nullptr;

    eng::Sprite* hair_layer = nullptr;
    eng::Sprite* earring_layer = nullptr;
    eng::Sprite* necklace_layer = nullptr;
    eng::Sprite* dress_layer = nullptr;
    eng::Sprite* bracelet_layer = nullptr;
    eng::Sprite* shoes_layer = nullptr;
};

/// One sprite of a layout table, kept in `field` of screen class S.
template <class S>
struct Part {
    eng::Sprite* S::*field;
    const char* name;
    const char* image;
    float x, y;  // design point
    int z = 0;
};

/// The girl's body and fixed makeup over the start background, bottom to top (the same in both
/// screens). S needs the fields.
template <class S>
inline constexpr Part<S> kFixedGirl[] = {
    {&S::background, "background", "Dress_I Pad Size.png", 384, 512},
    {&S::character, "character", "dress_Character.png", 384, 520},
    {&S::eyeshadow_layer, "eyeshadow_layer", "Eye-Shadow-8_Use.png", 395.979919f, 924.322815f},
    {&S::eye_white, "eye_white", "dress_Eye-White-Part.png", 395.979919f, 919.330933f},
    {&S::eyelash_layer, "eyelash_layer", "Eye-Lash-1_Use.png", 396.978241f, 919.330933f},
    {&S::blusher_layer, "blusher_layer", "Blusher-1_Use.png", 397.976654f, 890.378479f},
    {&S::left_eye_ball, "left_eye_ball", "Left-Eye-Ball.png", 373.017639f, 918.332642f},
    {&S::right_eye_ball, "right_eye_ball", "Right-Eye-Ball.png", 418.94223f, 918.332642f},
    {&S::lips_layer, "lips_layer", "Lips-1_Use.png", 396.978241f, 879.396606f},
};

/// A sprite of `image` at a design point, stretched to (sx, sy) times the per-axis window ratios.
eng::Sprite* add_sprite(eng::Node* parent, const char* name, const std::string& image, eng::Vec2 design,
                        int z, float sx = 1, float sy = 1);

/// Builds every row of `parts` into `screen`, storing each sprite in its field.
template <class S>
void add_parts(S& screen, std::span<const Part<S>> parts) {
    for (const Part<S>& p : parts) screen.*p.field = add_sprite(&screen, p.name, p.image, {p.x, p.y}, p.z);
}

}  // namespace wardrobe
