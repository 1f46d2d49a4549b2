// The process killed at random points of its writes, mixed with sessions played to the end, on one
// data folder as a player's phone keeps it (with a fresh start now and then). Every kill lands on a
// write step (a write, fwrite, fsync or rename) of a store flush or a picture save, chosen by a seeded
// generator, so a run is replayed exactly from its seed. After each session the store is a whole
// file (old or new), a stored unlock is never lost, the picture is a whole PNG or absent, and a
// session played to the end leaves no temporary file of what it wrote.
//
// CI runs 48 kills in 6 of the 48 shards; the long run (a thousand kills, all 48 shards):
//     VANTARIS_KILLS=1000 ctest --preset asan -R RandomKills -j6 -V | grep 'random kills'
// A failing shard is replayed with VANTARIS_KILL_SEED=<seed> VANTARIS_KILLS=<kills> and its shard
// (each shard plays from seed + shard).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"

using namespace headless;
using namespace faults;
namespace fs = std::filesystem;

namespace {

// Small shards, so a shard of the long run stays inside the test timeout on a loaded machine; CI
// uses the first kCiShards of them.
constexpr int kShards = 48;
constexpr int kCiShards = 6;
constexpr long kKillsInCi = 48;
constexpr uint64_t kSeed = 20261225;

/// The kills a shard makes: 0 when it has no part in this run.
long kills_for(int shard) {
    const char* v = std::getenv("VANTARIS_KILLS");
    if (!v) return shard < kCiShards ? kKillsInCi / kCiShards : 0;
    return (std::max(1L, std::atol(v)) + kShards - 1) / kShards;
}

uint64_t base_seed() {
    const char* v = std::getenv("VANTARIS_KILL_SEED");
    return v ? std::strtoull(v, nullptr, 10) : kSeed;
}

/// The data folder as a session finds it. A kill between the launch's two first-run flushes leaves
/// "temp" without "chack_lock_level" (cut short): level 3 then opens without the rate-us popup.
enum class Folder { fresh, locked, cut_short, unlocked };

constexpr const char* kFolderNames[] = {"fresh folder", "locked", "first run cut short", "unlocked"};

Folder folder_state(const std::string& store_path) {
    if (!fs::exists(store_path)) return Folder::fresh;
    const auto store = read_store(store_path);
    const int lock = store && store->count("chack_lock_level") ? store->at("chack_lock_level") : 0;
    return lock == 2 ? Folder::unlocked : lock == 1 ? Folder::locked : Folder::cut_short;
}

/// What a session plays, and on which folders it can (the rate-us popup shows only while locked).
struct SessionKind {
    const char* name;
    const char* start;
    const std::string* script;
    std::initializer_list<Folder> folders;
    int weight = 1;               ///< how often it is picked, against the others
    bool writes_unlock = false;   ///< played to the end, it has stored the unlock
    bool writes_picture = false;  ///< played to the end, it has saved the picture
};

const std::string kMenuPlay = "wait 1.5\ntap-node play_button\nwait 1\nkey back\nwait 1\n";

constexpr std::initializer_list<Folder> kAnyFolder = {Folder::fresh, Folder::locked, Folder::cut_short,
                                                      Folder::unlocked};

const SessionKind kKinds[] = {
    {.name = "unlock and photo",
     .start = "levels",
     .script = &kUnlockAndPhoto,
     .folders = {Folder::fresh, Folder::locked},
     .weight = 4,
     .writes_unlock = true,
     .writes_picture = true},
    {.name = "photo",
     .start = "levels",
     .script = &kPhotoFromLevels,
     .folders = kAnyFolder,
     .weight = 2,
     .writes_picture = true},
    {.name = "menu play", .start = "menu", .script = &kMenuPlay, .folders = kAnyFolder},
};

/// A kind that plays on `folder`, by weight.
const SessionKind& pick_kind(Folder folder, std::mt19937_64& rng) {
    std::vector<int> weights;
    for (const SessionKind& k : kKinds)
        weights.push_back(std::find(k.folders.begin(), k.folders.end(), folder) != k.folders.end() ? k.weight
                                                                                                   : 0);
    return kKinds[std::discrete_distribution<size_t>(weights.begin(), weights.end())(rng)];
}

/// What the shim saw: the file of each write step of a run played to the end, or where it killed.
struct ShimReport {
    std::vector<std::string> step_files;  ///< step k (from 1) wrote step_files[k - 1]
    bool finished = false;                ///< "steps N": the run ended normally
    bool killed = false;
    std::string killed_in;  ///< the file being written at the kill
};

ShimReport read_report(const std::string& path) {
    ShimReport r;
    std::istringstream in(read_file(path));
    std::string what, file;
    long n = 0;
    while (in >> what >> n) {
        std::getline(in, file);
        file = file.empty() ? file : file.substr(1);
        if (what == "step") r.step_files.push_back(file);
        r.finished = r.finished || what == "steps";
        if (what == "killed") r.killed = true, r.killed_in = file;
    }
    return r;
}

bool is_store_file(const std::string& name) { return name.rfind(kStore, 0) == 0; }

/// A write step to kill at, or 0 when the run writes nothing: a store write or a picture save,
/// half and half where the run has both, then any step of that one.
long pick_kill_step(const std::vector<std::string>& step_files, std::mt19937_64& rng) {
    std::vector<long> store, picture;
    for (size_t k = 0; k < step_files.size(); ++k)
        (is_store_file(step_files[k]) ? store : picture).push_back(static_cast<long>(k) + 1);
    const std::vector<long>* from = store.empty() ? &picture : picture.empty() ? &store : nullptr;
    if (!from) from = std::uniform_int_distribution<int>(0, 1)(rng) ? &store : &picture;
    if (from->empty()) return 0;
    return (*from)[std::uniform_int_distribution<size_t>(0, from->size() - 1)(rng)];
}

bool is_temporary(const std::string& name, const std::string& of) { return name.rfind(of + ".tmp", 0) == 0; }

class RandomKills : public testing::TestWithParam<int> {};

TEST_P(RandomKills, StoreAndPictureStayWhole) {
    const int shard = GetParam();
    const uint64_t seed = base_seed() + static_cast<uint64_t>(shard);
    const long kills_wanted = kills_for(shard);
    if (kills_wanted == 0) GTEST_SKIP() << "CI runs the first " << kCiShards << " shards";
    std::mt19937_64 rng(seed);
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(1, 100)(rng) <= percent; };

