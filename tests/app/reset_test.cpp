// One process, many games: after Services::reset() (and the game's reset_globals()) a screen played
// again in the same process writes the very trace it wrote the first time, byte for byte, and the
// trace that the program writes when it plays the screen as a new process. Some assets are missing,
// so the once-per-process log lines (images, fonts, particle lists) must come back after a reset too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/screens.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/texture.h"
#include "engine/core/trace.h"
#include "engine/sdl/platform.h"
#include "host/program.h"
#include "host/script.h"
#include "state/globals.h"
#include "tests/support/headless.h"

namespace {

namespace fs = std::filesystem;

struct Visit {
    const char* start;
    const char* script;
};

// A short session of each screen that taps what a player taps first (sounds, effects, timers).
const Visit kVisits[] = {
    {"loading", "wait 10.5\nframes 2\ndump\n"},
    {"description", "wait 1\ndump\n"},
    {"menu", "wait 1.5\ntap-node play_button\nwait 1\ndump\n"},
    {"levels", "frames 2\ntap 400 600\nwait 1.5\ndump\n"},
    {"spa", "wait 1\ndrag 140 220 380 650 1\nwait 1.5\ndump\n"},
    {"makeup", "wait 1\ntap 100 60\nwait 1\ntap 715 500\nwait 1\ndump\n"},
    {"dressup", "wait 1\ntap 70 820\nwait 1.2\ntap 715 500\nwait 1.2\ndump\n"},
    {"photo", "wait 0.5\ntap-node bg_change_button\nwait 1\ntap-node bg_change_button\nwait 1\ndump\n"},
};

/// The built resources without the particle lists, the font and a few images and sounds: each is
/// reported once per process (a sound only where one is played).
class Resources {
public:
    Resources() {
        const std::string missing[] = {"fonts", "play_btn.mp3", "click.mp3", "Background-2.png",
                                       "Background-3.png"};
        for (const auto& entry : fs::directory_iterator(VANTARIS_RESOURCES)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".plist" ||
                std::find(std::begin(missing), std::end(missing), name) != std::end(missing))
                continue;
            fs::create_symlink(entry.path(), fs::path(dir_.path()) / name);
        }
    }
    const std::string& path() const { return dir_.path(); }

private:
    headless::TempDir dir_;
};

/// How play_here() launched the game: its steps (1 launched at once) and the images it had to decode
/// on demand.
struct Launched {
    int steps = 0;
    size_t decoded_on_demand = 0;
};

/// Plays `visit` in this process on a fresh data folder at `data`, from a reset engine; the trace.
/// `sliced`: launched a step at a time, as the browser does between its animation frames.
std::string play_here(const Visit& visit, const std::string& resources, const std::string& data,
                      bool sliced = false, Launched* launched = nullptr) {
    eng::Services::get().reset();
    reset_globals();
    fs::remove_all(data);
    std::FILE* trace = std::tmpfile();
    eng::Trace::set_output(trace);
    eng::set_log_to_stderr(false);
    host::Options options;
    options.headless = true;
    options.start = visit.start;
    options.resources = resources;
    options.data_dir = data;
    set_first_screen(find_screen(visit.start));
    host::prepare_services(options, data);
    host::Session session(options);
    std::string text;
    Launched how{.steps = 1};
    bool ok = false;
    if (sliced) {
        eng::TextureCache::instance().set_background_decoding(false);  // as in the browser: no threads
        host::Launch launch(session, true);
        for (how.steps = 0; launch.step();) ++how.steps;
        ok = launch.ok();
    } else {
        ok = host::launch_game(session);
    }
    how.decoded_on_demand = eng::TextureCache::instance().held().decoded_on_demand;
    if (launched) *launched = how;
    if (ok) {
        host::run_headless(session, host::parse_script(visit.script, "visit.vts"), "visit.vts");
        eng::Trace::set_output(nullptr);
        std::rewind(trace);
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, trace)) > 0;) text.append(buf, n);
    }
    eng::platform_close();
    eng::Trace::set_output(nullptr);
    std::fclose(trace);
    return text;
}

/// "" when the traces are the same bytes, else their first differing line.
std::string difference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    size_t start = 0, line = 1;
    while (start < a.size() && start < b.size()) {
        const size_t end_a = a.find('\n', start), end_b = b.find('\n', start);
        if (end_a != end_b || a.compare(start, end_a - start, b, start, end_b - start) != 0) break;
        start = end_a + 1;
        ++line;
    }
    auto at = [&](const std::string& t) {
        return start < t.size() ? t.substr(start, t.find('\n', start) - start) : "(end)";
    };
    return "line " + std::to_string(line) + ":\n  " + at(a) + "\n  " + at(b);
}

TEST(Reset, EveryScreenPlaysTheSameTraceAgainAfterAReset) {
    const Resources resources;
    const headless::TempDir work;
    const std::string data = work.file("data");
    for (const Visit& visit : kVisits) {
        SCOPED_TRACE(visit.start);
        const std::string first = play_here(visit, resources.path(), data);
        const std::string again = play_here(visit, resources.path(), data);
        ASSERT_NE(first.find("\"type\":\"tree\""), std::string::npos) << "the visit ran to its dump";
        EXPECT_EQ(difference(first, again), "");

        // And a new process playing the same visit writes the same.
        fs::remove_all(data);
        const std::string script = work.file("visit.vts"), trace = work.file("trace.jsonl");
        headless::write_file(script, visit.script);
        const headless::Run run =
            headless::run_args({"--headless", "--script", script, "--trace", trace, "--start", visit.start,
                                "--resources", resources.path(), "--data-dir", data});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        EXPECT_EQ(difference(first, headless::read_file(trace)), "") << "not what a new process writes";
    }
    eng::Services::get().reset();
    reset_globals();
}

// The browser launches in short steps between its animation frames: the game must not see the
// difference. The same trace as a launch at once, every first image decoded ahead of the screen.
TEST(Reset, ALaunchInStepsPlaysTheSameTraceAsALaunchAtOnce) {
    const Resources resources;
    const headless::TempDir work;
    const std::string data = work.file("data");
    for (const Visit& visit : {kVisits[0], kVisits[2]}) {
        SCOPED_TRACE(visit.start);
        Launched at_once, in_steps;
        const std::string whole = play_here(visit, resources.path(), data, false, &at_once);
        const std::string sliced = play_here(visit, resources.path(), data, true, &in_steps);
        ASSERT_NE(whole.find("\"type\":\"tree\""), std::string::npos) << "the visit ran to its dump";
        EXPECT_EQ(difference(whole, sliced), "");
        set_first_screen(find_screen(visit.start));
        EXPECT_GT(in_steps.steps, int(first_screen_images().size())) << "an image a step, and more";
        EXPECT_EQ(in_steps.decoded_on_demand, at_once.decoded_on_demand)
            << "no first image left for the screen";
    }
    eng::Services::get().reset();
    reset_globals();
}

}  // namespace
