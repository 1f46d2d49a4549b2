// The photo view as a player meets it: the girl as she was handed over, the background cycle, the
// camera's picture file and the completion popup with its sharing buttons.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/texture.h"
#include "tests/support/headless.h"

using namespace headless;

namespace {

// Looks a node up without giving callers a null pointer to handle. A missing node records a
// failure and yields an empty static value, whose reference stays valid after the return. A found
// node is a reference into the tree, so the run that owns the tree must outlive it.
const Json& node_at(const Json& tree, const std::string& name) {
    static const Json missing;
    const Json* n = find_node(tree, name);
    EXPECT_TRUE(n) << "no node " << name;
    return n ? *n : missing;
}

// Counts across the whole tree, where find_node yields a single node. The popup tests need this to
// notice a second snapshot or frame left behind by an earlier picture.
int nodes_named(const Json& tree, const std::string& name) {
    int n = 0;
    for (const Json* node : all_nodes(tree))
        if ((*node)["name"].str() == name) ++n;
    return n;
}

// Fills in the photo start only when the caller named none, so tests that begin at "levels" keep
// their own. The exit code is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value; the test therefore goes on with the returned run even after a bad exit.
headless::Run photo(const std::string& script, RunOptions options = {}) {
    if (options.start.empty()) options.start = "photo";
    headless::Run run = run_script(script, options);
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    return run;
}

/// The six item layers with the images that all-10 globals give: dress 10 shows dress 4.
const std::pair<const char*, const char*> kAllTen[] = {
    {"dress_layer", "Dress 4_Use.png"},        {"necklace_layer", "Neckless-10_Use.png"},
    {"hair_layer", "Hair-10_Use.png"},         {"earring_layer", "Earing-10_Use.png"},
    {"bracelet_layer", "Braclate 10_Use.png"}, {"shoes_layer", "Shoe 10_use.png"},
};

void expect_all_ten(const Json& tree) {
    for (const auto& [layer, image] : kAllTen) EXPECT_EQ(node_at(tree, layer)["image"].str(), image) << layer;
}

// A failed decode is recorded, but the image is returned all the same. The camera test therefore
// asserts the width of each picture before it samples pixels from it.
eng::Image read_png(const std::string& path) {
    eng::Image img;
    EXPECT_TRUE(eng::decode_png_file(path, img)) << path;
    return img;
}

/// RGBA of window point (x, y) in a picture whose rows run top first.
std::array<int, 4> pixel(const eng::Image& img, int x, int y) {
    // Window y counts up from the bottom while rows are stored from the top, hence the flip. In a
    // 768 x 1024 picture the point (85, 750) lies in row 1023 - 750 = 273, so its bytes start at
    // (273 * 768 + 85) * 4 = 838996. The point must lie inside the picture, as nothing here checks
    // it.
    const size_t i = (static_cast<size_t>(img.height - 1 - y) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

// Compares all four channels, alpha included. A difference of 8 still counts as near, and 9 in a
// single channel does not, so EXPECT_FALSE(near(...)) asks for a clear difference in at least one
// channel.
bool near(const std::array<int, 4>& a, const std::array<int, 4>& b, int tolerance = 8) {
    for (int k = 0; k < 4; ++k)
        if (std::abs(a[k] - b[k]) > tolerance) return false;
    return true;
}

std::string resource(const char* name) { return std::string(VANTARIS_RESOURCES) + "/" + name; }

// Relative name, as the trace's file events carry it. To open the picture itself, tests put the
// run's data directory in front.
constexpr const char* kPicture = "Image_Save.png";

}  // namespace

TEST(PhotoScene, AllTenComposeDressFourAndTheRestTen) {
    headless::Run run = photo("frames 2\ndump\n");
    const Json& tree = *run.last("tree");
    expect_all_ten(tree);
    const Json& dress = node_at(tree, "dress_layer");
    EXPECT_NEAR(dress["x"].num(), 401.970062, 0.001);
    EXPECT_NEAR(dress["y"].num(), 445.103302, 0.001);
    EXPECT_EQ(node_at(tree, "bracelet_layer")["z"].num(), 500);
    EXPECT_EQ(node_at(tree, "background")["image"].str(), "Dress_I Pad Size.png");
    // The popup layer is in the tree from the start but scaled to nothing. It reaches scale 1 only
    // after a camera tap, as the ten-picture test checks.
    EXPECT_EQ(node_at(tree, "popup_layer")["sx"].num(), 0);
    EXPECT_EQ(node_at(tree, "Setting_Playarea")["z"].num(), 10);
    EXPECT_NEAR(node_at(tree, "video_ad_menu")["x"].num(), 700.430603, 0.001);
}

TEST(PhotoScene, LevelFourTileComposesTheGirlFromTen) {
    // Page the level strip to its fourth tile and open it.
    RunOptions levels;
    // Has to be set before the call, or photo() would fill in its own start and skip the level
    // strip.
    levels.start = "levels";
    headless::Run run = photo(
        "wait 1\ntap-node next_item\nwait 1\ntap-node next_item\nwait 1\ntap-node next_item\n"
        "wait 1\ntap-node level_tile_4\nwait 1.2\nframes 2\ndump\n",
        levels);
    // Checked before the layers, so a tile that failed to open is reported as a missing scene and
    // not as six missing images.
    ASSERT_TRUE(run.find("scene", {{"class", "photo_view_playarea"}}));
    expect_all_ten(*run.last("tree"));
}

// Six taps for five backgrounds, so the last one shows the wrap: it leads back to Background-1,
// not to the picture the scene opens with.
TEST(PhotoScene, BackgroundCyclesOneToFiveWithABurstEachAndTheButtonStaysPressed) {
    std::string script = "wait 0.2\n";
    // Each tap locks input, as the count at the end shows, and a tap during the lock would be
    // lost. The 0.9 s wait lets the next tap land after it, and the dump then shows the scene at
    // rest.
    for (int tap = 1; tap <= 6; ++tap) script += "tap-node bg_change_button\nwait 0.9\ndump\n";
    headless::Run run = photo(script);
    const std::vector<const Json*> trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), 6u);
    const char* expected[] = {"Background-1.png", "Background-2.png", "Background-3.png",
                              "Background-4.png", "Background-5.png", "Background-1.png"};
    for (size_t i = 0; i < 6; ++i) {
        const Json& tree = *trees[i];
        EXPECT_EQ(node_at(tree, "background")["image"].str(), expected[i]) << "tap " << i + 1;
        EXPECT_NEAR(node_at(tree, "bg_change_button")["sx"].num(), 0.9, 1e-6);
        EXPECT_NEAR(node_at(tree, "bg_change_button")["sy"].num(), 0.9, 1e-6);
        // Bursts are never removed between taps: the first dump holds one, the sixth holds six.
        EXPECT_EQ(nodes_named(tree, "bg_particle"), static_cast<int>(i) + 1) << "earlier bursts stay";
    }
    EXPECT_EQ(run.count("sound", {{"file", "texture_change.mp3"}}), 6);
    EXPECT_EQ(run.count("input", {{"enabled", false}}), 6);
}

