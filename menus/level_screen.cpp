// level_screen: placeholder until the screen is written; runs only the scaffold's prologue.
#include "menus/level_screen.h"

bool level_screen::init() {
    if (!prologue_layer()) return false;
    prologue_common();
    register_touch_listener();
    start_view_scale_poll();
    return true;
}
