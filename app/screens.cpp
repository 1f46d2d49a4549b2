// The table of screens that can be entered as scenes, and the screen routes it fills.
#include "app/screens.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "dressup/Dressup_playarea.h"
#include "engine/core/texture.h"
#include "makeup/Makeup_screen_playarea.h"
#include "menus/Description_screen.h"
#include "menus/HelloWorld.h"
#include "menus/Loading_Screen.h"
#include "menus/level_screen.h"
#include "photo/photo_view_playarea.h"
#include "spa/spa_screen_playarea.h"

namespace {

using R = ScreenRoutes;

// clang-format off
constexpr ImageFiles kLoadingImages[] = {
    {"Loading_Background.png"}, {"Loding_Vurez_Title.png"}, {"Loading-%d.png", 4}, {"Cloud-%d.png", 3},
    {"Tree-%d.png", 3}, {"Bird-%d.png", 5}, {"boy%d.png", 10}, {"girl%d.png", 10},
};
constexpr ImageFiles kMenuImages[] = {
    {"main_bg.png"}, {"Title_Vantaris-vurez.png"}, {"Character-%d.png", 2}, {"Play-Button.png"},
    {"Description.png"}, {"FaceBook_sharing.png"},
};
// Both board screens use main_bg.png and Description.png, which the menu lists too, so with the
// menu running the planned list holds those names twice; nothing here removes duplicates.
constexpr ImageFiles kDescriptionImages[] = {{"main_bg.png"}, {"Description.png"}, {"Description_board.png"}};
constexpr ImageFiles kLevelImages[] = {
    {"level_Background.png"}, {"Level-%d.png", 4}, {"Level_lock.png"}, {"Home-Button.png"},
    {"Level-Next.png"}, {"Level-Previous.png"},
};
// the rate-us popup over level 3
constexpr ImageFiles kLevelLater[] = {
    {"rate_popup.png"}, {"rate_title.png"}, {"rateus_button.png"}, {"cancel.png"},
};
// Each count is 0 here, so the names go out exactly as written. Spaces, apostrophes and odd
// spellings are part of the name: correct one only together with the image file and the screen
// that asks for it.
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
// The eight thumbnail families make 80 of this screen's 105 names, and the settings panel adds 8
// more.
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
constexpr ImageFiles kPhotoImages[] = {
    {"Dress_I Pad Size.png"}, {"dress_Character.png"}, {"dress_Eye-White-Part.png"}, {"Left-Eye-Ball.png"},
    {"Right-Eye-Ball.png"}, {"Camera-Button.png"}, {"Bg-Change-Button.png"},
    // the girl as the level selection sends her, without a choice of her own
    {"Blusher-1_Use.png"}, {"Eye-Lash-1_Use.png"}, {"Eye-Shadow-8_Use.png"}, {"Lips-1_Use.png"},
    {"Dress 4_Use.png"}, {"Hair-10_Use.png"}, {"Earing-10_Use.png"}, {"Neckless-10_Use.png"},
    {"Braclate 10_Use.png"}, {"Shoe 10_use.png"},
};
// Kept apart from kPhotoImages so that these are left out while the dress-up screen runs and are
// asked for only once the photo screen itself is running.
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

constexpr Route kToMenu[] = {&R::main_menu};
// The order counts: expect_planned() appends the next screens' images in this order, so the level
// selection's come before the description's.
constexpr Route kFromMenu[] = {&R::level_screen, &R::description};
constexpr Route kToLevels[] = {&R::level_screen};
constexpr Route kFromDressup[] = {&R::photo, &R::level_screen};

// clang-format off
constexpr ScreenEntry kScreens[] = {
    {.start_name = "loading", .class_name = "Loading_Screen", .factory = &Loading_Screen::scene,
     .route = &R::loading, .images = kLoadingImages, .next = kToMenu, .settings_panel = false},
    {.start_name = "menu", .class_name = "HelloWorld", .factory = &HelloWorld::scene,
     .route = &R::main_menu, .images = kMenuImages, .next = kFromMenu, .settings_panel = true},
    {.start_name = "description", .class_name = "Description_screen", .factory = &Description_screen::scene,
     .route = &R::description, .images = kDescriptionImages, .next = kToMenu, .settings_panel = false},
    {.start_name = "levels", .class_name = "level_screen", .factory = &level_screen::scene,
     .route = &R::level_screen, .images = kLevelImages, .later = kLevelLater, .next = kToMenu,
     .settings_panel = true},
    {.start_name = "spa", .class_name = "spa_screen_playarea", .factory = &spa_screen_playarea::scene,
     .route = &R::spa, .images = kSpaImages, .next = kToLevels, .settings_panel = true},
    {.start_name = "makeup", .class_name = "Makeup_screen_playarea", .factory = &Makeup_screen_playarea::scene,
     .route = &R::makeup, .images = kMakeupImages, .next = kToLevels, .settings_panel = true},
    {.start_name = "dressup", .class_name = "Dressup_playarea", .factory = &Dressup_playarea::scene,
     .route = &R::dressup, .images = kDressupImages, .next = kFromDressup, .settings_panel = true},
    {.start_name = "photo", .class_name = "photo_view_playarea", .factory = &photo_view_playarea::scene,
     .route = &R::photo, .images = kPhotoImages, .later = kPhotoLater, .next = kToLevels,
     .settings_panel = true},
};
// clang-format on

// Every route of ScreenRoutes is filled by exactly one row.
constexpr bool every_route_once() {
    // Compares each pair of rows once. Distinct routes alone could still leave a route without a
    // row, which the size check below rules out.
    for (size_t i = 0; i < std::size(kScreens); ++i)
        for (size_t j = i + 1; j < std::size(kScreens); ++j)
            if (kScreens[i].route == kScreens[j].route) return false;
    // As many rows as members, with no route repeated, means each member has its row. The division
    // holds only while ScreenRoutes consists of Factory members and nothing else. A member added
    // there without a row here makes the counts differ and stops the build.
    return std::size(kScreens) == sizeof(ScreenRoutes) / sizeof(ScreenRoutes::Factory);
}
static_assert(every_route_once(), "kScreens has one row per screen route");

// Never null, so it is used without a check. Row 0 is the default, so the loading screen has to
// stay the first row of kScreens.
const ScreenEntry* g_first = &kScreens[0];

}  // namespace

