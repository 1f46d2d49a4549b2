// Drawing headless: transforms, z-order, opacity and flips read back at chosen pixels; the image
// cache; labels; render targets and their queued saves.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/core/files.h"
#include "engine/core/label.h"
#include "engine/core/layer.h"
#include "engine/core/render.h"
#include "engine/core/render_target.h"
#include "engine/core/sprite.h"
#include "engine/sdl/backends.h"
#include "engine/sdl/gl_renderer.h"
#include "tests/media/media_support.h"

using namespace media_test;

namespace {

constexpr eng::Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

/// A 40 x 20 image: left half red, right half blue.
eng::Image two_halves() {
    eng::Image img = solid_image(40, 20, kBlue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) std::memcpy(&img.rgba[(size_t(y) * 40 + x) * 4], &kRed, 4);
    return img;
}

bool near(eng::Color4B a, eng::Color4B b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        if (open_platform) {
            ASSERT_TRUE(headless_platform());
        }
        eng::Director::instance().set_renderer(eng::platform_renderer());
        eng::Files::instance().set_resource_root(VANTARIS_RESOURCES);
        eng::Files::instance().set_writable_dir(dir.path());
        scene = eng::make<eng::Scene>();
        eng::Director::instance().run_with_scene(scene);
        eng::Director::instance().frame(1.0f / 60);
    }
    void TearDown() override { eng::Director::instance().reset(); }

    /// Draws the running scene and reads it back (rows top first, y down).
    eng::Image shot() {
        EXPECT_TRUE(eng::platform_screenshot(dir.file("shot.png")));
        eng::Image img;
        EXPECT_TRUE(eng::decode_png_file(dir.file("shot.png"), img));
        return img;
    }
    /// The pixel at world point (x, y) on the 768 x 1024 frame.
    static eng::Color4B at(const eng::Image& img, int x, int y) { return pixel(img, x, 1024 - 1 - y); }

    eng::Sprite* halves_sprite() {
        texture = eng::Ptr<eng::Texture>(new eng::Texture(two_halves(), "halves"));
        texture->release();
        return eng::make<eng::Sprite>(texture.get());
    }

    headless::TempDir dir;
    eng::Scene* scene = nullptr;
    eng::Ptr<eng::Texture> texture;
    bool open_platform = true;  ///< false: a subclass opened a platform of its own
};

TEST_F(Drawing, RotatedScaledSpriteLandsWhereItsTransformSays) {
    eng::Sprite* s = halves_sprite();
    s->set_position(300, 400);
    s->set_scale(2, 3);
    s->set_rotation(90);  // clockwise: the image's left (red) half turns to the top
    scene->add_child(s);
    const eng::Image img = shot();
    ASSERT_EQ(img.width, 768);
    ASSERT_EQ(img.height, 1024);
    // Width 40 x 2 becomes the vertical extent 360..440, height 20 x 3 the horizontal 270..330.
    const struct {
        int x, y;
        eng::Color4B want;
    } probes[] = {
        {300, 430, kRed},           {320, 430, kRed},           {280, 370, kBlue},          {300, 365, kBlue},
        {300, 450, {0, 0, 0, 255}}, {340, 400, {0, 0, 0, 255}}, {260, 400, {0, 0, 0, 255}},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(near(at(img, p.x, p.y), p.want))
            << "at " << p.x << "," << p.y << ": " << at(img, p.x, p.y);
}

// A benchmark's frame waits by reading one pixel: the one read_frame() has at that place (rows from
// the top), the frame's corners included, and nothing outside it.
TEST_F(Drawing, OnePixelReadIsTheFramesPixelThere) {
    eng::GlRenderer* gl = eng::platform_gl_renderer();
    if (!gl) GTEST_SKIP() << "SDL's renderer draws here";
    eng::Sprite* s = halves_sprite();
    s->set_position(20, 1024 - 10);  // the frame's top left corner: red left of x 20, blue right of it
    scene->add_child(s);
    shot();
    const eng::Image frame = gl->read_frame();
    ASSERT_EQ(frame.width, 768);
    EXPECT_TRUE(near(pixel(frame, 0, 0), kRed)) << pixel(frame, 0, 0);
    EXPECT_TRUE(near(pixel(frame, 39, 0), kBlue)) << pixel(frame, 39, 0);
    const int probes[][2] = {{0, 0},   {39, 0},   {10, 19},    {10, 20},
                             {767, 0}, {0, 1023}, {767, 1023}, {384, 512}};
    for (const auto& p : probes) {
        const eng::Color4B got = gl->read_pixel(p[0], p[1]), want = pixel(frame, p[0], p[1]);
        EXPECT_TRUE(got == want) << "at " << p[0] << "," << p[1] << ": " << got << ", the frame has " << want;
    }
    for (const auto& p : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{768, 0}, std::pair{0, 1024}})
        EXPECT_TRUE(gl->read_pixel(p.first, p.second) == (eng::Color4B{0, 0, 0, 0}))
            << p.first << "," << p.second;
}

