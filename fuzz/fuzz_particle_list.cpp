// Any bytes as a particle list: the reader answers yes or no, never crashes, and what it accepts
// is within the engine's bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/particles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    eng::ParticleConfig config;
    std::string error;
    if (eng::parse_particle_list(xml, "/nonexistent-fuzz-dir", config, error)) {
        if (config.max_particles < 0) std::abort();
        if (config.texture && (config.texture->width() <= 0 || config.texture->height() <= 0)) std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