std::span<const ScreenEntry> screen_table() { return kScreens; }

// The match is exact and case-sensitive: "menu" finds the HelloWorld row, "Menu" finds nothing.
// The pointer leads into the constant table and stays valid for the whole run.
const ScreenEntry* find_screen(std::string_view start_name) {
    for (const ScreenEntry& e : kScreens)
        if (start_name == e.start_name) return &e;
    return nullptr;
}

// Null selects the loading screen without a word, so a caller that wants to report an unknown name
// must check the result of find_screen() first. Only the pointer is kept, so the entry must
// outlive its use; rows of the table do. Call it before first_screen_images() and first_scene(),
// which read the choice when they are called.
void set_first_screen(const ScreenEntry* entry) { g_first = entry ? entry : &kScreens[0]; }

eng::Scene* first_scene() { return g_first->factory(); }

namespace {

// Appends to `out` without clearing it, so calls can be chained to join several lists.
void add_files(std::span<const ImageFiles> files, std::vector<std::string>& out) {
    char name[256];
    for (const ImageFiles& f : files) {
        // A count of 0 means a plain file name, copied without formatting; the loop below then
        // runs zero times.
        if (f.count == 0) out.emplace_back(f.name);
        for (int i = 1; i <= f.count; ++i) {
            // With a count the name serves as the printf format, so it must hold exactly one %d
            // and no other conversion. {"Cloud-%d.png", 3} gives Cloud-1.png, Cloud-2.png and
            // Cloud-3.png. A result over 255 characters would be cut short.
            std::snprintf(name, sizeof name, f.name, i);
            out.emplace_back(name);
        }
    }
}

const ScreenEntry* entry_of_class(std::string_view class_name) {
    for (const ScreenEntry& e : kScreens)
        if (class_name == e.class_name) return &e;
    return nullptr;
}

// The static_assert on kScreens guarantees a row for each member of ScreenRoutes, so only a null
// route ends in nullptr.
const ScreenEntry* entry_of_route(Route route) {
    for (const ScreenEntry& e : kScreens)
        if (e.route == route) return &e;
    return nullptr;
}

/// What is wanted now: the running screen (the last one entered that has an entry) with the images it
/// has said it shows next and those it is done with, and the screens it can lead to.
struct Plan {
    const ScreenEntry* running = nullptr;
    // A copy of the entry's list rather than a span, because expect_next() narrows it while the
    // screen runs.
    std::vector<Route> next;
    // `also` is replaced by each announcement, while `done` only grows until another screen with
    // an entry is entered.
    std::vector<std::string> also, done;
};
Plan g_plan;

/// The running screen's images (less those it is done with), then `also`, then what the next screens
/// show when built, in the order they are wanted.
void expect_planned() {
    // Before the first screen is entered there is nothing to plan around, so the hooks only record
    // what they were told.
    if (!g_plan.running) return;
    std::vector<std::string> names;
    // `done` filters the running screen's own images and nothing else. If the menu is done with
    // main_bg.png, the name still goes out as long as the description screen is among the next
    // ones, since that screen lists it too.
    for (std::string& name : screen_images(*g_plan.running))
        if (std::find(g_plan.done.begin(), g_plan.done.end(), name) == g_plan.done.end())
            names.push_back(std::move(name));
    names.insert(names.end(), g_plan.also.begin(), g_plan.also.end());
    for (Route route : g_plan.next)
        if (const ScreenEntry* e = entry_of_route(route)) {
            // Only the first images of a next screen: with dress-up running, the photo screen's
            // popup files and Background-1.png are not in the list.
            std::vector<std::string> more = screen_first_images(*e);
            names.insert(names.end(), more.begin(), more.end());
        }
    // The cache is handed the complete list each time, not a change to the previous one, so a name
    // missing here is no longer expected.
    eng::TextureCache::instance().expect(names);
}

}  // namespace

