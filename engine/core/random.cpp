// The game's random source: a PCG32 generator (64-bit state, 32-bit output) behind a queue of values
// that a headless script can line up.
#include "engine/core/random.h"

#include "engine/core/services.h"

namespace eng {

namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;

}  // namespace

Random& Random::instance() { return Services::get().random; }

void Random::seed(uint64_t s) {
    state_ = 0;
    next_raw();
    state_ += s;
    next_raw();
}

uint32_t Random::next() {
    if (!scripted_.empty()) {
        const uint32_t v = scripted_.front();
        scripted_.pop_front();
        return v;
    }
    return next_raw();
}

uint32_t Random::next_raw() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

}  // namespace eng
