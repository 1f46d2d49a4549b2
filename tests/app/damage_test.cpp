// Drawing only what changed never leaves a stale pixel: every screen of the game played headless with
// the window's damage tracking on, and every frame's picture compared pixel by pixel with the same frame
// drawn whole. Three times: on the frame's own surface (drawn inside its damage over the last picture),
// as into a window whose back buffer is scribbled over at each swap (drawn inside its damage into the
// kept frame and copied to the window, or drawn whole into the window), and as into a window whose back
// buffer keeps its picture and shows only the rectangles handed to it (drawn inside its damage straight
// into the window, only that shown: what the screen shows is compared). The sessions cross scene
// switches, go to the background and back, and take a screenshot in the middle of small changes.
#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/screens.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/sdl/backends.h"
#include "engine/sdl/gl_renderer.h"
#include "engine/sdl/platform.h"
#include "host/program.h"
#include "host/script.h"
#include "state/globals.h"
#include "tests/support/headless.h"

namespace {

struct Visit {
    const char* start;
    const char* script;
};

// Each screen's first taps and drags (as the reset test plays them), with idle stretches where nothing
// changes, a scene switch, the background and back, and a screenshot during a praise (SHOT: its file).
const Visit kVisits[] = {
    {"loading", "wait 10.5\nframes 2\n"},
    {"description", "wait 1\n"},
    {"menu", "wait 1.5\nbackground\nwait 0.5\nforeground\nwait 0.5\ntap-node play_button\nwait 1\n"},
    {"levels", "frames 2\ntap 400 600\nwait 1.5\n"},
    {"spa", "wait 1\ndrag 140 220 380 650 1\nwait 1.5\n"},
    {"makeup", "wait 1\ntap 100 60\nwait 1\ntap 715 500\nwait 0.3\nscreenshot SHOT\nwait 1\n"},
    {"dressup", "wait 1\ntap 70 820\nwait 1.2\ntap 715 500\nwait 1.2\n"},
    {"photo", "wait 0.5\ntap-node bg_change_button\nwait 1\ntap-node bg_change_button\nwait 1\n"},
};

enum class Surface { frame, window, window_keeping_its_picture };

class Damage : public testing::TestWithParam<Surface> {};

TEST_P(Damage, FramesDrawnInsideTheirDamageMatchWholeRedraws) {
    const bool window = GetParam() != Surface::frame;
    const bool keeps = GetParam() == Surface::window_keeping_its_picture;
    const headless::TempDir work;
    eng::GlRenderer::DamageStats total;
    for (const Visit& visit : kVisits) {
        SCOPED_TRACE(visit.start);
        eng::Services::get().reset();
        reset_globals();
        eng::set_log_to_stderr(false);
        const std::string script = work.file(std::string(visit.start) + ".vts");
        std::string text = visit.script;
        if (const size_t at = text.find("SHOT"); at != std::string::npos)
            text.replace(at, 4, work.file("shot.png"));
        headless::write_file(script, text);
        host::StartedProgram p = host::start_program(
            {"--headless", "--draw-every-frame", "--script", script, "--start", visit.start, "--resources",
             VANTARIS_RESOURCES, "--data-dir", work.file(std::string("data-") + visit.start)});
        ASSERT_LT(p.code, 0) << "the program started";
        eng::GlRenderer* gl = eng::platform_gl_renderer();
        if (!gl) {
            eng::platform_close();
            GTEST_SKIP() << "no GL context for the engine's renderer here";
        }
        gl->set_window_stand_in(window, keeps);
        ASSERT_EQ(gl->draws_to_window(), window);
        ASSERT_EQ(gl->window_keeps_picture(), keeps);
        gl->set_damage_tracking(true);
        gl->set_damage_check(true);
        EXPECT_EQ(host::run_headless(*p.session, p.script, script), 0);
        const eng::GlRenderer::DamageStats& s = gl->damage_stats();
        EXPECT_EQ(s.mismatches, 0u) << "frames whose damage left a stale pixel";
        total.unchanged += s.unchanged;
        total.partial += s.partial;
        total.whole += s.whole;
        eng::platform_close();
    }
    eng::Services::get().reset();
    reset_globals();
    // The check saw every kind of frame: unchanged ones, small changes and whole redraws.
    EXPECT_GT(total.unchanged, 0u);
    EXPECT_GT(total.partial, 0u);
    EXPECT_GT(total.whole, 0u);
    std::printf("%s: frames %llu unchanged, %llu redrawn inside their damage, %llu whole\n",
                keeps    ? "window keeping its picture"
                : window ? "window"
                         : "frame surface",
                (unsigned long long)total.unchanged, (unsigned long long)total.partial,
                (unsigned long long)total.whole);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, Damage,
                         testing::Values(Surface::frame, Surface::window,
                                         Surface::window_keeping_its_picture),
                         [](const testing::TestParamInfo<Surface>& p) {
                             return p.param == Surface::frame    ? "FrameSurface"
                                    : p.param == Surface::window ? "Window"
                                                                 : "WindowKeepingItsPicture";
                         });

}  // namespace
