// The screen scaffold through the loading screen (the screen every launch shows): the host's view
// scale, the back key with the host's exit dialog, and a host that lacks a method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens.h"
#include "tests/support/headless.h"

namespace {

using namespace headless;

const Json* screen_node(const headless::Run& run, const char* class_name) {
    const Json* tree = run.last("tree");
    return tree ? find_node(*tree, class_name) : nullptr;
}

int count_logs_starting(const headless::Run& run, const std::string& prefix) {
    int n = 0;
    for (const std::string& t : run.logs()) n += t.rfind(prefix, 0) == 0;
    return n;
}

int scale_questions(const headless::Run& run) { return run.count("host", {{"method", "getScaleLevel"}}); }

// The loading screen starts asking 5 s after creation and applies the answer with a 1 s scale-to.
TEST(ViewScale, AHostAnsweringOneForEverIsAskedEveryFrameAndNothingIsRescaled) {
    const headless::Run run = run_script("wait 6\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const int first = run.index_of("host", {{"method", "getScaleLevel"}});
    ASSERT_GE(first, 0);
    EXPECT_EQ(run.events[first]["frame"].num(), 301) << "the first question comes 5 s after creation";
    EXPECT_EQ(scale_questions(run), 60);
    EXPECT_EQ(count_logs_starting(run, "continues call= 1.000000"), 60);
    EXPECT_EQ(count_logs_starting(run, "not zero call"), 0);
    const Json* screen = screen_node(run, "Loading_Screen");
    ASSERT_TRUE(screen);
    EXPECT_EQ((*screen)["sy"].num(), 1);
}

TEST(ViewScale, AScaleAnsweredOnceSqueezesTheScreenTowardsItsTopEdge) {
    const headless::Run run = run_script("wait 5.5\nhost scale 0.8\nframes 1\nhost scale 1\nwait 2\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(count_logs_starting(run, "Get Scale Height 0.800000"), 1);
    EXPECT_EQ(count_logs_starting(run, "not zero call= 0.800000"), 1);
    EXPECT_EQ(count_logs_starting(run, "corvin_VIEW_SCALE= 0.800000"), 1);
    EXPECT_EQ(scale_questions(run), 31) << "30 frames of 1.0, then the 0.8 answer, then no more questions";
    const Json* screen = screen_node(run, "Loading_Screen");
    ASSERT_TRUE(screen);
    EXPECT_EQ((*screen)["sx"].num(), 1);
    EXPECT_FLOAT_EQ((*screen)["sy"].num(), 0.8f);
    // Pivoted on the top edge: design y 1024 stays at the top, y 0 is drawn at 204.8.
    const Json& world = (*screen)["world"];
    EXPECT_FLOAT_EQ(world[1].num(), 204.8f);
    EXPECT_FLOAT_EQ(world[1].num() + world[3].num(), 1024);
}

TEST(ViewScale, AReportedScaleIsAppliedByTheNextScreenInItsFirstFrames) {
    const headless::Run run = run_script("wait 11\ndump\n", {.args = {"--view-scale", "0.8"}});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    ASSERT_TRUE(run.find("scene", {{"class", "HelloWorld"}})) << "the loading screen leads on after 10 s";
    EXPECT_EQ(scale_questions(run), 1) << "once a scale is known nobody asks again";
    const Json* menu = screen_node(run, "HelloWorld");
    ASSERT_TRUE(menu);
    EXPECT_FLOAT_EQ((*menu)["sy"].num(), 0.8f);
}

TEST(ViewScale, AHostWithoutTheScaleMethodIsAskedForEverAndNothingIsRescaled) {
    const headless::Run run =
        run_script("host lacks getScaleLevel\nwait 5.5\ndump\n", {.args = {"--view-scale", "0.5"}});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.count("host", {{"method", "getScaleLevel"}, {"found", false}}), 30);
    EXPECT_EQ(count_logs_starting(run, "continues call= 1.000000"), 30);
    EXPECT_EQ(count_logs_starting(run, "Get Scale Height"), 0);
    const Json* screen = screen_node(run, "Loading_Screen");
    ASSERT_TRUE(screen);
    EXPECT_EQ((*screen)["sy"].num(), 1);
}

// Mended: a scale that is not a positive finite number would squash the screen to nothing.
TEST(ViewScale, AnAnswerThatIsNotAPositiveNumberIsRefusedAndThePollGoesOn) {
    for (const char* bad : {"0", "-0.8", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        const headless::Run run = run_script("wait 5.5\ndump\n", {.args = {"--view-scale", bad}});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        EXPECT_EQ(count_logs_starting(run, "refused view scale"), 30);
        EXPECT_EQ(count_logs_starting(run, "continues call= 1.000000"), 30);
        EXPECT_EQ(count_logs_starting(run, "Get Scale Height"), 0);
        const Json* screen = screen_node(run, "Loading_Screen");
        ASSERT_TRUE(screen);
        EXPECT_EQ((*screen)["sy"].num(), 1);
    }
}

TEST(BackKey, OnTheLoadingScreenItAsksTheHostsExitDialog) {
    const headless::Run no = run_script("frames 1\nkey back\nframes 3\n");
    ASSERT_EQ(no.exit_code, 0) << no.stderr_text;
    EXPECT_TRUE(no.logged("You pressed back button"));
    EXPECT_TRUE(no.find("host", {{"method", "extiDialog"}, {"signature", "()V"}, {"found", true}}));
    EXPECT_FALSE(no.find("exit")) << "the default answer is no";
    EXPECT_NE(no.stderr_text.find("host: extiDialog: Exit the game? no"), std::string::npos)
        << no.stderr_text;

    const headless::Run yes = run_script("host exit yes\nframes 1\nkey back\nwait 5\ndump\n");
    ASSERT_EQ(yes.exit_code, 0) << yes.stderr_text;
    const Json* exit = yes.find("exit");
    ASSERT_TRUE(exit);
    EXPECT_EQ((*exit)["frame"].num(), 2);
    EXPECT_EQ(&yes.events.back(), exit) << "the process ends with the exit event";
}

TEST(BackKey, AHostWithoutTheExitDialogSkipsTheCallAndTheGameGoesOn) {
    const headless::Run run =
        run_script("host exit yes\nhost lacks extiDialog\nframes 1\nkey back\nframes 2\ndump\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged("You pressed back button"));
    EXPECT_TRUE(run.find("host", {{"method", "extiDialog"}, {"found", false}}));
    EXPECT_FALSE(run.find("exit"));
    EXPECT_TRUE(run.find("tree"));
}

struct BackRoute {
    const char* start;
    const char* leads_to;  // the scene class after the back key; nullptr: the exit dialog
};

TEST(BackKey, EachScreenGoesWhereItsTableEntrySays) {
    const BackRoute routes[] = {
        {"menu", nullptr},         {"description", "HelloWorld"}, {"levels", "HelloWorld"},
        {"spa", "level_screen"},   {"makeup", "level_screen"},    {"dressup", "level_screen"},
        {"photo", "level_screen"},
    };
    int tried = 0;
    for (const BackRoute& r : routes) {
        const ScreenEntry* screen = find_screen(r.start);
        ASSERT_TRUE(screen);
        SCOPED_TRACE(r.start);
        ++tried;
        // The main menu listens to keys only 1 s after creation.
        const headless::Run run = run_script("wait 1.2\nkey back\nframes 2\n", {.start = r.start});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        EXPECT_TRUE(run.logged("You pressed back button"));
        if (r.leads_to)
            EXPECT_TRUE(run.find("scene", {{"class", r.leads_to}}));
        else
            EXPECT_TRUE(run.find("host", {{"method", "extiDialog"}}));
    }
    EXPECT_EQ(tried, static_cast<int>(std::size(routes))) << "every screen of the table was tried";
}

// The main menu's video button locks input for a moment: the back key is dropped while it is locked.
TEST(InputGate, TheBackKeyIsDroppedWhileInputIsLocked) {
    const headless::Run run = run_script(
        "wait 1.2\ntap-node video_button\nkey back\nwait 1\nkey back\nframes 1\n", {.start = "menu"});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const int locked = run.index_of("input", {{"enabled", false}});
    ASSERT_GE(locked, 0) << "the video button locks input";
    const int reopened = run.index_of("input", {{"enabled", true}}, locked);
    ASSERT_GT(reopened, locked);
    const int first_back = run.index_of("log", {{"text", "You pressed back button"}});
    EXPECT_GT(first_back, reopened) << "the back key pressed while locked does nothing";
    EXPECT_EQ(run.count("log", {{"text", "You pressed back button"}}), 1);
}

}  // namespace

namespace {

// Mended: a level tile opens its level from a timer, and the next frame's input still reaches the
// level screen before the switch. A lock set then (the video button) would lose its re-opening timer
// with the level screen and leave the new level deaf for ever. Whatever frame the video tap lands in,
// the level that opens must hear the back key.
TEST(InputGate, ALockSetByAScreenOnItsWayOutDoesNotOutliveIt) {
    ASSERT_TRUE(
        run_script("frames 2\ntap 700 958\n", {.start = "levels"}).find("input", {{"enabled", false}}))
        << "the point is on the level screen's video button";
    for (int gap = 55; gap <= 63; ++gap) {
        SCOPED_TRACE(gap);
        const std::string script = "frames 2\ntap-node level_tile_1\nframes " + std::to_string(gap) +
                                   "\ntap 700 958\nwait 2\nkey back\nframes 2\n";  // the video button
        const headless::Run run = run_script(script, {.start = "levels"});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        const int spa = run.index_of("scene", {{"class", "spa_screen_playarea"}});
        ASSERT_GE(spa, 0);
        EXPECT_EQ((*run.last("input"))["enabled"], headless::Json(true));
        EXPECT_GE(run.index_of("log", {{"text", "You pressed back button"}}, spa), 0)
            << "the level hears the back key";
        EXPECT_GE(run.index_of("scene", {{"class", "level_screen"}}, spa), 0);
    }
}

}  // namespace
