// photo_view_playarea: placeholder until the screen is written; runs only the scaffold's prologue.
#include "photo/photo_view_playarea.h"

bool photo_view_playarea::init() {
    if (!prologue_layer()) return false;
    prologue_common();
    register_touch_listener();
    start_view_scale_poll();
    return true;
}