TEST(PhotoCamera, TapAsksForAnAdClicksAndSavesTheSceneWithoutItsButtons) {
    // The directory is made here and not left to the run, because the screenshot's full path has
    // to be written into the script before the run starts.
    TempDir data;
    RunOptions options;
    options.data_dir = data.path();
    headless::Run run = photo(
        "wait 0.5\nscreenshot " + data.file("screen.png") + "\ntap-node camera_button\nframes 3\ndump\n",
        options);
    // The order matters, not just the presence: the ad request comes first, then the shutter
    // sound, then the file.
    const int ad = run.index_of("host", {{"method", "AppLovin_FullAd"}});
    const int click = run.index_of("sound", {{"file", "camera_Click.wav"}});
    const int file = run.index_of("file", {{"path", kPicture}});
    ASSERT_GE(ad, 0);
    EXPECT_GT(click, ad);
    EXPECT_GT(file, click);
    EXPECT_EQ(run.count("input", {{"enabled", false}}), 0) << "the camera locks nothing";

    const std::string path = run.data_dir + "/" + kPicture;
    {
        // Reads the raw header because the decoded image is always handled as four channels and
        // would not tell how the file was stored. In a PNG the colour type is the byte at offset
        // 25, after the signature, the chunk header, width, height and bit depth; 6 means colour
        // with alpha.
        std::ifstream in(path, std::ios::binary);
        char header[26] = {};
        in.read(header, sizeof header);
        EXPECT_EQ(header[25], 6) << "an RGBA picture";
    }
    const eng::Image picture = read_png(path);
    ASSERT_EQ(picture.width, 768);
    ASSERT_EQ(picture.height, 1024);
    // The scene's opening background has the same size as the saved picture, so one window point
    // can be compared in both without scaling.
    const eng::Image background = read_png(resource("Dress_I Pad Size.png"));
    ASSERT_EQ(background.width, 768);

    // Where the camera button, the background button and the settings toggle sit, the picture shows
    // the background; the girl stands over it.
    // The screen itself shows the buttons there.
    const eng::Image screen = read_png(data.file("screen.png"));
    ASSERT_EQ(screen.width, 768);
    // Each point is checked both ways. The screenshot, taken before the camera tap, must differ
    // from the background there, which proves the point really hits a button. Only then does a
    // match in the saved picture show that the button was left out.
    const std::pair<int, int> buttons[] = {{85, 750}, {85, 600}, {60, 960}};
    for (const auto& [x, y] : buttons) {
        EXPECT_FALSE(near(pixel(screen, x, y), pixel(background, x, y))) << "on screen at " << x << "," << y;
        EXPECT_TRUE(near(pixel(picture, x, y), pixel(background, x, y))) << "at " << x << "," << y;
    }
    // Counter-checks to the loop above: a picture holding nothing but the background would pass
    // it. The video button, unlike the other three controls, is meant to stay in the picture.
    EXPECT_FALSE(near(pixel(picture, 384, 520), pixel(background, 384, 520))) << "the girl is in the picture";
    EXPECT_FALSE(near(pixel(picture, 700, 968), pixel(background, 700, 968))) << "and the video button";

    // The buttons are back on screen: the popup's snapshot and frame are built in the popup layer.
    const Json& tree = *run.last("tree");
    // These nodes are hidden only while the picture is rendered, so three frames after the tap
    // they must be visible again.
    EXPECT_TRUE(node_at(tree, "camera_button")["visible"].boolean());
    EXPECT_TRUE(node_at(tree, "bg_change_button")["visible"].boolean());
    EXPECT_TRUE(node_at(tree, "Setting_Playarea")["visible"].boolean());
    const Json& snapshot = node_at(tree, "snapshot");
    EXPECT_EQ(snapshot["x"].num(), 384);
    EXPECT_EQ(snapshot["y"].num(), 540);
    EXPECT_EQ(nodes_named(tree, "phone_frame"), 1);
    EXPECT_EQ(node_at(tree, "dimmer_button")["opacity"].num(), 150);
}

