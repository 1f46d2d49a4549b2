// What the host does to the monkey's game besides touches: the device frame a chunk runs on (every
// row of the launch's frame-size table, and sizes that fall through it), the answers it gives to the
// view-scale question during play (changing, and bad ones a broken host could give), and static
// methods that go missing from the activity while the game runs.
#pragma once

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "engine/core/math.h"
#include "host/desktop_host.h"
#include "host/script.h"

namespace soak {

/// The frames a phone or tablet can report: the four the launch matches exactly, the plain tablet,
/// a common phone, a landscape frame and frames one pixel off a listed one.
inline constexpr eng::Size kFrames[] = {
    {768, 1024},  {320, 568}, {640, 1136}, {320, 480},   {640, 960},
    {1080, 1920}, {568, 320}, {641, 1136}, {1536, 2048},
};

/// The frame of a chunk: the start screen changes fastest, so every screen meets every frame.
inline eng::Size frame_for(int chunk, int screens) {
    const int n = static_cast<int>(std::size(kFrames));
    return kFrames[static_cast<size_t>((chunk / screens) % n)];
}

/// What the host may answer when asked for its view scale: good scales, 1.0 ("none yet"), and
/// values no host should give.
inline const float kViewScales[] = {
    0.75f,
    0.5f,
    1.0f,
    1.25f,
    0.999f,
    std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    -0.75f,
    0.0f,
    -0.0f,
    1e30f,
    std::numeric_limits<float>::max(),
    std::numeric_limits<float>::denorm_min(),
    1e-30f,
};

/// A host command now and then: usually a new view-scale answer, rarely a method that goes away
/// (for good: a host never gains one back). Empty `op` means nothing this event.
class HostMoods {
public:
    /// One event in `scale_every` changes the scale answer; one in `lack_every` loses a method.
    HostMoods(uint64_t seed, int scale_every = 200, int lack_every = 2000)
        : rng_(seed ^ 0x686f7374u), scale_every_(scale_every), lack_every_(lack_every) {}

    bool next(host::Command& c) {
        if (pick(1, scale_every_) == 1) {
            c.op = host::Op::host_scale;
            c.num[0] =
                kViewScales[static_cast<size_t>(pick(0, static_cast<int>(std::size(kViewScales)) - 1))];
            return true;
        }
        if (pick(1, lack_every_) == 1) {
            const auto& names = host::DesktopHost::method_names();
            c.op = host::Op::host_lacks;
            c.text = names[static_cast<size_t>(pick(0, static_cast<int>(names.size()) - 1))];
            return true;
        }
        return false;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::mt19937_64 rng_;
    int scale_every_, lack_every_;
};

/// A view scale as a script line reads it back ("nan", "inf", "-inf" and numbers in full).
inline std::string scale_text(float s) {
    if (std::isnan(s)) return "nan";
    if (std::isinf(s)) return s > 0 ? "inf" : "-inf";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(s));
    return buf;
}

}  // namespace soak
