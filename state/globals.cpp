// The process-wide game state.
#include "state/globals.h"

// Defines the shared globals and a reset that assigns the same start values again, so a changed
// initial value must be changed in both places.
float scale_view = 1.0f;
bool is_music_on = true;
bool isiphone5 = false;

// The sentinel is 10, so plain zero initialisation would not mean "nothing chosen".
int32_t pass_dress_count = kNothingChosen;
int32_t pass_earing_count = kNothingChosen;
int32_t pass_hair_count = kNothingChosen;
int32_t pass_neckles_count = kNothingChosen;
int32_t pass_braclate_count = kNothingChosen;
int32_t pass_shoes_count = kNothingChosen;

int32_t FullScreen_ad = 0;

void reset_state_globals() {
    scale_view = 1.0f;
    is_music_on = true;
    isiphone5 = false;
    pass_dress_count = pass_earing_count = pass_hair_count = kNothingChosen;
    pass_neckles_count = pass_braclate_count = pass_shoes_count = kNothingChosen;
    FullScreen_ad = 0;
}
