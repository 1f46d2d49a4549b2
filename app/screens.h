// The screens the program can begin at (--start NAME) and the scene factory of each. The same table
// fills the scaffold's screen routes (back key, "go to"): install_screen_routes, at launch.
#pragma once

#include <span>
#include <string_view>

#include "scaffold/screen.h"

struct ScreenEntry {
    const char* start_name;  ///< the --start name
    const char* class_name;  ///< the class of the screen's layer (the trace's "scene" event)
    ScreenRoutes::Factory factory;
    ScreenRoutes::Factory ScreenRoutes::*route;
};

std::span<const ScreenEntry> screen_table();
/// The entry for a --start name, or nullptr.
const ScreenEntry* find_screen(std::string_view start_name);

/// Fills screen_routes() from the table (the launch does it before the first scene).
void install_screen_routes();

/// The screen the launch runs first (the loading screen unless set).
void set_first_screen(const ScreenEntry* entry);
eng::Scene* first_scene();
