// Makeup_screen_playarea: the portrait, its two panels and the item taps. Every layout number lives
// in the tables below; the routines after them only walk the tables.
#include "makeup/Makeup_screen_playarea.h"

#include <span>
#include <string>

#include "bridge/AdmobHelper.h"
#include "engine/core/actions.h"
#include "engine/core/menu.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "scaffold/kit.h"
#include "scaffold/praise.h"
#include "scaffold/settings_panels.h"
#include "state/globals.h"

using SpriteField = eng::Sprite* Makeup_screen_playarea::*;
using ThumbsField = MakeupThumbs Makeup_screen_playarea::*;
using FlagField = int Makeup_screen_playarea::*;
using Heights = std::span<const float>;  // design y of a category's items, from item 1
using kit::Column;                       // design y of one side page of items

namespace {

// ---- Portrait and panel sprites, in creation (= drawing) order -------------------------------------

struct SpriteRow {
    // Pointer to the screen member that build_sprites() fills with the created sprite, so adding a
    // sprite takes a new member and a row here, with no new code.
    SpriteField field;
    const char* name;
    const char* image;
    float x, y;
    // Left at 1 for a sprite drawn at the plain ratios. side_panel sets sy to 0.8, so it is drawn
    // at 1 x design_ratio_x by 0.8 x design_ratio_y.
    float sx = 1, sy = 1;  // multiples of the per-axis design ratios
    // Rows that share a z rely on table order for what covers what, so moving a row can hide a
    // layer.
    int z = 0;
};

using M = Makeup_screen_playarea;

// These positions must agree with bottom page 1, which init() selects: the lens, eyelash and
// eyeshadow tabs start on the panel at x 150, 370 and 650, while the other five wait at x 1500 or
// 1650. The side panel and its two buttons also wait at x 1500 until a category is opened.
constexpr SpriteRow kSprites[] = {
    // The eye white and eye ball sit under the body; lens items replace the eye ball's image.
    {&M::background, "background", "makeup_I-Pad-Size.png", 384, 512},
    {&M::eye_white, "eye_white", "Eye-White-Part.png", 360.039f, 674.726f},
    {&M::lens_layer, "lens_layer", "Eye-Ball.png", 362.036f, 674.733f},
    {&M::character, "character", "makeup_Character.png", 365, 523},
    {&M::eyeshadow_layer, "eyeshadow_layer", "Eye Shadow 1_Use.png", 362.036f, 692.703f},
    {&M::eyelash_layer, "eyelash_layer", "Eye Lash 4_Use.png", 362, 674},
    {&M::necklace_layer, "necklace_layer", "Neckless 3_Use.png", 383.9996f, 217.484f},
    // The earring hangs in front of the panels, the thumbnails and the settings panel.
    {&M::earring_layer, "earring_layer", "Earing 10_Use.png", 371.021f, 516.992f, 1, 1, 10},
    {&M::hair_layer, "hair_layer", "makeupHair 4_Use.png", 376.009f, 504.012f},
    {&M::lips_layer, "lips_layer", "Lips 1_Use.png", 367.027f, 524.979f},
    {&M::blusher_layer, "blusher_layer", "Blusher 1_Use.png", 368.024f, 556.926f},

    {&M::bottom_panel_low, "bottom_panel_low", "Bottom-Penall.png", 384, 20.579f},
    {&M::bottom_panel_high, "bottom_panel_high", "Bottom-Penall.png", 384, 159.579f},
    {&M::bottom_next_button, "bottom_next_button", "down_panal_next_button.png", 735.422f, 310.335f},
    {&M::bottom_back_button, "bottom_back_button", "down_panal_back_button.png", -30, 310.335f},
    {&M::lens_tab, "lens_tab", "Lence-Tool-Penal.png", 150, 190},
    {&M::eyelash_tab, "eyelash_tab", "Eye-Lash-Tool-Penal.png", 370, 230},
    {&M::eyeshadow_tab, "eyeshadow_tab", "Eye-Shadow-Tool.png", 650, 200},
    {&M::hair_tab, "hair_tab", "Comb-Tool-penal.png", 1650, 200},
    {&M::lips_tab, "lips_tab", "Lipstick-Penal.png", 1500, 150},
    {&M::blusher_tab, "blusher_tab", "Blusher-Tool-Penal.png", 1500, 150},
    {&M::earring_tab, "earring_tab", "Earing-Tool-Penal.png", 1500, 150},
    {&M::necklace_tab, "necklace_tab", "Neckless-Tool-Penal.png", 1500, 150},
    {&M::side_panel, "side_panel", "Side-Penal.png", 1500, 520, 1, 0.8f},
    {&M::side_next_button, "side_next_button", "dress_up_next_button.png", 1500, 140},
    {&M::side_back_button, "side_back_button", "dress_up_back_button.png", 1500, 905},
};

// ---- Bottom panel paging ---------------------------------------------------------------------------

struct Placement {
    // The same kind of member pointer as in SpriteRow, resolved against the screen when
    // step_bottom_page() walks the list. Sprites that a list leaves out keep their current place.
    SpriteField sprite;
    float x, y;
};

// clang-format off
constexpr Placement kForwardTo2[] = {
    {&M::bottom_back_button, 30, 310.335f}, {&M::lens_tab, -1500, 200}, {&M::eyelash_tab, -370, 230},
    {&M::eyeshadow_tab, -650, 200},         {&M::hair_tab, 150, 200},   {&M::lips_tab, 380, 230},
    {&M::blusher_tab, 650, 200},
};
// Page 3 is the last, so the next button is moved far off to x 7350.422, where it can't be tapped.
// Tabs that leave on a forward step go to negative x, and earring and necklace take the panel.
constexpr Placement kForwardTo3[] = {
    {&M::bottom_next_button, 7350.422f, 310.335f}, {&M::hair_tab, -1500, 200}, {&M::lips_tab, -3800, 230},
    {&M::blusher_tab, -6500, 200}, {&M::earring_tab, 150, 200}, {&M::necklace_tab, 620, 200},
};
// Undoes the step to page 3: the next button returns to its creation point and earring and
// necklace go back to the right. The back button isn't listed because it is already on the panel
// on page 3.
constexpr Placement kBackTo2[] = {
    {&M::bottom_next_button, 735.422f, 310.335f}, {&M::earring_tab, 1500, 200}, {&M::necklace_tab, 6500, 200},
    {&M::hair_tab, 150, 200}, {&M::lips_tab, 370, 230}, {&M::blusher_tab, 650, 200},
};
// Returns the lens, eyelash and eyeshadow tabs to the positions they have in kSprites, and sends
// the back button back to x -30, since page 1 has no page before it.
constexpr Placement kBackTo1[] = {
    {&M::bottom_back_button, -30, 320.335f}, {&M::hair_tab, 1500, 200},   {&M::lips_tab, 3700, 230},
    {&M::blusher_tab, 6500, 200},            {&M::lens_tab, 150, 190},    {&M::eyelash_tab, 370, 230},
    {&M::eyeshadow_tab, 650, 200},
};
// clang-format on

struct BottomPageRow {
    // Needed beside the page number because page 2 can be reached from either side, and each side
    // has different tabs to clear away.
    int direction;  // +1 forward, -1 back
    int page;       // the new bottom_page
    std::span<const Placement> placed;
};

// One row for each step between neighbouring pages 1, 2 and 3. Reaching page 2 from page 1 has to
// remove the lens, eyelash and eyeshadow tabs, while reaching it from page 3 has to remove earring
// and necklace. A new page needs a row for each direction that leads to it.
constexpr BottomPageRow kBottomPages[] = {
    {+1, 2, kForwardTo2},
    {+1, 3, kForwardTo3},
    {-1, 2, kBackTo2},
    {-1, 1, kBackTo1},
};

// ---- Side panel paging -----------------------------------------------------------------------------

constexpr float kPanelX = 715;    // the thumbnail column on the side panel
// Shared by thumbnail creation and send_away(), so a thumbnail that has left is at the same x as
// one never shown.
constexpr float kParkedX = 1500;  // off-screen to the right
constexpr float kButtonSlide = 0.5f;
constexpr float kThumbSlide = 0.8f;

// A category opens on its first five items, so the back button's open position stays at x 1500,
// out of view. The next button's height isn't here because it differs by category: lens uses 370
// and the others 375.
constexpr kit::SidePanelLayout kSidePanel{
    .panel_open = {700, 680},
    .next_x = 725.437f,
    .back_open = {1500, 970},
    .column_x = kPanelX,
    .panel_seconds = kButtonSlide,
    .thumb_seconds = kThumbSlide,
};

// Both steps click.
constexpr kit::SidePageStep kSideForward{
    .direction = +1, .next_to = {1500, 170}, .back_to = {716, 1000}, .sound = "click.mp3"};
// The mirror of kSideForward: the next button comes back to the panel's edge and the back button
// returns to x 1500. With ten items and five to a page there are two pages, so each step swaps
// which of the two buttons is in view.
constexpr kit::SidePageStep kSideBack{
    .direction = -1, .next_to = {726.437f, 370}, .back_to = {1500, 970}, .sound = "click.mp3"};

// ---- Categories ------------------------------------------------------------------------------------

enum class CategoryId { lens, hair, eyelash, eyeshadow, lips, blusher, earring, necklace };

}  // namespace

