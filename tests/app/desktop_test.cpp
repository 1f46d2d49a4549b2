// The program as a desktop player meets it: a quiet terminal, the version, and the log file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/headless.h"

namespace {

using namespace headless;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// The main menu asks the host for its view scale every frame and logs two lines each time.
constexpr const char* kPoll = "continues call= 1.000000";

TEST(Log, StandardErrorShowsOnlyFailuresUnlessVerbose) {
    TempDir assets;  // an empty resource folder: every image fails to load, and says so
    const headless::Run quiet = run_script("wait 1\n", {.start = "menu", .resources = assets.path()});
    ASSERT_EQ(quiet.exit_code, 0) << quiet.stderr_text;
    EXPECT_GE(quiet.count("log", {{"text", kPoll}}), 60) << "the trace keeps every line";
    EXPECT_FALSE(contains(quiet.stderr_text, kPoll)) << quiet.stderr_text;
    EXPECT_FALSE(contains(quiet.stderr_text, "D/main: native start")) << quiet.stderr_text;
    EXPECT_TRUE(contains(quiet.stderr_text, "cannot load image \"main_bg.png\"")) << quiet.stderr_text;
    EXPECT_TRUE(contains(quiet.stderr_text, "host: moreGames: more games requested")) << "host requests stay";

    const headless::Run verbose = run_script("wait 1\n", {.start = "menu", .args = {"--verbose"}});
    ASSERT_EQ(verbose.exit_code, 0) << verbose.stderr_text;
    EXPECT_TRUE(contains(verbose.stderr_text, "D/main: native start: creating the application\n"));
    const std::vector<std::string> shown = lines_of(verbose.stderr_text);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(kPoll)),
              verbose.count("log", {{"text", kPoll}}));
}

TEST(Log, TheLogFileHoldsEveryLineOfTheTraceInOrder) {
    TempDir dir;
    const std::string file = dir.file("game.log");
    const headless::Run run =
        run_script("wait 0.5\ntap 100 200\n", {.start = "menu", .args = {"--log", file}});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    std::vector<std::string> expected;
    for (const Json& e : run.events) {
        if (e["type"].str() == "log") expected.push_back(e["text"].str());
        if (e["type"].str() == "platform-log")
            expected.push_back("D/" + e["tag"].str() + ": " + e["text"].str());
    }
    std::vector<std::string> written = lines_of(read_file(file));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(contains(run.stderr_text, kPoll));

    const headless::Run refused = run_args({"--log", dir.file("no/such/folder/game.log")});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_TRUE(contains(refused.stderr_text, "cannot write the log to")) << refused.stderr_text;
}

TEST(Version, IsTheBuildsVersion) {
    const headless::Run run = run_args({"--version"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.stdout_text, std::string("vantaris ") + VANTARIS_EXPECTED_VERSION + "\n");
}

}  // namespace
