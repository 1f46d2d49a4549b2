// The screens the program can begin at (--start NAME) and the scene factory of each: one row per
// screen class (screen_entry<T>: the name, factory and route come from the class's traits). The same
// table fills the scaffold's screen routes (back key, "go to"): install_screen_routes, at launch. It
// also says which images each screen shows and which screens it leads to, so that the images of what
// can come next are decoded ahead while the player is still on the screen before
// (app/image_planner.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scaffold/screen.h"

/// One image file, or a numbered family: `name` holds "%d", numbered 1 to `count`.
struct ImageFiles {
    const char* name;
    int count = 0;
};

struct ScreenEntry {
    const char* start_name;  ///< the --start name
    const char* class_name;  ///< the class of the screen's layer (the trace's "scene" event), its traits'
    ScreenFactory factory;
    ScreenRoute route;  ///< its traits' route
    /// What the screen shows when it is built and soon after (its animations): decoded before the
    /// screen is built. Items the player picks later are decoded when picked.
    std::span<const ImageFiles> images;
    /// What it shows only after a tap or two (a popup, a second background): decoded once the screen
    /// runs, not while the screens before it run.
    std::span<const ImageFiles> later = {};
    /// The screens one tap or the back key leads to, whose images are decoded while this one runs.
    /// Screens reached after a delay (a level tile) are announced with expect_screen().
    std::span<const ScreenRoute> next;
    /// The screen shows the settings panel (whose images every such screen shares).
    bool settings_panel;
};

/// What a row of the table says beyond the screen class's own traits.
struct ScreenRow {
    const char* start_name;
    std::span<const ImageFiles> images;
    std::span<const ImageFiles> later = {};
    std::span<const ScreenRoute> next;
    bool settings_panel;
};

/// The table's entry for screen class T: its name, factory and route come from the class.
template <class T>
constexpr ScreenEntry screen_entry(const ScreenRow& row) {
    return {.start_name = row.start_name,
            .class_name = T::traits.class_name,
            .factory = &T::scene,
            .route = T::traits.route,
            .images = row.images,
            .later = row.later,
            .next = row.next,
            .settings_panel = row.settings_panel};
}

std::span<const ScreenEntry> screen_table();
/// The entry for a --start name, or nullptr.
const ScreenEntry* find_screen(std::string_view start_name);

/// Fills the scaffold's routes from the table and installs the image planner (the launch does it
/// before the first scene).
void install_screen_routes();

/// The screen the launch runs first (the loading screen unless set).
void set_first_screen(const ScreenEntry* entry);
eng::Scene* first_scene();
/// Every image file the screen names (`images`, `later` and the settings panel's), numbered families
/// spelled out.
std::vector<std::string> screen_images(const ScreenEntry& entry);
/// What the screen shows when it is built: the files of `images` and the settings panel's.
std::vector<std::string> screen_first_images(const ScreenEntry& entry);
/// The first screen's images (decoded before it is built, see launch_game).
std::vector<std::string> first_screen_images();
/// The entry whose screen class is `class_name`, or nullptr (a popup or panel inside a screen).
const ScreenEntry* screen_of_class(std::string_view class_name);
/// The entry `route` leads to, or nullptr.
const ScreenEntry* screen_of_route(ScreenRoute route);
