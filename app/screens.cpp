// The table of screens that can be entered as scenes, and the screen routes it fills.
#include "app/screens.h"

#include <cstdio>
#include <iterator>

#include "app/image_planner.h"
#include "dressup/Dressup_playarea.h"
#include "makeup/Makeup_screen_playarea.h"
#include "menus/Description_screen.h"
#include "menus/HelloWorld.h"
#include "menus/Loading_Screen.h"
#include "menus/level_screen.h"
#include "photo/photo_view_playarea.h"
#include "spa/spa_screen_playarea.h"

namespace {

// clang-format off
constexpr ImageFiles kLoadingImages[] = {
    {"Loading_Background.png"}, {"Loding_Vurez_Title.png"}, {"Loading-%d.png", 4}, {"Cloud-%d.png", 3},
    {"Tree-%d.png", 3}, {"Bird-%d.png", 5}, {"boy%d.png", 10}, {"girl%d.png", 10},
};
// An entry without a count is one literal file. "Character-%d.png" with 2 stands for
// Character-1.png and Character-2.png, so these six entries name seven files.
constexpr ImageFiles kMenuImages[] = {
    {"main_bg.png"}, {"Title_Vantaris-vurez.png"}, {"Character-%d.png", 2}, {"Play-Button.png"},
    {"Description.png"}, {"FaceBook_sharing.png"},
};
// Two of these three files are also in the menu's list, and the menu is this screen's only way on.
// The planner joins the two lists without removing repeats, so both names reach the texture cache
// twice.
constexpr ImageFiles kDescriptionImages[] = {{"main_bg.png"}, {"Description.png"}, {"Description_board.png"}};
// The play screens behind the level tiles are not in this row's `next`, so their images join the
// plan only through expect_screen().
constexpr ImageFiles kLevelImages[] = {
    {"level_Background.png"}, {"Level-%d.png", 4}, {"Level_lock.png"}, {"Home-Button.png"},
    {"Level-Next.png"}, {"Level-Previous.png"},
};
// the rate-us popup over level 3
constexpr ImageFiles kLevelLater[] = {
    {"rate_popup.png"}, {"rate_title.png"}, {"rateus_button.png"}, {"cancel.png"},
};
// These entries have no count, so the strings are copied as they stand. Keep the odd spellings,
// the stray apostrophes and the space before ".png": the planner's done list matches names
// character for character.
constexpr ImageFiles kSpaImages[] = {
    {"spa_I Pad Size.png"}, {"spa_character.png"}, {"Eye White part.png"}, {"Left Eye Balla.png"},
    {"Right Eye Ball.png"}, {"Left Eye Dark part.png"}, {"Right Eye Dark Part.png"}, {"Lips.png"},
    {"Towel.png"}, {"Penal.png"}, {"Face-Dirty-Mask.png"}, {"Face Mask.png"}, {"Cream 2 Face mask.png"},
    {"Hair-1_Left-Eye-Brow'.png"}, {"Hair-2_Left-Eye-Brow.png"}, {"hair-3_Left-Eye-Brow.png"},
    {"Hair-1_Right-Wyw-Brow.png"}, {"Hair-2_Right-Eye-Brow.png"}, {"Hair-3_Right-Eye-Brow.png"},
    {"Pimple-Dots'.png"}, {"Pimple.png"}, {"down_panal_next_button.png"}, {"down_panal_back_button.png"},
    {"1471709227_Star Red.png"}, {"Water_Drop.png"}, {"LEft Cuce Use.png"}, {"Right Cuce Use.png"},
    {"Cream Applier.png"}, {"Cream 2 Applier.png"}, {"Shower.png"}, {"Towel Use.png"},
    {"Eye Dark Part Remover.png"}, {"Pimple Dot remover.png"}, {"Pimple Remover_Use.png"},
    {"Twizzer_use.png"}, {"Stemer.png"}, {"Applier.png"}, {"Face Mask Cream .png"}, {"Towle penal.png"},
    {"Cream 2.png"}, {"Plate.png"}, {"Cuce 1 Plate.png"}, {"Cuce 2 Plate.png"},
    {"Pimple Remover Penal.png"}, {"Twizzer.png"}, {"Face Lotion Penal.png"},
};
// The longest list: 25 single files and eight families of 10 make 105 names, and the settings
// panel adds 8 more.
constexpr ImageFiles kMakeupImages[] = {
    {"makeup_I-Pad-Size.png"}, {"makeup_Character.png"}, {"Eye-White-Part.png"}, {"Eye-Ball.png"},
    {"Bottom-Penall.png"}, {"Side-Penal.png"}, {"down_panal_next_button.png"},
    {"down_panal_back_button.png"}, {"dress_up_next_button.png"}, {"dress_up_back_button.png"},
    {"Lence-Tool-Penal.png"}, {"Eye-Lash-Tool-Penal.png"}, {"Eye-Shadow-Tool.png"}, {"Comb-Tool-penal.png"},
    {"Lipstick-Penal.png"}, {"Blusher-Tool-Penal.png"}, {"Earing-Tool-Penal.png"},
    {"Neckless-Tool-Penal.png"},
    // the look she starts with
    {"Eye Shadow 1_Use.png"}, {"Eye Lash 4_Use.png"}, {"Neckless 3_Use.png"}, {"Earing 10_Use.png"},
    {"makeupHair 4_Use.png"}, {"Lips 1_Use.png"}, {"Blusher 1_Use.png"},
    // every category's thumbnails
    {"Lence %d_Penal.png", 10}, {"Hair %d_Penal.png", 10}, {"Eye Lash %d_Penal.png", 10},
    {"Eye Shadow %d_Penal.png", 10}, {"Lip %d_Penal.png", 10}, {"Blusher %d_Penal.png", 10},
    {"Earing %d_Penal.png", 10}, {"neckless_panel_%d.png", 10},
};
// 25 single files and six families of 10 make 85 names. The hair, neckless and earing thumbnails
// have the same file names as in the makeup list.
constexpr ImageFiles kDressupImages[] = {
    {"Dress_I Pad Size.png"}, {"dress_Character.png"}, {"dress_Eye-White-Part.png"}, {"Left-Eye-Ball.png"},
    {"Right-Eye-Ball.png"}, {"Side-Penal.png"}, {"Next.png"}, {"dress_up_next_button.png"},
    {"dress_up_back_button.png"}, {"Dress button.png"}, {"Hair Button.png"}, {"Neckless button.png"},
    {"Earing Button.png"}, {"Shoe_Buttoon.png"}, {"Braclate Button.png"},
    // the look she starts with
    {"Blusher-1_Use.png"}, {"Eye-Lash-1_Use.png"}, {"Eye-Shadow-8_Use.png"}, {"Lips-1_Use.png"},
    {"Dress 4_Use.png"}, {"Hair-8_Use.png"}, {"Earing-4_Use.png"}, {"Neckless-8_Use.png"},
    {"Braclate 10_Use.png"}, {"Shoe 3_use.png"},
    // every category's thumbnails
    {"Dress %d_Penal.png", 10}, {"Hair %d_Penal.png", 10}, {"neckless_panel_%d.png", 10},
    {"Earing %d_Penal.png", 10}, {"Shoe_panel_%d.png", 10}, {"Braclate %d_Penal.png", 10},
};
// Much of this list repeats the dress-up one, which leads here. Hair, earing, neckless and shoe
// differ: number 10 here, but 8, 4, 8 and 3 there.
constexpr ImageFiles kPhotoImages[] = {
    {"Dress_I Pad Size.png"}, {"dress_Character.png"}, {"dress_Eye-White-Part.png"}, {"Left-Eye-Ball.png"},
    {"Right-Eye-Ball.png"}, {"Camera-Button.png"}, {"Bg-Change-Button.png"},
    // the girl as the level selection sends her, without a choice of her own
    {"Blusher-1_Use.png"}, {"Eye-Lash-1_Use.png"}, {"Eye-Shadow-8_Use.png"}, {"Lips-1_Use.png"},
    {"Dress 4_Use.png"}, {"Hair-10_Use.png"}, {"Earing-10_Use.png"}, {"Neckless-10_Use.png"},
    {"Braclate 10_Use.png"}, {"Shoe 10_use.png"},
};
// Kept apart from kPhotoImages so that the dress-up screen, which plans this screen as a next one,
// does not ask for these files too.
constexpr ImageFiles kPhotoLater[] = {
    {"Background-1.png"},  // the first change; the view decodes each next one ahead itself
    // the picture's popup
    {"IPhone_6S_Rose_Gold.png"}, {"black_bg.png"}, {"FaceBook_sharing.png"}, {"Twitter_sharing.png"},
    {"Setting_close.png"},
};
// The settings panel, as every screen with one shows it.
constexpr ImageFiles kSettingsImages[] = {
    {"Setting-Button.png"}, {"Sound-On.png"}, {"Sound-Off.png"}, {"More.png"}, {"main_Share-Button.png"},
    {"Rate-Us.png"}, {"Menu-Button.png"}, {"video_ads_button.png"},
};
// clang-format on

using S = ScreenRoute;
// The rows hold spans into these route arrays, not copies, so the arrays must live as long as the
// table does.
constexpr ScreenRoute kToMenu[] = {S::main_menu};
// Order counts: the planner walks `next` from the front, so the level screen's images are asked
// for before the description's.
constexpr ScreenRoute kFromMenu[] = {S::level_screen, S::description};
constexpr ScreenRoute kToLevels[] = {S::level_screen};
constexpr ScreenRoute kFromDressup[] = {S::photo, S::level_screen};

// The first row is the default start screen, so moving another row to the top changes what the
// launch shows. The other lookups go by name, class or route and do not depend on the order.
// Pointers to rows are kept by g_first and by the planner's running plan, so the table needs
// static storage.
constexpr ScreenEntry kScreens[] = {
    screen_entry<Loading_Screen>(
        {.start_name = "loading", .images = kLoadingImages, .next = kToMenu, .settings_panel = false}),
    screen_entry<HelloWorld>(
        {.start_name = "menu", .images = kMenuImages, .next = kFromMenu, .settings_panel = true}),
    screen_entry<Description_screen>({.start_name = "description",
                                      .images = kDescriptionImages,
                                      .next = kToMenu,
                                      .settings_panel = false}),
    screen_entry<level_screen>({.start_name = "levels",
                                .images = kLevelImages,
                                .later = kLevelLater,
                                .next = kToMenu,
                                .settings_panel = true}),
    screen_entry<spa_screen_playarea>(
        {.start_name = "spa", .images = kSpaImages, .next = kToLevels, .settings_panel = true}),
    screen_entry<Makeup_screen_playarea>(
        {.start_name = "makeup", .images = kMakeupImages, .next = kToLevels, .settings_panel = true}),
    screen_entry<Dressup_playarea>(
        {.start_name = "dressup", .images = kDressupImages, .next = kFromDressup, .settings_panel = true}),
    screen_entry<photo_view_playarea>({.start_name = "photo",
                                       .images = kPhotoImages,
                                       .later = kPhotoLater,
                                       .next = kToLevels,
                                       .settings_panel = true}),
};

// Every route is filled by exactly one row.
constexpr bool every_route_once() {
    for (size_t i = 0; i < std::size(kScreens); ++i) {
        if (kScreens[i].route == ScreenRoute::none) return false;
        // Starting at i + 1 compares each pair once and never a row with itself: 28 comparisons
        // for the 8 rows.
        for (size_t j = i + 1; j < std::size(kScreens); ++j)
            if (kScreens[i].route == kScreens[j].route) return false;
    }
    // With no row on `none` and no route repeated, an equal count means that no route is left out.
    return std::size(kScreens) == kScreenRoutes;
}
// A forgotten or doubled route stops the build here, so screen_of_route() can never have two rows
// to choose between.
static_assert(every_route_once(), "kScreens has one row per screen route");

// Never null: it starts on the first row and set_first_screen() replaces nullptr, which is why its
// readers dereference it unchecked.
const ScreenEntry* g_first = &kScreens[0];

}  // namespace

