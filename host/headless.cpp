// The headless script runner: every command is queued as the window would queue it, and frames run
// with exactly 1/60 s each. The trace records what happens.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/sdl/platform.h"
#include "host/frame_driver.h"
#include "host/program.h"
#include "host/recorder.h"

namespace host {

namespace {

// frames_for() holds the same rate as its own 60.0, so the two must change together, or scripted
// seconds no longer match the time the frames advance.
constexpr float kFrameSeconds = 1.0f / 60;

// Rounds to the nearest frame: 0.5 s gives 30, 0.02 s (1.2) gives 1, and 0.008 s (0.48) gives
// none. The seconds must not be negative, since the count is unsigned.
uint64_t frames_for(float seconds) { return static_cast<uint64_t>(std::llround(seconds * 60.0)); }

// The scene is walked only when the event has a writer. With no scene running, "root" is written
// as null, so the key is there either way.
void dump_tree() {
    eng::TraceEvent event = eng::Trace::event("tree");
    if (eng::JsonWriter* w = event.writer()) {
        w->key("root");
        if (const eng::Scene* scene = eng::Director::instance().running_scene())
            scene->dump(*w);
        else
            w->null();
    }
    event.end();
}

// Two kinds of false meet here: from frame() and the touch helpers it means the host has ended the
// process, from execute() that the command failed. The end of the process reaches run() through
// ended_, which is why execute() can ignore what the helpers return.
class Runner {
public:
    Runner(Session& s, const std::string& file, FrameHook* hook)
        : session_(s),
          file_(file),
          driver_({.waits_for_saves = true}, [&s] { return s.desktop.exit_requested(); }) {
        // The question captures this Runner, so the destructor has to take it back before the
        // object goes, and copying is ruled out.
        s.desktop.set_exit_question([this] { return exit_answer_; });
        driver_.set_hook(hook);
    }
    ~Runner() { session_.desktop.set_exit_question(nullptr); }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    /// 0 at the end of the script or when the host ends the process; 2 for a failed command.
    int run(const Script& script) {
        for (const Command& c : script.commands) {
            if (!execute(c)) return 2;
            if (ended_) return 0;
        }
        return 0;
    }

private:
    /// One frame (`input`: a touch or the back key was queued for it); false once the host has ended
    /// the process in it. A picture saved in the frame is complete (and traced) before the next command.
    bool frame(bool input = false) {
        // The driver's frame runs first; the ended_ test then keeps the "exit" event to one per
        // run.
        if (!driver_.frame(kFrameSeconds, {.drawn = true, .input = input}) && !ended_) {
            trace_exit();
            ended_ = true;
        }
        return !ended_;
    }

    bool frames(uint64_t n) {
        for (uint64_t i = 0; i < n; ++i)
            if (!frame()) return false;
        return true;
    }

    /// Queues a touch at a world point as the window would deliver it (frame pixels, y down).
    void touch(eng::InputKind kind, float x, float y) {
        eng::InputEvent e{};
        e.kind = kind;
        // Every scripted touch has id 0, so down, move and up act on one and the same finger.
        e.id = 0;
        e.view = script_point_to_view({x, y});
        eng::Director::instance().queue_input(e);
    }

    bool touch_frame(eng::InputKind kind, float x, float y) {
        touch(kind, x, y);
        return frame(true);
    }

    bool tap(float x, float y) {
        // Two frames, one per touch event; if the process ends in the first, the second is neither
        // queued nor run.
        return touch_frame(eng::InputKind::touch_began, x, y) &&
               touch_frame(eng::InputKind::touch_ended, x, y);
    }