    TempDir scratch;
    const std::string report_path = scratch.file("shim-report");
    auto data = std::make_unique<TempDir>();
    std::map<std::string, std::vector<std::string>> steps_of;  // a kind on a folder -> its write steps
    bool had_store = false, had_picture = false, unlocked = false;
    long kills = 0, store_kills = 0, picture_kills = 0, completed = 0, fresh_starts = 1;

    for (long session = 0; kills < kills_wanted; ++session) {
        ASSERT_LT(session, 20 * kills_wanted + 50) << "the kills never land";
        // Once nothing but pictures is left to write there, often a new phone (or the game's data cleared).
        Folder folder = folder_state(data->file(kStore));
        if ((folder == Folder::unlocked || folder == Folder::cut_short) && chance(50)) {
            data = std::make_unique<TempDir>();
            had_store = had_picture = unlocked = false;
            folder = Folder::fresh;
            ++fresh_starts;
        }
        const SessionKind* kind = &pick_kind(folder, rng);
        const std::string state = std::string(kind->name) + ", " + kFolderNames[static_cast<int>(folder)];
        const auto known = steps_of.find(state);
        const long kill_at = known != steps_of.end() && !chance(20) ? pick_kill_step(known->second, rng) : 0;
        const bool kill = kill_at > 0;
        const std::string where = "session " + std::to_string(session) + " (" + state + ")" +
                                  (kill ? ", killed at write step " + std::to_string(kill_at) : "") +
                                  "; shard " + std::to_string(shard) + " of seed " +
                                  std::to_string(base_seed());
        SCOPED_TRACE(where);

        fs::remove(report_path);
        headless::Run run;
        {
            FailFs shim(data->path(), kill ? "kill" : "count", kill_at, report_path);
            run = run_script(*kind->script, at(kind->start, data->path()));
        }
        const ShimReport report = read_report(report_path);
        if (run.exit_code == 128 + SIGKILL) {
            ASSERT_TRUE(kill) << run.stderr_text;
            ASSERT_TRUE(report.killed);
            ++kills;
            (is_store_file(report.killed_in) ? store_kills : picture_kills) += 1;
        } else {
            ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
            ASSERT_TRUE(report.finished);
            ++completed;
            if (!kill) steps_of[state] = report.step_files;
        }
        const bool played_out = run.exit_code == 0;

        // Only the game's files, whole, and nothing that was there before is lost.
        for (const auto& entry : fs::directory_iterator(data->path())) {
            const std::string name = entry.path().filename();
            EXPECT_TRUE(name == kStore || name == kPicture || is_temporary(name, kStore) ||
                        is_temporary(name, kPicture))
                << "a file the game does not write: " << name;
            EXPECT_FALSE(played_out && run.count("flush") > 0 && is_temporary(name, kStore))
                << "left over after the store was written: " << name;
            EXPECT_FALSE(played_out && run.count("file") > 0 && is_temporary(name, kPicture))
                << "left over after the picture was saved: " << name;
        }
        if (fs::exists(data->file(kStore))) {
            const auto store = read_store(data->file(kStore));
            ASSERT_TRUE(store) << "the store file is broken:\n" << read_file(data->file(kStore));
            const int lock = store->count("chack_lock_level") ? store->at("chack_lock_level") : 0;
            EXPECT_TRUE(lock == 0 || lock == 1 || lock == 2) << lock;
            if (unlocked) {
                ASSERT_EQ(lock, 2) << "the stored unlock of level 3 was lost";
            }
            unlocked = lock == 2;
            had_store = true;
        } else {
            ASSERT_FALSE(had_store) << "the store file is gone";
        }
        EXPECT_FALSE(played_out && kind->writes_unlock && !unlocked)
            << "played to the end without the unlock";
        if (fs::exists(data->file(kPicture))) {
            ASSERT_TRUE(whole_png(data->file(kPicture))) << "the picture is not a whole PNG";
            had_picture = true;
        } else {
            ASSERT_FALSE(had_picture) << "the picture is gone";
            EXPECT_FALSE(played_out && kind->writes_picture) << "played to the end without a picture";
        }
    }
    std::printf(
        "random kills shard %d: %ld kills (%ld in store writes, %ld in picture saves), %ld sessions played "
        "to the end, %ld fresh folders, shard of seed %llu\n",
        shard, kills, store_kills, picture_kills, completed, fresh_starts,
        static_cast<unsigned long long>(base_seed()));
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomKills, testing::Range(0, kShards));