TEST(PhotoCamera, OpenSettingsPanelFoldsAndStaysOutOfThePicture) {
    // Two runs that take their picture at the same frame: one with the settings panel opened first.
    // The panel is hidden for the render, so both pictures are the same.
    const std::string before_toggle = "wait 0.5\n";
    // Shared by both runs, so they differ in one command only. The closed run taps an empty spot
    // at (384, 100) in place of the toggle, which keeps the camera tap on the same frame in both.
    const std::string after = "wait 1.2\ntap-node camera_button\nframes 3\n";
    headless::Run opened = photo(before_toggle + "tap-node toggle_item\n" + after + "wait 2.5\ndump\n");
    headless::Run closed = photo(before_toggle + "tap 384 100\n" + after + "wait 2.5\ndump\n");
    ASSERT_TRUE(opened.find("file", {{"path", kPicture}}));
    ASSERT_TRUE(closed.find("file", {{"path", kPicture}}));

    const eng::Image a = read_png(opened.data_dir + "/" + kPicture);
    const eng::Image b = read_png(closed.data_dir + "/" + kPicture);
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    // Counts channel values, not pixels, using the same tolerance of 8 as near(). The size check
    // above lets one index walk both pictures.
    size_t differing = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (std::abs(a.rgba[i] - b.rgba[i]) > 8) ++differing;
    EXPECT_EQ(differing, 0u) << "the open panel shows in the picture";

    // The panel folded back: its menus gather at the toggle again, as in the run that never opened it.
    const Json& folded = *opened.last("tree");
    const Json& never = *closed.last("tree");
    for (int i = 1; i <= 5; ++i) {
        const std::string menu = "button_menus[" + std::to_string(i) + "]";
        const Json* f = find_node(folded, menu);
        const Json* n = find_node(never, menu);
        if (!f || !n) continue;
        EXPECT_NEAR((*f)["x"].num(), (*n)["x"].num(), 0.5) << menu;
        EXPECT_NEAR((*f)["y"].num(), (*n)["y"].num(), 0.5) << menu;
    }
}

