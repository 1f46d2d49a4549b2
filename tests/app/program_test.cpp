// The program's command line and scripts: what is refused, with which message and exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/screens.h"
#include "tests/support/headless.h"

namespace {

using namespace headless;

// Runs the program through the headless helpers and judges it by its exit code, its output and the
// events of its trace. Tables of bad command lines and bad scripts pair each input with a piece of
// the expected message, which contains() looks for; a refusal must exit with 2 and leave no
// events. Tests of good scripts read the trace instead: frame numbers of the tree dumps, logged
// touch ends and host requests. Each test starts its own runs and takes nothing from another.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One refused command line. `says` is matched as a substring, so a case can leave out the part of
// the message it does not pin down, such as the quoted value.
struct BadCommandLine {
    std::vector<std::string> args;
    const char* says;  // part of the one-line message
};

TEST(CommandLine, ABadOptionOrValueStopsWithExitCode2AndOneLineSayingWhat) {
    // The --frame cases cover a missing value, a missing height, a zero side, a negative side and
    // text left over after a complete size.
    const BadCommandLine cases[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--frame"}, "--frame needs a value"},
        {{"--frame", "1080"}, "bad value for --frame: \"1080\""},
        {{"--frame", "0x1024"}, "bad value for --frame"},
        {{"--frame", "768x-1"}, "bad value for --frame"},
        {{"--frame", "768x1024px"}, "bad value for --frame"},
        {{"--zoom", "0"}, "bad value for --zoom"},
        {{"--zoom", "nan"}, "bad value for --zoom"},
        {{"--view-scale", "big"}, "bad value for --view-scale"},
        {{"--seed", "-3"}, "bad value for --seed"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--script", "x.vts"}, "--script runs only with --headless"},
        {{"--start", "attic"}, "unknown screen \"attic\""},
        {{"--resources", "/nonexistent/vantaris-assets"},
         "resource folder not found: /nonexistent/vantaris-assets"},
        {{"--headless", "--script", "/nonexistent/none.vts"}, "cannot read the script /nonexistent/none.vts"},
        {{"--headless", "--script", "x.vts", "--record", "r.vts"},
         "--record records a session in the window"},
        {{"--record", "/nonexistent/vantaris/r.vts"},
         "cannot write the record to /nonexistent/vantaris/r.vts"},
        {{"--log", "/nonexistent/vantaris/game.log"},
         "cannot write the log to /nonexistent/vantaris/game.log"},
    };
    for (const BadCommandLine& c : cases) {
        // Labels a failure with the first two arguments, for example "--frame 1080"; the size
        // check keeps one-argument cases from reading past the end.
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const headless::Run run = run_args(c.args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(contains(run.stderr_text, c.says)) << run.stderr_text;
        // Counting line ends proves the message is a single line: usage text or a second complaint
        // after it would fail here.
        EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), 1) << run.stderr_text;
        EXPECT_TRUE(run.events.empty()) << "nothing runs on a refused command line";
    }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    const headless::Run help = run_args({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(contains(help.stdout_text, "--view-scale")) << help.stdout_text;
    const headless::Run version = run_args({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // With position 0, rfind can match only at the very start, so this checks the prefix and
    // leaves the number open.
    EXPECT_EQ(version.stdout_text.rfind("vantaris ", 0), 0u) << version.stdout_text;
}

// Walks the program's own screen table, so a new entry is covered without a change here; its
// class_name must equal the class in the trace's scene event.
TEST(CommandLine, EveryScreenOfTheTableStarts) {
    for (const ScreenEntry& screen : screen_table()) {
        SCOPED_TRACE(screen.start_name);
        const headless::Run run = run_script("frames 1\n", {.start = screen.start_name});
        EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
        EXPECT_TRUE(run.find("scene", {{"class", screen.class_name}}));
    }
}

// A script that must be refused, and the part of the message that names the script, the line
// counted from 1 and the fault.
struct BadScript {
    const char* script;
    const char* says;  // "script.vts:<line>: ..." part
};

TEST(Scripts, AnUnknownOrMalformedLineStopsBeforeAnythingRunsWithItsLineNumber) {
    const BadScript cases[] = {
        {"frames 1\n\n# a comment\njump 3\n", "script.vts:4: unknown command \"jump\""},
        {"wait\n", "script.vts:1: malformed \"wait\""},
        {"wait -1\n", "script.vts:1: malformed"},
        {"frames 2.5\n", "script.vts:1: malformed"},
        {"frames 1\ntap 10\n", "script.vts:2: malformed \"tap 10\""},
        {"drag 1 2 3 4\n", "script.vts:1: malformed"},
        {"down 1 y\n", "script.vts:1: malformed"},
        {"key home\n", "script.vts:1: unknown command \"key\""},
        {"host exit maybe\n", "script.vts:1: malformed"},
        {"host reboot\n", "script.vts:1: unknown command \"host\""},
        {"random -1\n", "script.vts:1: malformed"},
        {"random 4294967296\n", "script.vts:1: malformed"},
        {"dump now\n", "script.vts:1: malformed"},
        {"tap-node\n", "script.vts:1: malformed"},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.script);
        const headless::Run run = run_script(c.script);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(contains(run.stderr_text, c.says)) << run.stderr_text;
        // Holds even where the bad line comes after a good one: in "frames 1\ntap 10\n" the first
        // line must not run either, so the whole script has to be checked before the start.
        EXPECT_TRUE(run.events.empty()) << "a bad script runs nothing";
    }
}

TEST(Scripts, WindowsLineEndsTabsAndAByteOrderMarkAreFine) {
    // The # right after \xBF also ends that escape: a hex escape takes in every hex digit that
    // follows, so a digit or a letter from a to f there would change the byte.
    const headless::Run run =
        run_script("\xEF\xBB\xBF# saved on another machine\r\nframes\t2\r\n  dump  \r\n");
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    // One tree event shows that "dump" was recognised between its leading spaces and the carriage
    // return.
    EXPECT_EQ(run.count("tree"), 1);
}

// Whether a node exists is known only while the game runs, so unlike a malformed line this one
// fails midway: the first dump is in the trace, the second is not.
TEST(Scripts, AFailedTapNodeStopsTheRunWithItsLineNumber) {
    const headless::Run run = run_script("frames 2\ndump\n\ntap-node no_such_node\nframes 5\ndump\n");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(contains(run.stderr_text, "script.vts:4: tap-node: no node named \"no_such_node\""))
        << run.stderr_text;
    EXPECT_EQ(run.count("tree"), 1) << "nothing after the failed line runs";
}

TEST(Scripts, FramesAndWaitsRunExactSixtiethsAndTheTraceCountsThem) {
    const headless::Run run = run_script("frames 2\ndump\nwait 0.5\ndump\nwait 0.008\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.bad_lines.empty());
    const std::vector<const Json*> dumps = run.of_type("tree");
    // An assertion, not an expectation, because the lines below index the three dumps.
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ((*dumps[0])["frame"].num(), 2);
    // Compared exactly, so the trace must write enough digits to read back as the same double.
    // Frame 2 is at 1/60 s, one interval after frame 1.
    EXPECT_EQ((*dumps[0])["t"].num(), 1.0 / 60);
    // 2 frames, then 0.5 s x 60 = 30 more, make 32; the next wait gives 0.008 x 60 = 0.48, which
    // rounds to 0.
    EXPECT_EQ((*dumps[1])["frame"].num(), 32);
    EXPECT_EQ((*dumps[2])["frame"].num(), 32) << "0.008 s rounds to no frame";
    for (const Json& e : run.events) ASSERT_TRUE(e.has("frame") && e.has("t") && e.has("type")) << e.dump();
}

// The loading screen logs every touch end at its world location, so it shows where a scripted point lands.
// (Input of frame 1 arrives before the first scene runs, hence the first frame.)
TEST(Scripts, TouchesLandOnTheScriptsWorldPointsWhateverTheFrame) {
    // The sizes differ in shape as well as in pixels (3:4, 9:16 and 2:3 are among them), yet the
    // same world points must come back from each.
    for (const char* frame : {"768x1024", "640x1136", "1080x1920", "320x480"}) {
        SCOPED_TRACE(frame);
        const headless::Run run =
            run_script("frames 1\ntap 100 200\ndrag 10 20 300 40 0.25\nup 5 6\ndump\n", {.frame = frame});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        // Keeps the touch-end lines in trace order, so the comparison below also checks that the
        // tap ended before the drag.
        const std::vector<std::string> ends = [&] {
            std::vector<std::string> out;
            for (const std::string& t : run.logs())
                if (t.rfind("x= ", 0) == 0) out.push_back(t);
            return out;
        }();
        EXPECT_EQ(ends,
                  (std::vector<std::string>{"x= 100.000000  y = 200.000000", "x= 300.000000  y = 40.000000"}))
            << "an up without a down ends nothing";
        const Json* dump = run.last("tree");
        ASSERT_TRUE(dump);
        // The sum is 21: the first frame, then 2 for the tap, 17 for the drag, whose 0.25 s x 60
        // gives the 15 moves, and 1 for the lone up, which takes its frame though it ends nothing.
        // The dump adds none.
        EXPECT_EQ((*dump)["frame"].num(), 1 + 2 + 1 + 15 + 1 + 1) << "tap 2, drag 1 + 15 moves + 1, up 1";
    }
}

}  // namespace

namespace {

// The level screen asks for a full-screen advertisement twice as it opens; the desktop host answers
// each request with one line naming it, and a method it is told to lack is not answered at all.
TEST(DesktopHost, EachRequestIsOneLineOnStandardErrorAndALackedMethodNone) {
    const headless::Run run = run_script("frames 2\n", {.start = "levels"});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const std::string line = "host: showFullAd: full-screen advertisement requested\n";
    size_t lines = 0;
    // Searches for the whole line with its line end, so a request with anything added after the
    // text is not counted.
    for (size_t at = run.stderr_text.find(line); at != std::string::npos;
         at = run.stderr_text.find(line, at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << run.stderr_text;
    // The trace must agree with standard error. "()V" is the JNI signature of a method that takes
    // no arguments and returns nothing.
    EXPECT_EQ(run.count("host", {{"method", "showFullAd"}, {"signature", "()V"}, {"found", true}}), 2);

    // The first screen is made at launch, before the script's first line: come to the levels from the menu.
    const headless::Run lacking =
        run_script("host lacks showFullAd\nframes 2\ntap-node play_button\nframes 2\n", {.start = "menu"});
    // Without this, a run that never reached the level screen would pass the check for silence
    // below.
    ASSERT_TRUE(lacking.find("scene", {{"class", "level_screen"}}));
    EXPECT_EQ(lacking.stderr_text.find("host: showFullAd"), std::string::npos) << lacking.stderr_text;
    // The lacked method is still asked for twice and traced each time, with found false; only the
    // answer on standard error is gone.
    EXPECT_EQ(lacking.count("host", {{"method", "showFullAd"}, {"found", false}}), 2);
    EXPECT_EQ(lacking.count("log", {{"text", "Android full screen called"}}), 2) << "logged found or not";
}

}  // namespace
