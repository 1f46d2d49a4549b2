// level_screen: the level strip, its paging, the tile taps and the level-3 lock. Each tile is one row
// of kTiles; next and previous are the two rows of kPaging, driven by one routine.
#include "menus/level_screen.h"

#include <algorithm>
#include <string>

#include "bridge/AdmobHelper.h"
#include "engine/core/actions.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/menu.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "engine/core/store.h"
#include "menus/Rate_Us_Popup_screen.h"
#include "scaffold/kit.h"
#include "scaffold/settings_panels.h"
#include "state/globals.h"
#include "state/keys.h"

namespace {

using L = level_screen;

// The strip holds one 768-wide page per level, in window units (not scaled with the window).
constexpr float kPageWidth = 768;
// Comes to 3072 by 1024, four pages side by side. The 4 is a literal of its own, so a change to
// kLevels has to be repeated here.
constexpr eng::Size kStripSize{4 * kPageWidth, 1024};
constexpr float kTileDesignY = 900;
constexpr uint8_t kLockedOpacity = 150;
constexpr uint8_t kUnlockedOpacity = 255;
// Counted from 1 like chosen_level, so its row is kTiles[kLockedLevel - 1]. The dimming in init
// and lockopen names level_tile_3 directly and does not follow this constant.
constexpr int kLockedLevel = 3;

// Read every frame by lockopen: built once, so the poll does not allocate.
int lock_value() {
    static const std::string key = kLockLevelKey;
    return eng::Store::instance().get_int(key);
}

// Both delays count from the tap, so the burst appears 0.9 s before the level opens.
constexpr float kParticleDelay = 0.1f;
constexpr float kOpenDelay = 1;
constexpr float kPageSeconds = 0.5f;

constexpr int kStripZ = 50;
constexpr int kLockZ = 200;  // inside the strip, over tile 3
constexpr int kButtonZ = 100;
constexpr int kPanelZ = 5;
constexpr int kPopupZ = 10000;
constexpr int kParticleZ = 5000;

// Used for the lock, which is a child of the strip, so this is a point in the strip. An x of 2000
// still falls on page 3 (1536 to 2304); it is the height, far above the 1024-high strip, that
// takes the lock out of view.
constexpr eng::Vec2 kParked{2000, 2000};

// The member pointers let one constant table serve every instance: init stores each sprite through
// `field`, touch_began tests the same field and schedules `open`, and particle picks its file from
// the row.
struct Tile {
    eng::Sprite* L::*field;
    const char* name;
    const char* image;
    float strip_x;  // window units inside the strip
    const char* particle;
    void (L::*open)(float);
    ScreenRoute route;  // where `open` goes: its images are decoded meanwhile
};

// Indexed by level - 1.
constexpr Tile kTiles[level_screen::kLevels] = {
    {&L::level_tile_1, "level_tile_1", "Level-1.png", 384, "ExplodingRing.plist", &L::spa_replace,
     ScreenRoute::spa},
    {&L::level_tile_2, "level_tile_2", "Level-2.png", 1152, "dress.plist", &L::makeup_replace,
     ScreenRoute::makeup},
    {&L::level_tile_3, "level_tile_3", "Level-3.png", 1920, "Complete_Star_Blue_Particle.plist",
     &L::dress_replace, ScreenRoute::dressup},
    {&L::level_tile_4, "level_tile_4", "Level-4.png", 2688, "Complete_Star_Blue_Particle.plist",
     &L::photoview_replace, ScreenRoute::photo},
};
// The array size is fixed by kLevels, so a forgotten row would still compile as a zero-filled one;
// its null name and particle are what this catches.
static_assert(std::all_of(std::begin(kTiles), std::end(kTiles),
                          [](const Tile& t) { return t.name && t.particle; }),
              "kTiles has a row for each of the kLevels levels");

/// One paging button: where the strip goes, and which button parks or comes back.
struct Paging {
    int step;            // page_index change
    int last_page;       // the page on which this button parks itself
    eng::Menu* L::*own;  // parked off screen (window units) on last_page
    eng::Vec2 parked;
    eng::Menu* L::*other;  // always brought back to its design spot
    eng::Vec2 other_spot;
};

constexpr eng::Vec2 kNextSpot{700, 220};
constexpr eng::Vec2 kPreviousSpot{-70, 220};  // starts off screen to the left
constexpr eng::Vec2 kPreviousShown{70, 220};

// Reaching page 3 parks the next button, and every step forward shows the previous one, since
// there is then a page to go back to.
constexpr Paging kNext{.step = 1,
                       .last_page = level_screen::kLevels - 1,
                       .own = &L::next_menu,
                       .parked = {1200, 220},
                       .other = &L::previous_menu,
                       .other_spot = kPreviousShown};
constexpr Paging kPrevious{.step = -1,
                           .last_page = 0,
                           .own = &L::previous_menu,
                           .parked = {-200, 220},
                           .other = &L::next_menu,
                           .other_spot = kNextSpot};

}  // namespace

