// Golden images: a small scene drawn headless into a picture and compared with a stored PNG, with a
// tolerance for the edge pixels that differ between rasterisers. On a mismatch the actual picture and
// a diff are left next to each other in the temporary folder (their paths are printed). To accept a
// new look on purpose: VANTARIS_UPDATE_GOLDEN=1 test_media --gtest_filter='Golden*'.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/files.h"
#include "engine/core/label.h"
#include "engine/core/layer.h"
#include "engine/core/render_target.h"
#include "engine/core/sprite.h"
#include "tests/media/media_support.h"

using namespace media_test;

namespace {

const std::string kGoldenDir = std::string(VANTARIS_SOURCE_DIR) + "/tests/media/golden/";

/// 32 x 16: four vertical stripes red, green, blue, white, with a dark top row (shows flips).
eng::Ptr<eng::Texture> stripes() {
    constexpr eng::Color4B colors[4] = {
        {230, 40, 40, 255}, {40, 200, 60, 255}, {40, 60, 230, 255}, {250, 250, 250, 255}};
    eng::Image img = solid_image(32, 16, {0, 0, 0, 255});
    for (int y = 1; y < 16; ++y)
        for (int x = 0; x < 32; ++x) std::memcpy(&img.rgba[(size_t(y) * 32 + x) * 4], &colors[x / 8], 4);
    eng::Ptr<eng::Texture> t(new eng::Texture(std::move(img), "stripes"));
    t->release();
    return t;
}

/// Counts pixels differing by more than `tolerance` in any channel; writes a diff image.
int compare(const eng::Image& want, const eng::Image& got, int tolerance, eng::Image& diff) {
    diff = solid_image(got.width, got.height, {0, 0, 0, 255});
    int bad = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(want.rgba[i + c]) - int(got.rgba[i + c])));
        if (worst > tolerance) {
            ++bad;
            diff.rgba[i] = 255;
        } else {
            diff.rgba[i + 1] = uint8_t(got.rgba[i + 1] / 4);
        }
    }
    return bad;
}

void expect_matches_golden(const eng::Image& got, const std::string& name) {
    const std::string golden = kGoldenDir + name + ".png";
    if (const char* update = std::getenv("VANTARIS_UPDATE_GOLDEN"); update && *update == '1') {
        std::filesystem::create_directories(kGoldenDir);
        ASSERT_TRUE(eng::encode_png_file(golden, got));
        return;
    }
    eng::Image want;
    ASSERT_TRUE(eng::decode_png_file(golden, want)) << "no golden image " << golden;
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    eng::Image diff;
    const int bad = compare(want, got, 24, diff);
    // Up to 1% of the pixels may differ (anti-aliased edges); a wrong transform moves far more.
    if (bad > int(got.rgba.size() / 4 / 100)) {
        const std::string base = std::filesystem::temp_directory_path().string() + "/vantaris-golden-" + name;
        eng::encode_png_file(base + "-actual.png", got);
        eng::encode_png_file(base + "-diff.png", diff);
        ADD_FAILURE() << bad << " pixels differ from " << golden << "; see " << base
                      << "-actual.png and -diff.png";
    }
}

class Golden : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(headless_platform()); }
    void TearDown() override { eng::Director::instance().reset(); }
};

TEST_F(Golden, TransformsZOrderOpacityAndFlips) {
    const eng::Ptr<eng::Texture> tex = stripes();
    eng::Scene* scene = eng::make<eng::Scene>();
    eng::Director::instance().run_with_scene(scene);
    auto* layer = eng::make<eng::LayerColor>(eng::Color4B{30, 30, 60, 255}, eng::Size{160, 120});
    scene->add_child(layer);

    auto* turned = eng::make<eng::Sprite>(tex.get());  // rotation and unequal scale together
    turned->set_position(45, 80);
    turned->set_rotation(30);
    turned->set_scale(1.5f, 2.0f);
    layer->add_child(turned, 1);

    auto* over = eng::make<eng::Sprite>(tex.get());  // half-transparent, above by z though added first
    over->set_position(60, 60);
    over->set_opacity(128);
    layer->add_child(over, 3);
    auto* under = eng::make<eng::LayerColor>(eng::Color4B{255, 200, 0, 255}, eng::Size{40, 40});
    under->set_position(50, 40);
    layer->add_child(under, 2);

    auto* mirrored =
        eng::make<eng::Sprite>(tex.get());  // both flips: stripes reversed, dark row at the bottom
    mirrored->set_position(120, 30);
    mirrored->set_flipped_x(true);
    mirrored->set_flipped_y(true);
    layer->add_child(mirrored);

    auto* parent = eng::make<eng::Node>();  // a child takes its parent's rotation and scale
    parent->set_position(120, 95);
    parent->set_rotation(-45);
    parent->set_scale(0.75f);
    layer->add_child(parent);
    auto* child = eng::make<eng::Sprite>(tex.get());
    child->set_position(10, 0);
    parent->add_child(child);

    auto* hidden = eng::make<eng::Sprite>(tex.get());
    hidden->set_position(20, 20);
    hidden->set_visible(false);
    layer->add_child(hidden, 9);

    eng::Director::instance().frame(1.0f / 60);
    auto* target = eng::make<eng::RenderTarget>(160, 120);
    target->begin();
    target->visit(layer);
    target->end();
    eng::Image picture = target->texture()->image();
    // The texture keeps the rows bottom first; the golden file has them top first, as any PNG.
    eng::Image upright = picture;
    const size_t stride = size_t(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&upright.rgba[size_t(y) * stride], &picture.rgba[size_t(picture.height - 1 - y) * stride],
                    stride);
    expect_matches_golden(upright, "transforms");
}

TEST_F(Golden, ExactFitFrameWithALabel) {
    // The frame as the window shows it: a design space of 768 x 512 stretched to 768 x 1024.
    eng::Files::instance().set_resource_root(VANTARIS_RESOURCES);
    auto* view = new eng::RenderView("golden", {768, 1024});
    view->set_design_resolution(768, 512, eng::ResolutionPolicy::exact_fit);
    eng::Director::instance().set_view(view);
    const eng::Ptr<eng::Texture> tex = stripes();
    eng::Scene* scene = eng::make<eng::Scene>();
    eng::Director::instance().run_with_scene(scene);
    scene->add_child(eng::make<eng::LayerColor>(eng::Color4B{240, 230, 250, 255}, eng::Size{768, 512}));
    auto* title = eng::make<eng::Label>("Vantaris", "fonts/Marker Felt.ttf", 48.0f);
    ASSERT_TRUE(title);
    title->set_position(384, 400);
    title->set_text_color({200, 40, 120});
    scene->add_child(title);
    auto* s = eng::make<eng::Sprite>(tex.get());
    s->set_position(384, 200);
    s->set_scale(6, 4);
    s->set_rotation(-20);
    scene->add_child(s);
    eng::Director::instance().frame(1.0f / 60);
    headless::TempDir dir;
    ASSERT_TRUE(eng::platform_screenshot(dir.file("frame.png")));
    eng::Image frame;
    ASSERT_TRUE(eng::decode_png_file(dir.file("frame.png"), frame));
    expect_matches_golden(frame, "exact_fit_label");
}

}  // namespace