// Everything that differs between the eight categories is data here, reached through member
// pointers, so the same routines build, open, page and apply all of them. The rows are constant;
// what changes at run time lives in the screen's own members.
struct MakeupCategory {
    // kLeaveExceptions finds its rows by this id and not by position, so reordering kCategories
    // leaves the exceptions intact. The order still decides which tab and which thumbnail a touch
    // examines first.
    CategoryId id;
    SpriteField tab;
    ThumbsField thumbs;
    const char* thumbs_name;
    // While this is 1, touch_began() ignores the category's tab, so tapping it again doesn't
    // restart the slides or return to the first five items.
    FlagField open;
    // The portrait sprite whose image apply_item() replaces. It is created by kSprites, so a
    // default look is showing before anything is picked.
    SpriteField layer;

    // Bounds every loop over the category's thumbnails. Raising it needs matching entries in the
    // height lists, which the static_assert below checks, and image files for both patterns, which
    // it doesn't.
    int items;  // thumbnails and layer images 1 to items
    // %d takes the item number, counted from 1: item 3 of lens loads "Lence 3_Penal.png".
    const char* thumb_pattern;
    float thumb_scale;  // creation multiplier of the per-axis ratios
    // Also where send_away() puts the thumbnails back when the category has no leave list.
    Heights rest;       // parked heights at creation, one per item