bool level_screen::init() {
    if (!prologue_layer()) return false;
    set_touch_enable(0);
    set_keyboard_enabled(true);
    AdmobHelper::showAdFullScreen();
    capture_window_size();
    AdmobHelper::showAdFullScreen();

    const eng::Vec2 per_axis{design_ratio_x, design_ratio_y};
    const float scale = design_scale();

    background = kit::add_sprite(this, "background", "level_Background.png", {384, 512}, per_axis);

    // A fully transparent container: the tiles and the lock are its children, so paging moves this
    // one node and they all follow.
    level_strip = eng::make<eng::LayerColor>(eng::Color4B{0, 0, 0, 0}, kStripSize);
    level_strip->set_name("level_strip");
    level_strip->set_position(0, 0);
    add_child(level_strip, kStripZ);
    for (const Tile& tile : kTiles) {
        // Added at x 0 because only the y should go through the design scaling. The x is then set
        // unscaled from strip_x, which keeps the tiles exactly kPageWidth apart: tile 2 at 1152
        // lands on 384 after one page.
        eng::Sprite* sprite =
            kit::add_sprite(level_strip, tile.name, tile.image, {0, kTileDesignY}, per_axis);
        sprite->set_position(tile.strip_x, sprite->position().y);
        sprite->set_anchor({0.5f, 1});
        this->*tile.field = sprite;
    }
    // Dimmed whatever the store says; if level 3 is already unlocked, lockopen restores it on its
    // first run.
    level_tile_3->set_opacity(kLockedOpacity);

    video_button =
        kit::add_sprite(this, "video_button", "video_ads_button.png", {700.430603f, 958.25061f}, per_axis);

    home_item = kit::make_button("home_item", "Home-Button.png", 1, scale,
                                 [this](eng::Node* sender) { Home_clicked(sender); });
    home_item->run_action(kit::pulse_forever(0.8f, 0.9f, 1.0f));
    home_menu = kit::add_menu(this, "home_menu", home_item, {60, 840}, kButtonZ);
    next_item = kit::make_button("next_item", "Level-Next.png", 1, scale,
                                 [this](eng::Node* sender) { next_clicked(sender); });
    next_menu = kit::add_menu(this, "next_menu", next_item, kNextSpot, kButtonZ);
    previous_item = kit::make_button("previous_item", "Level-Previous.png", 2, scale,
                                     [this](eng::Node* sender) { previous_clicked(sender); });
    previous_menu = kit::add_menu(this, "previous_menu", previous_item, kPreviousSpot, kButtonZ);

    add_child(Setting_Playarea::create(), kPanelZ);

    lock_sprite = kit::add_sprite(level_strip, "lock_sprite", "Level_lock.png", {0, 700},
                                  {2 * design_ratio_x, 2 * design_ratio_y}, kLockZ);
    lock_sprite->set_position(kTiles[kLockedLevel - 1].strip_x, lock_sprite->position().y);

    // Polling is how an unlock made while this screen is up gets noticed: the popup needs no
    // pointer back to it.
    schedule(&level_screen::lockopen);

    register_touch_listener();
    set_keyboard_enabled(true);
    start_view_scale_poll();
    return true;
}

