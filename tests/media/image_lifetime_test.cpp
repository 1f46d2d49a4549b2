// How long images live: pixels given up once uploaded (and decoded again for a new renderer), images
// let go when nothing holds them and nobody expects them, and decoding ahead stepped in slices.
#include "engine/core/files.h"
#include "engine/core/layer.h"
#include "engine/core/sprite.h"
#include "tests/media/media_support.h"

using namespace media_test;

namespace {

class ImageLifetime : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(headless_platform());
        eng::Files::instance().set_resource_root(VANTARIS_RESOURCES);
        cache.clear();
        scene = eng::make<eng::Scene>();
        eng::Director::instance().run_with_scene(scene);
        eng::Director::instance().frame(1.0f / 60);
    }
    void TearDown() override {
        cache.set_background_decoding(true);
        eng::Director::instance().reset();
        cache.clear();
    }
    void draw() { eng::Director::instance().draw_now(); }
    eng::TextureCache& cache = eng::TextureCache::instance();
    eng::Scene* scene = nullptr;
};

TEST_F(ImageLifetime, PixelsGoOnceUploadedAndComeBackForANewRenderer) {
    eng::Sprite* sprite = eng::make<eng::Sprite>(std::string("Applier.png"));
    ASSERT_TRUE(sprite && sprite->texture());
    scene->add_child(sprite);
    eng::Texture* t = sprite->texture();
    const int w = t->width(), h = t->height();
    ASSERT_TRUE(t->has_pixels());
    draw();
    EXPECT_NE(t->backend, nullptr);
    EXPECT_FALSE(t->has_pixels()) << "the renderer has its own copy";
    EXPECT_EQ(sprite->content_size(), eng::Size(float(w), float(h))) << "the size stays";

    // A new renderer uploads from scratch: the file is decoded again, the picture is the same.
    eng::platform_close();
    EXPECT_EQ(t->backend, nullptr);
    ASSERT_TRUE(headless_platform());
    sprite->set_position(384, 512);
    draw();
    EXPECT_NE(t->backend, nullptr);
    EXPECT_FALSE(t->has_pixels());

    // A picture the game reads back keeps its pixels (only the cache's images give them up).
    auto* own = new eng::Texture(solid_image(4, 4, {1, 2, 3, 255}), "own");
    eng::Sprite* shown = eng::make<eng::Sprite>(own);
    own->release();
    scene->add_child(shown);
    draw();
    EXPECT_TRUE(own->has_pixels());
}

TEST_F(ImageLifetime, ImagesNobodyHoldsOrExpectsGo) {
    eng::Sprite* held = eng::make<eng::Sprite>(std::string("Applier.png"));
    scene->add_child(held);
    cache.get("Plate.png");
    cache.get("Shower.png");
    cache.expect({"Shower.png"});  // lets Plate.png go at once
    EXPECT_EQ(cache.held().images, 2u);
    cache.trim();
    EXPECT_EQ(cache.held().images, 2u) << "held by a sprite, or expected";

    held->remove_from_parent();
    eng::AutoreleasePool::instance().drain();
    cache.expect({});
    EXPECT_EQ(cache.held().images, 0u);
    EXPECT_NE(cache.get("Applier.png"), nullptr) << "decoded again when asked for";
}

// The decoder ahead can be stepped between frames instead of running on a thread (the browser build):
// each step decodes one image, get() then finds it decoded, and what is no longer expected is dropped.
TEST_F(ImageLifetime, DecodingAheadStepsInSlices) {
    cache.set_background_decoding(false);
    cache.expect({"Plate.png", "Shower.png", "Towel.png", "no such image.png"});
    int steps = 0;
    while (cache.decode_step()) ++steps;
    EXPECT_EQ(steps, 4) << "one image a step; a missing file gives nothing (get() reports it)";
    const eng::CacheHeld decoded = cache.held();
    EXPECT_EQ(decoded.images, 3u);
    EXPECT_GT(decoded.pixel_bytes, 0u);
    EXPECT_EQ(decoded.uploaded_bytes, 0u);

    cache.expect({"Plate.png"});
    EXPECT_EQ(cache.held().images, 1u) << "decoded images no longer expected are dropped";
    eng::Texture* plate = cache.get("Plate.png");
    ASSERT_TRUE(plate);
    EXPECT_TRUE(plate->has_pixels());
    EXPECT_FALSE(cache.decode_step()) << "nothing left to decode";

    // Drawn frames upload what was decoded ahead before anything shows it.
    cache.expect({"Plate.png", "Towel.png"});
    EXPECT_TRUE(cache.decode_step());
    eng::Director::instance().set_draw_every_frame(true);
    eng::Director::instance().frame(1.0f / 60);
    eng::Texture* towel = cache.get("Towel.png");
    ASSERT_TRUE(towel);
    EXPECT_NE(towel->backend, nullptr);
    EXPECT_FALSE(towel->has_pixels());
}

// A screen is built in one frame and shown in the next: the frame that builds it uploads what it
// draws, so the frame that switches to it creates no textures.
TEST_F(ImageLifetime, TheFrameThatBuildsAScreenUploadsWhatItDraws) {
    eng::Director& director = eng::Director::instance();
    director.set_draw_every_frame(true);
    eng::Scene* next = nullptr;
    eng::Texture* shown = nullptr;
    scene->schedule_named(
        "build",
        [&](float) {
            next = eng::make<eng::Scene>();
            eng::Sprite* sprite = eng::make<eng::Sprite>(std::string("Towel.png"));
            ASSERT_TRUE(sprite);
            shown = sprite->texture();
            next->add_child(sprite);
            director.replace_scene(next);
        },
        0, 0);
    director.frame(1.0f / 60);
    ASSERT_TRUE(shown);
    EXPECT_EQ(director.running_scene(), scene) << "shown in the next frame";
    EXPECT_NE(shown->backend, nullptr) << "uploaded in the frame that built it";
    director.frame(1.0f / 60);
    EXPECT_EQ(director.running_scene(), next);
}

}  // namespace
