// spa_screen_playarea: the face, the tool strip and the seventeen tools. What the scene holds and
// what each tool does are the tables below; the routines after them walk the tables, one routine per
// tool family and one for all put-backs.
#include "spa/spa_screen_playarea.h"

#include <cmath>
#include <iterator>
#include <string>

#include "bridge/AdmobHelper.h"
#include "engine/core/actions.h"
#include "engine/core/audio.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/menu.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "scaffold/kit.h"
#include "scaffold/settings_panels.h"
#include "state/globals.h"

using S = spa_screen_playarea;
using SpriteField = eng::Sprite* S::*;
using TimerMethod = void (S::*)(float);

// What a tool works on. The two masks and the two slices are single sprites found by mask_of; the
// pimples, dots, hairs and dark parts are groups found by targets_of. Asking the wrong one of the
// two gives nullptr or an empty span, so a new value has to be added to the matching switch.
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

// Evaluated by step_done against the sprites' present opacity or scale, so no progress counter is
// kept. Tools 7, 8 and 15 use never because a timer ends their step.
enum class SpaTest : unsigned char { never, mask_full, mask_clear, drops_full, drops_dry, all_removed };

// The values index kFamilies, so the order here and there must match. steamer has to stay last:
// families_in_enum_order derives the expected number of rows from it.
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
    // While false the node is left where it is, which differs from following the hand at offset
    // (0, 0).
    bool on = false;
    eng::Vec2 offset{};
};

// A pick timer without a method is skipped, but drag_cucumber arms land_timer without testing it,
// so a row of the cucumber family must fill that in.
struct SpaTimer {
    TimerMethod method = nullptr;
    float delay = 0;
};

// pause keeps a re-enable timer that is already running, so the earlier one decides when input
// returns; restart cancels it and counts the full time again.
enum class Pause : unsigned char { none, pause, restart };

/// How a tool is returned, by its put-back or when its step is done (bits, applied in this order).
namespace {
namespace ret {
// return_tool tests the bits in this order whatever order a row combines them in. marker_on_hand
// has to follow park_hand, since it copies the position the hand has by then.
constexpr unsigned say_ohwow = 1u << 0;
constexpr unsigned park_hand = 1u << 1;
constexpr unsigned marker_on_hand = 1u << 2;
constexpr unsigned park_marker = 1u << 3;
constexpr unsigned park_effect = 1u << 4;
constexpr unsigned hand_to_hide_point = 1u << 5;
constexpr unsigned icon_home = 1u << 6;
constexpr unsigned pause_resume_delay = 1u << 7;
}  // namespace ret
}  // namespace

/// One tool's row; a row names only what differs from these defaults.
struct SpaTool {
    // Counts from 1 and must equal the row's index plus 1, which tables_numbered checks at compile
    // time.
    int number;
    SpaFamily family;
    const char* hand;         // image of the sprite that follows the finger
    Follow pick_marker = {};  // where the pick puts the marker and the effect (not at all by default)
    Follow pick_effect = {};
    Follow marker = {};  // where every drag event puts them
    Follow effect = {};
    SpaTarget target = SpaTarget::none;  // the mask, the group or the cucumber this tool works on
    int next_icon = 0;                   // pulsed when the step is done (0: none)
    bool particle = false;               // complition_particle when the step is done
    Pause pause = Pause::none;           // the input pause when the step is done
    bool page_forward = false;           // the strip moves on when the step is done
    bool advances = false;               // the step's own completion makes the next tool due (the steamer)
    bool restarts_at_pick = true;        // the pick stops the icon's pulse and resets sound_flag
    SpaTimer pick_timer = {};            // armed at the pick (the lotion's end)
    SpaTimer land_timer = {};            // armed when a slice lands on its eye
    // Stays 0 for tools 7, 8 and 15: their drag routines return false throughout, so complete_step
    // does not run for them and their timers tidy up instead.
    unsigned done_returns = 0;           // ret:: bits: how the step's completion returns the tool
};

/// What one family shares: its sounds and the log line of its completion.
struct FamilyRow {
    SpaFamily family;
    const char* loop_sound = nullptr;  // started at the first drag event that counts (nullptr: none)
    bool stop_before_loop = false;
    const char* done_sound = nullptr;
    bool stop_before_done = false;
    const char* done_log = nullptr;
};

/// One tool's put-back; a row names only what differs from these defaults.
struct SpaPutBack {
    int number;
    bool stops_sounds = true;  // before anything else
    bool resets_sound_flag = false;
    unsigned returns;  // ret:: bits
    SpaTest test;      // when the tool's step counts as done
    SpaTarget target = SpaTarget::none;
    bool stop_on_advance = false;  // what the advance to the next tool adds
    const char* advance_sound = nullptr;
    bool pause_on_advance = false;  // 0.8 s
    bool keeps_tool_using = false;  // the slices and the lotion stay "held"
};