    const char* item_pattern;       // the layer's image for item N
    // The pulse leaves the thumbnail at pulse_end, so this is also its size after the first pick.
    // For hair, 0.6 matches thumb_scale and the size settles where it began, up to the difference
    // between design_scale and the per-axis ratios.
    float pulse_shrink, pulse_end;  // multiples of design_scale

    const char* open_sound;
    float side_next_y;   // where the side next button lands when this category opens
    Column open_column;  // items 1-5 when this category opens
    // Heights it slides away to when another category opens, one per item; none: placed back at
    // rest at once.
    Heights leave;
    // For lens, a forward step brings five thumbnails onto the column at 925 down to 465 while the
    // five leaving slide to 810 down to 410.
    kit::SideSlide forward, back;  // the five coming onto the column and the five leaving, per step
};

namespace {

// Five slots spaced 115 apart, from 925 down to 465. Most slides onto the panel end here, so a
// page looks the same whichever way it was reached.
constexpr Column kColumn{925, 810, 695, 580, 465};
constexpr Column kColumnEyelash{915, 810, 695, 580, 465};

// Entry n - 1 belongs to item n, so item 3 leaves for height 610. Repeated values, such as 510 for
// items 4 and 5, only make thumbnails share a spot once they are off-screen at x 1500.
constexpr float kLeaveLens[] = {810, 710, 610, 510, 510, 810, 710, 610, 510, 510};
constexpr float kLeaveShort[] = {810, 710, 610, 510, 410, 310, 810, 710, 610, 510};
constexpr float kLeaveLong[] = {810, 710, 610, 510, 410, 310, 810, 710, 610, 465};

// Used by both lens and hair, so an edit here moves the resting thumbnails of both. For hair it is
// also the place its thumbnails return to when another category opens.
constexpr float kRestLensHair[] = {770, 605, 580, 480, 380, 280, 780, 680, 580, 580};
constexpr float kRestEyelash[] = {770, 605, 580, 480, 380, 280, 780, 680, 580, 480};
constexpr float kRestLips[] = {780, 680, 580, 480, 380, 280, 780, 680, 580, 580};
constexpr float kRestOthers[] = {780, 680, 580, 480, 380, 280, 780, 680, 580, 480};

// Shared by the forward step of blusher, earring and necklace; kBackOutWide serves the same three
// for the step back.
constexpr Column kOutWide{790, 650, 518, 376, 248};
constexpr Column kBackOutWide{730, 620, 500, 370, 260};

// In the order a touch examines them.
constexpr MakeupCategory kCategories[] = {
    {.id = CategoryId::lens,
     .tab = &M::lens_tab,
     .thumbs = &M::lens_thumbs,
     .thumbs_name = "lens_thumbs",
     .open = &M::lens_open,
     .layer = &M::lens_layer,
     .items = 10,
     .thumb_pattern = "Lence %d_Penal.png",
     .thumb_scale = 1,
     .rest = kRestLensHair,
     .item_pattern = "Lence %d_Use.png",
     .pulse_shrink = 0.8f,
     .pulse_end = 1.0f,
     .open_sound = "tap_sound.mp3",
     .side_next_y = 370,
     .open_column = kColumn,
     .leave = kLeaveLens,
     .forward = {.in = kColumn, .out = {810, 710, 610, 510, 410}},
     .back = {.in = kColumn, .out = {925, 810, 695, 580, 580}, .out_x = 7150}},
    {.id = CategoryId::hair,
     .tab = &M::hair_tab,
     .thumbs = &M::hair_thumbs,
     .thumbs_name = "hair_thumbs",
     .open = &M::hair_open,
     .layer = &M::hair_layer,
     .items = 10,
     .thumb_pattern = "Hair %d_Penal.png",
     .thumb_scale = 0.6f,
     .rest = kRestLensHair,
     .item_pattern = "makeupHair %d_Use.png",
     .pulse_shrink = 0.5f,
     .pulse_end = 0.6f,
     .open_sound = "tap_sound.mp3",
     .side_next_y = 375,
     .open_column = kColumn,
     .leave = {},
     .forward = {.in = {915, 800, 685, 570, 455}, .out = {780, 680, 580, 480, 380}},
     .back = {.in = kColumn, .out = {800, 650, 524, 390, 265}}},
    {.id = CategoryId::eyelash,
     .tab = &M::eyelash_tab,
     .thumbs = &M::eyelash_thumbs,
     .thumbs_name = "eyelash_thumbs",
     .open = &M::eyelash_open,
     .layer = &M::eyelash_layer,
     .items = 10,
     .thumb_pattern = "Eye Lash %d_Penal.png",
     .thumb_scale = 0.8f,
     .rest = kRestEyelash,
     .item_pattern = "Eye Lash %d_Use.png",
     .pulse_shrink = 0.5f,
     .pulse_end = 0.8f,
     .open_sound = "tap_sound.mp3",
     .side_next_y = 375,
     .open_column = kColumnEyelash,
     .leave = kLeaveShort,
     .forward = {.in = {920, 810, 695, 580, 465}, .out = {770, 605, 455, 295, 380}},
     .back = {.in = kColumnEyelash, .out = {705, 590, 483, 381, 240}}},
    {.id = CategoryId::eyeshadow,
     .tab = &M::eyeshadow_tab,
     .thumbs = &M::eyeshadow_thumbs,
     .thumbs_name = "eyeshadow_thumbs",
     .open = &M::eyeshadow_open,
     .layer = &M::eyeshadow_layer,
     .items = 10,
     .thumb_pattern = "Eye Shadow %d_Penal.png",
     .thumb_scale = 0.7f,
     .rest = kRestOthers,
     .item_pattern = "Eye Shadow %d_Use.png",
     .pulse_shrink = 0.5f,
     .pulse_end = 0.7f,
     .open_sound = "tap_sound.mp3",
     .side_next_y = 375,
     .open_column = kColumn,
     .leave = kLeaveShort,
     .forward = {.in = kColumn, .out = {800, 650, 524, 414, 265}},
     .back = {.in = kColumn, .out = {800, 650, 524, 390, 265}}},
    {.id = CategoryId::lips,
     .tab = &M::lips_tab,
     .thumbs = &M::lips_thumbs,
     .thumbs_name = "lips_thumbs",
     .open = &M::lips_open,
     .layer = &M::lips_layer,
     .items = 10,
     .thumb_pattern = "Lip %d_Penal.png",
     .thumb_scale = 1,
     .rest = kRestLips,
     .item_pattern = "Lips %d_Use.png",
     .pulse_shrink = 0.5f,
     .pulse_end = 1.0f,
     .open_sound = "tap_sound.mp3",
     .side_next_y = 375,
     .open_column = kColumn,
     .leave = kLeaveLong,
     .forward = {.in = kColumn, .out = {780, 680, 580, 480, 380}},
     .back = {.in = kColumn, .out = {780, 780, 680, 580, 465}}},
    {.id = CategoryId::blusher,
     .tab = &M::blusher_tab,
     .thumbs = &M::blusher_thumbs,
     .thumbs_name = "blusher_thumbs",
     .open = &M::blusher_open,
     .layer = &M::blusher_layer,
     .items = 10,
     .thumb_pattern = "Blusher %d_Penal.png",
     .thumb_scale = 1,
     .rest = kRestOthers,
     .item_pattern = "Blusher %d_Use.png",
     .pulse_shrink = 0.5f,
     .pulse_end = 1.0f,
     .open_sound = "tap_sound.mp3",
     .side_next_y = 375,
     .open_column = kColumn,
     .leave = kLeaveShort,
     .forward = {.in = kColumn, .out = kOutWide},
     .back = {.in = kColumn, .out = kBackOutWide}},
    // The earring's tab clicks rather than taps, and its thumbnails end their pulse smaller (0.7)
    // than they were created (1).
    {.id = CategoryId::earring,
     .tab = &M::earring_tab,
     .thumbs = &M::earring_thumbs,
     .thumbs_name = "earring_thumbs",
     .open = &M::earring_open,
     .layer = &M::earring_layer,
     .items = 10,
     .thumb_pattern = "Earing %d_Penal.png",
     .thumb_scale = 1,
     .rest = kRestOthers,
     .item_pattern = "Earing %d_Use.png",
     .pulse_shrink = 0.5f,
     .pulse_end = 0.7f,
     .open_sound = "click.mp3",
     .side_next_y = 375,
     .open_column = kColumn,
     .leave = kLeaveLong,
     .forward = {.in = kColumn, .out = kOutWide},
     .back = {.in = kColumn, .out = kBackOutWide}},
    {.id = CategoryId::necklace,
     .tab = &M::necklace_tab,
     .thumbs = &M::necklace_thumbs,
     .thumbs_name = "necklace_thumbs",
     .open = &M::necklace_open,
     .layer = &M::necklace_layer,
     .items = 10,
     .thumb_pattern = "neckless_panel_%d.png",
     .thumb_scale = 0.5f,
     .rest = kRestOthers,
     .item_pattern = "Neckless %d_Use.png",
     .pulse_shrink = 0.3f,
     .pulse_end = 0.5f,
     .open_sound = "tap_sound.mp3",
     .side_next_y = 375,
     .open_column = kColumn,
     .leave = kLeaveLong,
     .forward = {.in = {915, 810, 695, 580, 450}, .out = kOutWide},
     .back = {.in = {920, 810, 695, 580, 465}, .out = kBackOutWide}},
};

/// A category that leaves in its own way when one particular category opens.
struct LeaveException {
    // Both must match for the exception to apply. Eyelash leaving because lens opens still slides
    // away by its own leave list.
    CategoryId opened, leaving;
    Heights placed_at;  // placed at once at x = kParkedX, one per item of the leaving category
};

// Opening hair snaps the eye-lash thumbnails back rather than sliding them (item 10 to 580, not 480).
constexpr float kEyelashSnap[] = {770, 605, 580, 480, 380, 280, 780, 680, 580, 580};
// A row here takes precedence over the leaving category's leave list, and send_away() stops at the
// first match.
constexpr LeaveException kLeaveExceptions[] = {
    {CategoryId::hair, CategoryId::eyelash, kEyelashSnap},
};

// Finds a row by id at compile time, for the check below. Each CategoryId has a row, so the search
// ends inside the loop; the final return only gives the function a value on every path.
constexpr const MakeupCategory& category(CategoryId id) {
    for (const MakeupCategory& c : kCategories)
        if (c.id == id) return c;
    return kCategories[0];
}

// Every list of heights has one entry per item of its category.
constexpr bool heights_match_items() {
    for (const MakeupCategory& c : kCategories) {
        // At least one item is required, and ssize gives a signed length that compares directly
        // with the int count.
        if (c.items < 1 || std::ssize(c.rest) != c.items) return false;
        // An empty leave list is allowed because it has its own meaning: send_away() places the
        // thumbnails back at rest.
        if (!c.leave.empty() && std::ssize(c.leave) != c.items) return false;
    }
    for (const LeaveException& e : kLeaveExceptions)
        if (std::ssize(e.placed_at) != category(e.leaving).items) return false;
    return true;
}
// build_thumbnails() and send_away() index these lists with n - 1 and no bounds check, so this
// assertion is what keeps them in range. Setting items to 11 without an eleventh height stops the
// build instead of reading past the end.
static_assert(heights_match_items(), "one height per item in every category's lists");

// Longer than the 0.5 s panel slide that the same tap starts, so the panel is in place before
// input returns.
constexpr float kOpenLock = 0.7f;
constexpr float kPraiseLock = 0.7f;
// Length of each half of the pulse. The two halves take 0.4 s, which fits inside the 0.7 s praise
// lock, so the pulse is over before the next tap is accepted.
constexpr float kPulseStep = 0.2f;

using kit::hit;
using kit::item_file;
using kit::place;
using kit::play;
using kit::slide;

}  // namespace