TEST(PhotoCamera, TenPicturesLeaveOneFileAndTheLastPopupShowsOnlyTheNewPicture) {
    // Ten rounds open and close the popup, each dumped one frame after the close, and an eleventh
    // picture is left open. That gives 11 files written and 11 dumps: 0 to 9 show a closed popup,
    // 10 an open one.
    std::string script = "wait 0.5\n";
    for (int i = 0; i < 10; ++i)
        script += "tap-node camera_button\nwait 1\ntap-node close_button\nframes 1\ndump\nwait 1\n";
    script += "tap-node camera_button\nwait 1\ndump\n";
    headless::Run run = photo(script);
    EXPECT_EQ(run.count("file", {{"path", kPicture}}), 11);
    EXPECT_EQ(run.count("host", {{"method", "AppLovin_FullAd"}}), 11);

    int pictures = 0;
    // Eleven saves must end in one picture, each replacing the last, with no temporary file left
    // beside it. Only .png files are counted, since the data directory may hold other files as
    // well.
    for (const auto& entry : std::filesystem::directory_iterator(run.data_dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        if (entry.path().extension() == ".png") ++pictures;
    }
    EXPECT_EQ(pictures, 1);

    // Closing takes the picture and the frame away at once; the dimmer turns clear.
    const std::vector<const Json*> trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), 11u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(nodes_named(*trees[i], "snapshot"), 0);
        EXPECT_EQ(nodes_named(*trees[i], "phone_frame"), 0);
        EXPECT_EQ(node_at(*trees[i], "dimmer_button")["opacity"].num(), 0);
    }
    const Json& last = *trees[10];
    EXPECT_EQ(nodes_named(last, "snapshot"), 1);
    EXPECT_EQ(nodes_named(last, "phone_frame"), 1);
    // The dimmer and close button are counted as well as the picture, so a popup that added new
    // ones on each opening would show up here as eleven.
    EXPECT_EQ(nodes_named(last, "dimmer_button"), 1);
    EXPECT_EQ(node_at(last, "dimmer_button")["opacity"].num(), 150);
    EXPECT_EQ(nodes_named(last, "close_button"), 1);
    EXPECT_EQ(node_at(last, "popup_layer")["sx"].num(), 1);
}

