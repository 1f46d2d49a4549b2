// Loading_Screen: placeholder until the screen is written; runs only the scaffold's prologue.
#include "menus/Loading_Screen.h"

bool Loading_Screen::init() {
    if (!prologue_layer()) return false;
    prologue_common();
    register_touch_listener();
    start_view_scale_poll();
    return true;
}