// ---- Creation --------------------------------------------------------------------------------------

bool Makeup_screen_playarea::init() {
    // Nothing has been built yet at this point, so a failure leaves no half-made screen.
    if (!prologue_layer()) return false;
    prologue_common();
    // Must match the tabs kSprites puts on the panel. Starting from 0, the first forward step
    // would arrive at page 1, which has no forward row, and no tab would move.
    bottom_page = 1;

    // Has to run before build_thumbnails(): both add children at z 0, and later children draw on
    // top, so the thumbnails appear in front of the side panel.
    build_sprites();
    build_thumbnails();

    // Above the panels and thumbnails, below the earring layer and the video button.
    add_child(Setting_Playarea::create(), 5);

    // Registered only once the sprites and thumbnails exist, because touch_began() goes through
    // all of them on every touch.
    register_touch_listener();
    build_video_button();
    start_view_scale_poll();
    return true;
}

void Makeup_screen_playarea::build_sprites() {
    for (const SpriteRow& row : kSprites) {
        // Writes the new sprite into the member that the row names; the other methods then reach
        // it by that member.
        this->*row.field = kit::add_sprite(this, row.name, row.image, {row.x, row.y},
                                           {row.sx * design_ratio_x, row.sy * design_ratio_y}, row.z);
    }
}

