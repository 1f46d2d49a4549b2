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
// clang-format off
constexpr SplashNode kSplash[] = {
    {&L::background, "background", "Loading_Background.png", {384, 512}},
    {&L::cloud_1, "cloud_1", "Cloud-1.png", {1000, 680}, false, 1, {{-200, 680}, {1000, 680}, 12}},
    {&L::cloud_2, "cloud_2", "Cloud-2.png", {-384, 830}, false, 1, {{850, 830}, {-384, 830}, 12}},
    {&L::cloud_3, "cloud_3", "Cloud-3.png", {1000, 950}, false, 1, {{-200, 950}, {1000, 950}, 12}},
    {&L::tree_1, "tree_1", "Tree-1.png", {252.216034f, 108.498505f}, true, 1, {}, {-kTreeSwing, kTreeSwing, 1}},
    {&L::tree_2, "tree_2", "Tree-2.png", {396.978241f, 135.454239f}, true, 1, {}, {kTreeSwing, -kTreeSwing, 1}},
    {&L::tree_3, "tree_3", "Tree-3.png", {528.761841f, 133.45752f}, true, 1, {}, {-kTreeSwing, kTreeSwing, 1}},
    {&L::bird_1, "bird_1", "Bird-1.png", {-30, 650.772095f}, false, 1, {{770, 940}, {-210, 650}, 5},
     {}, {}, {}, kBirdFrames},
    {&L::bird_2, "bird_2", "Bird-1.png", {-120, 700.772095f}, false, 1, {{770, 740}, {-30, 650}, 5.5f},
     {}, {}, {}, kBirdFrames},
    {&L::bird_3, "bird_3", "Bird-1.png", {-210, 500.772095f}, false, 1, {{770, 840}, {-120, 650}, 6},
     {}, {}, {}, kBirdFrames},
    // Drops in from above the window while it rocks.
    {&L::title, "title", "Loding_Vurez_Title.png", {384, 1500}, false, 1, {}, {5, -5, 1}, {2, {384, 800}, 2}},
    {&L::loading_sign, "loading_sign", "Loading-1.png", {384, 480}, false, 0, {}, {}, {}, {3, 1.0f, 3},
     {"Loading-", 4, 0.5f}},
    // The boy walks in from the right at once, the girl from the left after 2 s.
    {&L::boy, "boy", "boy1.png", {800, 175.552643f}, false, 1, {}, {}, {0, {642.574829f, 230.552643f}, 2},
     {}, {"boy", 10, 0.5f}},
    {&L::girl, "girl", "girl1.png", {-200, 175.552643f}, false, 1, {}, {}, {2, {135.414459f, 215.552643f}, 2},
     {}, {"girl", 10, 0.5f}},
};
// clang-format on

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

void Loading_Screen::Replace_scene(float) { kit::go_to(&ScreenRoutes::main_menu); }
