// The description screen: its nine lines as drawn, its advertisement request per entry, and the two
// ways back to the main menu.
#include "tests/menus/menu_checks.h"

using namespace headless;
using namespace menu_checks;

namespace {

// One expected text line, with its position in design units; the x position is not stored because
// all lines share the one in expect_lines.
struct Line {
    const char* text;
    double font_size, y;
};

// Order matters: entry i is compared with node text_lines[i + 1]. The texts are matched exactly,
// odd spellings included, so an edit here must go with the same edit in the screen. The lines
// descend in steps of 70, from 750 down to 750 - 8 * 70 = 190.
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

// Checks the last dump against kLines. The ratios are window size over design size and apply to
// positions only; font size and node scale are compared unscaled, so a label shrunk by either
// means fails.
void expect_lines(const Run& run, double ratio_x, double ratio_y) {
    for (size_t i = 0; i < std::size(kLines); ++i) {
        const std::string name = "text_lines[" + std::to_string(i + 1) + "]";
        const Json* label = last_node(run, name);
        // A fatal failure returns from this helper only: the remaining lines go unchecked, but the
        // calling test carries on.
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
    // The run starts directly on this screen, so the request has to come from entering it, not
    // from the menu button.
    EXPECT_EQ(run.count("host", {{"method", "AppLovin_FullAd"}}), 1);
    EXPECT_TRUE(run.logged("AppLovin_FullAd CALLED"));
}

TEST(Description, SmallWindowMovesTheLinesButKeepsTheirSizes) {
    headless::Run run = run_script("frames 1\ndump\n", opts("description", "", {}, "320x480"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // The first line, for example, is expected at x = 375.014343 * 320 / 768 = 156.256 and y = 750
    // * 480 / 1024 = 351.5625, still with font size 45.
    expect_lines(run, 320.0 / 768, 480.0 / 1024);
}

TEST(Description, EveryLineFitsTheWindowAndSitsOnTheDarkBoard) {
    // White text reads only on the board's dark field: its frame and the image's shadow margin
    // take the outer 34 px of Description_board.png (tools/assets/check_contrast.py).
    constexpr double kFrame = 34;
    // Frames that give the game its 768 x 1024 window. (On the small windows of some phones the
    // lines, which are never scaled, are wider than the window by design.)
    for (const char* frame : {"768x1024", "1080x1920"}) {
        headless::Run run = run_script("frames 1\ndump\n", opts("description", "", {}, frame));
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        const Json* background = last_node(run, "background");
        ASSERT_TRUE(background) << frame;
        const double width = (*background)["world"][2].num();
        // The background's box stands for the window in the checks below, so its width is pinned
        // first.
        EXPECT_EQ(width, 768) << frame;
        const Json* board = last_node(run, "text_board");
        ASSERT_TRUE(board) << frame;
        const Json& b = (*board)["world"];
        // The board is art sized to its lines: it stays whole on the window and under the home
        // button, even at the top of the button's pulse (scale 1.1).
        const double height = (*background)["world"][3].num();
        EXPECT_TRUE(b[0].num() >= 0 && b[0].num() + b[2].num() <= width && b[1].num() >= 0 &&
                    b[1].num() + b[3].num() <= height)
            << frame << " board (" << b[0].num() << ", " << b[1].num() << ", " << b[2].num() << ", "
            << b[3].num() << ") leaves the window";
        const Json* home = last_node(run, "home_item");
        ASSERT_TRUE(home) << frame;
        const Json& h = (*home)["world"];
        // Only the centre is taken from the world box, so the limit does not depend on the
        // button's height in the dumped frame. A button 100 high centred at y = 940 would give 940
        // - 1.1 * 50 = 885.
        const double home_bottom = h[1].num() + h[3].num() / 2 - 1.1 * (*home)["size"][1].num() / 2;
        EXPECT_LT(b[1].num() + b[3].num(), home_bottom) << frame << " board reaches the home button";
        // kFrame is in image pixels, so it is multiplied by the board's own scale: at a scale of
        // 0.5 the margin would be 17.
        const double left = b[0].num() + kFrame * (*board)["sx"].num();
        const double right = b[0].num() + b[2].num() - kFrame * (*board)["sx"].num();
        const double bottom = b[1].num() + kFrame * (*board)["sy"].num();
        const double top = b[1].num() + b[3].num() - kFrame * (*board)["sy"].num();
        for (size_t i = 1; i <= std::size(kLines); ++i) {
            const std::string name = "text_lines[" + std::to_string(i) + "]";
            const Json* label = last_node(run, name);
            ASSERT_TRUE(label) << name;
            const Json& t = (*label)["world"];
            const double x0 = t[0].num(), x1 = t[0].num() + t[2].num(), y0 = t[1].num(), y1 = y0 + t[3].num();
            // A label with no visible text would have a tiny box and pass the containment checks
            // below, hence the minimum width.
            EXPECT_GT(t[2].num(), 100) << name << " drawn at all";
            EXPECT_TRUE(x0 >= 0 && x1 <= width) << frame << " " << name << " spans x " << x0 << ".." << x1;
            EXPECT_TRUE(x0 >= left && x1 <= right && y0 >= bottom && y1 <= top)
                << frame << " " << name << " (" << x0 << ".." << x1 << ", " << y0 << ".." << y1
                << ") leaves the board's field (" << left << ".." << right << ", " << bottom << ".." << top
                << ")";
        }
    }
}

TEST(Description, EveryEntryAsksForAnAdvertisementAndBothWaysLeadHome) {
    // Two round trips, the first ended by the home button and the second by the back key. The
    // frames after each step let the scene change before the next node is looked up.
    headless::Run run = run_script(
        "frames 2\ntap-node description_item\nframes 2\ntap-node home_item\nframes 2\n"
        "tap-node description_item\nframes 2\nkey back\nframes 2\n",
        opts("menu"));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"HelloWorld", "Description_screen", "HelloWorld",
                                                     "Description_screen", "HelloWorld"}));
    EXPECT_EQ(run.count("host", {{"method", "AppLovin_FullAd"}}), 2);
    // Two taps on the description button and one on the home button; the return by back key adds
    // no sound.
    EXPECT_EQ(run.count("sound", {{"file", "play_btn.mp3"}}), 3);
    EXPECT_TRUE(run.logged("You pressed back button"));
}