void Makeup_screen_playarea::build_thumbnails() {
    for (const MakeupCategory& c : kCategories) {
        MakeupThumbs& thumbs = this->*c.thumbs;
        // Makes room for items 1 to c.items before the loop stores into those numbers.
        thumbs.resize(c.items);
        for (int n = 1; n <= c.items; ++n) {
            // Every thumbnail starts parked, so nothing shows on the side panel until
            // open_category() brings five of them in.
            thumbs[n] = kit::add_sprite(this, kit::indexed(c.thumbs_name, n).c_str(),
                                        item_file(c.thumb_pattern, n).c_str(),
                                        {kParkedX, c.rest[static_cast<size_t>(n - 1)]},
                                        {c.thumb_scale * design_ratio_x, c.thumb_scale * design_ratio_y});
        }
    }
}

void Makeup_screen_playarea::build_video_button() {
    kit::add_video_button(this, {60.431f, 850.251f}, video_ad_button, video_ad_menu,
                          [this](eng::Node* sender) { VideoADS_clicked(sender); });
}

// ---- Touches ---------------------------------------------------------------------------------------

bool Makeup_screen_playarea::touch_began(eng::Touch& touch) {
    // Every step sees what the steps before it placed during this same touch.
    const eng::Vec2 p = touch_point(touch);
    // The tests below are separate and none returns early, so one touch acts on every sprite it
    // lands on, in this order: bottom paging, side paging, tabs, thumbnails.
    if (hit(bottom_next_button, p)) step_bottom_page(+1);
    if (hit(bottom_back_button, p)) step_bottom_page(-1);
    if (hit(side_next_button, p)) step_side_page(kSideForward);
    if (hit(side_back_button, p)) step_side_page(kSideBack);
    // The flag is read afresh for each row, so a category opened earlier in this loop already
    // counts as open.
    for (const MakeupCategory& c : kCategories) {
        if (this->*c.open == 0 && hit(this->*c.tab, p)) open_category(c);
    }
    // All categories are tested, not just the open one. The thumbnails of closed categories need
    // no flag check once settled, because they sit at x 1500, where no touch reaches.
    for (const MakeupCategory& c : kCategories) {
        for (int n = 1; n <= c.items; ++n) {
            if (hit((this->*c.thumbs)[n], p)) apply_item(c, n);
        }
    }
    return true;
}

