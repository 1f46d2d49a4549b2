// Sprites and image buttons: sizes from their images, image swaps, missing files, the drawn quad.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/menu.h"
#include "engine/core/render.h"
#include "engine/core/sprite.h"
#include "tests/engine/stage.h"

namespace {

using eng::Vec2;
namespace fs = std::filesystem;

/// A resource folder with a few plain images, installed as the resource root.
class Images : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name gives test processes that run side by side separate folders,
        // so one cannot delete the other's images.
        dir_ = fs::temp_directory_path() / ("e1b-sprites-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        write("wide.png", 40, 20);
        write("tall.png", 10, 30);
        // The old root has to be read before it is replaced, since TearDown puts it back for later
        // tests.
        old_root_ = eng::Files::instance().resource_root();
        eng::Files::instance().set_resource_root(dir_.string());
        // Clearing here and again in TearDown keeps a texture cached by one test from answering
        // for a file of the same name in another.
        eng::TextureCache::instance().clear();
    }
    void TearDown() override {
        eng::TextureCache::instance().clear();
        eng::Files::instance().set_resource_root(old_root_);
        fs::remove_all(dir_);
    }
    void write(const char* name, int w, int h) {
        eng::Image img;
        img.width = w;
        img.height = h;
        // Filling all bytes with 255 gives opaque white; wide.png takes 40 * 20 * 4 = 3200 bytes.
        // The cast comes first so that the product is worked out in size_t, not int.
        img.rgba.assign(size_t(w) * h * 4, 255);
        // A fatal assertion leaves only this helper, so SetUp runs on, but GoogleTest then skips
        // the test body.
        ASSERT_TRUE(eng::encode_png_file((dir_ / name).string(), img));
    }

private:
    fs::path dir_;
    std::string old_root_;
};

/// Keeps the vertices it is given.
class KeepingRenderer : public eng::Renderer {
public:
    std::vector<eng::Vertex> vertices;
    void begin_frame(const eng::Affine&, eng::Color4B) override {}
    void draw_triangles(eng::Texture*, eng::Blend, const eng::Vertex* v, int n) override {
        // Copies add up over calls and frames, so a test that counts vertices needs a fresh
        // renderer for each case.
        vertices.insert(vertices.end(), v, v + n);
    }
    void end_frame() override {}
    void begin_target(int, int, eng::Color4B) override {}
    eng::Image end_target() override { return {}; }
    eng::Image read_frame() override { return {}; }
    eng::Size surface_size() const override { return {768, 1024}; }
};