TEST_F(Drawing, ZOrderOpacityAndFlipsCompose) {
    auto* back = eng::make<eng::LayerColor>(eng::Color4B{255, 255, 255, 255}, eng::Size{200, 200});
    auto* front = eng::make<eng::LayerColor>(eng::Color4B{0, 0, 0, 255}, eng::Size{100, 100});
    front->set_position(50, 50);
    front->set_opacity(128);
    scene->add_child(front, 2);
    scene->add_child(back, 1);  // added later, drawn first: z decides
    eng::Sprite* flipped = halves_sprite();
    flipped->set_position(500, 500);
    flipped->set_flipped_x(true);  // red half on the right now
    scene->add_child(flipped);
    eng::Sprite* upside = halves_sprite();
    upside->set_position(500, 700);
    upside->set_rotation(90);
    upside->set_flipped_y(true);  // rows swapped: halves still left/right before turning
    scene->add_child(upside);

    const eng::Image img = shot();
    EXPECT_TRUE(near(at(img, 20, 20), {255, 255, 255, 255})) << at(img, 20, 20);
    EXPECT_TRUE(near(at(img, 100, 100), {127, 127, 127, 255}, 3)) << at(img, 100, 100);
    EXPECT_TRUE(near(at(img, 510, 500), kRed)) << at(img, 510, 500);
    EXPECT_TRUE(near(at(img, 490, 500), kBlue)) << at(img, 490, 500);
    EXPECT_TRUE(near(at(img, 500, 710), kRed)) << at(img, 500, 710);
}

TEST_F(Drawing, ShowAllViewLetterboxesTheDesignArea) {
    auto* view = new eng::RenderView("test", {768, 1024});
    view->set_design_resolution(768, 512, eng::ResolutionPolicy::show_all);
    eng::Director::instance().set_view(view);
    auto* fill = eng::make<eng::LayerColor>(kGreen, eng::Size{768, 512});
    scene->add_child(fill);
    const eng::Image img = shot();
    EXPECT_TRUE(near(at(img, 384, 512), kGreen)) << at(img, 384, 512);
    EXPECT_TRUE(near(at(img, 384, 100), {0, 0, 0, 255})) << "border below: " << at(img, 384, 100);
    EXPECT_TRUE(near(at(img, 384, 900), {0, 0, 0, 255})) << "border above: " << at(img, 384, 900);
}

TEST_F(Drawing, ImageCacheLoadsOnceAndMissingImagesGiveEmptySprites) {
    TraceCapture trace;
    eng::Texture* a = eng::TextureCache::instance().get("Applier.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(eng::TextureCache::instance().get("Applier.png"), a);
    auto* s1 = eng::make<eng::Sprite>(std::string("no such image.png"));
    auto* s2 = eng::make<eng::Sprite>(std::string("no such image.png"));
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->content_size(), eng::Size());
    scene->add_child(s1);
    scene->add_child(s2);
    shot();
    const std::vector<std::string> logs = trace.logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("no such image.png"), std::string::npos) << logs[0];
}