TEST(PhotoPopup, QuickSecondCameraTapLeavesOnePicture) {
    // The second tap lands before the popup has grown over the camera: it takes a new picture, and
    // the popup still holds one picture and one frame, which closing takes away.
    headless::Run run = photo(
        "wait 0.5\ntap-node camera_button\ntap 85 750\nwait 1\ndump\n"
        "tap-node close_button\nframes 1\ndump\n");
    // Two shutter sounds prove that the second tap reached the camera. Without this, a single
    // snapshot would say nothing about replacing the first picture.
    EXPECT_EQ(run.count("sound", {{"file", "camera_Click.wav"}}), 2);
    const std::vector<const Json*> trees = run.of_type("tree");
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(nodes_named(*trees[0], "snapshot"), 1);
    EXPECT_EQ(nodes_named(*trees[0], "phone_frame"), 1);
    EXPECT_EQ(nodes_named(*trees[0], "dimmer_button"), 1);
    EXPECT_EQ(nodes_named(*trees[1], "snapshot"), 0);
    EXPECT_EQ(nodes_named(*trees[1], "phone_frame"), 0);
}

TEST(PhotoPopup, DimmerKeepsTheSceneButtonsQuiet) {
    // Unlike the quick second tap above, these taps come a second later, when the popup is fully
    // grown. They aim at the camera and background buttons by position and must be caught by the
    // dimmer, so the counts stay at what the first camera tap caused.
    headless::Run run = photo("wait 0.5\ntap-node camera_button\nwait 1\ntap 85 750\ntap 85 600\nwait 1\n");
    EXPECT_EQ(run.count("host", {{"method", "AppLovin_FullAd"}}), 1);
    EXPECT_EQ(run.count("sound", {{"file", "camera_Click.wav"}}), 1);
    EXPECT_EQ(run.count("file", {{"path", kPicture}}), 1);
    EXPECT_EQ(run.count("sound", {{"file", "texture_change.mp3"}}), 0);
}

TEST(PhotoPopup, ButtonsCallTheHostAndTheMenuButtonLeaves) {
    struct ButtonCase {
        const char* button;
        const char* host_method;  // nullptr: none
        const char* scene;        // nullptr: stays
    };
    const ButtonCase cases[] = {
        {"facebook_button", "shareFb", nullptr},
        {"twitter_button", "shareTwitter", nullptr},
        {"popup_video_button", "displayVideoAds", nullptr},
        {"level_button", nullptr, "level_screen"},
    };
    // Each button gets its own run, since level_button leaves the scene and one button's events
    // must not count for another.
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.button);
        headless::Run run = photo(std::string("wait 0.5\ntap-node camera_button\nwait 1\ntap-node ") +
                                  c.button + "\nframes 3\n");
        const int camera = run.index_of("sound", {{"file", "camera_Click.wav"}});
        // Searching from the shutter sound on ties the click to the popup button and not to
        // anything earlier in the run.
        const int click = run.index_of("sound", {{"file", "click.mp3"}}, camera);
        EXPECT_GT(click, camera);
        if (c.host_method) {
            EXPECT_GT(run.index_of("host", {{"method", c.host_method}}, click), click);
        }
        if (c.scene) {
            EXPECT_TRUE(run.find("scene", {{"class", c.scene}}));
        }
        EXPECT_EQ(run.count("input", {{"enabled", false}}), 0) << "popup buttons lock nothing";
    }
}

TEST(PhotoPopup, ShareLinesNameTheSavedPicture) {
    const std::pair<const char*, const char*> buttons[] = {{"facebook_button", "host: shareFb:"},
                                                           {"twitter_button", "host: shareTwitter:"}};
    for (const auto& [button, line_start] : buttons) {
        SCOPED_TRACE(button);
        headless::Run run = photo(std::string("wait 0.5\ntap-node camera_button\nwait 1\ntap-node ") +
                                  button + "\nframes 2\n");
        // The trace checks elsewhere look only at the host method's name, so the arguments are
        // read from the host's line in the error output.
        const size_t at = run.stderr_text.find(line_start);
        ASSERT_NE(at, std::string::npos) << run.stderr_text;
        // Cuts out just the one line, so a directory named elsewhere in the output cannot satisfy
        // the checks. If no newline follows, substr stops at the end of the text. Directory and
        // file name are looked for separately, whatever separator joins them.
        const std::string line = run.stderr_text.substr(at, run.stderr_text.find('\n', at) - at);
        EXPECT_NE(line.find(run.data_dir), std::string::npos) << line;
        EXPECT_NE(line.find(kPicture), std::string::npos) << line;
    }
}