std::span<const ScreenEntry> screen_table() { return kScreens; }

namespace {

/// The first row for which `is` holds, or nullptr.
template <class Is>
const ScreenEntry* first_row(Is is) {
    // The loop variable must stay a reference. The address of a copy would dangle as soon as the
    // function returned.
    for (const ScreenEntry& e : kScreens)
        if (is(e)) return &e;
    return nullptr;
}

}  // namespace

const ScreenEntry* find_screen(std::string_view start_name) {
    // Comparing through string_view checks the characters, not the pointers. Case counts: "menu"
    // finds the HelloWorld row, "Menu" gives nullptr.
    return first_row([start_name](const ScreenEntry& e) { return start_name == e.start_name; });
}

// Keeps the pointer, not a copy, so the entry must outlive the launch, as the table's rows do.
// Passing on a failed find_screen() result selects the loading screen.
void set_first_screen(const ScreenEntry* entry) { g_first = entry ? entry : &kScreens[0]; }

// Runs the row's factory on each call, so a later set_first_screen() has no effect on a scene
// already made.
eng::Scene* first_scene() { return g_first->factory(); }

namespace {

// Appends to `out` without clearing it, which lets callers chain several lists; the order of the
// table is kept.
void add_files(std::span<const ImageFiles> files, std::vector<std::string>& out) {
    char name[256];
    for (const ImageFiles& f : files) {
        // A single file skips the formatting, and the loop below then does nothing because 1 is
        // already above 0.
        if (f.count == 0) out.emplace_back(f.name);
        for (int i = 1; i <= f.count; ++i) {
            // The table's name is itself the format string, so a counted entry must hold exactly
            // one "%d" and no other percent sign. {"Level-%d.png", 4} gives Level-1.png to
            // Level-4.png. A result over 255 characters would be cut to fit the buffer.
            std::snprintf(name, sizeof name, f.name, i);
            out.emplace_back(name);
        }
    }
}

}  // namespace

