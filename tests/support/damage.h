// Damaged files as a broken download or a failing card leaves them: cut short at a seeded point, or
// with a few seeded bits flipped. The same name and seed give the same damage on every run.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace headless {

enum class Damage { truncated, flipped };

inline uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

/// `bytes` (the contents of the file `name`) damaged one way, seeded by `seed` and the name.
inline std::string damage(std::string bytes, const std::string& name, Damage how, uint64_t seed) {
    if (bytes.empty()) return bytes;
    std::mt19937_64 rng(seed ^ fnv1a(name) ^ static_cast<uint64_t>(how));
    if (how == Damage::truncated) {
        bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng));
        return bytes;
    }
    const int flips = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int i = 0; i < flips; ++i) {
        const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng);
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(rng)));
    }
    return bytes;
}

inline const char* damage_name(Damage how) {
    return how == Damage::truncated ? "cut short" : "with bits flipped";
}

}  // namespace headless