// A picture save killed half-way leaves its temporary file (named for the killed process); the next
// good save takes it away, so a player's folder does not fill with them.
TEST(KilledPictureSave, NextSaveRemovesTheTemporaryFile) {
    TempDir data, scratch;
    const std::string report = scratch.file("shim-report");
    {
        FailFs shim(data.path(), "count", 0, report);
        ASSERT_EQ(run_script(kPhotoFromLevels, at("levels", data.path())).exit_code, 0);
    }
    const std::vector<std::string> steps = read_report(report).step_files;
    const auto first_picture_write = std::find_if(
        steps.begin(), steps.end(), [](const std::string& f) { return is_temporary(f, kPicture); });
    ASSERT_NE(first_picture_write, steps.end());
    {
        FailFs shim(data.path(), "kill", first_picture_write - steps.begin() + 2);  // a write into it
        ASSERT_EQ(run_script(kPhotoFromLevels, at("levels", data.path())).exit_code, 128 + SIGKILL);
    }
    auto temporaries = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(data.path()))
            n += is_temporary(entry.path().filename(), kPicture);
        return n;
    };
    ASSERT_EQ(temporaries(), 1) << "the killed save left its temporary file";
    const headless::Run again = run_script(kPhotoFromLevels, at("levels", data.path()));
    ASSERT_EQ(again.exit_code, 0) << again.stderr_text;
    EXPECT_EQ(again.count("file"), 1);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_TRUE(whole_png(data.file(kPicture)));
}

}  // namespace
