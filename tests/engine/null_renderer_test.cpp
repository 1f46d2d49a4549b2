// The null renderer of headless runs: it opens nothing until pixels are needed, a picture the game
// draws into then comes from the real renderer, and without one it is a transparent picture of the
// asked size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/render_target.h"
#include "engine/core/services.h"
#include "engine/core/sprite.h"
#include "engine/null/null_renderer.h"

namespace {

/// A real renderer that notes its calls and paints every picture opaque red.
class RedRenderer : public eng::Renderer {
public:
    std::vector<std::string> calls;
    void begin_frame(const eng::Affine&, eng::Color4B) override { calls.push_back("frame"); }
    void draw_triangles(eng::Texture*, eng::Blend, const eng::Vertex*, int) override {
        calls.push_back("draw");
    }
    void end_frame() override {}
    void begin_target(int w, int h, eng::Color4B) override {
        calls.push_back("target");
        w_ = w;
        h_ = h;
    }
    eng::Image end_target() override {
        eng::Image img;
        img.width = w_;
        img.height = h_;
        img.rgba.assign(size_t(w_) * h_ * 4, 0);
        for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 3] = 255;
        return img;
    }
    eng::Image read_frame() override { return end_target(); }
    eng::Size surface_size() const override { return {768, 1024}; }

private:
    int w_ = 0, h_ = 0;
};

/// The first pixel of a render target's picture after drawing a sprite into it.
std::vector<uint8_t> snapshot(int w, int h) {
    auto* target = eng::make<eng::RenderTarget>(w, h);
    auto* sprite = eng::make<eng::Sprite>();
    target->begin();
    target->visit(sprite);
    target->end();
    const eng::Image& img = target->texture()->image();
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    return {img.rgba.begin(), img.rgba.begin() + 4};
}

class NullRendererTest : public ::testing::Test {
protected:
    void TearDown() override { eng::Services::get().reset(); }
};

TEST_F(NullRendererTest, OpensTheRealRendererOnlyWhenAPictureIsDrawn) {
    RedRenderer red;
    int opened = 0;
    eng::NullRenderer null({768, 1024}, [&]() -> eng::Renderer* {
        ++opened;
        return &red;
    });
    eng::Director& d = eng::Director::instance();
    d.set_renderer(&null);
    d.set_draw_every_frame(true);
    d.frame(1.0f / 60);  // frames are drawn into nothing, and nothing is opened for them
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(red.calls.empty());

    EXPECT_EQ(snapshot(16, 8), (std::vector<uint8_t>{255, 0, 0, 255}))
        << "the real renderer drew the picture";
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(null.real(), &red);
    snapshot(4, 4);
    d.frame(1.0f / 60);
    EXPECT_EQ(opened, 1) << "opened once";
    EXPECT_EQ(red.calls, (std::vector<std::string>{"target", "target", "frame"}))
        << "then everything goes there";
}

TEST_F(NullRendererTest, WithoutARealRendererAPictureIsTransparentAndTheFrameBlack) {
    int opened = 0;
    eng::NullRenderer never({320, 480});
    eng::NullRenderer failing({320, 480}, [&]() -> eng::Renderer* {
        ++opened;
        return nullptr;
    });
    for (eng::NullRenderer* null : {&never, &failing}) {
        eng::Director::instance().set_renderer(null);
        EXPECT_EQ(snapshot(16, 8), (std::vector<uint8_t>{0, 0, 0, 0}));
        const eng::Image frame = null->read_frame();
        EXPECT_EQ(frame.width, 320);
        EXPECT_EQ(frame.height, 480);
        EXPECT_EQ(frame.rgba[3], 255);
        EXPECT_EQ(null->real(), nullptr);
    }
    snapshot(2, 2);
    EXPECT_EQ(opened, 1) << "a renderer that could not be opened is not tried every time";
}

}  // namespace
