// The praise after an item pick in the makeup and the dress-up: one of three cheers picked by the
// game's random source, each a log line, a sound and a particle burst.
#pragma once

namespace eng {
class ParticleSystem;
}  // namespace eng

class ScreenBase;

struct PraiseCase {
    const char* log_line;
    const char* sound;
    const char* particle;  ///< property list of the burst
};

/// Picked by the random value modulo the number of cases.
inline constexpr PraiseCase kPraiseCases[] = {
    {"case1", "pretty.mp3", "like.plist"},
    {"case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
    {"case3", "Perfect.mp3", "dress.plist"},
};

/// One item pick in makeup or dress-up: at 15 the counter FullScreen_ad restarts and a full-screen
/// advertisement is requested, then the counter is incremented (so the 16th pick and every 15th after ask).
void count_item_pick();

/// Locks input for `lock_seconds`, picks a case, logs it and plays its sound; returns its burst named
/// "praise_particle", for the caller to place and add (nullptr only if the system cannot be made).
eng::ParticleSystem* start_praise(ScreenBase& screen, float lock_seconds);