void Makeup_screen_playarea::step_bottom_page(int direction) {
    play("click.mp3");
    // Changed before the search, because the rows are keyed by the page being entered. Going
    // forward from page 1 looks for direction +1 with page 2 and finds kForwardTo2.
    bottom_page += direction;
    // At most one row matches. A pair without a row, such as +1 with page 4, moves nothing, though
    // the click has played and bottom_page has changed.
    for (const BottomPageRow& row : kBottomPages) {
        if (row.direction != direction || row.page != bottom_page) continue;
        for (const Placement& p : row.placed) place(this->*p.sprite, p.x, p.y);
    }
}

void Makeup_screen_playarea::step_side_page(const kit::SidePageStep& step) {
    // The paging walk is shared code in kit; this screen supplies its category table, its panel
    // layout and the button targets for the direction.
    kit::step_side_page<M, MakeupCategory>(*this, kCategories, kSidePanel, step);
}

void Makeup_screen_playarea::open_category(const MakeupCategory& opened) {
    // Raises this category's flag and clears the others, which keeps the rule that at most one is
    // open.
    kit::open_only<M, MakeupCategory>(*this, kCategories, opened);
    // Has to go with the reopened column: open_column places items 1 to 5, which is what side_page
    // 0 stands for. A value left from the previous category would make the next side step start
    // from the wrong five.
    side_page = 0;
    lock_input(kOpenLock);
    play(opened.open_sound);
    kit::open_side_panel(*this, kSidePanel, opened, opened.side_next_y, opened.open_column);

    // Every other category is sent away, including those already parked, so nothing has to
    // remember which one was open before.
    for (const MakeupCategory& c : kCategories) {
        // Compares addresses, which works because touch_began() passes a row of kCategories
        // itself. Given a copy, the opened category would be sent away as well.
        if (&c != &opened) send_away(c, opened);
    }
}