// The scene's own video button locks input once, while the popup's video button locks nothing. The
// one-second wait puts the back key well after the tap.
TEST(PhotoKeys, VideoButtonLocksAndBackKeyReturnsToTheLevels) {
    headless::Run run = photo("wait 0.5\ntap-node video_ad_button\nwait 1\nkey back\nframes 2\n");
    EXPECT_TRUE(run.find("sound", {{"file", "click.mp3"}}));
    EXPECT_EQ(run.count("input", {{"enabled", false}}), 1);
    EXPECT_TRUE(run.logged("You pressed back button"));
    EXPECT_TRUE(run.find("scene", {{"class", "level_screen"}}));
}

TEST(PhotoRoad, FromTheLevelsThroughTheDressUpToASharedPicture) {
    // Level 3 is locked on a fresh store: the rate-us popup's rate button opens it.
    const std::string tile = "tap 400 600\n";
    // Two presses of next bring the strip to level 3. The same tile is tapped twice: first for the
    // rate-us popup, then to enter the dress-up. Dress 2 and hair 3 are different numbers on
    // purpose of the check: mixed-up picks would show, and neither matches the images given by
    // all-10 values.
    const std::string script = "wait 1\ntap-node next_item\nwait 0.6\ntap-node next_item\nwait 0.6\n" + tile +
                               "frames 2\ntap-node rate_item\nframes 2\n" + tile +
                               "wait 1.5\n"
                               "tap-node dress_tab\nwait 1.2\ntap-node dress_thumbs[2]\nwait 1.2\n"
                               "tap-node hair_tab\nwait 1.2\ntap-node hair_thumbs[3]\nwait 1.2\n"
                               "tap-node finish_button\nframes 3\n"
                               "tap-node bg_change_button\nwait 0.9\ntap-node camera_button\nwait 1\ndump\n"
                               "tap-node facebook_button\nframes 2\n";
    RunOptions levels;
    levels.start = "levels";
    headless::Run run = photo(script, levels);

    // Each step must come after the one before it (other events may lie between).
    int from = 0;
    // Searches from just past the previous match. A missing step leaves `from` where it was, so
    // the later steps are still checked from the last good position. The message reads the first
    // field, so `fields` must not be empty.
    const auto then = [&](std::string_view type, Fields fields) {
        const int at = run.index_of(type, fields, from);
        EXPECT_GE(at, 0) << "missing or out of order: " << type << " " << fields.begin()->second.dump();
        if (at >= 0) from = at + 1;
    };
    then("host", {{"method", "rateUs"}});
    then("store", {{"key", "chack_lock_level"}, {"value", 2}});
    then("sound", {{"file", "level_viewtap.mp3"}});
    then("scene", {{"class", "Dressup_playarea"}});
    then("sound", {{"file", "texture_change.mp3"}});
    then("log", {{"text", "dress for photoview=2"}});
    then("log", {{"text", "hair for photoview=3"}});
    then("sound", {{"file", "well_done.mp3"}});
    then("scene", {{"class", "photo_view_playarea"}});
    then("host", {{"method", "AppLovin_FullAd"}});
    then("sound", {{"file", "camera_Click.wav"}});
    then("file", {{"path", kPicture}});
    then("sound", {{"file", "click.mp3"}});
    then("host", {{"method", "shareFb"}});
    // The dump is taken with the popup open, just before the share tap. It shows that both picks
    // reached the photo view and that the single background tap moved the cycle to its first
    // picture.
    const Json& tree = *run.last("tree");
    EXPECT_EQ(node_at(tree, "dress_layer")["image"].str(), "Dress 2_Use.png");
    EXPECT_EQ(node_at(tree, "hair_layer")["image"].str(), "Hair-3_Use.png");
    EXPECT_EQ(node_at(tree, "background")["image"].str(), "Background-1.png");
}
