// spa_screen_playarea: placeholder until the screen is written; runs only the scaffold's prologue.
#include "spa/spa_screen_playarea.h"

bool spa_screen_playarea::init() {
    if (!prologue_layer()) return false;
    prologue_common();
    register_touch_listener();
    start_view_scale_poll();
    return true;
}