void Makeup_screen_playarea::send_away(const MakeupCategory& leaving, const MakeupCategory& opened) {
    MakeupThumbs& thumbs = this->*leaving.thumbs;
    // Checked first, and the return below keeps the ordinary slide from also running on the same
    // thumbnails.
    for (const LeaveException& e : kLeaveExceptions) {
        if (e.opened != opened.id || e.leaving != leaving.id) continue;
        for (int n = 1; n <= leaving.items; ++n)
            place(thumbs[n], kParkedX, e.placed_at[static_cast<size_t>(n - 1)]);
        return;
    }
    for (int n = 1; n <= leaving.items; ++n) {
        // Items count from 1 and heights from 0.
        const size_t at = static_cast<size_t>(n - 1);
        if (leaving.leave.empty()) {
            // Hair takes this path: its item 1 goes straight to (1500, 770) with no slide.
            place(thumbs[n], kParkedX, leaving.rest[at]);
        } else {
            // For lens, item 3 slides to (1500, 610) over 0.8 s.
            slide(thumbs[n], kThumbSlide, kParkedX, leaving.leave[at]);
        }
    }
}

// ---- Items, praise and the video button ------------------------------------------------------------

void Makeup_screen_playarea::apply_item(const MakeupCategory& category, int item) {
    count_item_pick();
    // The pulse uses this one scale for both axes, unlike creation, which scales x and y by their
    // own ratios. For lips the thumbnail goes to 0.5 x ds and then to 1.0 x ds.
    const float ds = design_scale();
    (this->*category.thumbs)[item]->run_action(
        eng::sequence(eng::scale_to(kPulseStep, category.pulse_shrink * ds),
                      eng::scale_to(kPulseStep, category.pulse_end * ds)));
    play("texture_change.mp3");
    (this->*category.layer)->set_image(item_file(category.item_pattern, item));
    // The praise starts at once: finel_particle() ignores its argument, so 0.1 delays nothing.
    finel_particle(0.1f);
}

void Makeup_screen_playarea::finel_particle(float) {
    // Replaces only the pointer. A burst from an earlier pick is still a child of the screen and
    // plays on.
    praise_particle = start_praise(*this, kPraiseLock);
    // start_praise() may give no particle system, and then there is nothing to position or add.
    if (!praise_particle) return;
    praise_particle->set_position(design_point(358, 560));
    praise_particle->set_scale(1);
    // Above the portrait, panels and thumbnails at z 0, and below the earring layer at z 10.
    add_child(praise_particle, 5);
}

void Makeup_screen_playarea::VideoADS_clicked(eng::Node*) { kit::show_rewarded_video(*this); }
