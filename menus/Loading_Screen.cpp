// Loading_Screen: clouds, trees, birds, title, sign, boy and girl, each driven by one row of kSplash.
// Nothing is loaded; the splash fills ten seconds and then opens the main menu.
#include "menus/Loading_Screen.h"

#include "engine/core/actions.h"
#include "engine/core/sprite.h"
#include "scaffold/kit.h"

namespace {

using SpriteField = eng::Sprite* Loading_Screen::*;
using L = Loading_Screen;

/// Loop: move-to `to` over `seconds`, hide, jump back to `back` in 0.1 s, show.
struct Drift {
    eng::Vec2 to, back;
    float seconds = 0;  // 0: does not drift
};
/// Loop: rotate-to `first` over `seconds`, then rotate-to `second` over `seconds`.
struct Sway {
    float first = 0, second = 0, seconds = 0;  // seconds 0: does not sway
};
/// Once: wait `wait`, then move-to `to` over `seconds`.
struct Arrive {
    float wait = 0;
    eng::Vec2 to;
    float seconds = 0;  // 0: stays where it starts
};
/// Once: wait `wait`, then scale-to `scale` (absolute) over `seconds`.
struct Grow {
    float wait = 0, scale = 0, seconds = 0;  // seconds 0: keeps its scale
};
/// For ever: "<stem>1.png" .. "<stem><count>.png", `per_frame` seconds each.
struct Frames {
    const char* stem = nullptr;  // nullptr: a still image
    int count = 0;
    float per_frame = 0;
};

struct SplashNode {
    SpriteField field;
    const char* name;
    const char* image;
    eng::Vec2 start;        // design point
    bool stands = false;    // anchored at the bottom middle (the trees sway about their foot)
    float start_scale = 1;  // multiple of the per-axis ratios
    Drift drift{};
    Sway sway{};
    Arrive arrive{};
    Grow grow{};
    Frames frames{};
};

constexpr float kTreeSwing = 2;
constexpr Frames kBirdFrames{"Bird-", 5, 0.2f};

// Creation order is drawing order: everything is added at z 0.
constexpr SplashNode kSplash[] = {
    {.field = &L::background, .name = "background", .image = "Loading_Background.png", .start = {384, 512}},
    {.field = &L::cloud_1,
     .name = "cloud_1",
     .image = "Cloud-1.png",
     .start = {1000, 680},
     .drift = {{-200, 680}, {1000, 680}, 12}},
    {.field = &L::cloud_2,
     .name = "cloud_2",
     .image = "Cloud-2.png",
     .start = {-384, 830},
     .drift = {{850, 830}, {-384, 830}, 12}},
    {.field = &L::cloud_3,
     .name = "cloud_3",
     .image = "Cloud-3.png",
     .start = {1000, 950},
     .drift = {{-200, 950}, {1000, 950}, 12}},
    {.field = &L::tree_1,
     .name = "tree_1",
     .image = "Tree-1.png",
     .start = {252.216034f, 108.498505f},
     .stands = true,
     .sway = {-kTreeSwing, kTreeSwing, 1}},
    {.field = &L::tree_2,
     .name = "tree_2",
     .image = "Tree-2.png",
     .start = {396.978241f, 135.454239f},
     .stands = true,
     .sway = {kTreeSwing, -kTreeSwing, 1}},
    {.field = &L::tree_3,
     .name = "tree_3",
     .image = "Tree-3.png",
     .start = {528.761841f, 133.45752f},
     .stands = true,
     .sway = {-kTreeSwing, kTreeSwing, 1}},
    {.field = &L::bird_1,
     .name = "bird_1",
     .image = "Bird-1.png",
     .start = {-30, 650.772095f},
     .drift = {{770, 940}, {-210, 650}, 5},
     .frames = kBirdFrames},
    {.field = &L::bird_2,
     .name = "bird_2",
     .image = "Bird-1.png",
     .start = {-120, 700.772095f},
     .drift = {{770, 740}, {-30, 650}, 5.5f},
     .frames = kBirdFrames},
    {.field = &L::bird_3,
     .name = "bird_3",
     .image = "Bird-1.png",
     .start = {-210, 500.772095f},
     .drift = {{770, 840}, {-120, 650}, 6},
     .frames = kBirdFrames},
    // Drops in from above the window while it rocks.
    {.field = &L::title,
     .name = "title",
     .image = "Loding_Vurez_Title.png",
     .start = {384, 1500},
     .sway = {5, -5, 1},
     .arrive = {2, {384, 800}, 2}},
    {.field = &L::loading_sign,
     .name = "loading_sign",
     .image = "Loading-1.png",
     .start = {384, 480},
     .start_scale = 0,
     .grow = {3, 1.0f, 3},
     .frames = {"Loading-", 4, 0.5f}},
    // The boy walks in from the right at once, the girl from the left after 2 s.
    {.field = &L::boy,
     .name = "boy",
     .image = "boy1.png",
     .start = {800, 175.552643f},
     .arrive = {0, {642.574829f, 230.552643f}, 2},
     .frames = {"boy", 10, 0.5f}},
    {.field = &L::girl,
     .name = "girl",
     .image = "girl1.png",
     .start = {-200, 175.552643f},
     .arrive = {2, {135.414459f, 215.552643f}, 2},
     .frames = {"girl", 10, 0.5f}},
};

constexpr float kDriftReturnSeconds = 0.1f;
constexpr float kViewScalePollDelay = 5;
constexpr float kSplashSeconds = 10;

eng::Action* after(float wait, eng::Action* action) {
    return wait > 0 ? eng::sequence(eng::delay(wait), action) : action;
}

void animate(eng::Sprite* sprite, const SplashNode& row) {
    if (row.drift.seconds > 0)
        sprite->run_action(eng::repeat_forever(eng::sequence(
            eng::move_to(row.drift.seconds, design_point(row.drift.to.x, row.drift.to.y)), eng::hide(),
            eng::move_to(kDriftReturnSeconds, design_point(row.drift.back.x, row.drift.back.y)),
            eng::show())));
    if (row.sway.seconds > 0)
        sprite->run_action(kit::sway_forever(row.sway.seconds, row.sway.first, row.sway.second));
    if (row.arrive.seconds > 0)
        sprite->run_action(
            after(row.arrive.wait,
                  eng::move_to(row.arrive.seconds, design_point(row.arrive.to.x, row.arrive.to.y))));
    if (row.grow.seconds > 0)
        sprite->run_action(after(row.grow.wait, eng::scale_to(row.grow.seconds, row.grow.scale)));
    if (row.frames.stem)
        sprite->run_action(kit::frames_forever(row.frames.stem, row.frames.count, row.frames.per_frame));
}

}  // namespace

bool Loading_Screen::init() {
    if (!prologue_layer()) return false;
    prologue_common();

    for (const SplashNode& row : kSplash) {
        const eng::Vec2 scale{row.start_scale * design_ratio_x, row.start_scale * design_ratio_y};
        eng::Sprite* sprite = kit::add_sprite(this, row.name, row.image, row.start, scale);
        if (row.stands) sprite->set_anchor({0.5f, 0});
        animate(sprite, row);
        this->*row.field = sprite;
    }

    schedule_once(&Loading_Screen::Replace_scene, kSplashSeconds);
    register_touch_listener();
    set_keyboard_enabled(true);
    schedule_once(&Loading_Screen::delay_5_second, kViewScalePollDelay);
    return true;
}

void Loading_Screen::delay_5_second(float) { start_view_scale_poll(); }

void Loading_Screen::Replace_scene(float) { kit::go_to(ScreenRoute::main_menu); }