std::vector<std::string> screen_first_images(const ScreenEntry& entry) {
    std::vector<std::string> names;
    add_files(entry.images, names);
    // The shared panel files come after the screen's own, so those are wanted first. The level
    // screen gets 9 + 8 = 17 names.
    if (entry.settings_panel) add_files(kSettingsImages, names);
    return names;
}

// The planner uses this fuller list for the running screen only, and screen_first_images() for the
// screens ahead. For the level screen the 4 popup files bring 17 names to 21.
std::vector<std::string> screen_images(const ScreenEntry& entry) {
    std::vector<std::string> names = screen_first_images(entry);
    add_files(entry.later, names);
    return names;
}

// Reads g_first at the time of the call, so choose the start screen before asking for its images.
std::vector<std::string> first_screen_images() { return screen_first_images(*g_first); }

const ScreenEntry* screen_of_class(std::string_view class_name) {
    return first_row([class_name](const ScreenEntry& e) { return class_name == e.class_name; });
}

// ScreenRoute::none gives nullptr, since the check above keeps it out of the table.
const ScreenEntry* screen_of_route(ScreenRoute route) {
    return first_row([route](const ScreenEntry& e) { return e.route == route; });
}

void install_screen_routes() {
    for (const ScreenEntry& e : kScreens) set_screen_route(e.route, e.factory);
    install_image_planner();
}
