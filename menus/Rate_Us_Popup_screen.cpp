// Rate_Us_Popup_screen: placeholder until the screen is written; runs only the scaffold's prologue.
#include "menus/Rate_Us_Popup_screen.h"

bool Rate_Us_Popup_screen::init() {
    if (!prologue_layer()) return false;
    prologue_common();
    register_touch_listener();
    start_view_scale_poll();
    return true;
}