namespace {

// ---- Scene children, in creation (= drawing) order -------------------------------------------------

enum class Slot : unsigned char { field, hair, dot, pimple, drop, hand, marker, effect };
// invisible clears the visible flag, transparent sets opacity 0. Neither takes the sprite out of
// hits(), which looks at bounding boxes only; that is how a hidden star can act as a probe and an
// unseen mask can be rubbed.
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

// The position in this list becomes the drop's number 1 to 10 in water_drops, and so also picks
// its delay in kSteamDelays.
constexpr FacePoint kDropPoints[] = {
    {nullptr, 318.108f, 808.513f}, {nullptr, 384.000f, 805.518f}, {nullptr, 454.883f, 814.503f},
    {nullptr, 505.800f, 604.848f}, {nullptr, 463.868f, 536.959f}, {nullptr, 330.088f, 509.005f},
    {nullptr, 270.187f, 564.913f}, {nullptr, 299.139f, 632.802f}, {nullptr, 381.004f, 630.805f},
    {nullptr, 377.011f, 726.647f},
};

// Which members count depends on the slot: a field row needs field and name, a hand, marker or
// effect row needs tool, and a group row takes its positions and rotations from the point list
// instead of x and y.
struct ChildRow {
    Slot slot;
    SpriteField field;  // Slot::field
    const char* name;   // Slot::field
    int tool;           // hands, markers and effects
    const char* file;   // image or particle list; nullptr: the tool's hand / the points' images
    float x, y;         // design units; parked sprites sit at y -2000 or -5000
    float scale = 1;    // multiples of the per-axis design ratios
    int z = 0;
    Start start = Start::shown;
    eng::Vec2 shift{};  // window units added to the design position
};

constexpr const char* kStar = "1471709227_Star Red.png";
constexpr const char* kSprayFile = "shower_particle.plist";

// The name repeats the member's name as text because build_children gives it to the node; the two
// arguments should be changed together.
constexpr ChildRow field(SpriteField f, const char* name, const char* file, float x, float y,
                         Start start = Start::shown) {
    return {Slot::field, f, name, 0, file, x, y, 1, 0, start, {}};
}
// Stands for a whole run of sprites, one per point. The zero position is not used, and a null file
// is allowed only if each point brings its own image, as the hairs do.
constexpr ChildRow group(Slot slot, const char* file, float scale = 1) {
    return {slot, nullptr, nullptr, 0, file, 0, 0, scale, 0, Start::shown, {}};
}
// The file stays null because build_children takes the image from the tool's row in kTools. The
// default z of 500 lifts a held tool above the strip at 100; the slices use 101 for the same
// reason.
constexpr ChildRow hand(int tool, float x, float y, int z = 500) {
    return {Slot::hand, nullptr, nullptr, tool, nullptr, x, y, 1, z, Start::shown, {}};
}
// A star that is never shown: probe_of prefers it to the hand, so its scaled box is the part of
// the tool that touches things. Changing the scale changes the tool's reach.
constexpr ChildRow marker(int tool, float x, float scale, int z) {
    return {Slot::marker, nullptr, nullptr, tool, kStar, x, -2000, scale, z, Start::invisible, {}};
}
// Effects are particle systems, not sprites, and live in tool_effects. The shift is added after
// the design position has been converted, so it does not scale with the window.
constexpr ChildRow effect(int tool, const char* file, float x, float y, int z, eng::Vec2 shift = {}) {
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
    marker(1, 154.377f, 0.7f, 500),
    hand(1, 154.377f, -2000),
    group(Slot::drop, "Water_Drop.png", 0),  // absent until a drop grows
    marker(2, 414.949f, 0.6f, 0),
    effect(2, kSprayFile, 414.949f, -2000, 500),
    hand(2, 514.949f, -5000),
    hand(3, 665.537f, -5000),
    marker(14, 665.537f, 0.8f, 0),
    hand(14, 665.537f, -2000),
    marker(12, 665.537f, 0.9f, 0),
    hand(12, 665.537f, -2000),
    marker(11, 665.537f, 0.8f, 0),
    hand(11, 665.537f, -2000),
    marker(13, 665.537f, 0.8f, 0),
    hand(13, 665.537f, -2000),
    hand(16, 665.537f, -2000),
    effect(16, "steam.plist", 665.537f, -2000, 501, {0, -200}),  // under the steamer's hand
    hand(17, 665.537f, -2000),
    field(&S::left_cucumber_on_eye, "left_cucumber_on_eye", "LEft Cuce Use.png", 276.177f, 705.682f, Start::invisible),
    field(&S::right_cucumber_on_eye, "right_cucumber_on_eye", "Right Cuce Use.png", 471.855f, 697.695f, Start::invisible),
    hand(7, 665.537f, -2000, 101),
    hand(8, 665.537f, -2000, 101),
    effect(9, kSprayFile, 414.949f, -2000, 500),
    hand(9, 414.949f, -5000),
    hand(10, 665.537f, -2000),
    field(&S::cream2_mask, "cream2_mask", "Cream 2 Face mask.png", 379, 657, Start::transparent),
    marker(4, 364.032f, 0.8f, 0),
    hand(4, 364.032f, -2000),
    marker(5, 4140.949f, 0.6f, 0),
    effect(5, kSprayFile, 414.949f, -2000, 500),
    hand(5, 414.949f, -5000),
    hand(6, 6650.537f, -2000),
    effect(15, "multicolor_shine_star copy.plist", 1500, 2666.667f, 0),  // off-screen above and right
    hand(15, 665.537f, -2000),
};
// clang-format on

constexpr int kChildCount = [] {
    // Counts what build_children will create: 48 single rows plus 6 hairs, 6 dots, 6 pimples and
    // 10 drops make 76.
    int n = 0;
    for (const ChildRow& r : kChildren) {
        // A group row counts once per point, any other row once. Dots and pimples share one point
        // list, so a pimple and its dot lie at the same place.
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
// Catches a row dropped or doubled by accident. Adding a sprite on purpose means raising this
// number too.
static_assert(kChildCount == 76,
              "the scene holds 76 children besides the strip, the panel and the video button");

// ---- The tool strip --------------------------------------------------------------------------------

struct StripRow {
    // Several rows share an image, so this number, not the picture, ties an icon to its tool.
    int tool;  // 0: the plate under the cucumber slices
    const char* image;
    float x, y;  // strip position, design units
    float scale = 1;
    // Only the page offset is converted from design units here. Tool 4, for example, stands at
    // design_x(768) + 154, with the 154 taken as it is.
    bool after_first_page = false;  // x is design_x(768) plus x window units
};

// Rows of equal z are drawn in list order, so the plate has to come before slices 7 and 8 to lie
// under them.
constexpr StripRow kStrip[] = {
    {.tool = 1, .image = "Face Mask Cream .png", .x = 140.377f, .y = 220.417f},
    {.tool = 2, .image = "Shower.png", .x = 414.949f, .y = 240.497f},
    {.tool = 3, .image = "Towle penal.png", .x = 665.537f, .y = 195.520f},
    {.tool = 4, .image = "Cream 2.png", .x = 154, .y = 187.549f, .scale = 0.9f, .after_first_page = true},
    {.tool = 5, .image = "Shower.png", .x = 414, .y = 240.549f, .after_first_page = true},
    {.tool = 6, .image = "Towle penal.png", .x = 665, .y = 195.549f, .after_first_page = true},
    {.tool = 0, .image = "Plate.png", .x = 1686, .y = 200.417f},
    {.tool = 7, .image = "Cuce 1 Plate.png", .x = 1646, .y = 230.417f},
    {.tool = 8, .image = "Cuce 2 Plate.png", .x = 1721, .y = 230.417f},
    {.tool = 9, .image = "Shower.png", .x = 1936, .y = 240.549f},
    {.tool = 10, .image = "Towle penal.png", .x = 2191, .y = 185.549f},
    {.tool = 11, .image = "Pimple Remover Penal.png", .x = 2458, .y = 177.549f},
    {.tool = 12, .image = "Pimple Dot remover.png", .x = 2718, .y = 177.549f},
    {.tool = 13, .image = "Twizzer.png", .x = 2969, .y = 177.549f},
    {.tool = 14, .image = "Eye Dark Part Remover.png", .x = 3222, .y = 220.417f, .scale = 0.9f},
    {.tool = 15, .image = "Face Lotion Penal.png", .x = 3642, .y = 250.417f, .scale = 0.9f},
    {.tool = 16, .image = "Stemer.png", .x = 4040, .y = 258.417f},
    {.tool = 17, .image = "Towle penal.png", .x = 4505, .y = 195.520f},
};

// Moves the strip as a whole, so it adds to the position of each icon without appearing in
// icon_home.
constexpr eng::Vec2 kStripOffset{0, 10};  // window units
// One page of the strip. The treatment moves it forward five times, after tools 3, 6, 10, 13 and
// 15, or 5 * 768 = 3840 in total. With a design ratio of 1 this brings the steamer icon from x
// 4040 to 200.
constexpr float kPageShift = 768;         // window units
// Lies between the settings panel at 5 and the hands at 101 and 500, so a picked tool passes in
// front of the icons.
constexpr int kStripZ = 100;
constexpr int kPanelZ = 5;

// ---- The tools -------------------------------------------------------------------------------------

using F = SpaFamily;
using T = SpaTarget;
constexpr Follow kNone{};
// Sets on as well as the offset, so that a zero offset still means "follow".
constexpr Follow at(float dx, float dy) { return {.on = true, .offset = {dx, dy}}; }
constexpr Follow kOnHand = at(0, 0);
// Used for the pick only. The first drag event replaces it with kSpray, so the spray moves
// relative to the hand at that moment.
constexpr Follow kSprayAtPick = at(-60, 60);
constexpr Follow kSpray = at(-10, 50);

// Indexed by the family.
constexpr FamilyRow kFamilies[] = {
    {.family = F::cream,
     .loop_sound = "Cream_playing.mp3",
     .done_sound = "ohwow.mp3",
     .stop_before_done = true},
    {.family = F::shower,
     .loop_sound = "shower.mp3",
     .stop_before_loop = true,
     .done_sound = "cool.mp3",
     .stop_before_done = true,
     .done_log = "water... drop...."},
    {.family = F::towel,
     .loop_sound = "towel_playing.mp3",
     .stop_before_loop = true,
     .done_sound = "nice1.mp3",
     .stop_before_done = true},
    {.family = F::cucumber},
    {.family = F::remover, .done_sound = "ohwow.mp3", .stop_before_done = true},
    {.family = F::tweezers, .done_sound = "ohwow.mp3", .stop_before_done = true},
    {.family = F::dark_part_remover, .done_sound = "ohwow.mp3"},
    {.family = F::lotion},
    {.family = F::steamer,
     .loop_sound = "steam_playing.mp3",
     .done_sound = "ohwow.mp3",
     .stop_before_done = true},
};

// family_of indexes the table without a search, so a misplaced row would give a tool another
// family's sounds. This makes such a slip a compile error.
constexpr bool families_in_enum_order() {
    for (size_t i = 0; i < std::size(kFamilies); ++i)
        if (kFamilies[i].family != static_cast<SpaFamily>(i)) return false;
    // Also catches a missing or surplus row, which the loop alone would not notice at the end of
    // the table.
    return std::size(kFamilies) == static_cast<size_t>(SpaFamily::steamer) + 1;
}
static_assert(families_in_enum_order(), "kFamilies has one row per SpaFamily, in the order of the enum");

// Relies on the order that the static_assert above guarantees.
const FamilyRow& family_of(const SpaTool& t) { return kFamilies[static_cast<size_t>(t.family)]; }

// The part most returns share: the hand leaves the screen downwards and the icon reappears in the
// strip, where it can be picked again.
constexpr unsigned kHandHome = ret::park_hand | ret::icon_home;
// The marker is set on the hand after the hand has been parked, so it ends up below the screen as
// well, at the hand's x.
constexpr unsigned kHandMarkerOn = kHandHome | ret::marker_on_hand;
constexpr unsigned kHandMarker = kHandHome | ret::park_marker;
constexpr unsigned kHandSpray = kHandHome | ret::park_effect;
// For the showers that own a marker as well as a spray, tools 2 and 5. Tool 9 has no marker and
// uses kHandSpray.
constexpr unsigned kHandAll = kHandSpray | ret::park_marker;

// Rows are found by number - 1, so a new tool has to go in at its own place. Except for tool 16,
// finishing a step during a drag does not make the next tool due; the put-back at the touch end
// tests the step again and advances. A row here and its row in kPutBacks must therefore agree on
// the target and on what counts as done.
constexpr SpaTool kTools[S::kTools] = {
    {.number = 1,
     .family = F::cream,
     .hand = "Cream Applier.png",
     .pick_marker = kOnHand,
     .marker = kOnHand,
     .target = T::cream_mask,
     .next_icon = 2,
     .particle = true,
     .pause = Pause::pause,
     .restarts_at_pick = false,
     .done_returns = kHandMarkerOn},
    {.number = 2,
     .family = F::shower,
     .hand = "Shower.png",
     .pick_marker = at(-65, 70),
     .pick_effect = kSprayAtPick,
     .marker = at(-65, 15),
     .effect = kSpray,
     .target = T::cream_mask,
     .next_icon = 3,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandAll},
    {.number = 3,
     .family = F::towel,
     .hand = "Towel Use.png",
     .particle = true,
     .pause = Pause::restart,
     .page_forward = true,
     .done_returns = kHandHome},
    {.number = 4,
     .family = F::cream,
     .hand = "Cream 2 Applier.png",
     .marker = kOnHand,
     .target = T::cream2_mask,
     .next_icon = 5,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandMarkerOn},
    {.number = 5,
     .family = F::shower,
     .hand = "Shower.png",
     .pick_marker = at(-65, 70),
     .pick_effect = kSprayAtPick,
     .marker = at(-65, 15),
     .effect = kSpray,
     .target = T::cream2_mask,
     .next_icon = 6,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandAll},
    {.number = 6,
     .family = F::towel,
     .hand = "Towel Use.png",
     .particle = true,
     .pause = Pause::restart,
     .page_forward = true,
     .done_returns = kHandHome},
    {.number = 7,
     .family = F::cucumber,
     .hand = "LEft Cuce Use.png",
     .target = T::left_cucumber,
     .land_timer = {&S::cucumber_method, 1}},
    {.number = 8,
     .family = F::cucumber,
     .hand = "Right Cuce Use.png",
     .target = T::right_cucumber,
     .land_timer = {&S::cucumber_method2, 2}},
    {.number = 9,
     .family = F::shower,
     .hand = "Shower.png",
     .pick_effect = kSprayAtPick,
     .effect = kSpray,
     .next_icon = 10,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandSpray},
    {.number = 10,
     .family = F::towel,
     .hand = "Towel Use.png",
     .particle = true,
     .pause = Pause::restart,
     .page_forward = true,
     .done_returns = kHandHome},
    {.number = 11,
     .family = F::remover,
     .hand = "Pimple Remover_Use.png",
     .marker = at(-110, 15),
     .target = T::pimples,
     .next_icon = 12,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandMarker},
    {.number = 12,
     .family = F::remover,
     .hand = "Pimple Dot remover.png",
     .marker = at(-70, 5),
     .target = T::pimple_dots,
     .next_icon = 13,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandMarker},
    {.number = 13,
     .family = F::tweezers,
     .hand = "Twizzer_use.png",
     .marker = at(-80, 10),
     .target = T::brow_hairs,
     .next_icon = 14,
     .pause = Pause::restart,
     .page_forward = true,
     .done_returns = kHandMarker},
    {.number = 14,
     .family = F::dark_part_remover,
     .hand = "Eye Dark Part Remover.png",
     .marker = at(-45, 80),
     .target = T::dark_parts,
     .next_icon = 15,
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandHome},
    {.number = 15,
     .family = F::lotion,
     .hand = "Applier.png",
     .effect = kOnHand,
     .pick_timer = {&S::finel_change_var, 5}},
    {.number = 16,
     .family = F::steamer,
     .hand = "Stemer.png",
     .effect = kOnHand,
     .next_icon = 17,
     .advances = true,
     .done_returns = kHandSpray},
    {.number = 17,
     .family = F::towel,
     .hand = "Towel Use.png",
     .particle = true,
     .pause = Pause::restart,
     .done_returns = kHandHome},
};

// Each put-back stops all sounds first (but the slices'), then returns its tool and tests its step.
constexpr SpaPutBack kPutBacks[S::kTools] = {
    // Every put-back stops all sounds first unless its row says otherwise.
    {.number = 1,
     .resets_sound_flag = true,
     .returns = kHandMarkerOn,
     .test = SpaTest::mask_full,
     .target = T::cream_mask,
     .stop_on_advance = true,
     .advance_sound = "ohwow.mp3"},
    {.number = 2,
     .resets_sound_flag = true,
     .returns = kHandAll,
     .test = SpaTest::mask_clear,
     .target = T::cream_mask,
     .advance_sound = "cool.mp3"},
    {.number = 3,
     .resets_sound_flag = true,
     .returns = kHandHome,
     .test = SpaTest::drops_dry,
     .stop_on_advance = true,
     .advance_sound = "nice1.mp3",
     .pause_on_advance = true},
    {.number = 4,
     .resets_sound_flag = true,
     .returns = kHandHome,
     .test = SpaTest::mask_full,
     .target = T::cream2_mask},
    {.number = 5,
     .resets_sound_flag = true,
     .returns = kHandAll,
     .test = SpaTest::mask_clear,
     .target = T::cream2_mask,
     .advance_sound = "cool.mp3"},
    {.number = 6,
     .resets_sound_flag = true,
     .returns = kHandHome,
     .test = SpaTest::drops_dry,
     .stop_on_advance = true,
     .advance_sound = "nice1.mp3",
     .pause_on_advance = true},
    {.number = 7,
     .stops_sounds = false,
     .returns = ret::icon_home | ret::hand_to_hide_point,
     .test = SpaTest::never,
     .keeps_tool_using = true},
    {.number = 8,
     .stops_sounds = false,
     .returns = ret::icon_home | ret::hand_to_hide_point,
     .test = SpaTest::never,
     .keeps_tool_using = true},
    {.number = 9,
     .resets_sound_flag = true,
     .returns = kHandSpray,
     .test = SpaTest::drops_full,
     .advance_sound = "cool.mp3"},
    {.number = 10,
     .resets_sound_flag = true,
     .returns = kHandHome,
     .test = SpaTest::drops_dry,
     .stop_on_advance = true,
     .advance_sound = "nice1.mp3",
     .pause_on_advance = true},
    {.number = 11,
     .returns = kHandMarker,
     .test = SpaTest::all_removed,
     .target = T::pimples,
     .stop_on_advance = true,
     .advance_sound = "nice1.mp3"},
    {.number = 12,
     .returns = kHandMarker,
     .test = SpaTest::all_removed,
     .target = T::pimple_dots,
     .stop_on_advance = true,
     .advance_sound = "nice1.mp3"},
    {.number = 13,
     .returns = kHandMarker,
     .test = SpaTest::all_removed,
     .target = T::brow_hairs,
     .stop_on_advance = true,
     .advance_sound = "nice1.mp3",
     .pause_on_advance = true},
    {.number = 14,
     .returns = kHandMarker,
     .test = SpaTest::all_removed,
     .target = T::dark_parts,
     .stop_on_advance = true,
     .advance_sound = "nice1.mp3"},
    {.number = 15,
     .returns = ret::say_ohwow | kHandSpray | ret::pause_resume_delay,
     .test = SpaTest::never,
     .keeps_tool_using = true},
    {.number = 16,
     .resets_sound_flag = true,
     .returns = kHandSpray,
     .test = SpaTest::drops_full,
     .advance_sound = "cool.mp3"},
    {.number = 17,
     .resets_sound_flag = true,
     .returns = kHandHome,
     .test = SpaTest::drops_dry,
     .stop_on_advance = true,
     .advance_sound = "nice1.mp3"},
};

// Both tables are checked in one pass. For n = 1 it looks at index 0, for n = 17 at index 16, the
// same mapping that tool_row and put_back use.
constexpr bool tables_numbered() {
    for (int n = 1; n <= S::kTools; ++n)
        if (kTools[n - 1].number != n || kPutBacks[n - 1].number != n) return false;
    return true;
}
static_assert(tables_numbered(), "the tool and put-back tables are indexed by tool number");

// Does no range check: n must be 1 to kTools. After the last tool tool_needto_use becomes 18, so
// callers test it before coming here.
const SpaTool& tool_row(int n) { return kTools[static_cast<size_t>(n - 1)]; }

/// Delays of the steamer's ten growths, drop 1 to 10.
constexpr float kSteamDelays[] = {0.2f, 0.5f, 1, 1.4f, 1.6f, 1.8f, 2.2f, 2.6f, 2.9f, 3.4f};
// drag_steamer walks the drops and reads the delays side by side, so a shorter list would be read
// past its end.
static_assert(std::size(kSteamDelays) == decltype(S::water_drops)::kCount, "one delay per water drop");

// Also the length of the steamer's growths, which begin after their delay: the last drop is grown
// 3.4 + 0.2 = 3.6 s after the event that started it.
constexpr float kGrowSeconds = 0.2f;
constexpr float kDrySeconds = 0.5f;
constexpr float kRemoveSeconds = 1;
constexpr float kDarkFadeSeconds = 0.8f;
// Requested through pause_input, so it has no effect while a longer pause from the end of the step
// is still counting down.
constexpr float kAdvancePause = 0.8f;
constexpr float kPageForwardPause = 0.8f;
constexpr float kPageBackPause = 1;
constexpr float kFinishedLotionPause = 1;
constexpr float kCucumberPause = 0.8f;
constexpr uint8_t kOpaque = 255;
// Opacity per drag event, not per second, so the speed of the work depends on how often the
// finger's movement is reported.
constexpr int kCreamStep = 2;
// From 0 in steps of 2, the 119th event gives 238 and the 120th gives 240, which is above 239 and
// jumps to 255. The last, barely visible part of the work is spared.
constexpr int kCreamFullAbove = 239;
// From 255 in steps of 2, the 102nd event leaves 51 and the 103rd leaves 49, at which point the
// mask is cleared at once.
constexpr int kShowerClearAtMost = 49;
// Hands read this in the scene, icons in the strip. After two page moves an icon's scene x is 2000
// - 1536 = 464, so it is the y that has to keep it out of sight.
constexpr eng::Vec2 kHidePoint{2000, 2000};  // window units, in the sprite's parent
// Far enough below for a parked probe not to touch the face. park leaves x alone, so a parked node
// keeps the column it was last used in.
constexpr float kParkY = -2000;              // design units

// ---- Paging by the two (unreachable) page buttons --------------------------------------------------

/// Icons pulsed (and whether a full-screen advertisement shows) when the next button lands on
/// `page` while `due` is the due tool.
struct PagePulse {
    // Both values must match, so a page reached while some other tool is due pulses nothing.
    int page, due;
    // Unused places hold 0, which pulse_icon ignores.
    int icons[2];
    bool advert = false;
};

// On page 2 with tool 6 still due, for example, both slice icons pulse and the advertisement is
// shown.
constexpr PagePulse kPagePulses[] = {
    {.page = 1, .due = 3, .icons = {4, 0}},
    {.page = 2, .due = 6, .icons = {7, 8}, .advert = true},
    {.page = 3, .due = 9, .icons = {11, 0}},
    {.page = 4, .due = 12, .icons = {14, 0}, .advert = true},
};

// Design points for kit::place, unlike kHidePoint, which is in window units.
constexpr eng::Vec2 kBackShown{30, 380.335f};
constexpr eng::Vec2 kBackAtStart{-30, 360.335f};
constexpr eng::Vec2 kNextShown{735.422f, 380.335f};
constexpr eng::Vec2 kNextGone{1500, 360.335f};
// Pages count from 0, so the strip has six of them.
constexpr int kLastPage = 5;

// ---- Small helpers ---------------------------------------------------------------------------------

void play(const char* sound, bool loop = false) { eng::Audio::instance().play_effect(sound, loop); }
// Stops one-shot effects as well as loops, so it has to come before a sound that is meant to be
// heard, not after it.
void stop_all_sounds() { eng::Audio::instance().stop_all_effects(); }

// Boxes are compared as they stand, without converting between parents. That works because the
// hands, the markers and the face sprites are all children of the scene; a strip icon would need
// converting first. Visibility and opacity play no part.
bool hits(const eng::Node* probe, const eng::Node* target) {
    return probe && target && probe->bounding_box().intersects(target->bounding_box());
}

/// At a point in window units (the hand's own coordinates), where kit::place takes a design point.
void put_at(eng::Node* node, eng::Vec2 p) {
    // The null test lets a caller name a marker or an effect that the tool does not have.
    if (node) node->set_position(p);
}

// The strings follow the names of the member arrays, and kit::indexed adds the number to them to
// form the node's name.
const char* group_name(Slot slot) {
    switch (slot) {
        case Slot::hair:
            return "brow_hairs";
        case Slot::dot:
            return "pimple_dots";
        case Slot::pimple:
            return "pimples";
        case Slot::drop:
            return "water_drops";
        case Slot::hand:
            return "tool_hands";
        case Slot::marker:
            return "tool_markers";
        case Slot::effect:
            return "tool_effects";
        case Slot::field:
            break;
    }
    // Reached for field rows only, which carry a name of their own.
    return "";
}

// An empty result tells build_children that the row stands for a single sprite.
std::span<const FacePoint> points_of(Slot slot) {
    switch (slot) {
        case Slot::hair:
            return kHairs;
        case Slot::dot:
        case Slot::pimple:
            return kPimplePoints;
        case Slot::drop:
            return kDropPoints;
        default:
            return {};
    }
}

}  // namespace

// ---- Creation --------------------------------------------------------------------------------------

bool spa_screen_playarea::init() {
    // Nothing has been built at this point, so a failure leaves no half-made scene behind.
    if (!prologue_layer()) return false;
    prologue_common();
    // Seconds without input after a finished step or a landed slice; complete_step, drag_cucumber
    // and return_tool read it.
    touch_resume_delay = 1.0f;
    // The whole treatment hangs on this number: only the due tool can be picked, dragged or put
    // back, and it moves on by one as each step ends.
    tool_needto_use = 1;

    build_children();
    TOOL_PANEL(1);

    // Above the face, below the strip, the video button and every held tool.
    class Setting_Playarea* panel = Setting_Playarea::create();
    // Also kept in the global, because end_treatment reaches the panel through it.
    Setting_Playarea = panel;
    add_child(panel, kPanelZ);

    register_touch_listener();
    build_video_button();
    start_view_scale_poll();
    return true;
}

void spa_screen_playarea::build_children() {
    const eng::Vec2 ratio{design_ratio_x, design_ratio_y};
    // Gives the member that should hold a sprite, by reference so that the caller can assign to
    // it. The default branch reads through f and therefore needs a real member pointer, which only
    // field rows have; effects are dealt with before this is called.
    auto sprite_slot = [this](Slot slot, SpriteField f, int i) -> eng::Sprite*& {
        switch (slot) {
            case Slot::hair:
                return brow_hairs[i];
            case Slot::dot:
                return pimple_dots[i];
            case Slot::pimple:
                return pimples[i];
            case Slot::drop:
                return water_drops[i];
            case Slot::hand:
                return tool_hands[i];
            case Slot::marker:
                return tool_markers[i];
            default:
                return this->*f;
        }
    };
    // The common end of each kind of row. The position is converted first and the shift added
    // afterwards; the scale is multiplied per axis, so art stretches with the window.
    auto finish = [&](eng::Node* node, const ChildRow& row, const FacePoint& at) {
        node->set_position(design_point(at.x, at.y) + row.shift);
        node->set_scale(row.scale * ratio.x, row.scale * ratio.y);
        node->set_rotation(at.rotation);
        if (row.start == Start::invisible) node->set_visible(false);
        if (row.start == Start::transparent) node->set_opacity(0);
        // Children of equal z are drawn in the order they are added, which is why the order of
        // kChildren matters.
        add_child(node, row.z);
    };

    for (const ChildRow& row : kChildren) {
        // Handled apart because a particle system does not fit in the sprite slots.
        if (row.slot == Slot::effect) {
            eng::ParticleSystem* fx = eng::make<eng::ParticleSystem>(row.file);
            fx->set_name(kit::indexed("tool_effects", row.tool));
            tool_effects[row.tool] = fx;
            finish(fx, row, {nullptr, row.x, row.y});
            continue;
        }
        const std::span<const FacePoint> points = points_of(row.slot);
        if (!points.empty()) {
            for (size_t k = 0; k < points.size(); ++k) {
                // The numbered arrays start at 1, the point list at 0.
                const int i = static_cast<int>(k) + 1;
                const FacePoint& at = points[k];
                // A point's own image wins over the one of the row: each hair has its own picture,
                // while the pimples, dots and drops share theirs.
                eng::Sprite* s = eng::make<eng::Sprite>(std::string(at.image ? at.image : row.file));
                s->set_name(kit::indexed(group_name(row.slot), i));
                sprite_slot(row.slot, nullptr, i) = s;
                finish(s, row, at);
            }
            continue;
        }
        // Taking the picture from kTools keeps it in one place for each tool.
        const char* file = row.slot == Slot::hand ? tool_row(row.tool).hand : row.file;
        eng::Sprite* s = eng::make<eng::Sprite>(std::string(file));
        s->set_name(row.slot == Slot::field ? std::string(row.name)
                                            : kit::indexed(group_name(row.slot), row.tool));
        sprite_slot(row.slot, row.field, row.tool) = s;
        finish(s, row, {nullptr, row.x, row.y});
    }
    // Has to wait until the loop has created both sprites; before that it would store null
    // pointers, and targets_of hands these out unchecked.
    dark_parts_ = {left_dark_part, right_dark_part};
}

void spa_screen_playarea::TOOL_PANEL(float) {
    // A fully transparent layer that only carries the icons. Paging moves this one node, and the
    // icons keep their positions within it.
    tool_strip =
        eng::make<eng::LayerColor>(eng::Color4B{0, 0, 0, 0}, eng::Size{design_x(5), win_size.height / 300});
    tool_strip->set_name("tool_strip");
    tool_strip->set_position(kStripOffset);
    add_child(tool_strip, kStripZ);

    for (const StripRow& row : kStrip) {
        eng::Sprite* s = eng::make<eng::Sprite>(std::string(row.image));
        // Tool 0 is the plate, which cannot be picked and so gets a plain name and no place in
        // tool_icons.
        s->set_name(row.tool ? kit::indexed("tool_icons", row.tool) : std::string("plate"));
        s->set_scale(row.scale * design_ratio_x, row.scale * design_ratio_y);
        tool_strip->add_child(s, 0);
        if (row.tool) {
            // Must come before icon_home, which finds the sprite through this array.
            tool_icons[row.tool] = s;
            icon_home(row.tool);
        } else {
            plate = s;
            s->set_position(design_point(row.x, row.y));
        }
    }
}

void spa_screen_playarea::build_video_button() {
    kit::add_video_button(this, {700.431f, 948.251f}, video_ad_button, video_ad_menu,
                          [this](eng::Node* sender) { VideoADS_clicked(sender); });
}

// ---- Shared moves ----------------------------------------------------------------------------------

void spa_screen_playarea::settouchenable_true(float) {
    // The switch belongs to the Director's dispatcher rather than to this scene, so a pause also
    // covers the settings panel and the video button.
    eng::Director::instance().dispatcher().set_enabled(true);
}

void spa_screen_playarea::pause_input(float seconds) {
    eng::Director::instance().dispatcher().set_enabled(false);
    // If a step ends with a 1 s pause and the put-back then asks for 0.8 s, the first timer goes
    // on and input returns when that one fires.
    schedule_once(&S::settouchenable_true, seconds);  // a pending one is left as it is
}

void spa_screen_playarea::restart_pause(float seconds) {
    // Without this the old timer would survive and end the new pause early.
    unschedule(&S::settouchenable_true);
    pause_input(seconds);
}

void spa_screen_playarea::page_forward() {
    // Takes 1.5 s in all, as the strip waits half a second before it moves. The move is relative,
    // so it builds on wherever the strip stands, and panel_page is not changed here.
    tool_strip->run_action(
        eng::sequence(eng::delay(0.5f), eng::ease_back_in_out(eng::move_by(1, {-kPageShift, 0}))));
}

void spa_screen_playarea::page_back() {
    tool_strip->run_action(eng::ease_back_in_out(eng::move_by(1, {kPageShift, 0})));
}

void spa_screen_playarea::pulse_icon(int tool) {
    // The range test lets tables use 0 for "no icon". The pulse has no end of its own; picking the
    // tool stops it.
    if (tool >= 1 && tool <= kTools) tool_icons[tool]->run_action(kit::pulse_forever(0.5f, 0.9f, 1.0f));
}

void spa_screen_playarea::park(eng::Node* node) const {
    // Only y changes. A null node is accepted, since not every tool has a marker or an effect.
    if (node) node->set_position(node->position().x, design_y(kParkY));
}

void spa_screen_playarea::to_hide_point(eng::Node* node) const { put_at(node, kHidePoint); }

void spa_screen_playarea::icon_home(int tool) {
    // A number that is not in the strip changes nothing. Only the position is restored; a pulse
    // that is running goes on.
    for (const StripRow& row : kStrip) {
        if (row.tool != tool) continue;
        const float x = row.after_first_page ? design_x(768) + row.x : design_x(row.x);
        tool_icons[tool]->set_position(x, design_y(row.y));
    }
}

eng::Sprite* spa_screen_playarea::mask_of(SpaTarget target) const {
    // The slices on the eyes count as masks here, although drag_cucumber uses them as a landing
    // place and does not fade them.
    switch (target) {
        case SpaTarget::cream_mask:
            return cream_mask;
        case SpaTarget::cream2_mask:
            return cream2_mask;
        case SpaTarget::left_cucumber:
            return left_cucumber_on_eye;
        case SpaTarget::right_cucumber:
            return right_cucumber_on_eye;
        default:
            // drag_shower relies on this null for tool 9, which wets the face without any mask to
            // wash off.
            return nullptr;
    }
}

std::span<eng::Sprite* const> spa_screen_playarea::targets_of(SpaTarget target) const {
    // Gives a view of the sprites, not a copy, so the result should not outlive the scene.
    switch (target) {
        case SpaTarget::pimples:
            return pimples.all();
        case SpaTarget::pimple_dots:
            return pimple_dots.all();
        case SpaTarget::brow_hairs:
            return brow_hairs.all();
        case SpaTarget::dark_parts:
            return dark_parts_;
        default:
            return {};
    }
}

namespace {

// Growths and dryings that overlap (every drag event over a drop starts one more) approach their
// target geometrically and, in float arithmetic, stall a few units in the last place short of it:
// under continuous steaming no drop would ever read exactly 1. A scale this close to the target is
// taken as the target, which no eye can tell apart.
constexpr float kScaleTolerance = 1e-5f;

bool at_scale(const eng::Node* node, float scale) {
    // A scale of 0.999995 passes for 1, while 0.9999 does not.
    return std::fabs(node->scale() - scale) <= kScaleTolerance;
}

}  // namespace

bool spa_screen_playarea::drops_at(float scale) const {
    // One drop off the target is enough to fail, so a step cannot finish while a single drop is
    // still growing or shrinking.
    for (const eng::Sprite* drop : water_drops.all())
        if (!at_scale(drop, scale)) return false;
    return true;
}

bool spa_screen_playarea::step_done(SpaTest test, SpaTarget target) const {
    // Changes nothing, so the drag routines and the put-back can both ask. The mask tests read
    // through mask_of without a null check, so a row that uses them must name a target with a
    // mask.
    switch (test) {
        case SpaTest::never:
            return false;
        case SpaTest::mask_full:
            return mask_of(target)->opacity() == kOpaque;
        case SpaTest::mask_clear:
            return mask_of(target)->opacity() == 0;
        case SpaTest::drops_full:
            return drops_at(1);
        case SpaTest::drops_dry:
            return drops_at(0);
        case SpaTest::all_removed:
            // An empty group would pass at once, so a row with this test has to name one of the
            // four groups. Removal is judged by scale, not by opacity or visibility.
            for (const eng::Sprite* s : targets_of(target))
                if (!at_scale(s, 0)) return false;
            return true;
    }
    return false;
}

eng::Node* spa_screen_playarea::probe_of(const SpaTool& tool) const {
    // The marker stands off the finger where the tool's working end is, at (-110, 15) for tool 11.
    // Tools without one, such as the towels and the slices, are tested with the whole hand sprite.
    if (eng::Sprite* m = tool_markers[tool.number]) return m;
    return tool_hands[tool.number];
}

// ---- Touch began: paging, then the pick ------------------------------------------------------------

bool spa_screen_playarea::touch_began(eng::Touch& touch) {
    const eng::Vec2 p = touch_location(touch);
    // Paging only starts an action on the strip, so pick_step still sees the icons where they were
    // when the finger came down.
    page_step(p);
    pick_step(p);
    // True even if nothing was hit. touch_ended then runs the due tool's put-back, whether or not
    // this touch picked it.
    return true;
}

void spa_screen_playarea::page_step(eng::Vec2 p) {
    if (kit::hit(bottom_next_button, p)) {
        play("click.mp3");
        // The count must change before the rows below are compared, as they name the page being
        // arrived at.
        ++panel_page;
        kit::place(bottom_back_button, kBackShown.x, kBackShown.y);
        page_forward();
        pause_input(kPageForwardPause);
        // No page follows this one, so the next button is moved out of reach until the back button
        // brings it in again.
        if (panel_page == kLastPage) {
            kit::place(bottom_next_button, kNextGone.x, kNextGone.y);
            kit::place(bottom_back_button, kBackShown.x, kBackShown.y);
        }
        for (const PagePulse& row : kPagePulses) {
            // Only one row can match, since each page appears once in the table.
            if (row.page != panel_page || row.due != tool_needto_use) continue;
            for (int icon : row.icons) pulse_icon(icon);
            if (row.advert) AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN();
        }
    }
    if (kit::hit(bottom_back_button, p)) {
        play("click.mp3");
        --panel_page;
        kit::place(bottom_next_button, kNextShown.x, kNextShown.y);
        page_back();
        pause_input(kPageBackPause);
        // Back on the first page, where there is nothing further to go back to.
        if (panel_page == 0) {
            kit::place(bottom_back_button, kBackAtStart.x, kBackAtStart.y);
            kit::place(bottom_next_button, kNextShown.x, kNextShown.y);
        }
    }
}

void spa_screen_playarea::pick_step(eng::Vec2 p) {
    const int n = tool_needto_use;
    // Covers the finished treatment: the put-back of tool 17 raises the due number to 18, which
    // has no row and no icon.
    if (n < 1 || n > kTools) return;
    eng::Sprite* icon = tool_icons[n];
    // The icon is a child of the strip, so the point is converted first. That takes the strip's
    // offset and the pages it has moved into account.
    if (!kit::hit(icon, tool_strip->to_node_space(p))) return;

    const SpaTool& tool = tool_row(n);
    // Tool 1 opts out; no other step pulses its icon, and sound_flag is left as it is.
    if (tool.restarts_at_pick) {
        // Ends the endless pulse that the previous step started on this icon.
        icon->stop_all_actions();
        // Arms start_loop, so the tool's loop can begin once in this use.
        sound_flag = 1;
    }
    // Opens the way for drag_step, which ignores movement unless this equals the due tool.
    tool_using = n;
    play("click.mp3");
    // The icon's strip position taken as a scene point: off-screen on every page but the first
    // until the first drag event.
    eng::Sprite* hand = tool_hands[n];
    hand->set_position(icon->position());
    // Moved together with the hand, because otherwise the spray would stay parked until the first
    // drag event.
    if (tool.pick_effect.on) put_at(tool_effects[n], hand->position() + tool.pick_effect.offset);
    if (tool.pick_marker.on) put_at(tool_markers[n], hand->position() + tool.pick_marker.offset);
    // The icon seems to have been picked up, and cannot be hit again until a return brings it
    // home.
    to_hide_point(icon);
    // The lotion's 5 s run from the pick, whether or not the finger moves or stays down.
    if (tool.pick_timer.method) schedule_once(tool.pick_timer.method, tool.pick_timer.delay);
}

// ---- Touch moved: the drag step of the held tool ---------------------------------------------------

void spa_screen_playarea::touch_moved(eng::Touch& touch) { drag_step(touch_location(touch)); }

void spa_screen_playarea::drag_step(eng::Vec2 p) {
    const int n = tool_needto_use;
    // Both numbers must agree. complete_step clears tool_using, so the rest of the same finger
    // movement does nothing once a step is done.
    if (n < 1 || n > kTools || tool_using != n) return;
    const SpaTool& tool = tool_row(n);
    eng::Sprite* hand = tool_hands[n];
    // Hand, effect and marker are moved before the family's routine runs, because that routine
    // tests the new position through probe_of.
    hand->set_position(p);
    if (tool.effect.on) put_at(tool_effects[n], p + tool.effect.offset);
    if (tool.marker.on) put_at(tool_markers[n], p + tool.marker.offset);

    bool done = false;
    switch (tool.family) {
        case SpaFamily::cream:
            done = drag_cream(tool);
            break;
        case SpaFamily::shower:
            done = drag_shower(tool);
            break;
        case SpaFamily::towel:
            done = drag_towel(tool);
            break;
        case SpaFamily::cucumber:
            done = drag_cucumber(tool);
            break;
        case SpaFamily::remover:
            done = drag_remover(tool);
            break;
        case SpaFamily::tweezers:
            done = drag_tweezers(tool);
            break;
        case SpaFamily::dark_part_remover:
            done = drag_dark_part_remover(tool);
            break;
        case SpaFamily::lotion:
            done = drag_lotion(tool);
            break;
        case SpaFamily::steamer:
            done = drag_steamer(tool);
            break;
    }
    // Reached at most once per pick, since complete_step lets go of the tool. A step ended by a
    // timer does not come through here.
    if (done) complete_step(tool);
}

namespace {

/// Starts the family's loop sound at the first drag event that counts.
void start_loop(int& sound_flag, const FamilyRow& family) {
    // 1 means the loop may start, 2 that it has started. Without the flag each drag event would
    // lay another loop over the last. A pick (except of tool 1) or a put-back with
    // resets_sound_flag sets it to 1 again.
    if (sound_flag != 1 || !family.loop_sound) return;
    sound_flag = 2;
    if (family.stop_before_loop) stop_all_sounds();
    play(family.loop_sound, true);
}

}  // namespace

bool spa_screen_playarea::drag_cream(const SpaTool& tool) {
    eng::Sprite* mask = mask_of(tool.target);
    // Away from the mask there is neither progress nor sound, unlike the shower, whose loop starts
    // with any movement.
    if (!hits(probe_of(tool), mask)) return false;
    start_loop(sound_flag, family_of(tool));
    if (mask->opacity() != kOpaque) {
        eng::log("intersects....");
        // Worked out as int because a byte would wrap: 254 + 2 would become 0 and the cream would
        // vanish.
        const int opacity = mask->opacity() + kCreamStep;
        mask->set_opacity(static_cast<uint8_t>(opacity > kOpaque ? kOpaque : opacity));
        if (opacity > kCreamFullAbove) {
            eng::log("opacity increase....");
            mask->set_opacity(kOpaque);
            stop_all_sounds();
        }
    }
    return mask->opacity() == kOpaque;
}

bool spa_screen_playarea::drag_shower(const SpaTool& tool) {
    // Comes before any hit test, so the water is heard as soon as the tool moves.
    start_loop(sound_flag, family_of(tool));
    const eng::Node* probe = probe_of(tool);
    for (eng::Sprite* drop : water_drops.all())
        if (hits(probe, drop)) drop->run_action(eng::scale_to(kGrowSeconds, design_scale()));

    eng::Sprite* mask = mask_of(tool.target);
    // The null test is for tool 9; the opacity test keeps the clearing below from running again on
    // a mask that is already gone.
    if (mask && hits(probe, mask) && mask->opacity() != 0) {
        eng::log("intersects....");
        // Signed for the same reason as in drag_cream: 1 - 2 in a byte would give 255, a full
        // mask.
        const int opacity = mask->opacity() - kCreamStep;
        mask->set_opacity(static_cast<uint8_t>(opacity < 0 ? 0 : opacity));
        if (opacity <= kShowerClearAtMost) {
            eng::log("opacity decres....");
            mask->set_opacity(0);
            // Drops the probe has missed are filled in here, so the test at the end can succeed in
            // the same event that clears the mask.
            for (eng::Sprite* drop : water_drops.all()) drop->set_scale(1.0f);
            dirt_mask->set_visible(false);
            stop_all_sounds();
        }
    }
    // With a mask both conditions must hold. Tool 9 has none, so there the ten drops alone decide.
    return drops_at(1) && (!mask || mask->opacity() == 0);
}

bool spa_screen_playarea::drag_towel(const SpaTool& tool) {
    start_loop(sound_flag, family_of(tool));
    const eng::Node* probe = probe_of(tool);
    for (eng::Sprite* drop : water_drops.all())
        if (hits(probe, drop)) drop->run_action(eng::scale_to(kDrySeconds, 0));
    // The shrinking takes half a second, so the event that touches the last drop does not finish
    // the step. A later one does, or the put-back finds the drops dry.
    return drops_at(0);
}

bool spa_screen_playarea::drag_cucumber(const SpaTool& tool) {
    // The sprite on the eye is still invisible, but its box already marks where the slice must
    // land.
    eng::Sprite* slice = mask_of(tool.target);
    if (!hits(probe_of(tool), slice)) return false;
    to_hide_point(tool_hands[tool.number]);
    slice->set_visible(true);
    // The slice has landed and must no longer follow the finger, though the tool stays due until
    // its timer fires.
    tool_using = kNoTool;
    restart_pause(touch_resume_delay);
    // Tool 7 goes on after 1 s and tool 8 after 2 s. The timer makes the next tool due, which the
    // put-back of a slice does not do, its test being never.
    schedule_once(tool.land_timer.method, tool.land_timer.delay);
    return false;  // the slice's timer ends the step
}

bool spa_screen_playarea::drag_remover(const SpaTool& tool) {
    const eng::Node* probe = probe_of(tool);
    // Only the first target under the marker; a removed one still under it stops the search.
    for (eng::Sprite* target : targets_of(tool.target)) {
        if (!hits(probe, target)) continue;
        stop_all_sounds();
        // Takes 1 s, and events that arrive meanwhile start the same shrink again from the current
        // size.
        target->run_action(eng::scale_to(kRemoveSeconds, 0));
        break;
    }
    // True only at an event after the last target has shrunk. If the finger is lifted after that,
    // the put-back makes the same test.
    return step_done(SpaTest::all_removed, tool.target);
}

bool spa_screen_playarea::drag_tweezers(const SpaTool& tool) {
    const eng::Node* probe = probe_of(tool);
    for (eng::Sprite* hair : targets_of(tool.target)) {
        if (!hits(probe, hair)) continue;
        stop_all_sounds();
        // At once rather than by an action, so the hair already counts as removed in the test
        // below. There is no break either: one event can pluck several hairs that lie close
        // together.
        hair->set_scale(0);
        // Every event on a hair, plucked or not, leaves another burst in the scene.
        eng::ParticleSystem* fx = eng::make<eng::ParticleSystem>("eyebrow.plist");
        fx->set_name("eyebrow_particle");
        fx->set_position(probe->position());
        fx->set_scale(design_ratio_x, design_ratio_y);
        add_child(fx, 0);
    }
    return step_done(SpaTest::all_removed, tool.target);
}

bool spa_screen_playarea::drag_dark_part_remover(const SpaTool& tool) {
    const eng::Node* probe = probe_of(tool);
    for (eng::Sprite* part : targets_of(tool.target)) {
        if (!hits(probe, part)) continue;
        // The final scaling to 0 takes no time and is there for the test, since all_removed looks
        // at scale and a part that had only faded would not count.
        part->run_action(eng::sequence(eng::fade_out(kDarkFadeSeconds), eng::scale_to(0, 0)));
        break;
    }
    return step_done(SpaTest::all_removed, tool.target);
}

bool spa_screen_playarea::drag_lotion(const SpaTool&) { return false; }  // finel_change_var ends it

bool spa_screen_playarea::drag_steamer(const SpaTool& tool) {
    start_loop(sound_flag, family_of(tool));
    // No hit test: every event queues a growth of every drop, wherever the steamer is.
    for (int i = 1; i <= water_drops.kCount; ++i)
        water_drops[i]->run_action(
            eng::sequence(eng::delay(kSteamDelays[i - 1]), eng::scale_to(kGrowSeconds, design_scale())));
    // After the first event the last drop needs about 3.6 s, and it takes a drag event after that,
    // or the put-back's own test, to notice.
    return drops_at(1);
}

void spa_screen_playarea::complete_step(const SpaTool& tool) {
    const FamilyRow& family = family_of(tool);
    const int n = tool.number;
    if (family.done_log) eng::log("%s", family.done_log);
    // Only the steamer sets this. Its touch end then runs the put-back of tool 17, not 16; for the
    // other tools the due number stays at n until the put-back.
    if (tool.advances) tool_needto_use = n + 1;
    // Parks the hand while the finger is still down, so the tool leaves the finger the moment its
    // work is finished.
    return_tool(n, tool.done_returns);
    tool_using = kNoTool;
    // Silences the family's loop. It has to precede the done sound and the particle's sound, which
    // would otherwise be cut off as well.
    if (family.stop_before_done) stop_all_sounds();
    if (family.done_sound) play(family.done_sound);
    pulse_icon(tool.next_icon);
    if (tool.page_forward) page_forward();
    if (tool.particle) complition_particle();
    if (tool.pause == Pause::pause) pause_input(touch_resume_delay);
    if (tool.pause == Pause::restart) restart_pause(touch_resume_delay);
    // The last towel has no next icon, so the treatment closes here.
    if (n == kTools) end_treatment();
}

// ---- Touch ended: the put-back of the due tool -----------------------------------------------------

void spa_screen_playarea::touch_ended(eng::Touch& touch) {
    // A block that advances the due tool lets the next block run within the same touch end.
    for (int n = 1; n <= kTools; ++n)
        if (tool_needto_use == n) put_back(n);
    eng::log("TOOL USING =%d", tool_using);
    eng::log("tool_needto_use =%d", tool_needto_use);
    log_touch_end(touch);
}

void spa_screen_playarea::return_tool(int n, unsigned how) {
    eng::Sprite* hand = tool_hands[n];
    if (how & ret::say_ohwow) play("ohwow.mp3");
    if (how & ret::park_hand) park(hand);
    // Uses the hand's position after parking, so with both bits set the marker goes below the
    // screen too.
    if (how & ret::marker_on_hand) put_at(tool_markers[n], hand->position());
    if (how & ret::park_marker) park(tool_markers[n]);
    if (how & ret::park_effect) park(tool_effects[n]);
    if (how & ret::hand_to_hide_point) to_hide_point(hand);
    // Undoes the hiding done at the pick, so an unfinished tool can be picked again.
    if (how & ret::icon_home) icon_home(n);
    if (how & ret::pause_resume_delay) pause_input(touch_resume_delay);
}

void spa_screen_playarea::put_back(int n) {
    const SpaPutBack& b = kPutBacks[static_cast<size_t>(n - 1)];
    // Comes first so that a sound played by return_tool or by the advance below is not stopped
    // with the rest.
    if (b.stops_sounds) stop_all_sounds();
    if (b.resets_sound_flag) sound_flag = 1;

    // Runs after each touch while the tool is due, picked or not. It sets fixed positions instead
    // of moving by steps, so repeating it changes nothing further.
    return_tool(n, b.returns);

    // An unfinished step just leaves the tool due. Progress lives in the sprites, so the next pick
    // goes on where this one stopped.
    if (step_done(b.test, b.target)) {
        // The loop in touch_ended goes straight on to the new tool's put-back. After tool 1 the
        // cream stands at 255, so tool 2's test for 0 fails and the chain stops there.
        tool_needto_use = n + 1;
        if (b.stop_on_advance) stop_all_sounds();
        if (b.advance_sound) play(b.advance_sound);
        if (b.pause_on_advance) pause_input(kAdvancePause);
    }
    // For tools 7, 8 and 15 an unfinished tool stays in use, so the next drag moves it without a
    // new pick.
    if (!b.keeps_tool_using) tool_using = kNoTool;
}

// ---- Completions -----------------------------------------------------------------------------------

void spa_screen_playarea::complition_particle() {
    play("Particle_sound.mp3");
    eng::ParticleSystem* fx = eng::make<eng::ParticleSystem>("attrection_star.plist");
    fx->set_name("complition_particle");
    fx->set_position(design_point(384, 600));
    fx->set_scale(design_ratio_x, design_ratio_y);
    // Each call adds a new burst to the scene rather than restarting an earlier one.
    add_child(fx, 0);
}

void spa_screen_playarea::cucumber_method(float) {
    // Set here because the put-back of a slice never advances. Until this runs tool 7 is still
    // due, although its slice already lies on the eye.
    tool_needto_use = 8;
    // Lifting the finger after the landing ran the put-back, which brought the icon back to the
    // plate. It is removed again here because the slice has been used.
    to_hide_point(tool_icons[7]);
    pulse_icon(8);
}

void spa_screen_playarea::cucumber_method2(float) {
    // Both eyes are covered by now, so the slices can go and the shower becomes due.
    tool_needto_use = 9;
    play("cool.mp3");
    for (eng::Node* gone :
         {static_cast<eng::Node*>(tool_hands[8]), static_cast<eng::Node*>(right_cucumber_on_eye),
          static_cast<eng::Node*>(tool_hands[7]), static_cast<eng::Node*>(left_cucumber_on_eye)})
        gone->set_visible(false);
    // Needed for the same reason as icon 7 in cucumber_method.
    to_hide_point(tool_icons[8]);
    complition_particle();
    pause_input(kCucumberPause);
}

void spa_screen_playarea::finel_change_var(float) {
    // Does the work of complete_step for the lotion, whose drags never report an end. Hand and
    // effect are parked even if the finger still holds them.
    icon_home(15);
    park(tool_hands[15]);
    park(tool_effects[15]);
    pulse_icon(16);
    complition_particle();
    tool_needto_use = 16;  // tool_using stays 15: nothing drags until the steamer is picked
    // The fifth and last move of the strip, which brings the steamer and the final towel into
    // view.
    page_forward();
    pause_input(kFinishedLotionPause);
}

// Called once the last drop is dry. panel_clicked chooses its action by the sender's tag, so the
// toggle itself is passed; without a panel nothing happens.
void spa_screen_playarea::end_treatment() {
    // Exactly a tap on the panel's toggle: an open panel folds.
    if (class Setting_Playarea* panel = Setting_Playarea) panel->panel_clicked(panel->toggle_item);
}

void spa_screen_playarea::VideoADS_clicked(eng::Node*) { kit::show_rewarded_video(*this); }
