// The program as a desktop player meets it: a quiet terminal, the version, the log file, and a session
// played in a real window (a virtual screen), recorded and replayed headless.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/recorder.h"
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
}

TEST(Version, IsTheBuildsVersion) {
    const headless::Run run = run_args({"--version"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.stdout_text, std::string("vantaris ") + VANTARIS_EXPECTED_VERSION + "\n");
}

bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

/// The trace of a run, less what only a window has (its "exit" when it is closed) and the picture
/// files, which the window finishes in the background while the headless driver waits for them.
std::vector<Json> comparable(const std::vector<Json>& events) {
    std::vector<Json> out;
    for (const Json& e : events)
        if (e["type"].str() != "exit" && e["type"].str() != "file") out.push_back(e);
    return out;
}

std::vector<std::string> scenes(const std::vector<Json>& events) {
    std::vector<std::string> out;
    for (const Json& e : events)
        if (e["type"].str() == "scene") out.push_back(e["class"].str());
    return out;
}

eng::InputEvent touch(eng::InputKind kind, int id, float x) {
    eng::InputEvent e{};
    e.kind = kind;
    e.id = id;
    e.view = {x, 0};
    return e;
}

// While recording, one event a frame: moves of one touch that pile up merge into the latest; a move
// of another touch, an end or a key does not merge, and nothing is lost or reordered.
TEST(InputPacer, MergesPiledUpMovesOfOneTouchAndKeepsEverythingElseInOrder) {
    using K = eng::InputKind;
    host::InputPacer pacer;
    for (const eng::InputEvent& e :
         {touch(K::touch_began, 0, 1), touch(K::touch_moved, 0, 2), touch(K::touch_moved, 0, 3),
          touch(K::touch_moved, 1, 4), touch(K::touch_moved, 0, 5), touch(K::touch_ended, 0, 6),
          touch(K::key_released, 0, 0)})
        ASSERT_TRUE(pacer.push(e));
    std::vector<std::pair<K, float>> frames;
    for (eng::InputEvent e{}; pacer.next(e);) frames.emplace_back(e.kind, e.view.x);
    EXPECT_EQ(frames, (std::vector<std::pair<K, float>>{{K::touch_began, 1},
                                                        {K::touch_moved, 3},
                                                        {K::touch_moved, 4},
                                                        {K::touch_moved, 5},
                                                        {K::touch_ended, 6},
                                                        {K::key_released, 0}}));
    int taken = 0;
    while (pacer.push(touch(K::touch_began, 0, 0))) ++taken;
    EXPECT_GE(taken, 600) << "ten seconds of taps at a human pace";
    eng::InputEvent e{};
    EXPECT_TRUE(pacer.next(e) && pacer.push(e)) << "a full ring takes again once one is out";
}

/// Runs `command` in a shell; its exit code, and what it wrote to standard error in `err`.
int shell(const std::string& command, const TempDir& work, std::string& err) {
    const int status = std::system((command + " 2>" + quoted(work.file("stderr.txt"))).c_str());
    err = read_file(work.file("stderr.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Install, PutsEverythingInItsPlaceAndTheProgramFindsItsResourcesWhereverTheTreeGoes) {
    TempDir work;
    std::string err;
    const std::string prefix = work.file("usr");
    ASSERT_EQ(shell(quoted(CMAKE_COMMAND) + " --install " + quoted(VANTARIS_BUILD_TREE) + " --prefix " +
                        quoted(prefix) + " >/dev/null",
                    work, err),
              0)
        << err;
    for (const char* file :
         {"bin/vantaris", "share/vantaris/Character-1.png", "share/vantaris/fonts/Marker Felt.ttf",
          "share/applications/vantaris.desktop", "share/icons/hicolor/256x256/apps/vantaris.png",
          "share/icons/hicolor/48x48/apps/vantaris.png"})
        EXPECT_FALSE(read_file(prefix + "/" + file).empty()) << file;
    const std::string entry = read_file(prefix + "/share/applications/vantaris.desktop");
    EXPECT_TRUE(contains(entry, "\nExec=vantaris\n") && contains(entry, "\nIcon=vantaris\n")) << entry;

    write_file(work.file("menu.vts"), "wait 1\n");
    const auto play = [&](const std::string& root) {
        return shell(quoted(root + "/bin/vantaris") + " --headless --start menu --script " +
                         quoted(work.file("menu.vts")) + " --data-dir " + quoted(work.file("data")) +
                         " --trace " + quoted(work.file("trace.jsonl")),
                     work, err);
    };
    // Moved elsewhere as a whole, the tree still finds its resources beside its program.
    const std::string moved = work.file("opt-vantaris");
    ASSERT_EQ(std::rename(prefix.c_str(), moved.c_str()), 0);
    ASSERT_EQ(play(moved), 0) << err;
    const std::string trace = read_file(work.file("trace.jsonl"));
    EXPECT_TRUE(contains(trace, "\"scene\",\"class\":\"HelloWorld\""));
    EXPECT_FALSE(contains(trace, "cannot load")) << "every image found";

    ASSERT_EQ(std::rename((moved + "/share/vantaris").c_str(), (moved + "/share/elsewhere").c_str()), 0);
    EXPECT_EQ(play(moved), 2);
    EXPECT_TRUE(contains(err, "resource folder not found (tried " + moved + "/share/vantaris")) << err;
    EXPECT_TRUE(contains(err, "name it with --resources DIR")) << err;
}

/// A window session: tools/window_scripts/<script> played with the mouse in a real window on a
/// virtual screen (tools/window_replay.py), recorded with --record, and the record replayed headless.
struct WindowSession {
    std::vector<Json> window;  ///< the window's trace
    std::string record;        ///< the script the window wrote
    std::string replayer;      ///< what window_replay.py printed
    headless::Run replay;
};

/// Empty when the session ran; else why it was skipped or failed (`skip` says which).
std::string run_window_session(const std::string& script, const std::string& manager, WindowSession& out,
                               bool& skip) {
    std::vector<std::string> tools = {"xvfb-run", "xdotool", "python3"};
    if (!manager.empty()) tools.push_back(manager);
    for (const std::string& tool : tools) {
        skip = !have(tool.c_str());
        if (skip) return tool + " is missing (scripts/deps.sh --test installs it)";
    }
    TempDir work;
    const std::string record = work.file("session.vts"), trace = work.file("window.jsonl");
    const std::string command =
        "cd " + quoted(VANTARIS_SOURCE_DIR) +
        " && xvfb-run -a -s '-screen 0 800x1000x24' python3 tools/window_replay.py tools/window_scripts/" +
        script + " --start menu --program " + quoted(VANTARIS_BIN) + " --resources " +
        quoted(VANTARIS_RESOURCES) + " --data-dir " + quoted(work.file("window-data")) + " --record " +
        quoted(record) + " --trace " + quoted(trace) +
        (manager.empty() ? "" : " --window-manager " + manager) + " >" + quoted(work.file("out.txt"));
    if (std::system(command.c_str()) != 0) return "the window session failed: " + command;
    out.replayer = read_file(work.file("out.txt"));
    for (const std::string& line : lines_of(read_file(trace)))
        if (std::optional<Json> e = Json::parse(line)) out.window.push_back(*e);
    out.record = read_file(record);
    const size_t seed_at = out.record.find("--seed ");
    if (seed_at == std::string::npos) return "the record has no replay line:\n" + out.record;
    const std::string seed = out.record.substr(seed_at + 7, out.record.find(' ', seed_at + 7) - seed_at - 7);
    out.replay = run_script(out.record, {.start = "menu", .args = {"--seed", seed}});
    return {};
}

/// Plays the session; skips the test without the tools, fails it when the session fails. `played`
/// says whether the test can go on.
void play_in_window(const std::string& script, const std::string& manager, WindowSession& out, bool& played) {
    bool skip = false;
    const std::string why = run_window_session(script, manager, out, skip);
    played = why.empty();
    if (skip) GTEST_SKIP() << why;
    if (!played) FAIL() << why;
}

int count_lines_starting(const std::string& text, const std::string& start) {
    int n = 0;
    for (const std::string& line : lines_of(text)) n += line.rfind(start, 0) == 0;
    return n;
}

// tools/window_scripts/rate.vts: menu, levels, the locked level rated (the unlock stored), a drag, back.
TEST(WindowRecord, ASessionPlayedInTheWindowReplaysHeadlessToTheSameTrace) {
    WindowSession s;
    bool played = false;
    play_in_window("rate.vts", "", s, played);
    if (!played) return;
    ASSERT_EQ(s.replay.exit_code, 0) << s.replay.stderr_text;
    EXPECT_TRUE(contains(s.record, "\ndown ") && contains(s.record, "\nmove ") &&
                contains(s.record, "\nkey back\n"))
        << s.record;
    EXPECT_EQ(scenes(s.window), (std::vector<std::string>{"HelloWorld", "level_screen", "HelloWorld"}));
    EXPECT_TRUE(s.replay.find("store", {{"key", "chack_lock_level"}, {"value", 2}})) << "the unlock";
    EXPECT_EQ(comparable(s.replay.events), comparable(s.window)) << s.record;
}

// tools/window_scripts/desktop.vts: a wide window, a click on its bar, the wheel, minimised and
// restored, the play button through the letterbox, a page turned in full screen, F11 and back.
TEST(Window, LetterboxedAndFullScreenTheMouseHitsTheFrameAndNothingElse) {
    WindowSession s;
    bool played = false;
    play_in_window("desktop.vts", "openbox", s, played);
    if (!played) return;
    EXPECT_EQ(s.replayer.substr(0, s.replayer.find("played")),
              "window 1000x500\nwindow 800x1000\nwindow 1000x500\n")
        << "F11 covers the 800 x 1000 screen and gives the window back";
    EXPECT_EQ(scenes(s.window), (std::vector<std::string>{"HelloWorld", "level_screen", "HelloWorld"}));
    EXPECT_EQ(count_lines_starting(s.record, "background"), 1) << "minimised\n" << s.record;
    EXPECT_EQ(count_lines_starting(s.record, "foreground"), 1) << "restored\n" << s.record;
    EXPECT_LT(s.record.find("\nbackground\n"), s.record.find("\nforeground\n"));
    EXPECT_EQ(count_lines_starting(s.record, "down "), 2) << "the bar and the wheel touch nothing\n"
                                                          << s.record;
    ASSERT_EQ(s.replay.exit_code, 0) << s.replay.stderr_text;
    EXPECT_EQ(comparable(s.replay.events), comparable(s.window)) << s.record;
}

// tools/window_scripts/exit.vts: the exit dialog answered no, and later yes, which ends the game.
TEST(WindowRecord, TheExitDialogsAnswersAreInTheRecordAndTheReplayEndsAlike) {
    WindowSession s;
    bool played = false;
    play_in_window("exit.vts", "openbox", s, played);
    if (!played) return;
    EXPECT_EQ(count_lines_starting(s.record, "key back"), 3) << s.record;
    EXPECT_TRUE(contains(s.record, "\nhost exit yes\nkey back\n")) << s.record;
    EXPECT_EQ(count_lines_starting(s.record, "host exit"), 1) << s.record;
    ASSERT_EQ(s.replay.exit_code, 0) << s.replay.stderr_text;
    ASSERT_TRUE(s.replay.find("exit"));
    EXPECT_EQ(s.replay.events.back()["type"].str(), "exit");
    std::vector<Json> window = s.window;  // here the window's exit is the game's own, kept in the comparison
    EXPECT_EQ(s.replay.count("host", {{"method", "extiDialog"}}), 2);
    window.erase(
        std::remove_if(window.begin(), window.end(), [](const Json& e) { return e["type"].str() == "file"; }),
        window.end());
    EXPECT_EQ(s.replay.events, window) << s.record;
}

}  // namespace