    bool drag(const float* n) {
        const eng::Vec2 from{n[0], n[1]}, to{n[2], n[3]};
        if (!touch_frame(eng::InputKind::touch_began, from.x, from.y)) return false;
        // A drag of 0.1 s makes 6 moves, 8 frames with the touch down and up. With 0 steps the
        // loop, and its division, is skipped and the touch is lifted at the end point.
        const uint64_t steps = frames_for(n[4]);
        for (uint64_t k = 1; k <= steps; ++k) {
            const float f = static_cast<float>(static_cast<double>(k) / static_cast<double>(steps));
            // Going from x 100 to 400 in 6 steps, k = 3 gives f = 0.5 and x = 250. The last step
            // takes the end point itself, so float rounding cannot leave the move beside it.
            const eng::Vec2 p = k == steps ? to : from + (to - from) * f;
            if (!touch_frame(eng::InputKind::touch_moved, p.x, p.y)) return false;
        }
        return touch_frame(eng::InputKind::touch_ended, to.x, to.y);
    }

    bool error(const Command& c, const std::string& what) {
        std::fprintf(stderr, "vantaris: %s:%d: %s\n", file_.c_str(), c.line, what.c_str());
        return false;
    }

    /// False when the command failed (the run stops with exit code 2).
    bool execute(const Command& c) {
        eng::Director& d = eng::Director::instance();
        switch (c.op) {
            case Op::wait:
                frames(frames_for(c.num[0]));
                break;
            case Op::frames:
                frames(c.count);
                break;
            case Op::down:
                touch_frame(eng::InputKind::touch_began, c.num[0], c.num[1]);
                break;
            case Op::move:
                touch_frame(eng::InputKind::touch_moved, c.num[0], c.num[1]);
                break;
            case Op::up:
                touch_frame(eng::InputKind::touch_ended, c.num[0], c.num[1]);
                break;
            case Op::tap:
                tap(c.num[0], c.num[1]);
                break;
            case Op::drag:
                drag(c.num);
                break;
            case Op::tap_node: {
                const eng::Node* node = find_named(d.running_scene(), c.text);
                if (!node) return error(c, "tap-node: no node named \"" + c.text + "\" in the running scene");
                // The box is read once, before any frame runs: both touches land on the same point
                // even if the first one moves the node, and the node pointer is not used
                // afterwards.
                const eng::Rect box = node->world_box();
                tap(box.mid_x(), box.mid_y());
                break;
            }
            case Op::key_back: {
                eng::InputEvent e{};
                e.kind = eng::InputKind::key_released;
                e.key = eng::kKeyBack;
                d.queue_input(e);
                frame(true);
                break;
            }
            case Op::host_scale:
                session_.desktop.set_view_scale(c.num[0]);
                break;
            case Op::host_lacks:
                session_.desktop.lack(c.text);
                break;
            case Op::host_exit:
                // Only stored here; the desktop host reads it through the question set in the
                // constructor, so the command must come before the frame that asks.
                exit_answer_ = c.yes;
                break;
            case Op::background:
                driver_.background(true);
                break;
            case Op::foreground:
                driver_.background(false);
                break;
            case Op::random:
                eng::Random::instance().push_scripted(static_cast<uint32_t>(c.count));
                break;
            case Op::dump:
                dump_tree();
                break;
            case Op::screenshot:
                // A failed screenshot is reported but does not fail the command, so the script
                // goes on and the exit code stays as it was.
                if (!eng::platform_screenshot(c.text))
                    std::fprintf(stderr, "vantaris: %s:%d: the screenshot %s could not be written\n",
                                 file_.c_str(), c.line, c.text.c_str());
                break;
        }
        return true;
    }

    Session& session_;
    // A reference, like session_: the caller's string must outlive the Runner.
    const std::string& file_;
    FrameDriver driver_;
    bool exit_answer_ = false;  // the exit dialog's answer until the script says otherwise
    bool ended_ = false;
};

}  // namespace

const eng::Node* find_named(const eng::Node* node, const std::string& name) {
    // Accepts null so that tap-node can pass the running scene unchecked; without a scene it ends
    // in the "no node named" error.
    if (!node) return nullptr;
    if (node->name() == name) return node;
    for (const eng::Node* child : node->children())
        if (const eng::Node* hit = find_named(child, name)) return hit;
    return nullptr;
}

int run_headless(Session& session, const Script& script, const std::string& file, FrameHook* hook) {
    Runner runner(session, file, hook);
    return runner.run(script);
}

}  // namespace host
