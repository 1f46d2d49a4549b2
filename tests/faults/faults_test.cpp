// Fault injection, as a player's phone can meet it: an asset file missing, the data folder
// read-only or full, the process killed in the middle of a store or picture write, and a host that
// has none of the methods the game calls. The game must keep running, say what went wrong once,
// and never lose what it had stored.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"

using namespace headless;
using namespace faults;
namespace fs = std::filesystem;

namespace {

/// A data folder as a player has it after some play: first run done, level 3 still locked, an
/// older picture saved.
void old_data(const TempDir& data) {
    write_file(data.file(kStore), "vantaris-store 1\nchack_lock_level=1\ntemp=1\n");
    eng::Image img;
    img.width = img.height = 4;
    img.rgba.assign(4 * 4 * 4, 200);
    ASSERT_TRUE(eng::encode_png_file(data.file(kPicture), img));
}

// ------------------------------------------------------------------ missing assets

class MissingAsset : public testing::TestWithParam<ScreenVisit> {};

// Every file the visit uses is taken away in turn: the game still runs the visit to its end, names
// the file in one log line, and a sprite without its image has nothing to show.
TEST_P(MissingAsset, EachFileInTurnIsLoggedOnceAndTheGameRunsOn) {
    const ScreenVisit& visit = GetParam();
    // Which files does the visit use? With no resources at all, each is reported.
    TempDir empty_resources, data0;
    fs::create_directories(fs::path(empty_resources.path()) / "fonts");
    const headless::Run bare =
        run_script(visit.script, at(visit.start, data0.path(), empty_resources.path()));
    ASSERT_EQ(bare.exit_code, 0) << "with no assets at all\n" << bare.stderr_text;
    const std::map<std::string, int> used = missing_counts(bare);
    ASSERT_FALSE(used.empty()) << "the visit of " << visit.start << " loads nothing";
    for (const auto& [name, count] : used) EXPECT_EQ(count, 1) << name << " is reported more than once";

    ResourceFarm farm;
    for (const auto& [name, count] : used) {
        (void)count;
        if (!fs::exists(fs::path(VANTARIS_RESOURCES) / name)) continue;  // the game names a file nobody made
        SCOPED_TRACE(name);
        auto hidden = farm.hide(name);
        TempDir data;
        const headless::Run run = run_script(visit.script, at(visit.start, data.path(), farm.path()));
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        const std::map<std::string, int> reported = missing_counts(run);
        EXPECT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported.count(name) ? reported.at(name) : 0, 1);
        if (const Json* tree = run.last("tree")) {
            for (const Json* node : all_nodes((*tree)["root"])) {
                if ((*node)["image"].str() != name) continue;
                EXPECT_EQ((*node)["size"][0].num(), 0) << (*node)["name"].str();
                EXPECT_EQ((*node)["size"][1].num(), 0) << (*node)["name"].str();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MissingAsset, testing::ValuesIn(kVisits),
                         [](const testing::TestParamInfo<ScreenVisit>& info) {
                             return std::string(info.param.start);
                         });

// ------------------------------------------------------------------ read-only and full data folder

struct FolderFault {
    const char* mode;
    const char* name;
};

class DataFolderFault : public testing::TestWithParam<FolderFault> {};

// Nothing can be written: the game still starts, opens the photo view and takes its picture; the stored
// unlock and the older picture are still there afterwards, and no write is reported as done.
TEST_P(DataFolderFault, GameRunsAndKeepsWhatWasStored) {
    TempDir data;
    old_data(data);
    write_file(data.file(kStore), "vantaris-store 1\nchack_lock_level=2\ntemp=1\n");
    const std::string store_before = read_file(data.file(kStore));
    const std::string picture_before = read_file(data.file(kPicture));
    headless::Run run;
    {
        FailFs shim(data.path(), GetParam().mode);
        run = run_script(kPhotoFromLevels, at("levels", data.path()));
    }
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.find("scene", {{"class", "photo_view_playarea"}}))
        << "the unlocked level 4 path still works";
    EXPECT_EQ(run.count("file"), 0) << "a picture that could not be written is not reported as saved";
    bool said = false;
    for (const std::string& line : run.logs()) said = said || line.find(kPicture) != std::string::npos;
    EXPECT_TRUE(said) << "the failed picture save is logged";
    EXPECT_EQ(read_file(data.file(kStore)), store_before);
    EXPECT_EQ(read_file(data.file(kPicture)), picture_before);
    for (const auto& entry : fs::directory_iterator(data.path()))
        EXPECT_TRUE(entry.path().filename() == kStore || entry.path().filename() == kPicture)
            << "left behind: " << entry.path();

    // And a later, healthy start still finds level 3 unlocked.
    const headless::Run later = run_script("frames 2\n", at("levels", data.path()));
    ASSERT_EQ(later.exit_code, 0);
    EXPECT_EQ(later.count("store"), 0) << "no first-run writes: the store was kept";
}

// A first start on a folder that takes no writes: the game runs; the failed writes are logged.
TEST_P(DataFolderFault, FirstStartRunsWithoutAStore) {
    TempDir data;
    headless::Run run;
    {
        FailFs shim(data.path(), GetParam().mode);
        run = run_script("wait 1\n", at("menu", data.path()));
    }
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.find("scene", {{"class", "HelloWorld"}}));
    EXPECT_FALSE(fs::exists(data.file(kStore)));
    bool logged = false;
    for (const std::string& line : run.logs()) logged = logged || line.find("store") != std::string::npos;
    EXPECT_TRUE(logged) << "the failed store write is said";
}

INSTANTIATE_TEST_SUITE_P(Modes, DataFolderFault,
                         testing::Values(FolderFault{"readonly", "ReadOnly"}, FolderFault{"full", "Full"}),
                         [](const testing::TestParamInfo<FolderFault>& info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------------------ killed while writing

// The process is killed at every write step of an unlock and a picture in turn (the first write,
// the second, ... until a run completes). Afterwards the store holds the old or the new unlock
// state, never a broken file, and the picture is a whole PNG, old or new.
TEST(KilledWhileWriting, EveryWriteStepLeavesWholeFiles) {
    int killed = 0;
    for (long step = 1; step < 200; ++step) {
        SCOPED_TRACE("killed at write step " + std::to_string(step));
        TempDir data;
        old_data(data);
        headless::Run run;
        {
            FailFs shim(data.path(), "kill", step);
            run = run_script(kUnlockAndPhoto, at("levels", data.path()));
        }
        const auto store = read_store(data.file(kStore));
        ASSERT_TRUE(store) << "the store file is broken:\n" << read_file(data.file(kStore));
        const int lock = store->count("chack_lock_level") ? store->at("chack_lock_level") : 0;
        EXPECT_TRUE(lock == 1 || lock == 2) << lock;
        EXPECT_TRUE(whole_png(data.file(kPicture))) << "the picture is not a whole PNG";
        if (run.exit_code == 0) {
            EXPECT_EQ(lock, 2) << "a run that finished has stored the unlock";
            break;
        }
        ASSERT_EQ(run.exit_code, 128 + SIGKILL) << run.stderr_text;
        ++killed;
    }
    EXPECT_GE(killed, 2) << "the store write and the picture write were both interrupted";
    std::printf("killed at %d write steps\n", killed);
}

// ------------------------------------------------------------------ a host without methods

// Every method the game may call is missing on the host: each call is made, found false, and the
// game goes on through every screen.
TEST(HostLacksEverything, EveryCallIsTracedNotFoundAndTheGameRunsOn) {
    const char* methods[] = {"hideAd",
                             "showAd",
                             "facebook_page",
                             "getScaleLevel",
                             "showFullAd",
                             "Prealod_fullad",
                             "shareApp",
                             "rateUs",
                             "moreGames",
                             "game_desc",
                             "playphone_showLederBoard",
                             "playphone_submitscore",
                             "extiDialog",
                             "showChartboost_FULLAD",
                             "showChartboost_MOREAPP",
                             "showChartboost_VIDEOADD",
                             "Adcolony_V4V_Video",
                             "APPNEXT_VIDEO_AD",
                             "AppLovin_FullAd",
                             "viewBoard",
                             "displayVideoAds",
                             "showLeaderBoard",
                             "shareTwitter",
                             "shareFb",
                             "isSignedIn",
                             "gameServicesSignIn",
                             "gameServicesSignOut",
                             "Submit_Score",
                             "unlockAchievement",
                             "incrementAchievement",
                             "showAchievements",
                             "showLeaderboards"};
    std::string script;
    for (const char* m : methods) script += std::string("host lacks ") + m + "\n";
    script += "wait 10.5\nframes 2\nkey back\nwait 1.5\ntap-node play_button\nwait 1\n" + kUnlockAndPhoto +
              "wait 1\ntap-node facebook_button\nframes 2\ntap-node twitter_button\nframes 2\n";
    TempDir data;
    const headless::Run run = run_script(script, at("loading", data.path()));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const auto calls = run.of_type("host");
    EXPECT_GT(calls.size(), 5u);
    for (const Json* call : calls) EXPECT_FALSE((*call)["found"].boolean()) << call->dump();
    EXPECT_TRUE(run.find("scene", {{"class", "photo_view_playarea"}}));
    // Without the host's view scale the game keeps its own.
    EXPECT_EQ(run.count("exit"), 0);
}

}  // namespace
