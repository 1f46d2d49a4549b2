// The process-wide game state.
#include "state/globals.h"

#ifndef VANTARIS_ACTIVITY_CLASS
// Defines the shared game variables with their start values, and a reset that writes the same
// values again, so a start value changed in one place must be changed in the other too.
#define VANTARIS_ACTIVITY_CLASS "com/zudori/vantaris/AppActivity"
#endif

const char* AppActivityClassName = VANTARIS_ACTIVITY_CLASS;

float scale_view = 1.0f;
bool is_music_on = true;
bool isiphone5 = false;

int32_t pass_dress_count = 10;
int32_t pass_earing_count = 10;
int32_t pass_hair_count = 10;
int32_t pass_neckles_count = 10;
int32_t pass_braclate_count = 10;
int32_t pass_shoes_count = 10;

int32_t FullScreen_ad = 0;

class Setting_Playarea* Setting_Playarea1 = nullptr;
class Setting_Playarea* Setting_Playarea = nullptr;

void reset_state_globals() {
    scale_view = 1.0f;
    is_music_on = true;
    isiphone5 = false;
    pass_dress_count = pass_earing_count = pass_hair_count = 10;
    pass_neckles_count = pass_braclate_count = pass_shoes_count = 10;
    FullScreen_ad = 0;
    // Only the pointers are cleared; the panels they pointed to are not destroyed here.
    Setting_Playarea1 = nullptr;
    Setting_Playarea = nullptr;
}
