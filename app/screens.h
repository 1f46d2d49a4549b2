// The screens the program can begin at (--start NAME), the scene factory of each, and whether the
// screen is built yet. The same table fills the scaffold's screen routes (back key, "go to").
#pragma once

#include <span>
#include <string_view>

#include "scaffold/screen.h"

struct ScreenEntry {
    const char* start_name;  ///< the --start name
    const char* class_name;  ///< the class of the screen's layer (the trace's "scene" event)
    ScreenRoutes::Factory factory;
    ScreenRoutes::Factory ScreenRoutes::*route;
    bool built;  ///< false while the screen is still a placeholder
};

std::span<const ScreenEntry> screen_table();
/// The entry for a --start name, or nullptr.
const ScreenEntry* find_screen(std::string_view start_name);

/// The screen the launch runs first (the loading screen unless set).
void set_first_screen(const ScreenEntry* entry);
eng::Scene* first_scene();
