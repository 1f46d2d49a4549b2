// The table of screens that can be entered as scenes, and the screen routes it fills.
#include "app/screens.h"

#include <iterator>

#include "dressup/Dressup_playarea.h"
#include "makeup/Makeup_screen_playarea.h"
#include "menus/Description_screen.h"
#include "menus/HelloWorld.h"
#include "menus/Loading_Screen.h"
#include "menus/level_screen.h"
#include "photo/photo_view_playarea.h"
#include "spa/spa_screen_playarea.h"

namespace {

constexpr ScreenEntry kScreens[] = {
    {"loading", "Loading_Screen", &Loading_Screen::scene, &ScreenRoutes::loading},
    {"menu", "HelloWorld", &HelloWorld::scene, &ScreenRoutes::main_menu},
    {"description", "Description_screen", &Description_screen::scene, &ScreenRoutes::description},
    {"levels", "level_screen", &level_screen::scene, &ScreenRoutes::level_screen},
    {"spa", "spa_screen_playarea", &spa_screen_playarea::scene, &ScreenRoutes::spa},
    {"makeup", "Makeup_screen_playarea", &Makeup_screen_playarea::scene, &ScreenRoutes::makeup},
    {"dressup", "Dressup_playarea", &Dressup_playarea::scene, &ScreenRoutes::dressup},
    {"photo", "photo_view_playarea", &photo_view_playarea::scene, &ScreenRoutes::photo},
};

// Every route of ScreenRoutes is filled by exactly one row.
constexpr bool every_route_once() {
    for (size_t i = 0; i < std::size(kScreens); ++i)
        for (size_t j = i + 1; j < std::size(kScreens); ++j)
            if (kScreens[i].route == kScreens[j].route) return false;
    return std::size(kScreens) == sizeof(ScreenRoutes) / sizeof(ScreenRoutes::Factory);
}
static_assert(every_route_once(), "kScreens has one row per screen route");

const ScreenEntry* g_first = &kScreens[0];

}  // namespace

std::span<const ScreenEntry> screen_table() { return kScreens; }

const ScreenEntry* find_screen(std::string_view start_name) {
    for (const ScreenEntry& e : kScreens)
        if (start_name == e.start_name) return &e;
    return nullptr;
}

void install_screen_routes() {
    ScreenRoutes& routes = screen_routes();
    for (const ScreenEntry& e : kScreens) routes.*e.route = e.factory;
}

void set_first_screen(const ScreenEntry* entry) { g_first = entry ? entry : &kScreens[0]; }

eng::Scene* first_scene() { return g_first->factory(); }