// What the background decoder finishes is uploaded in the time drawn frames leave, before any sprite
// shows it; frames that draw nothing upload nothing.
TEST_F(Drawing, DecodedImagesAreUploadedAheadInDrawnFramesOnly) {
    TraceCapture trace;
    eng::TextureCache& cache = eng::TextureCache::instance();
    eng::Director& d = eng::Director::instance();
    cache.clear();
    cache.prefetch({"Background-1.png", "Background-2.png", "Background-3.png"});
    auto frames = [&d](int n) {
        for (int i = 0; i < n; ++i) {
            d.frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    frames(60);  // decoded meanwhile, but nothing drawn
    eng::Texture* first = cache.get("Background-1.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->backend, nullptr);

    d.set_draw_every_frame(true);
    frames(60);
    d.set_draw_every_frame(false);
    for (const char* name : {"Background-2.png", "Background-3.png"}) {
        eng::Texture* t = cache.get(name);
        ASSERT_TRUE(t) << name;
        EXPECT_NE(t->backend, nullptr) << name << " was not uploaded ahead";
        EXPECT_EQ(cache.get(name), t);
    }
    EXPECT_TRUE(trace.logs().empty());
    cache.clear();
}

TEST_F(Drawing, LabelsRasteriseTheirText) {
    auto* label = eng::make<eng::Label>("Hello", "fonts/Marker Felt.ttf", 40.0f);
    ASSERT_TRUE(label);
    EXPECT_GT(label->content_size().width, 40);
    EXPECT_GT(label->content_size().height, 20);
    label->set_position(384, 512);
    label->set_text_color({255, 255, 0});
    scene->add_child(label);
    const eng::Image img = shot();
    int lit = 0;
    for (int y = 480; y < 544; ++y)
        for (int x = 300; x < 468; ++x)
            lit += at(img, x, y).r > 128 && at(img, x, y).g > 128 && at(img, x, y).b < 60;
    EXPECT_GT(lit, 100) << "yellow text pixels around the label's centre";

    TraceCapture trace;
    auto* bad = eng::make<eng::Label>("x", "fonts/none.ttf", 20.0f);
    auto* again = eng::make<eng::Label>("y", "fonts/none.ttf", 20.0f);
    ASSERT_TRUE(bad && again);
    EXPECT_EQ(bad->content_size(), eng::Size());
    EXPECT_EQ(trace.logs().size(), 1u);
}

TEST_F(Drawing, LabelTextIsAlignedInItsBox) {
    // A 300 x 150 box with its bottom-left corner at (200, 300); where do the text's pixels fall?
    const struct {
        eng::TextAlign h;
        eng::TextVAlign v;
        bool left, bottom;  // which edges the text hugs
    } cases[] = {
        {eng::TextAlign::left, eng::TextVAlign::top, true, false},
        {eng::TextAlign::right, eng::TextVAlign::bottom, false, true},
    };
    for (const auto& c : cases) {
        scene->remove_all_children();
        auto* label =
            eng::make<eng::Label>("Ab\nAb", "fonts/Marker Felt.ttf", 30.0f, eng::Size{300, 150}, c.h, c.v);
        label->set_anchor({0, 0});
        label->set_position(200, 300);
        scene->add_child(label);
        EXPECT_EQ(label->content_size(), eng::Size(300, 150));
        const eng::Image img = shot();
        int min_x = 9999, max_x = -1, min_y = 9999, max_y = -1;
        for (int y = 300; y < 450; ++y)
            for (int x = 200; x < 500; ++x)
                if (at(img, x, y).r > 128) {
                    min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                    min_y = std::min(min_y, y), max_y = std::max(max_y, y);
                }
        ASSERT_GE(max_x, 0) << "no text drawn";
        EXPECT_EQ(min_x < 230, c.left) << "text spans x " << min_x << ".." << max_x;
        EXPECT_EQ(max_x > 470, !c.left) << "text spans x " << min_x << ".." << max_x;
        EXPECT_EQ(min_y < 320, c.bottom) << "text spans y " << min_y << ".." << max_y;
        EXPECT_EQ(max_y > 430, !c.bottom) << "text spans y " << min_y << ".." << max_y;
        EXPECT_GT(max_y - min_y, 45) << "two lines";
    }
}

TEST_F(Drawing, RenderTargetSavesAValidPngAfterTheFrame) {
    TraceCapture trace;
    // Held: the frame below drains the pool, and nothing else keeps the target.
    eng::Ptr<eng::RenderTarget> target = eng::make<eng::RenderTarget>(64, 32);
    ASSERT_TRUE(target);
    auto* band = eng::make<eng::LayerColor>(kGreen, eng::Size{64, 8});
    scene->add_child(band);
    target->begin();
    target->visit(band);
    target->end();
    target->save_png("pic.png");
    EXPECT_FALSE(std::filesystem::exists(dir.file("pic.png"))) << "queued, not written at once";
    eng::Director::instance().frame(1.0f / 60);
    eng::wait_for_pending_saves();

    eng::Image saved;
    ASSERT_TRUE(eng::decode_png_file(dir.file("pic.png"), saved));
    EXPECT_EQ(saved.width, 64);
    EXPECT_EQ(saved.height, 32);
    EXPECT_TRUE(near(pixel(saved, 10, 31), kGreen)) << "bottom row: " << pixel(saved, 10, 31);
    EXPECT_EQ(pixel(saved, 10, 0).a, 0) << "the rest stays transparent";
    // The picture itself is kept bottom row first, so a sprite showing it flips it.
    EXPECT_TRUE(near(pixel(target->texture()->image(), 10, 0), kGreen));
    EXPECT_TRUE(target->sprite()->flipped_y());

    const std::vector<headless::Json> events = trace.events();
    int files = 0;
    for (const headless::Json& e : events)
        if (e["type"].str() == "file") {
            ++files;
            EXPECT_EQ(e["path"].str(), "pic.png");
        }
    EXPECT_EQ(files, 1);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(Drawing, RedrawingAPictureBeingSavedKeepsEachSaveWhole) {
    eng::Ptr<eng::RenderTarget> target = eng::make<eng::RenderTarget>(512, 512);
    const eng::Color4B colors[] = {kGreen, kRed, kBlue};
    const char* files[] = {"a.png", "b.png", "c.png"};
    for (int i = 0; i < 3; ++i) {
        auto* fill = eng::make<eng::LayerColor>(colors[i], eng::Size{512, 512});
        target->begin();
        target->visit(fill);
        target->end();  // waits while the previous save still reads the pixels
        target->save_png(files[i]);
        eng::Director::instance().frame(1.0f / 60);  // hands the picture to the worker; no waiting here
    }
    eng::wait_for_pending_saves();
    for (int i = 0; i < 3; ++i) {
        eng::Image saved;
        ASSERT_TRUE(eng::decode_png_file(dir.file(files[i]), saved)) << files[i];
        EXPECT_TRUE(near(pixel(saved, 0, 0), colors[i]) && near(pixel(saved, 511, 511), colors[i]))
            << files[i] << ": " << pixel(saved, 0, 0) << " " << pixel(saved, 511, 511);
    }
}

// The save starts encoding at once, but the file is the picture as the frame leaves it: drawn again
// after save_png() in the same frame, the later drawing is what is saved.
TEST_F(Drawing, APictureDrawnAgainInTheFrameThatSavedItIsSavedAsTheFrameLeavesIt) {
    eng::Ptr<eng::RenderTarget> target = eng::make<eng::RenderTarget>(512, 512);
    auto draw = [&](eng::Color4B c) {
        auto* fill = eng::make<eng::LayerColor>(c, eng::Size{512, 512});
        target->begin();
        target->visit(fill);
        target->end();
    };
    draw(kGreen);
    target->save_png("pic.png");
    draw(kRed);
    EXPECT_FALSE(std::filesystem::exists(dir.file("pic.png"))) << "in place only once the frame is drawn";
    eng::Director::instance().frame(1.0f / 60);
    eng::wait_for_pending_saves();
    eng::Image saved;
    ASSERT_TRUE(eng::decode_png_file(dir.file("pic.png"), saved));
    EXPECT_TRUE(near(pixel(saved, 0, 0), kRed) && near(pixel(saved, 511, 511), kRed))
        << pixel(saved, 0, 0) << " " << pixel(saved, 511, 511);
}

TEST_F(Drawing, FailedPictureSaveIsLoggedNotReportedAsWritten) {
    std::filesystem::create_directory(dir.file("pic.png"));  // a folder where the file should go
    TraceCapture trace;
    auto* target = eng::make<eng::RenderTarget>(16, 16);
    target->begin();
    target->end();
    target->save_png("pic.png");
    eng::Director::instance().frame(1.0f / 60);
    eng::wait_for_pending_saves();
    EXPECT_EQ(trace.count("file"), 0u);
    EXPECT_EQ(trace.logs().size(), 1u);
}

}  // namespace

namespace {

/// The platform on the software renderer, the last resort when no GL context can be had.
class SoftwareDrawing : public Drawing {
protected:
    void SetUp() override {
        eng::PlatformOptions o;
        o.headless = true;
        o.renderer = "software";
        ASSERT_TRUE(eng::platform_open(o));
        ASSERT_EQ(eng::platform_renderer_name(), "software");
        open_platform = false;
        Drawing::SetUp();
    }
    void TearDown() override {
        Drawing::TearDown();
        eng::platform_close();
    }
};

TEST_F(SoftwareDrawing, LargeRotatedQuadsDrawInTheFallbackRenderer) {
    eng::Sprite* s = halves_sprite();
    s->set_position(384, 512);
    s->set_scale(40, 80);  // 1600 x 1600 points, far beyond the frame
    s->set_rotation(30);
    scene->add_child(s);
    const eng::Image img = shot();
    // The halves meet along a line through the centre, turned 30 degrees clockwise from vertical.
    EXPECT_TRUE(near(at(img, 384 - 100, 512 + 100), kRed)) << at(img, 284, 612);
    EXPECT_TRUE(near(at(img, 384 + 100, 512 - 100), kBlue)) << at(img, 484, 412);
    EXPECT_TRUE(near(at(img, 5, 5), kBlue) || near(at(img, 5, 5), kRed))
        << "covers the corners: " << at(img, 5, 5);
}

}  // namespace

namespace {

/// The window's damage tracking on the headless surface, each frame checked against a whole redraw.
class DamageDrawing : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        gl = eng::platform_gl_renderer();
        if (!gl) GTEST_SKIP() << "SDL's renderer draws here";
        gl->set_damage_tracking(true);
        gl->set_damage_check(true);
        eng::Director::instance().set_draw_every_frame(true);
    }
    void TearDown() override {
        if (gl) {
            gl->set_damage_check(false);
            gl->set_damage_tracking(false);
        }
        Drawing::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance().frame(1.0f / 60);
    }
    eng::GlRenderer* gl = nullptr;
};

// A small sprite crossing a still background, fading, hidden, shown and re-imaged: each frame redraws
// only around it, its old place included, and no pixel differs from a whole redraw.
TEST_F(DamageDrawing, SmallChangesRedrawOnlyTheirBoxAndLeaveNoStalePixel) {
    scene->add_child(eng::make<eng::LayerColor>(eng::Color4B{30, 60, 90, 255}, eng::Size{768, 1024}), -1);
    eng::Sprite* s = halves_sprite();
    s->set_position(100, 100);
    s->set_scale(3);
    scene->add_child(s);
    frames(2);
    const eng::GlRenderer::DamageStats before = gl->damage_stats();
    frames(3);
    EXPECT_EQ(gl->damage_stats().unchanged, before.unchanged + 3) << "a still frame draws nothing";
    const std::function<void(int)> changes[] = {
        [s](int i) { s->set_position(100 + 37.5f * float(i), 100 + 11.25f * float(i)); },
        [s](int i) { s->set_opacity(uint8_t(255 - 40 * i)); },
        [s](int i) { s->set_visible(i % 2 == 1); },  // ends shown
        [s](int i) { s->set_rotation(float(i) * 30); },
        [s](int i) {
            if (i != 2) return;
            eng::Ptr<eng::Texture> bar(new eng::Texture(solid_image(8, 40, {250, 0, 0, 255}), "bar"));
            bar->release();
            s->set_texture(bar.get());
        },
    };
    for (const auto& change : changes) {
        for (int i = 1; i <= 5; ++i) {
            change(i);
            frames(1);
        }
    }
    const eng::GlRenderer::DamageStats& after = gl->damage_stats();
    EXPECT_EQ(after.mismatches, 0u);
    EXPECT_GE(after.partial, before.partial + 20) << "small changes redraw their box only";
    // A screenshot in the middle of them shows the latest picture.
    s->set_position(600, 900);
    const eng::Image img = shot();
    EXPECT_TRUE(near(at(img, 100, 100), {30, 60, 90, 255})) << "the sprite's first place is background again";
    EXPECT_EQ(gl->damage_stats().mismatches, 0u);
}

// In a window a sprite drawn texel for pixel is sampled at its nearest texel (a software driver copies
// that far faster); anywhere just off that it is filtered as always. Each placement, through a window
// stand-in, matches a whole filtered redraw pixel for pixel, the red-blue edge included.
TEST_F(DamageDrawing, NearestSamplingOnlyWhereTexelsMeetPixelsOneForOne) {
    gl->set_window_stand_in(true);
    ASSERT_TRUE(gl->draws_to_window());
    scene->add_child(eng::make<eng::LayerColor>(eng::Color4B{30, 60, 90, 255}, eng::Size{768, 1024}), -1);
    eng::Sprite* s = halves_sprite();
    scene->add_child(s);
    const std::function<void()> places[] = {
        [s] { s->set_position(100, 100); },  // one for one
        [s] { s->set_position(100.5f, 100); },
        [s] { s->set_position(100, 100.25f); },
        [s] { s->set_position(300, 300); },  // one for one again, and then not quite
        [s] { s->set_scale(1.001f); },
        [s] { s->set_scale_x(-1); },  // flipped: one for one
        [s] {
            s->set_scale(1);
            s->set_rotation(180);
        },
        [s] { s->set_rotation(0.5f); },
        [s] {
            s->set_rotation(0);
            s->set_scale(2);
        },
    };
    for (const auto& place : places) {
        place();
        frames(2);
    }
    EXPECT_EQ(gl->damage_stats().mismatches, 0u);
    gl->set_window_stand_in(false);
}

}  // namespace

namespace {

// A lost context (the browser's): every GL object is dropped and made again, the images are uploaded
// anew from their pixels (or their files), and the next frame draws as before.
TEST_F(Drawing, LostDeviceIsMadeAgainAndDrawsTheSame) {
    eng::GlRenderer* gl = eng::platform_gl_renderer();
    if (!gl) GTEST_SKIP() << "SDL's renderer draws here";
    eng::Sprite* s = halves_sprite();
    s->set_position(384, 512);
    s->set_scale(10);
    scene->add_child(s);
    const eng::Image before = shot();
    gl->lose_device();
    EXPECT_EQ(texture->backend, nullptr) << "the upload went with the device";
    ASSERT_TRUE(gl->restore_device());
    const eng::Image after = shot();
    EXPECT_TRUE(near(at(after, 384 - 100, 512), kRed)) << at(after, 284, 512);
    EXPECT_TRUE(near(at(after, 384 + 100, 512), kBlue)) << at(after, 484, 512);
    EXPECT_EQ(before.rgba, after.rgba);
}

// As in the browser: a picture's pixels are read back in a later frame, behind a fence (copied out in
// the first frame that finds the GPU past the read, or after a cap) or plainly in the second frame
// after it is drawn. A save made meanwhile, or the picture drawn again, reads them at once; a device
// lost before the read owes nothing, and the next picture is read again.
TEST_F(Drawing, PicturesReadInALaterFrameAreWholeWhenReadOrSaved) {
    eng::GlRenderer* gl = eng::platform_gl_renderer();
    if (!gl) GTEST_SKIP() << "SDL's renderer draws here";
    struct Later {
        eng::GlRenderer* gl;
        ~Later() {
            gl->set_read_pictures_later(false);
            gl->set_reads_behind_fences(true);
            eng::Director::instance().set_draw_every_frame(false);
        }
    } later{gl};
    gl->set_read_pictures_later(true);
    eng::Director::instance().set_draw_every_frame(true);  // as a played game's frames are drawn
    auto frame = [] { eng::Director::instance().frame(1.0f / 60); };
    for (const bool fenced : {true, false}) {
        gl->set_reads_behind_fences(fenced);
        // A context without fences (before GL ES 3 or desktop GL 3.2) reads plainly.
        if (fenced && !gl->reads_behind_fences()) continue;
        SCOPED_TRACE(fenced ? "behind a fence" : "plainly");
        // Taller than a band of rows copied out in a frame, and not a whole number of them.
        constexpr int kW = 64, kH = 600;
        eng::Ptr<eng::RenderTarget> target = eng::make<eng::RenderTarget>(kW, kH);
        const eng::Texture* picture = target->texture();
        auto draw = [&](eng::Color4B c) {
            auto* fill = eng::make<eng::LayerColor>(c, eng::Size{kW, kH});
            target->begin();
            target->visit(fill);
            target->end();
        };
        // Every band whole: its first and last rows.
        auto holds_in = [&](const eng::Image& img, eng::Color4B c) {
            for (int y : {0, 255, 256, 511, 512, kH - 1})
                if (!near(pixel(img, 0, y), c) || !near(pixel(img, kW - 1, y), c)) return false;
            return true;
        };
        auto holds = [&](eng::Color4B c) { return holds_in(picture->image(), c); };
        // The frames begun until the pixels are in: two plainly; behind a fence, a band of rows a
        // frame at least (the frame that drew the picture never copies them out), never more than
        // the cap.
        auto read_in = [&] {
            int frames = 0;
            while (gl->reading(picture) && frames < 1000) {
                frame();
                ++frames;
            }
            if (fenced)
                EXPECT_TRUE(frames >= 3 && frames <= 300) << frames;
            else
                EXPECT_EQ(frames, 2);
        };

        draw(kGreen);
        EXPECT_TRUE(gl->reading(picture));
        EXPECT_EQ(pixel(picture->image(), 0, 0).a, 0) << "not read in the frame that drew it";
        read_in();
        EXPECT_TRUE(holds(kGreen)) << pixel(picture->image(), 0, 0);

        draw(kRed);
        target->save_png("pic.png");
        frame();
        eng::wait_for_pending_saves();
        eng::Image saved;
        ASSERT_TRUE(eng::decode_png_file(dir.file("pic.png"), saved));
        EXPECT_TRUE(holds_in(saved, kRed)) << pixel(saved, 0, 0);
        std::filesystem::remove(dir.file("pic.png"));

        draw(kGreen);
        draw(kBlue);  // the green picture is read first, then the blue one is owed
        EXPECT_TRUE(gl->reading(picture));
        read_in();
        EXPECT_TRUE(holds(kBlue)) << pixel(picture->image(), 0, 0);

        draw(kGreen);
        gl->lose_device();
        EXPECT_FALSE(gl->reading(picture));
        EXPECT_TRUE(holds(kBlue)) << "the buffer keeps what it had";
        ASSERT_TRUE(gl->restore_device());
        draw(kRed);
        read_in();
        EXPECT_TRUE(holds(kRed)) << pixel(picture->image(), 0, 0);
    }
}

}  // namespace
