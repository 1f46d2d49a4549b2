// The description screen: its nine lines as drawn, its advertisement request per entry, and the two
// ways back to the main menu.
#include "tests/menus/menu_checks.h"

using namespace headless;
using namespace menu_checks;

namespace {

struct Line {
    const char* text;
    double font_size, y;
};

const Line kLines[] = {
    {"Vantaris Is Waiting For you", 45, 750},
    {"Dear Girls are you waiting for Zudori Vantaris", 45, 680},
    {"Everyone likes to dress,dressup,makeup", 45, 610},
    {"Every girl like spa makeup and Dressup", 45, 540},
    {"And Enjoy this Zudori Vantaris Makeup", 45, 470},
    {"Like Vantaris Makeup and Dressupup", 45, 400},
    {"With Amazing Christmas Accessories And", 44, 330},
    {"Costumes And Ready to look like a", 45, 260},
    {"Zudori Vantaris", 45, 190},
};

void expect_lines(const Run& run, double ratio_x, double ratio_y) {
    for (size_t i = 0; i < std::size(kLines); ++i) {
        const std::string name = "text_lines[" + std::to_string(i + 1) + "]";
        const Json* label = last_node(run, name);
        ASSERT_TRUE(label) << name;
        EXPECT_EQ((*label)["text"].str(), kLines[i].text);
        EXPECT_EQ((*label)["font"].str(), "fonts/Marker Felt.ttf");
        EXPECT_EQ((*label)["font_size"].num(), kLines[i].font_size) << name;
        EXPECT_NEAR((*label)["x"].num(), 375.014343 * ratio_x, 1e-3) << name;
        EXPECT_NEAR((*label)["y"].num(), kLines[i].y * ratio_y, 1e-3) << name;
        EXPECT_EQ((*label)["sx"].num(), 1) << name;
        EXPECT_EQ((*label)["sy"].num(), 1) << name;
    }
}

}  // namespace

TEST(Description, NineLinesInTheNamedFontUnscaled) {
    headless::Run run = run_script("frames 1\ndump\n", opts("description"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    expect_lines(run, 1, 1);
    expect_at(run, "home_menu", 75.506287, 940.273621);
    EXPECT_EQ(run.count("host", {{"method", "AppLovin_FullAd"}}), 1);
    EXPECT_TRUE(run.logged("AppLovin_FullAd CALLED"));
}

TEST(Description, SmallWindowMovesTheLinesButKeepsTheirSizes) {
    headless::Run run = run_script("frames 1\ndump\n", opts("description", "", {}, "320x480"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    expect_lines(run, 320.0 / 768, 480.0 / 1024);
}

TEST(Description, EveryEntryAsksForAnAdvertisementAndBothWaysLeadHome) {
    headless::Run run = run_script(
        "frames 2\ntap-node description_item\nframes 2\ntap-node home_item\nframes 2\n"
        "tap-node description_item\nframes 2\nkey back\nframes 2\n",
        opts("menu"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"HelloWorld", "Description_screen", "HelloWorld",
                                                     "Description_screen", "HelloWorld"}));
    EXPECT_EQ(run.count("host", {{"method", "AppLovin_FullAd"}}), 2);
    EXPECT_EQ(run.count("sound", {{"file", "play_btn.mp3"}}), 3);
    EXPECT_TRUE(run.logged("You pressed back button"));
}
