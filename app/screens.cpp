// The table of screens that can be entered as scenes. A screen's owner flips `built` when the screen
// is complete; --start refuses screens that are not built yet.
#include "app/screens.h"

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
    {"loading", "Loading_Screen", &Loading_Screen::scene, &ScreenRoutes::loading, true},
    {"menu", "HelloWorld", &HelloWorld::scene, &ScreenRoutes::main_menu, true},
    {"description", "Description_screen", &Description_screen::scene, &ScreenRoutes::description, true},
    {"levels", "level_screen", &level_screen::scene, &ScreenRoutes::level_screen, true},
    {"spa", "spa_screen_playarea", &spa_screen_playarea::scene, &ScreenRoutes::spa, true},
    {"makeup", "Makeup_screen_playarea", &Makeup_screen_playarea::scene, &ScreenRoutes::makeup, true},
    {"dressup", "Dressup_playarea", &Dressup_playarea::scene, &ScreenRoutes::dressup, true},
    {"photo", "photo_view_playarea", &photo_view_playarea::scene, &ScreenRoutes::photo, true},
};

const ScreenEntry* g_first = &kScreens[0];

}  // namespace

std::span<const ScreenEntry> screen_table() { return kScreens; }

const ScreenEntry* find_screen(std::string_view start_name) {
    for (const ScreenEntry& e : kScreens)
        if (start_name == e.start_name) return &e;
    return nullptr;
}

ScreenRoutes& screen_routes() {
    static ScreenRoutes routes = [] {
        ScreenRoutes r;
        for (const ScreenEntry& e : kScreens) r.*e.route = e.factory;
        return r;
    }();
    return routes;
}

void set_first_screen(const ScreenEntry* entry) { g_first = entry ? entry : &kScreens[0]; }

eng::Scene* first_scene() { return g_first->factory(); }
