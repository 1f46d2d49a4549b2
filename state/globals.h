// Process-wide game state: what outlives a screen or is shared between a screen and its settings panel.
// Plain globals, read and written directly; they start with these values at every process start.
#pragma once

#include <cstdint>

extern float scale_view;  // vertical view scale reported by the host; 1.0 = none reported
extern bool is_music_on;  // sound switch of the settings panels
extern bool isiphone5;    // tall-phone frame (640 x 1136 or 320 x 568)

/// A dress-up hand-off global's value while nothing is chosen in its category.
inline constexpr int32_t kNothingChosen = 10;

// Dress-up choices handed to the photo view (kNothingChosen until the dress-up chooses).
extern int32_t pass_dress_count;
extern int32_t pass_earing_count;
extern int32_t pass_hair_count;
extern int32_t pass_neckles_count;
extern int32_t pass_braclate_count;
extern int32_t pass_shoes_count;

/// Item picks since the last full-screen advertisement, shared by makeup and dress-up.
extern int32_t FullScreen_ad;

/// Puts every global of this file back to its start value (the bridge's banner flag and the settings
/// panel references are reset with them by reset_globals, app/application.h).
void reset_state_globals();
