// The shared praise cheer (see praise.h).
#include "scaffold/praise.h"

#include <iterator>
#include <string>

#include "bridge/AdmobHelper.h"
#include "engine/core/audio.h"
#include "engine/core/log.h"
#include "engine/core/particles.h"
#include "engine/core/random.h"
#include "scaffold/screen.h"
#include "state/globals.h"

void count_item_pick() {
    if (FullScreen_ad == 15) {
        FullScreen_ad = 0;
        AdmobHelper::AppLovin_FullAd();
    }
    ++FullScreen_ad;
}

eng::ParticleSystem* start_praise(ScreenBase& screen, float lock_seconds) {
    screen.lock_input(lock_seconds);
    // The game's random source, seeded by --seed and served first from a script's `random N` values.
    const PraiseCase& praise = kPraiseCases[eng::Random::instance().next() % std::size(kPraiseCases)];
    eng::log("%s", praise.log_line);
    eng::Audio::instance().play_effect(praise.sound);
    eng::ParticleSystem* burst = eng::make<eng::ParticleSystem>(praise.particle);
    if (burst) burst->set_name("praise_particle");
    return burst;
}
