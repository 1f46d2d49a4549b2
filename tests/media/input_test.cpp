// The window backend's input: a window (on SDL's off-screen video driver, so no display is needed)
// turns mouse presses into touches through the view's one conversion, Escape into the back key, and
// a close request into the end of the loop.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <utility>

#include "engine/core/events.h"
#include "engine/core/layer.h"
#include "engine/sdl/backends.h"
#include "tests/media/media_support.h"

using namespace media_test;

namespace {

// Feeds synthetic SDL events through the real path: a test pushes them into SDL's queue,
// eng::platform_pump() drains the queue, and one director frame runs before the results are read.
// The fixture builds the receiving scene, whose layer records released key codes and whose touch
// handlers append locations to the fixture's vectors. World points span 768 x 1024 with y up,
// while the window is half that size with y down, so expected numbers differ from pushed ones. The
// tests address the window by SDL id 1.
class KeyLayer : public eng::Layer {
public:
    std::vector<int> keys;
    void on_key_released(int code) override { keys.push_back(code); }
};

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        eng::set_log_to_stderr(false);
        // SDL reads SDL_VIDEODRIVER when its video subsystem starts, so a platform left open by an
        // earlier test has to close before the variable is set.
        eng::platform_close();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        eng::PlatformOptions o;
        o.frame = {768, 1024};
        o.zoom = 0.5f;  // the window is 384 x 512 desktop pixels
        o.mute = true;
        ASSERT_TRUE(eng::platform_open(o));
        auto* view = new eng::RenderView("test", {768, 1024});
        // The design size equals the frame, so show_all adds no borders until a test resizes the
        // window.
        view->set_design_resolution(768, 1024, eng::ResolutionPolicy::show_all);
        eng::Director::instance().set_view(view);
        scene = eng::make<eng::Scene>();
        layer = eng::make<KeyLayer>();
        layer->set_keyboard_enabled(true);
        scene->add_child(layer);
        eng::TouchHandlers h;
        h.began = [this](eng::Touch& t) {
            began.push_back(t.location);
            return true;
        };
        h.ended = [this](eng::Touch& t) { ended.push_back(t.location); };
        layer->set_touch_handlers(std::move(h));
        eng::Director::instance().run_with_scene(scene);
        eng::Director::instance().frame(1.0f / 60);
    }
    void TearDown() override {
        // The reset comes first so the director lets go of the platform's renderer before the
        // platform closes.
        eng::Director::instance().reset();
        eng::platform_close();
        unsetenv("SDL_VIDEODRIVER");
    }
    // Coordinates are window pixels from the top-left corner. SDL_PushEvent copies the event, so
    // the local may go out of scope.
    static void push_mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = 1;
        SDL_PushEvent(&e);
    }
    static void push(Uint32 type, SDL_Keycode key = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    eng::Scene* scene = nullptr;
    KeyLayer* layer = nullptr;
    std::vector<eng::Vec2> began, ended;
};

TEST_F(WindowInput, MouseBecomesATouchInWorldPoints) {
    push_mouse(SDL_MOUSEBUTTONDOWN, 96, 128);  // a quarter in from the top-left of the window
    push_mouse(SDL_MOUSEBUTTONUP, 192, 512);   // the bottom edge, in the middle
    ASSERT_TRUE(eng::platform_pump());
    eng::Director::instance().frame(1.0f / 60);
    ASSERT_EQ(began.size(), 1u);
    // At zoom 0.5, x is 96 / 0.5 = 192 and y is 1024 - 128 / 0.5 = 768.
    EXPECT_FLOAT_EQ(began[0].x, 192);
    EXPECT_FLOAT_EQ(began[0].y, 768);  // y up: a quarter down from the top of 1024
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FLOAT_EQ(ended[0].x, 384);
    EXPECT_FLOAT_EQ(ended[0].y, 0);
}

TEST_F(WindowInput, ResizedWindowLetterboxesTheSameFrame) {
    // The frame still fits at scale 0.5, 384 pixels wide, which leaves (768 - 384) / 2 = 192 on
    // either side; hence the 192 added to x below.
    SDL_SetWindowSize(SDL_GetWindowFromID(1), 768, 512);  // wider: borders left and right
    push_mouse(SDL_MOUSEBUTTONDOWN, 192 + 96, 128);
    push_mouse(SDL_MOUSEBUTTONUP, 192 + 96, 128);
    ASSERT_TRUE(eng::platform_pump());
    eng::Director::instance().frame(1.0f / 60);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_FLOAT_EQ(began[0].x, 192);
    EXPECT_FLOAT_EQ(began[0].y, 768);
    EXPECT_EQ(eng::Director::instance().window_size(), eng::Size(768, 1024)) << "the design resolution stays";
}

TEST_F(WindowInput, EscapeIsTheBackKeyAndClosingEndsTheLoop) {
    push(SDL_KEYUP, SDLK_ESCAPE);
    push(SDL_KEYUP, SDLK_a);
    push(SDL_KEYUP, SDLK_AC_BACK);
    ASSERT_TRUE(eng::platform_pump());
    eng::Director::instance().frame(1.0f / 60);
    // Both back keys arrive as the same code, and the letter between them leaves no entry.
    EXPECT_EQ(layer->keys, (std::vector<int>{eng::kKeyBack, eng::kKeyBack}));
    push(SDL_QUIT);
    EXPECT_FALSE(eng::platform_pump()) << "a close request ends the program at once";
}

/// A pixel of what the window shows, x and y from its top-left corner, read from the window's own
/// pixels: through SDL's renderer when that draws, else through GL.
eng::Color4B window_pixel(int x, int y) {
    uint8_t c[4] = {};
    if (SDL_Renderer* r = SDL_GetRenderer(SDL_GetWindowFromID(1))) {
        SDL_Rect one{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, c, 4), 0) << SDL_GetError();
    } else {
        using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
        using BindFramebuffer = void (*)(unsigned, unsigned);
        auto bind = reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(SDL_GetWindowFromID(1), &w, &h);
        bind(0x8D40 /* GL_FRAMEBUFFER */, 0);
        read(x, h - 1 - y, 1, 1, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, c);
    }
    return {c[0], c[1], c[2], c[3]};
}

// The frame in the window. (SDL's off-screen driver keeps a window's GL surface at its first size, so the
// letterbox of a resized window is seen only on a real display.)
TEST_F(WindowInput, WindowShowsTheDrawnFrame) {
    auto* fill = eng::make<eng::LayerColor>(eng::Color4B{0, 255, 0, 255}, eng::Size{768, 1024});
    scene->add_child(fill, -1);
    ASSERT_TRUE(eng::platform_pump());
    eng::Director::instance().request_draw();
    eng::Director::instance().frame(1.0f / 60);
    // SDL's renderer copies its frame into the window when presenting; the GL renderer has drawn it
    // there already (read before the swap: the back buffer's pixels are undefined after it).
    const bool gl = eng::platform_gl_renderer() != nullptr;
    if (!gl) eng::platform_present();
    for (const auto& [x, y] : {std::pair{192, 256}, std::pair{1, 1}, std::pair{382, 510}}) {
        const eng::Color4B c = window_pixel(x, y);
        EXPECT_GT(c.g, 200) << x << ", " << y;
        EXPECT_LT(c.r, 40) << x << ", " << y;
    }
    if (gl) eng::platform_present();
}

}  // namespace
