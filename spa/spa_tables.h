// The spa's data: what the scene holds, the tool strip, and one row per tool saying what it does
// from its pick to its put-back. A tool is named (SpaToolId); its number is its row's place in kTools.
// Included by spa/spa_screen_playarea.cpp only, whose routines walk these rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "spa/spa_screen_playarea.h"

using S = spa_screen_playarea;
using SpriteField = eng::Sprite* S::*;
using TimerMethod = void (S::*)(float);
using DragRoutine = bool (S::*)(const SpaTool&);

enum class SpaTarget : unsigned char {
    none,
    cream_mask,
    cream2_mask,
    pimples,
    pimple_dots,
    brow_hairs,
    dark_parts,
    left_cucumber,
    right_cucumber,
};

enum class SpaTest : unsigned char { never, mask_full, mask_clear, drops_full, drops_dry, all_removed };

enum class SpaFamily : unsigned char {
    cream,
    shower,
    towel,
    cucumber,
    remover,
    tweezers,
    dark_part_remover,
    lotion,
    steamer,
};

/// A sprite placed relative to the hand, in window units.
struct Follow {
    bool on = false;
    eng::Vec2 offset{};
};

struct SpaTimer {
    TimerMethod method = nullptr;
    float delay = 0;
};

enum class Pause : unsigned char { none, pause, restart };

/// How a tool is returned, by its put-back or when its step is done (bits, applied in this order).
namespace spa::ret {
constexpr unsigned say_ohwow = 1u << 0;
constexpr unsigned park_hand = 1u << 1;
constexpr unsigned marker_on_hand = 1u << 2;
constexpr unsigned park_marker = 1u << 3;
constexpr unsigned park_effect = 1u << 4;
constexpr unsigned hand_to_hide_point = 1u << 5;
constexpr unsigned icon_home = 1u << 6;
constexpr unsigned pause_resume_delay = 1u << 7;
}  // namespace spa::ret

/// What one family shares: its drag routine, its sounds and the log line of its completion.
struct FamilyRow {
    SpaFamily family;
    DragRoutine drag;
    const char* loop_sound = nullptr;  // started at the first drag event that counts (nullptr: none)
    bool stop_before_loop = false;
    const char* done_sound = nullptr;
    bool stop_before_done = false;
    const char* done_log = nullptr;
};

/// A tool's put-back (touch ended while it is due); a row names only what differs from these defaults.
struct PutBack {
    bool stops_sounds = true;  // before anything else
    bool resets_sound_flag = false;
    unsigned returns = 0;           // ret:: bits
    SpaTest test = SpaTest::never;  // when the tool's step counts as done
    SpaTarget target = SpaTarget::none;
    bool stop_on_advance = false;  // what the advance to the next tool adds
    const char* advance_sound = nullptr;
    bool pause_on_advance = false;  // 0.8 s
    bool keeps_tool_using = false;  // the slices and the lotion stay "held"
};

/// One tool's row; a row names only what differs from these defaults.
struct SpaTool {
    SpaToolId id;
    SpaFamily family;
    const char* hand;         // image of the sprite that follows the finger
    Follow pick_marker = {};  // where the pick puts the marker and the effect (not at all by default)
    Follow pick_effect = {};
    Follow marker = {};  // where every drag event puts them
    Follow effect = {};
    SpaTarget target = SpaTarget::none;  // the mask, the group or the cucumber this tool works on
    bool pulses_next = false;            // the next row's icon pulses when the step is done
    bool particle = false;               // complition_particle when the step is done
    Pause pause = Pause::none;           // the input pause when the step is done
    bool page_forward = false;           // the strip moves on when the step is done
    bool advances = false;               // the step's own completion makes the next tool due (the steamer)
    bool ends_treatment = false;         // the step's completion opens the settings panel
    bool restarts_at_pick = true;        // the pick stops the icon's pulse and resets sound_flag
    SpaTimer pick_timer = {};            // armed at the pick (the lotion's end)
    SpaTimer land_timer = {};            // armed when a slice lands on its eye
    unsigned done_returns = 0;           // ret:: bits: how the step's completion returns the tool
    PutBack put_back = {};
};