bool level_screen::touch_began(eng::Touch& touch) {
    touch_location = touch_point(touch);
    if (kit::hit(video_button, touch_location)) kit::show_rewarded_video(*this);

    // The tiles are tested where the strip has paged to; the burst still goes where the finger is.
    const eng::Vec2 in_strip = level_strip->to_node_space(touch_location);
    // Example: after one step forward the strip stands at x -768, so a touch at window x 384
    // becomes 1152 in the strip, the middle of tile 2.
    for (int level = 1; level <= kLevels; ++level) {
        const Tile& tile = kTiles[level - 1];
        if (!kit::hit(this->*tile.field, in_strip)) continue;
        kit::play("level_viewtap.mp3");
        // The store is read at the tap itself, not inferred from the tile's opacity. Returning
        // here leaves chosen_level alone and schedules neither a burst nor an opening.
        if (level == kLockedLevel && lock_value() == kLevelLocked) {
            add_child(Rate_Us_Popup_screen::create(), kPopupZ);
            return true;
        }
        // Has to be set before the burst fires, as particle finds its row through it.
        chosen_level = level;
        if (level == kLevels) {
            // The photo view opened from here starts from the no-choice girl.
            pass_dress_count = pass_hair_count = pass_earing_count = kNothingChosen;
            pass_neckles_count = pass_braclate_count = pass_shoes_count = kNothingChosen;
        }
        // The burst reads touch_location when it fires, so a finger that moves within that 0.1 s
        // takes the burst along.
        schedule_once(&level_screen::particle, kParticleDelay);
        schedule_once(tile.open, kOpenDelay);
        expect_screen(tile.route);
    }

    start_view_scale_poll();
    return true;
}

// The base function needs its qualified name here, because the field of the same name hides it.
void level_screen::touch_moved(eng::Touch& touch) { touch_location = ScreenBase::touch_location(touch); }

void level_screen::touch_ended(eng::Touch& touch) {
    touch_location = ScreenBase::touch_location(touch);
    log_touch_end(touch);
}

void level_screen::particle(float) {
    // Before any tile tap chosen_level is 0, which would index row -1.
    if (chosen_level < 1 || chosen_level > kLevels) return;
    level_particle = eng::make<eng::ParticleSystem>(kTiles[chosen_level - 1].particle);
    level_particle->set_name("level_particle");
    level_particle->set_position(design_ratio_x * touch_location.x, design_ratio_y * touch_location.y);
    level_particle->set_scale(design_ratio_x, design_ratio_y);
    add_child(level_particle, kParticleZ);
}

void level_screen::spa_replace(float) { kit::go_to(ScreenRoute::spa); }
void level_screen::makeup_replace(float) { kit::go_to(ScreenRoute::makeup); }
void level_screen::dress_replace(float) { kit::go_to(ScreenRoute::dressup); }
void level_screen::photoview_replace(float) { kit::go_to(ScreenRoute::photo); }

void level_screen::lockopen(float) {
    eng::log("4.1");
    if (lock_value() != kLevelUnlocked) return;
    eng::log("5");
    level_tile_3->set_opacity(kUnlockedOpacity);
    lock_sprite->set_position(kParked);
    // Once unlocked there is nothing left to watch, so the per-frame store read ends here.
    unschedule(&level_screen::lockopen);
}

void level_screen::Home_clicked(eng::Node*) {
    kit::play("click.mp3");
    kit::go_to(ScreenRoute::main_menu);
}

void level_screen::next_clicked(eng::Node*) { page(kNext.step); }

void level_screen::previous_clicked(eng::Node*) { page(kPrevious.step); }

// Nothing clamps page_index; it stays within 0 to 3 because the button that would step past an end
// is parked as that end is reached. Example: next on page 2 gives 3, which parks next at x 1200
// and puts previous at its shown spot.
void level_screen::page(int direction) {
    const Paging& p = direction > 0 ? kNext : kPrevious;
    kit::play("click.mp3");
    page_index += p.step;
    // The strip moves against the step: next shifts it by -768, previous by +768. The buttons
    // below change place at once, without waiting for the half-second slide.
    level_strip->run_action(eng::ease_back_in_out(eng::move_by(kPageSeconds, {-kPageWidth * p.step, 0})));
    if (page_index == p.last_page) (this->*p.own)->set_position(p.parked);
    (this->*p.other)->set_position(design_point(p.other_spot.x, p.other_spot.y));
}
