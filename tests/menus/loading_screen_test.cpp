// The loading screen as a player meets it: the splash, its late view-scale poll and the back key.
#include "tests/menus/menu_checks.h"

using namespace headless;
using namespace menu_checks;

namespace {

// One expected splash node: name in the tree, image, position and horizontal scale. The scale is a
// column of its own because loading_sign starts at 0 and grows, while the others start at 1.
struct SplashRow {
    const char* name;
    const char* image;
    double x, y;
    double sx;
};

// Where each part of the splash stands in its first frame (design units on the default frame).
const SplashRow kFirstFrame[] = {
    {"background", "Loading_Background.png", 384, 512, 1},
    {"cloud_1", "Cloud-1.png", 1000, 680, 1},
    {"cloud_2", "Cloud-2.png", -384, 830, 1},
    {"cloud_3", "Cloud-3.png", 1000, 950, 1},
    {"tree_1", "Tree-1.png", 252.216034, 108.498505, 1},
    {"tree_2", "Tree-2.png", 396.978241, 135.454239, 1},
    {"tree_3", "Tree-3.png", 528.761841, 133.45752, 1},
    {"bird_1", "Bird-1.png", -30, 650.772095, 1},
    {"bird_2", "Bird-1.png", -120, 700.772095, 1},
    {"bird_3", "Bird-1.png", -210, 500.772095, 1},
    {"title", "Loding_Vurez_Title.png", 384, 1500, 1},
    {"loading_sign", "Loading-1.png", 384, 480, 0},
    {"boy", "boy1.png", 800, 175.552643, 1},
    {"girl", "girl1.png", -200, 175.552643, 1},
};

}  // namespace