namespace spa {

using Id = SpaToolId;

// ---- Scene children, in creation (= drawing) order -------------------------------------------------

enum class Slot : unsigned char { field, hair, dot, pimple, drop, hand, marker, effect };
enum class Start : unsigned char { shown, invisible, transparent };

/// A point of a face group; `image` nullptr: the group row's image.
struct FacePoint {
    const char* image;
    float x, y;
    float rotation = 0;
};

// clang-format off
constexpr FacePoint kHairs[] = {
    {"Hair-1_Left-Eye-Brow'.png", 248.223f, 800.526f},
    {"Hair-2_Left-Eye-Brow.png", 293.149f, 783.554f},
    {"hair-3_Left-Eye-Brow.png", 303.132f, 785.551f, 180},
    {"Hair-1_Right-Wyw-Brow.png", 445.898f, 783.554f},
    {"Hair-2_Right-Eye-Brow.png", 475.849f, 793.538f},
    {"Hair-3_Right-Eye-Brow.png", 517.780f, 788.546f},
};
// clang-format on

constexpr FacePoint kPimplePoints[] = {
    {nullptr, 253.214f, 650.715f}, {nullptr, 296.144f, 585.831f}, {nullptr, 496.814f, 650.729f},
    {nullptr, 436.913f, 545.905f}, {nullptr, 392.985f, 685.674f}, {nullptr, 407.960f, 840.415f},
};

constexpr FacePoint kDropPoints[] = {
    {nullptr, 318.108f, 808.513f}, {nullptr, 384.000f, 805.518f}, {nullptr, 454.883f, 814.503f},
    {nullptr, 505.800f, 604.848f}, {nullptr, 463.868f, 536.959f}, {nullptr, 330.088f, 509.005f},
    {nullptr, 270.187f, 564.913f}, {nullptr, 299.139f, 632.802f}, {nullptr, 381.004f, 630.805f},
    {nullptr, 377.011f, 726.647f},
};

struct ChildRow {
    Slot slot;
    SpriteField field;  // Slot::field
    const char* name;   // Slot::field
    SpaToolId tool;     // hands, markers and effects
    const char* file;   // image or particle list; nullptr: the tool's hand / the points' images
    float x, y;         // design units; parked sprites sit at y -2000 or -5000
    float scale = 1;    // multiples of the per-axis design ratios
    int z = 0;
    Start start = Start::shown;
    eng::Vec2 shift{};  // window units added to the design position
};

constexpr const char* kStar = "1471709227_Star Red.png";
constexpr const char* kSprayFile = "shower_particle.plist";

constexpr ChildRow field(SpriteField f, const char* name, const char* file, float x, float y,
                         Start start = Start::shown) {
    return {Slot::field, f, name, {}, file, x, y, 1, 0, start, {}};
}
constexpr ChildRow group(Slot slot, const char* file, float scale = 1) {
    return {slot, nullptr, nullptr, {}, file, 0, 0, scale, 0, Start::shown, {}};
}
constexpr ChildRow hand(SpaToolId tool, float x, float y, int z = 500) {
    return {Slot::hand, nullptr, nullptr, tool, nullptr, x, y, 1, z, Start::shown, {}};
}
constexpr ChildRow marker(SpaToolId tool, float x, float scale, int z) {
    return {Slot::marker, nullptr, nullptr, tool, kStar, x, -2000, scale, z, Start::invisible, {}};
}
constexpr ChildRow effect(SpaToolId tool, const char* file, float x, float y, int z, eng::Vec2 shift = {}) {
    return {Slot::effect, nullptr, nullptr, tool, file, x, y, 1, z, Start::shown, shift};
}

// clang-format off
constexpr ChildRow kChildren[] = {
    field(&S::background, "background", "spa_I Pad Size.png", 384, 512),
    field(&S::eye_white, "eye_white", "Eye White part.png", 368.026f, 708.677f),
    field(&S::left_eyeball, "left_eyeball", "Left Eye Balla.png", 274.180f, 704.684f),
    field(&S::right_eyeball, "right_eyeball", "Right Eye Ball.png", 466.863f, 705.682f),
    field(&S::character, "character", "spa_character.png", 373.018f, 552.933f),
    field(&S::head_towel, "head_towel", "Towel.png", 368.026f, 842.457f),
    field(&S::lips_layer, "lips_layer", "Lips.png", 374.016f, 553.931f),
    field(&S::bottom_panel_low, "bottom_panel_low", "Penal.png", 384, 57),
    field(&S::bottom_panel_high, "bottom_panel_high", "Penal.png", 384.998f, 200.484f),
    field(&S::dirt_mask, "dirt_mask", "Face-Dirty-Mask.png", 372.019f, 667.744f),
    group(Slot::hair, nullptr),
    group(Slot::dot, "Pimple-Dots'.png"),
    group(Slot::pimple, "Pimple.png"),
    field(&S::left_dark_part, "left_dark_part", "Left Eye Dark part.png", 270.187f, 690.720f),
    field(&S::right_dark_part, "right_dark_part", "Right Eye Dark Part.png", 472.854f, 690.718f),
    // Both page buttons start out of reach: the next one far right, the back one past the left edge.
    field(&S::bottom_next_button, "bottom_next_button", "down_panal_next_button.png", 735000.422f, 380.335f),
    field(&S::bottom_back_button, "bottom_back_button", "down_panal_back_button.png", -50, 360.335f),
    field(&S::cream_mask, "cream_mask", "Face Mask.png", 381, 660, Start::transparent),
    marker(Id::face_cream, 154.377f, 0.7f, 500),
    hand(Id::face_cream, 154.377f, -2000),
    group(Slot::drop, "Water_Drop.png", 0),  // absent until a drop grows
    marker(Id::first_shower, 414.949f, 0.6f, 0),
    effect(Id::first_shower, kSprayFile, 414.949f, -2000, 500),
    hand(Id::first_shower, 514.949f, -5000),
    hand(Id::first_towel, 665.537f, -5000),
    marker(Id::dark_part_remover, 665.537f, 0.8f, 0),
    hand(Id::dark_part_remover, 665.537f, -2000),
    marker(Id::dot_remover, 665.537f, 0.9f, 0),
    hand(Id::dot_remover, 665.537f, -2000),
    marker(Id::pimple_remover, 665.537f, 0.8f, 0),
    hand(Id::pimple_remover, 665.537f, -2000),
    marker(Id::tweezers, 665.537f, 0.8f, 0),
    hand(Id::tweezers, 665.537f, -2000),
    hand(Id::steamer, 665.537f, -2000),
    effect(Id::steamer, "steam.plist", 665.537f, -2000, 501, {0, -200}),  // under the steamer's hand
    hand(Id::last_towel, 665.537f, -2000),
    field(&S::left_cucumber_on_eye, "left_cucumber_on_eye", "LEft Cuce Use.png", 276.177f, 705.682f, Start::invisible),
    field(&S::right_cucumber_on_eye, "right_cucumber_on_eye", "Right Cuce Use.png", 471.855f, 697.695f, Start::invisible),
    hand(Id::left_slice, 665.537f, -2000, 101),
    hand(Id::right_slice, 665.537f, -2000, 101),
    effect(Id::third_shower, kSprayFile, 414.949f, -2000, 500),
    hand(Id::third_shower, 414.949f, -5000),
    hand(Id::third_towel, 665.537f, -2000),
    field(&S::cream2_mask, "cream2_mask", "Cream 2 Face mask.png", 379, 657, Start::transparent),
    marker(Id::second_cream, 364.032f, 0.8f, 0),
    hand(Id::second_cream, 364.032f, -2000),
    marker(Id::second_shower, 4140.949f, 0.6f, 0),
    effect(Id::second_shower, kSprayFile, 414.949f, -2000, 500),
    hand(Id::second_shower, 414.949f, -5000),
    hand(Id::second_towel, 6650.537f, -2000),
    effect(Id::face_lotion, "multicolor_shine_star copy.plist", 1500, 2666.667f, 0),  // off-screen above and right
    hand(Id::face_lotion, 665.537f, -2000),
};
// clang-format on

constexpr int kChildCount = [] {
    int n = 0;
    for (const ChildRow& r : kChildren) {
        switch (r.slot) {
            case Slot::hair:
                n += static_cast<int>(std::size(kHairs));
                break;
            case Slot::dot:
            case Slot::pimple:
                n += static_cast<int>(std::size(kPimplePoints));
                break;
            case Slot::drop:
                n += static_cast<int>(std::size(kDropPoints));
                break;
            default:
                ++n;
                break;
        }
    }
    return n;
}();
static_assert(kChildCount == 76,
              "the scene holds 76 children besides the strip, the panel and the video button");

// ---- The tool strip --------------------------------------------------------------------------------

struct StripRow {
    SpaToolId tool = {};  // unused for the plate
    bool plate = false;   // the plate under the cucumber slices
    const char* image;
    float x, y;  // strip position, design units
    float scale = 1;
    bool after_first_page = false;  // x is design_x(768) plus x window units
};

constexpr StripRow kStrip[] = {
    {.tool = Id::face_cream, .image = "Face Mask Cream .png", .x = 140.377f, .y = 220.417f},
    {.tool = Id::first_shower, .image = "Shower.png", .x = 414.949f, .y = 240.497f},
    {.tool = Id::first_towel, .image = "Towle penal.png", .x = 665.537f, .y = 195.520f},
    {.tool = Id::second_cream,
     .image = "Cream 2.png",
     .x = 154,
     .y = 187.549f,
     .scale = 0.9f,
     .after_first_page = true},
    {.tool = Id::second_shower, .image = "Shower.png", .x = 414, .y = 240.549f, .after_first_page = true},
    {.tool = Id::second_towel, .image = "Towle penal.png", .x = 665, .y = 195.549f, .after_first_page = true},
    {.plate = true, .image = "Plate.png", .x = 1686, .y = 200.417f},
    {.tool = Id::left_slice, .image = "Cuce 1 Plate.png", .x = 1646, .y = 230.417f},
    {.tool = Id::right_slice, .image = "Cuce 2 Plate.png", .x = 1721, .y = 230.417f},
    {.tool = Id::third_shower, .image = "Shower.png", .x = 1936, .y = 240.549f},
    {.tool = Id::third_towel, .image = "Towle penal.png", .x = 2191, .y = 185.549f},
    {.tool = Id::pimple_remover, .image = "Pimple Remover Penal.png", .x = 2458, .y = 177.549f},
    {.tool = Id::dot_remover, .image = "Pimple Dot remover.png", .x = 2718, .y = 177.549f},
    {.tool = Id::tweezers, .image = "Twizzer.png", .x = 2969, .y = 177.549f},
    {.tool = Id::dark_part_remover,
     .image = "Eye Dark Part Remover.png",
     .x = 3222,
     .y = 220.417f,
     .scale = 0.9f},
    {.tool = Id::face_lotion, .image = "Face Lotion Penal.png", .x = 3642, .y = 250.417f, .scale = 0.9f},
    {.tool = Id::steamer, .image = "Stemer.png", .x = 4040, .y = 258.417f},
    {.tool = Id::last_towel, .image = "Towle penal.png", .x = 4505, .y = 195.520f},
};

constexpr eng::Vec2 kStripOffset{0, 10};  // window units
constexpr float kPageShift = 768;         // window units
constexpr int kStripZ = 100;
constexpr int kPanelZ = 5;

// ---- The tools -------------------------------------------------------------------------------------

using F = SpaFamily;
using T = SpaTarget;
constexpr Follow at(float dx, float dy) { return {.on = true, .offset = {dx, dy}}; }
constexpr Follow kOnHand = at(0, 0);
constexpr Follow kSprayAtPick = at(-60, 60);
constexpr Follow kSpray = at(-10, 50);

// Indexed by the family.
constexpr FamilyRow kFamilies[] = {
    {.family = F::cream,
     .drag = &S::drag_cream,
     .loop_sound = "Cream_playing.mp3",
     .done_sound = "ohwow.mp3",
     .stop_before_done = true},
    {.family = F::shower,
     .drag = &S::drag_shower,
     .loop_sound = "shower.mp3",
     .stop_before_loop = true,
     .done_sound = "cool.mp3",
     .stop_before_done = true,
     .done_log = "water... drop...."},
    {.family = F::towel,
     .drag = &S::drag_towel,
     .loop_sound = "towel_playing.mp3",
     .stop_before_loop = true,
     .done_sound = "nice1.mp3",
     .stop_before_done = true},
    {.family = F::cucumber, .drag = &S::drag_cucumber},
    {.family = F::remover, .drag = &S::drag_remover, .done_sound = "ohwow.mp3", .stop_before_done = true},
    {.family = F::tweezers, .drag = &S::drag_tweezers, .done_sound = "ohwow.mp3", .stop_before_done = true},
    {.family = F::dark_part_remover, .drag = &S::drag_dark_part_remover, .done_sound = "ohwow.mp3"},
    {.family = F::lotion, .drag = &S::drag_lotion},
    {.family = F::steamer,
     .drag = &S::drag_steamer,
     .loop_sound = "steam_playing.mp3",
     .done_sound = "ohwow.mp3",
     .stop_before_done = true},
};

constexpr bool families_in_enum_order() {
    for (size_t i = 0; i < std::size(kFamilies); ++i)
        if (kFamilies[i].family != static_cast<SpaFamily>(i)) return false;
    return std::size(kFamilies) == static_cast<size_t>(SpaFamily::steamer) + 1;
}
static_assert(families_in_enum_order(), "kFamilies has one row per SpaFamily, in the order of the enum");

constexpr unsigned kHandHome = ret::park_hand | ret::icon_home;
constexpr unsigned kHandMarkerOn = kHandHome | ret::marker_on_hand;
constexpr unsigned kHandMarker = kHandHome | ret::park_marker;
constexpr unsigned kHandSpray = kHandHome | ret::park_effect;
constexpr unsigned kHandAll = kHandSpray | ret::park_marker;

// What the put-backs share: a cream's, a shower's, a towel's and a remover's.
constexpr PutBack cream_back(SpaTarget mask, unsigned returns, const char* advance_sound,
                             bool stop_on_advance) {
    return {.resets_sound_flag = true,
            .returns = returns,
            .test = SpaTest::mask_full,
            .target = mask,
            .stop_on_advance = stop_on_advance,
            .advance_sound = advance_sound};
}
constexpr PutBack shower_back(SpaTarget mask, unsigned returns) {
    return {.resets_sound_flag = true,
            .returns = returns,
            .test = mask == SpaTarget::none ? SpaTest::drops_full : SpaTest::mask_clear,
            .target = mask,
            .advance_sound = "cool.mp3"};
}
constexpr PutBack towel_back(bool pause_on_advance) {
    return {.resets_sound_flag = true,
            .returns = kHandHome,
            .test = SpaTest::drops_dry,
            .stop_on_advance = true,
            .advance_sound = "nice1.mp3",
            .pause_on_advance = pause_on_advance};
}
constexpr PutBack remover_back(SpaTarget targets, bool pause_on_advance = false) {
    return {.returns = kHandMarker,
            .test = SpaTest::all_removed,
            .target = targets,
            .stop_on_advance = true,
            .advance_sound = "nice1.mp3",
            .pause_on_advance = pause_on_advance};
}
// A slice put back before it lands stays held and keeps its loop sounds.
constexpr PutBack kSliceBack{
    .stops_sounds = false, .returns = ret::icon_home | ret::hand_to_hide_point, .keeps_tool_using = true};

/// The first two showers wash a mask off, tested by a small marker below the shower head.
constexpr SpaTool mask_shower(SpaToolId id, SpaTarget mask) {
    return {.id = id,
            .family = F::shower,
            .hand = "Shower.png",
            .pick_marker = at(-65, 70),
            .pick_effect = kSprayAtPick,
            .marker = at(-65, 15),
            .effect = kSpray,
            .target = mask,
            .pulses_next = true,
            .particle = true,
            .pause = Pause::restart,
            .done_returns = kHandAll,
            .put_back = shower_back(mask, kHandAll)};
}

/// What a towel's completion does besides drying: move the strip on to the next page, or end the
/// treatment.
enum class TowelEnd : unsigned char { pages_on, ends_treatment };

/// A towel dries every drop; its put-back's advance pauses input while the strip pages on.
constexpr SpaTool towel(SpaToolId id, TowelEnd end) {
    const bool pages = end == TowelEnd::pages_on;
    return {.id = id,
            .family = F::towel,
            .hand = "Towel Use.png",
            .particle = true,
            .pause = Pause::restart,
            .page_forward = pages,
            .ends_treatment = end == TowelEnd::ends_treatment,
            .done_returns = kHandHome,
            .put_back = towel_back(pages)};
}

// The treatment, in order: a row's place is its tool's number.
constexpr SpaTool kTools[] = {
    {.id = Id::face_cream,
     .family = F::cream,
     .hand = "Cream Applier.png",
     .pick_marker = kOnHand,
     .marker = kOnHand,
     .target = T::cream_mask,
     .pulses_next = true,
     .particle = true,
     .pause = Pause::pause,
     .restarts_at_pick = false,
     .done_returns = kHandMarkerOn,
     .put_back = cream_back(T::cream_mask, kHandMarkerOn, "ohwow.mp3", true)},
    mask_shower(Id::first_shower, T::cream_mask),
    towel(Id::first_towel, TowelEnd::pages_on),
    {.id = Id::second_cream,
     .family = F::cream,
     .hand = "Cream 2 Applier.png",
     .marker = kOnHand,
     .target = T::cream2_mask,
     .pulses_next = true,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandMarkerOn,
     .put_back = cream_back(T::cream2_mask, kHandHome, nullptr, false)},
    mask_shower(Id::second_shower, T::cream2_mask),
    towel(Id::second_towel, TowelEnd::pages_on),
    {.id = Id::left_slice,
     .family = F::cucumber,
     .hand = "LEft Cuce Use.png",
     .target = T::left_cucumber,
     .land_timer = {&S::cucumber_method, 1},
     .put_back = kSliceBack},
    {.id = Id::right_slice,
     .family = F::cucumber,
     .hand = "Right Cuce Use.png",
     .target = T::right_cucumber,
     .land_timer = {&S::cucumber_method2, 2},
     .put_back = kSliceBack},
    {.id = Id::third_shower,
     .family = F::shower,
     .hand = "Shower.png",
     .pick_effect = kSprayAtPick,
     .effect = kSpray,
     .pulses_next = true,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandSpray,
     .put_back = shower_back(T::none, kHandSpray)},
    towel(Id::third_towel, TowelEnd::pages_on),
    {.id = Id::pimple_remover,
     .family = F::remover,
     .hand = "Pimple Remover_Use.png",
     .marker = at(-110, 15),
     .target = T::pimples,
     .pulses_next = true,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandMarker,
     .put_back = remover_back(T::pimples)},
    {.id = Id::dot_remover,
     .family = F::remover,
     .hand = "Pimple Dot remover.png",
     .marker = at(-70, 5),
     .target = T::pimple_dots,
     .pulses_next = true,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandMarker,
     .put_back = remover_back(T::pimple_dots)},
    {.id = Id::tweezers,
     .family = F::tweezers,
     .hand = "Twizzer_use.png",
     .marker = at(-80, 10),
     .target = T::brow_hairs,
     .pulses_next = true,
     .pause = Pause::restart,
     .page_forward = true,
     .done_returns = kHandMarker,
     .put_back = remover_back(T::brow_hairs, true)},
    {.id = Id::dark_part_remover,
     .family = F::dark_part_remover,
     .hand = "Eye Dark Part Remover.png",
     .marker = at(-45, 80),
     .target = T::dark_parts,
     .pulses_next = true,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandHome,
     .put_back = remover_back(T::dark_parts)},
    // The lotion's put-back says ohwow and pauses input on every touch end while it is due.
    {.id = Id::face_lotion,
     .family = F::lotion,
     .hand = "Applier.png",
     .effect = kOnHand,
     .pick_timer = {&S::finel_change_var, 5},
     .put_back = {.returns = ret::say_ohwow | kHandSpray | ret::pause_resume_delay,
                  .keeps_tool_using = true}},
    {.id = Id::steamer,
     .family = F::steamer,
     .hand = "Stemer.png",
     .effect = kOnHand,
     .pulses_next = true,
     .advances = true,
     .done_returns = kHandSpray,
     .put_back = shower_back(T::none, kHandSpray)},
    towel(Id::last_towel, TowelEnd::ends_treatment),
};

/// The tool's number: its row's place in kTools, from 1.
constexpr int number_of(SpaToolId id) {
    for (size_t i = 0; i < std::size(kTools); ++i)
        if (kTools[i].id == id) return static_cast<int>(i) + 1;
    return 0;
}

constexpr bool one_row_per_tool() {
    if (std::size(kTools) != static_cast<size_t>(S::kTools)) return false;
    for (int id = 0; id < S::kTools; ++id)
        if (number_of(static_cast<SpaToolId>(id)) == 0) return false;
    return true;
}
static_assert(one_row_per_tool(), "kTools has one row for every SpaToolId");

inline const SpaTool& tool_row(int n) { return kTools[static_cast<size_t>(n - 1)]; }
inline const FamilyRow& family_of(const SpaTool& t) { return kFamilies[static_cast<size_t>(t.family)]; }

/// Delays of the steamer's ten growths, drop 1 to 10.
constexpr float kSteamDelays[] = {0.2f, 0.5f, 1, 1.4f, 1.6f, 1.8f, 2.2f, 2.6f, 2.9f, 3.4f};
static_assert(std::size(kSteamDelays) == decltype(S::water_drops)::kCount, "one delay per water drop");

constexpr float kGrowSeconds = 0.2f;
constexpr float kDrySeconds = 0.5f;
constexpr float kRemoveSeconds = 1;
constexpr float kDarkFadeSeconds = 0.8f;
constexpr float kAdvancePause = 0.8f;
constexpr float kPageForwardPause = 0.8f;
constexpr float kPageBackPause = 1;
constexpr float kFinishedLotionPause = 1;
constexpr float kCucumberPause = 0.8f;
constexpr uint8_t kOpaque = 255;
constexpr int kCreamStep = 2;
constexpr int kCreamFullAbove = 239;
constexpr int kShowerClearAtMost = 49;
constexpr eng::Vec2 kHidePoint{2000, 2000};  // window units, in the sprite's parent
constexpr float kParkY = -2000;              // design units

// ---- Paging by the two (unreachable) page buttons --------------------------------------------------

/// Icons pulsed (and whether a full-screen advertisement shows) when the next button lands on
/// `page` while `due` is the due tool.
struct PagePulse {
    int page;
    SpaToolId due;
    std::array<SpaToolId, 2> icons;
    int icon_count = 1;
    bool advert = false;
};

constexpr PagePulse kPagePulses[] = {
    {.page = 1, .due = Id::first_towel, .icons = {Id::second_cream}},
    {.page = 2,
     .due = Id::second_towel,
     .icons = {Id::left_slice, Id::right_slice},
     .icon_count = 2,
     .advert = true},
    {.page = 3, .due = Id::third_shower, .icons = {Id::pimple_remover}},
    {.page = 4, .due = Id::dot_remover, .icons = {Id::dark_part_remover}, .advert = true},
};

constexpr eng::Vec2 kBackShown{30, 380.335f};
constexpr eng::Vec2 kBackAtStart{-30, 360.335f};
constexpr eng::Vec2 kNextShown{735.422f, 380.335f};
constexpr eng::Vec2 kNextGone{1500, 360.335f};
constexpr int kLastPage = 5;

}  // namespace spa