TEST_F(Images, SizeComesFromTheImage) {
    eng::Sprite* s = eng::make<eng::Sprite>(std::string("wide.png"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->content_size(), eng::Size(40, 20));
    EXPECT_EQ(s->anchor(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->image(), "wide.png");
}

TEST_F(Images, ReplacingTheImageKeepsPlacementAndTakesTheNewSize) {
    eng::Sprite* s = eng::make<eng::Sprite>(std::string("wide.png"));
    s->set_position(100, 200);
    // The two scales differ, so a swap that mixed up the axes would show as well as one that reset
    // them.
    s->set_scale(2, 3);
    s->set_anchor({0, 1});
    s->set_flipped_y(true);
    s->set_image("tall.png");
    EXPECT_EQ(s->content_size(), eng::Size(10, 30));
    EXPECT_EQ(s->position(), Vec2(100, 200));
    EXPECT_EQ(s->scale_x(), 2);
    EXPECT_EQ(s->scale_y(), 3);
    EXPECT_EQ(s->anchor(), Vec2(0, 1));
    EXPECT_TRUE(s->flipped_y());
    EXPECT_EQ(s->image(), "tall.png");
}

TEST_F(Images, AMissingImageGivesAnEmptySpriteAndOneLogLine) {
    eng::Director::instance().reset();
    // The log line is expected here, so it is kept off stderr and caught through the trace in a
    // temporary file.
    eng::set_log_to_stderr(false);
    std::FILE* out = std::tmpfile();
    eng::Trace::set_output(out);
    eng::Sprite* a = eng::make<eng::Sprite>(std::string("nowhere.png"));
    eng::Sprite* b = eng::make<eng::Sprite>(std::string("wide.png"));
    // This sprite had a picture first: the failed swap must drop the old texture and its 40 x 20
    // size, not keep them.
    b->set_image("nowhere.png");
    // Both global settings are put back before the first ASSERT, which would leave the test on
    // failure and keep them changed for the tests after it.
    eng::Trace::set_output(nullptr);
    eng::set_log_to_stderr(true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->content_size(), eng::Size());
    EXPECT_EQ(b->content_size(), eng::Size());
    EXPECT_EQ(b->texture(), nullptr);

    std::rewind(out);
    std::vector<std::string> lines;
    for (char buf[512]; std::fgets(buf, sizeof buf, out);) lines.emplace_back(buf);
    std::fclose(out);
    // Two loads failed, one in the constructor and one in set_image, yet the shared file name is
    // reported a single time.
    ASSERT_EQ(lines.size(), 1u) << "once per file";
    EXPECT_NE(lines[0].find("nowhere.png"), std::string::npos) << lines[0];

    KeepingRenderer r;
    eng::RenderContext ctx(&r);
    a->draw(ctx, eng::Affine::identity());
    // Without the flush the list could be empty just because a batch was still waiting, and the
    // check below would prove nothing.
    ctx.flush();
    EXPECT_TRUE(r.vertices.empty());
}

struct QuadCase {
    const char* what;
    bool flip_x, flip_y;
    // Unflipped, u runs from 0 at the left to 1 at the right and v from 0 at the top to 1 at the
    // bottom, so a flip turns that corner's 0 into 1.
    float u_left, v_top;  ///< texture coordinates at the top-left corner
};

const QuadCase kQuads[] = {
    {"plain", false, false, 0, 0},
    {"flipped across", true, false, 1, 0},
    {"flipped upside down", false, true, 0, 1},
};

TEST_F(Images, DrawsOneQuadAroundItsAnchor) {
    for (const QuadCase& c : kQuads) {
        SCOPED_TRACE(c.what);
        eng::Sprite* s = eng::make<eng::Sprite>(std::string("wide.png"));
        s->set_position(100, 200);
        s->set_opacity(128);
        s->set_flipped_x(c.flip_x);
        s->set_flipped_y(c.flip_y);
        KeepingRenderer r;
        eng::RenderContext ctx(&r);
        // The sprite has no parent, so its own node_to_parent is the whole transform; it brings in
        // the position (100, 200).
        s->draw(ctx, s->node_to_parent());
        ctx.flush();
        ASSERT_EQ(r.vertices.size(), 6u);
        // The box starts inside out, so the first vertex replaces all four limits.
        float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
        for (const eng::Vertex& v : r.vertices) {
            min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
            min_y = std::min(min_y, v.y), max_y = std::max(max_y, v.y);
            EXPECT_EQ(v.a, 128);
            // World y points up, so the top edge is the larger y: 200 + 20 / 2 = 210, and the left
            // edge is 100 - 40 / 2 = 80. These values are exact in a float, so == is enough.
            if (v.x == 80 && v.y == 210) {  // top-left corner
                EXPECT_EQ(v.u, c.u_left);
                EXPECT_EQ(v.v, c.v_top);
            }
        }
        EXPECT_EQ(min_x, 80);
        EXPECT_EQ(max_x, 120);
        EXPECT_EQ(min_y, 190);
        EXPECT_EQ(max_y, 210);
    }
}

TEST_F(Images, ButtonsShowTheirSelectedImageWhilePressed) {
    stage::Stage stage;
    int fired = 0;
    eng::MenuItemImage* item = eng::make<eng::MenuItemImage>(std::string("wide.png"), std::string("tall.png"),
                                                             [&](eng::Node*) { ++fired; });
    EXPECT_EQ(item->content_size(), eng::Size(40, 20)) << "the normal image's size";
    eng::Menu* menu = eng::make<eng::Menu>(item);
    menu->set_position(300, 400);
    stage.scene()->add_child(menu);
    EXPECT_EQ(item->shown_image(), "wide.png");
    // The button covers x 280 to 320 and y 390 to 410, so this point lies one unit inside its top
    // right corner. down() also runs a frame, so the press has been handled when it returns.
    stage.down({319, 409});  // inside the 40 x 20 normal image centred on (300, 400)
    EXPECT_EQ(item->shown_image(), "tall.png");
    EXPECT_TRUE(item->selected_sprite()->visible());
    EXPECT_FALSE(item->normal_sprite()->visible());
    stage.up({319, 409});
    EXPECT_EQ(item->shown_image(), "wide.png");
    EXPECT_EQ(fired, 1);

    item->set_normal_image("tall.png");
    EXPECT_EQ(item->content_size(), eng::Size(10, 30));
    // The new 10 x 30 box covers x 295 to 305 and y 385 to 415. The tap's y still fits but x 319
    // does not, so the count stays at 1.
    stage.tap({319, 409});  // now outside the narrower button
    EXPECT_EQ(fired, 1);
}

TEST_F(Images, ButtonsFadeWithTheirMenu) {
    eng::MenuItemImage* item =
        eng::make<eng::MenuItemImage>(std::string("wide.png"), std::string("tall.png"), [](eng::Node*) {});
    eng::Menu* menu = eng::make<eng::Menu>(item);
    // The menu's opacity passes through the item to both pictures, so pressing a faded button does
    // not make it jump back to full strength.
    menu->set_opacity(100);
    EXPECT_EQ(item->opacity(), 100);
    EXPECT_EQ(item->normal_sprite()->opacity(), 100);
    EXPECT_EQ(item->selected_sprite()->opacity(), 100);
}

}  // namespace