std::vector<std::string> screen_first_images(const ScreenEntry& entry) {
    std::vector<std::string> names;
    add_files(entry.images, names);
    if (entry.settings_panel) add_files(kSettingsImages, names);
    return names;
}

// The later images come last, after the settings panel's. The level selection gives 9 names of its
// own, 8 for the panel and then 4 for the rate popup, 21 in all.
std::vector<std::string> screen_images(const ScreenEntry& entry) {
    std::vector<std::string> names = screen_first_images(entry);
    add_files(entry.later, names);
    return names;
}

// Follows set_first_screen(). For the loading screen this is 37 names, without any settings panel.
std::vector<std::string> first_screen_images() { return screen_first_images(*g_first); }

namespace {

void entered(const char* class_name) {
    const ScreenEntry* entry = entry_of_class(class_name);
    // Returning before g_plan is touched keeps the plan of the screen underneath while a popup is
    // open.
    if (!entry) return;  // a popup or panel inside a screen
    // The whole plan is replaced, so announcements and finished images of the previous screen do
    // not carry over. Entering the same screen again also starts afresh.
    g_plan = {.running = entry, .next = {entry->next.begin(), entry->next.end()}, .also = {}, .done = {}};
    expect_planned();
}

void expect_next(Route route) {
    // The way on is decided: the images of the other ways can go.
    g_plan.next = {route};
    expect_planned();
}

void expect_also(const std::vector<std::string>& names) {
    // Replaces the earlier names instead of adding to them, so a caller passes everything it still
    // wants, and an empty list withdraws them all.
    g_plan.also = names;
    expect_planned();
}

void done_with(const std::vector<std::string>& names) {
    bool more = false;
    for (const std::string& name : names)
        if (std::find(g_plan.done.begin(), g_plan.done.end(), name) == g_plan.done.end()) {
            // Added inside the loop, so a name repeated within the same call is also stored just
            // once.
            g_plan.done.push_back(name);
            more = true;
        }
    // Repeated reports of the same names change nothing and do not send the list to the cache
    // again.
    if (more) expect_planned();
}

}  // namespace

void install_screen_routes() {
    ScreenRoutes& routes = screen_routes();
    // The member pointer picks which field of ScreenRoutes receives the factory. Thanks to the
    // static_assert no field is left unfilled.
    for (const ScreenEntry& e : kScreens) routes.*e.route = e.factory;
    // The four planner functions are reached only through these pointers, so this must run before
    // the first screen is entered, or that screen gets no plan. Installing again sets the same
    // values and leaves g_plan alone.
    screen_image_planner() = {.entered = &entered,
                              .expect_screen = &expect_next,
                              .expect_images = &expect_also,
                              .done_with_images = &done_with};
}