TEST(LoadingScreen, SplashStartsInPlaceAndOpensTheMainMenuAfterTenSeconds) {
    // The waits add up to dumps after the first frame, at about 4.5 s and at about 6.5 s, which
    // dumped_node numbers 0, 1 and 2. The last wait takes the run to about 10.5 s, past the change
    // to the main menu.
    headless::Run run = run_script("frames 1\ndump\nwait 4.5\ndump\nwait 2\ndump\nwait 4\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    // The first frame already carries one step of every move (the fastest, a bird, about 3 units).
    for (const SplashRow& row : kFirstFrame) {
        const Json* node = dumped_node(run, 0, row.name);
        ASSERT_TRUE(node) << row.name;
        EXPECT_EQ((*node)["image"].str(), row.image) << row.name;
        EXPECT_NEAR((*node)["x"].num(), row.x, 3) << row.name;
        EXPECT_NEAR((*node)["y"].num(), row.y, 3) << row.name;
        EXPECT_EQ((*node)["sx"].num(), row.sx) << row.name;
        EXPECT_EQ((*node)["z"].num(), 0) << row.name;
    }
    const Json* tree = dumped_node(run, 0, "tree_2");
    ASSERT_TRUE(tree);
    // Anchored at the bottom centre, so the y in the table is the foot of the tree, not its
    // middle.
    EXPECT_EQ((*tree)["anchor"], Json::array({0.5, 0.0}));

    // At 4.5 s the title, the boy and the girl have arrived; at 6.5 s the sign is full size.
    const std::pair<const char*, std::pair<double, double>> arrived[] = {
        {"title", {384, 800}}, {"boy", {642.574829, 230.552643}}, {"girl", {135.414459, 215.552643}}};
    for (const auto& [name, at] : arrived) {
        const Json* node = dumped_node(run, 1, name);
        ASSERT_TRUE(node) << name;
        // A much tighter tolerance than in the first frame, because these moves have ended and the
        // nodes stand still.
        EXPECT_NEAR((*node)["x"].num(), at.first, 0.01) << name;
        EXPECT_NEAR((*node)["y"].num(), at.second, 0.01) << name;
    }
    const Json* sign = dumped_node(run, 2, "loading_sign");
    ASSERT_TRUE(sign);
    EXPECT_NEAR((*sign)["sx"].num(), 1, 1e-6);
    // Only the presence of an image is checked, not which one, unlike in the first frame.
    EXPECT_NE((*sign)["image"].str(), "");

    EXPECT_EQ(scenes(run), (std::vector<std::string>{"Loading_Screen", "HelloWorld"}));
    const double menu_at = t_of(run.find("scene", {{"class", "HelloWorld"}}));
    // The lower bound catches a menu that opens early; the upper one leaves 0.05 s for the frame
    // in which the timer is noticed.
    EXPECT_GE(menu_at, 10.0);
    EXPECT_LE(menu_at, 10.05);
}

TEST(LoadingScreen, ViewScaleIsAskedForOnlyAfterFiveSecondsAndAppliedOverOneSecond) {
    // The first dump falls about half a second after the scale is asked for, the second a full
    // second later, so one catches the change under way and the other its result.
    headless::Run run = run_script("wait 5.5\ndump\nwait 1\ndump\n", opts("", "", {"--view-scale", "0.8"}));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    const Json* first_ask = run.find("host", {{"method", "getScaleLevel"}});
    ASSERT_TRUE(first_ask);
    EXPECT_GE(t_of(first_ask), 5.0);
    EXPECT_LE(t_of(first_ask), 5.05);
    // A usable answer ends the asking: although the run goes on for more than a second, the host
    // is asked once.
    EXPECT_EQ(run.count("host", {{"method", "getScaleLevel"}}), 1);
    EXPECT_TRUE(run.logged("Get Scale Height 0.800000"));
    EXPECT_TRUE(run.logged("not zero call= 0.800000"));
    EXPECT_TRUE(run.logged("corvin_VIEW_SCALE= 0.800000"));
    EXPECT_LT(run.index_of("log", {{"text", "continues call= 0.800000"}}),
              run.index_of("log", {{"text", "not zero call= 0.800000"}}));

    // Half-way through the one-second squeeze, then settled at (1, 0.8) about the top edge.
    const Json* during = dumped_node(run, 0, "Loading_Screen");
    const Json* after = dumped_node(run, 1, "Loading_Screen");
    ASSERT_TRUE(during && after);
    // Strict bounds on both sides: the value has left 1 but not reached 0.8, so a jump straight to
    // the final scale would fail. No exact midpoint is demanded.
    EXPECT_GT((*during)["sy"].num(), 0.8);
    EXPECT_LT((*during)["sy"].num(), 1.0);
    EXPECT_NEAR((*after)["sy"].num(), 0.8, 1e-6);
    // Only the height is squeezed. With the anchor's y at 1.0 the top edge stays put and the
    // bottom moves up.
    EXPECT_EQ((*after)["sx"].num(), 1);
    EXPECT_EQ((*after)["anchor"], Json::array({0.5, 1.0}));
}

TEST(LoadingScreen, BackKeyAsksForTheExitDialogAndTheSplashKeepsRunning) {
    // 3 + 7.2 = 10.2 s, just long enough to see the main menu open at its usual time.
    headless::Run run = run_script("wait 3\nkey back\nwait 7.2\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    const int back = run.index_of("log", {{"text", "You pressed back button"}});
    ASSERT_GE(back, 0);
    // Searched from the key's log line, so the request must follow the key press; the time check
    // below puts it at the press itself.
    const int dialog = run.index_of("host", {{"method", "extiDialog"}}, back);
    ASSERT_GT(dialog, back);
    EXPECT_NEAR(t_of(&run.events[static_cast<size_t>(dialog)]), 3, 0.05);
    const double menu_at = t_of(run.find("scene", {{"class", "HelloWorld"}}));
    // The same window as in the run without a key press: asking for the dialog neither pauses nor
    // restarts the ten-second wait.
    EXPECT_GE(menu_at, 10.0);
    EXPECT_LE(menu_at, 10.05);
}
