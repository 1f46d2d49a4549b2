// Resources damaged rather than missing, as a broken download or a bad card leaves them: every
// image, particle list and font of resources/ cut short at a seeded point, and with seeded bits
// flipped, one file at a time. The engine's own readers take every damaged file without reading out
// of bounds (run in the asan build); the game, on a visit of a screen that uses the file, runs on
// and names a file it cannot use in one log line. (Sounds are not read headless: the sound
// backend's test in tests/media damages them.)
//
// CI plays a seeded sample of 48 damaged files; every file, both ways (about 850 runs):
//     VANTARIS_DAMAGE=all ctest --preset asan -R DamagedResources -j6
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/particles.h"
#include "tests/faults/fault_support.h"
#include "tests/support/damage.h"

using namespace headless;
using namespace faults;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kSeed = 20261226;
constexpr int kShards = 16;
constexpr size_t kSampleInCi = 48;

struct Case {
    std::string name;  ///< relative to resources/
    Damage damage;
};

/// The file's bytes, damaged the same way on every run.
std::string damaged(const Case& c) {
    return damage(read_file(std::string(VANTARIS_RESOURCES) + "/" + c.name), c.name, c.damage, kSeed);
}

bool is_image(const std::string& name) { return name.ends_with(".png"); }
bool is_particle_list(const std::string& name) { return name.ends_with(".plist"); }
bool is_font(const std::string& name) { return name.ends_with(".ttf"); }

/// Every image, particle list and font, both ways, in a fixed order.
std::vector<Case> all_cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(VANTARIS_RESOURCES)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), VANTARIS_RESOURCES).string();
        if (is_image(name) || is_particle_list(name) || is_font(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<Case> cases;
    for (const std::string& name : names)
        for (Damage d : {Damage::truncated, Damage::flipped}) cases.push_back({name, d});
    return cases;
}

std::string describe(const Case& c) { return c.name + " " + damage_name(c.damage); }

/// Whether the engine's reader takes the damaged bytes (fonts: not known here, nullopt).
std::optional<bool> engine_takes(const Case& c, const std::string& bytes) {
    if (is_image(c.name)) {
        eng::Image img;
        const bool ok =
            eng::decode_png_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img);
        EXPECT_EQ(ok, !img.empty()) << describe(c);
        return ok;
    }
    if (is_particle_list(c.name)) {
        eng::ParticleConfig config;
        std::string error;
        const bool ok =
            eng::parse_particle_list(bytes, fs::path(c.name).parent_path().string(), config, error);
        EXPECT_TRUE(ok || !error.empty()) << describe(c) << ": a refusal says why";
        return ok;
    }
    return std::nullopt;
}

// The engine's readers on every damaged file, in this process: a sanitizer build sees any read
// outside the bytes.
TEST(DamagedResources, EngineReadersTakeOrRefuseEveryDamagedFile) {
    eng::Files::instance().set_resource_root(VANTARIS_RESOURCES);  // textures a list names
    int refused = 0, taken = 0;
    for (const Case& c : all_cases()) {
        const std::optional<bool> took = engine_takes(c, damaged(c));
        if (took) (*took ? taken : refused) += 1;
    }
    EXPECT_GT(refused, 0);
    std::printf("damaged resources read in process: %d refused, %d still taken\n", refused, taken);
}

/// The first visit that loads each file (with no resources at all, every file it loads is named).
std::map<std::string, const ScreenVisit*> first_visit_of_each_file() {
    std::map<std::string, const ScreenVisit*> out;
    TempDir empty_resources;
    fs::create_directories(fs::path(empty_resources.path()) / "fonts");
    for (const ScreenVisit& visit : kVisits) {
        TempDir data;
        const headless::Run bare =
            run_script(visit.script, at(visit.start, data.path(), empty_resources.path()));
        EXPECT_EQ(bare.exit_code, 0) << visit.start << " with no assets\n" << bare.stderr_text;
        for (const auto& [name, count] : missing_counts(bare)) {
            (void)count;
            out.emplace(name, &visit);
        }
    }
    return out;
}

/// For a file no visit loads: the launch decodes it ahead all the same.
const ScreenVisit& shortest_visit() {
    for (const ScreenVisit& v : kVisits)
        if (std::string(v.start) == "description") return v;
    return kVisits[0];
}

int lines_naming(const headless::Run& run, const std::string& name) {
    int n = 0;
    for (const std::string& line : run.logs()) n += line.find("\"" + name + "\"") != std::string::npos;
    return n;
}

class DamagedResourcesInGame : public testing::TestWithParam<int> {};

// One damaged file at a time, on the visit of a screen that uses it: the game runs the visit to its
// end, and a file it cannot use is named in one log line (a file it still can is named in none).
TEST_P(DamagedResourcesInGame, GameRunsOnAndNamesTheFileOnce) {
    const int shard = GetParam();
    const char* mode = std::getenv("VANTARIS_DAMAGE");
    const bool every_file = mode && std::string(mode) == "all";
    std::vector<Case> cases;
    const std::vector<Case> all = all_cases();
    if (every_file) {
        for (size_t i = static_cast<size_t>(shard); i < all.size(); i += kShards) cases.push_back(all[i]);
    } else {
        if (shard != 0)
            GTEST_SKIP() << "the CI's sample runs in shard 0 (VANTARIS_DAMAGE=all runs every file)";
        std::mt19937_64 rng(kSeed);
        std::sample(all.begin(), all.end(), std::back_inserter(cases), kSampleInCi, rng);
    }
    const auto visits = first_visit_of_each_file();
    eng::Files::instance().set_resource_root(VANTARIS_RESOURCES);
    ResourceFarm farm;
    int refused = 0, unused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c) + " (seed " + std::to_string(kSeed) + ")");
        const std::string bytes = damaged(c);
        const auto visit_it = visits.find(c.name);
        const ScreenVisit& visit = visit_it != visits.end() ? *visit_it->second : shortest_visit();
        auto guard = farm.replace(c.name, bytes);
        TempDir data;
        const headless::Run run = run_script(visit.script, at(visit.start, data.path(), farm.path()));
        ASSERT_EQ(run.exit_code, 0) << "on the " << visit.start << " visit\n" << run.stderr_text;
        EXPECT_TRUE(run.bad_lines.empty());
        const int named = lines_naming(run, c.name);
        EXPECT_LE(named, 1) << "named in more than one log line";
        const std::optional<bool> took = engine_takes(c, bytes);
        if (visit_it == visits.end()) {
            ++unused;  // no visit loads it: only decoded ahead in the background, silently
        } else if (took.has_value()) {
            EXPECT_EQ(named, *took ? 0 : 1) << "on the " << visit.start << " visit";
            refused += !*took;
        }
    }
    std::printf("damaged resources in game, shard %d: %zu files, %d refused and named, %d no visit loads\n",
                shard, cases.size(), refused, unused);
}

INSTANTIATE_TEST_SUITE_P(Shards, DamagedResourcesInGame, testing::Range(0, kShards));

}  // namespace
