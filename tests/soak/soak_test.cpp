// The monkey: random taps, drags, back keys, waits and host events over every screen, seeded, in
// chunks (one ctest case per chunk, each in its own process). After every event the game must still
// hold together: at most one open category in makeup and dress-up, only the game's own keys and
// values in the store, a stored unlock never lost, and the input gate never off for more than
// 1.2 s. At the end of a chunk the whole trace must be well formed.
//
// A failure prints the seed and the event number; replay a chunk with
//     VANTARIS_SOAK_SEED=<seed> VANTARIS_SOAK_EVENTS=<n> ctest -R 'Soak.*Chunk/<k>$'
// A longer run: VANTARIS_SOAK_EVENTS=1000000 (events per chunk), or scripts/soak.sh EVENTS JOBS.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/screens.h"
#include "dressup/Dressup_playarea.h"
#include "engine/core/director.h"
#include "engine/core/files.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/core/store.h"
#include "engine/core/trace.h"
#include "engine/sdl/platform.h"
#include "host/program.h"
#include "host/script.h"
#include "makeup/Makeup_screen_playarea.h"
#include "state/globals.h"
#include "tests/soak/host_moods.h"
#include "tests/support/headless.h"

namespace {

constexpr int kChunks = 40;
constexpr long kEventsPerChunk = 25000;     // 40 x 25,000 = 1,000,000 events per CI run
constexpr uint64_t kMaxGateOffFrames = 72;  // 1.2 s

long events_per_chunk() {
    if (const char* v = std::getenv("VANTARIS_SOAK_EVENTS")) return std::max(1L, std::atol(v));
    return kEventsPerChunk;
}

/// A long run (scripts/soak.sh) runs chunk 0 in many processes, each with its own run number in
/// VANTARIS_SOAK_RUN; the run number stands for the chunk (seed, start screen, frame), so runs 0-39
/// are the CI's chunks and later runs go on with new seeds over every screen and frame.
int run_number(int chunk) {
    if (const char* v = std::getenv("VANTARIS_SOAK_RUN")) return std::max(0, std::atoi(v));
    return chunk;
}

uint64_t seed_for(int chunk) {
    if (const char* v = std::getenv("VANTARIS_SOAK_SEED")) return std::strtoull(v, nullptr, 10);
    return 20261223u + static_cast<uint64_t>(chunk) * 7919u;
}

/// The layer of the running scene (every screen is the only child of its scene).
eng::Node* running_layer() {
    eng::Scene* scene = eng::Director::instance().running_scene();
    if (!scene || scene->children().empty()) return nullptr;
    return scene->children().front();
}

/// The running screen's class and the frame, for failure messages.
std::string where() {
    const eng::Node* layer = running_layer();
    return std::string(" in ") + (layer ? layer->class_name() : "no scene") + " at frame " +
           std::to_string(eng::Director::instance().frame_number());
}

int open_flags(const eng::Node* layer) {
    if (auto* m = dynamic_cast<const Makeup_screen_playarea*>(layer))
        return (m->lens_open != 0) + (m->eyelash_open != 0) + (m->eyeshadow_open != 0) + (m->hair_open != 0) +
               (m->lips_open != 0) + (m->blusher_open != 0) + (m->earring_open != 0) +
               (m->necklace_open != 0);
    if (auto* d = dynamic_cast<const Dressup_playarea*>(layer))
        return (d->hair_open != 0) + (d->earring_open != 0) + (d->necklace_open != 0) + (d->dress_open != 0) +
               (d->bracelet_open != 0) + (d->shoes_open != 0);
    return 0;
}

/// Visible nodes whose world box has its middle on the screen: what a player can aim at.
void targets(const eng::Node* node, eng::Size world, std::vector<eng::Rect>& out) {
    if (!node || !node->visible()) return;
    const eng::Rect box = node->world_box();
    if (box.size.width > 0 && box.size.height > 0 && box.mid_x() > 0 && box.mid_x() < world.width &&
        box.mid_y() > 0 && box.mid_y() < world.height)
        out.push_back(box);
    for (const eng::Node* child : node->children()) targets(child, world, out);
}

class Monkey {
public:
    explicit Monkey(uint64_t seed) : rng_(seed), host_(seed) {}

    host::Command next() {
        host::Command c;
        world_ = eng::Director::instance().window_size();
        if (host_.next(c)) return c;
        if (in_background_) {  // the game's clock stops in the background: come back at once
            in_background_ = false;
            c.op = host::Op::foreground;
            return c;
        }
        const int roll = pick(0, 99);
        if (roll < 30) {
            c.op = host::Op::tap;
            std::vector<eng::Rect> boxes;
            targets(eng::Director::instance().running_scene(), world_, boxes);
            if (!boxes.empty()) {
                const eng::Rect& b = boxes[static_cast<size_t>(pick(0, static_cast<int>(boxes.size()) - 1))];
                c.num[0] = b.mid_x();
                c.num[1] = b.mid_y();
            } else {
                point(c.num);
            }
        } else if (roll < 50) {
            c.op = host::Op::tap;
            point(c.num);
        } else if (roll < 75) {
            c.op = host::Op::drag;
            point(c.num);
            point(c.num + 2);
            c.num[4] = static_cast<float>(pick(1, 30)) / 60.0f;
        } else if (roll < 79) {
            c.op = host::Op::key_back;
        } else if (roll < 90) {
            c.op = host::Op::frames;
            c.count = static_cast<uint64_t>(pick(1, 40));
        } else if (roll < 95) {
            c.op = host::Op::random;
            c.count = static_cast<uint64_t>(pick(0, 20));
        } else if (roll < 97) {
            c.op = host::Op::down;
            point(c.num);
        } else if (roll < 98) {
            c.op = host::Op::up;
            point(c.num);
        } else if (roll < 99) {
            c.op = host::Op::background;
            in_background_ = true;
        } else {
            c.op = host::Op::foreground;
        }
        return c;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    /// Anywhere on the screen, and a little off its edges.
    void point(float* xy) {
        xy[0] = static_cast<float>(pick(-20, static_cast<int>(world_.width) + 20));
        xy[1] = static_cast<float>(pick(-20, static_cast<int>(world_.height) + 20));
    }
    std::mt19937_64 rng_;
    soak::HostMoods host_;
    eng::Size world_{768, 1024};
    bool in_background_ = false;
};

/// The command as a script line, so the end of a failing run can be replayed by hand.
std::string script_line(const host::Command& c) {
    char buf[160];
    switch (c.op) {
        case host::Op::tap:
            std::snprintf(buf, sizeof buf, "tap %g %g", c.num[0], c.num[1]);
            break;
        case host::Op::down:
            std::snprintf(buf, sizeof buf, "down %g %g", c.num[0], c.num[1]);
            break;
        case host::Op::up:
            std::snprintf(buf, sizeof buf, "up %g %g", c.num[0], c.num[1]);
            break;
        case host::Op::drag:
            std::snprintf(buf, sizeof buf, "drag %g %g %g %g %g", c.num[0], c.num[1], c.num[2], c.num[3],
                          c.num[4]);
            break;
        case host::Op::key_back:
            return "key back";
        case host::Op::frames:
            std::snprintf(buf, sizeof buf, "frames %llu", static_cast<unsigned long long>(c.count));
            break;
        case host::Op::random:
            std::snprintf(buf, sizeof buf, "random %llu", static_cast<unsigned long long>(c.count));
            break;
        case host::Op::background:
            return "background";
        case host::Op::foreground:
            return "foreground";
        case host::Op::host_scale:
            return "host scale " + soak::scale_text(c.num[0]);
        case host::Op::host_lacks:
            return "host lacks " + c.text;
        default:
            return "# (other)";
    }
    return buf;
}

/// The last commands of the run, oldest first.
class History {
public:
    void add(const host::Command& c) {
        lines_[next_ % lines_.size()] = script_line(c);
        ++next_;
    }
    std::string text() const {
        std::string out = "last commands:\n";
        const size_t n = std::min(next_, lines_.size());
        for (size_t k = next_ - n; k < next_; ++k) out += "  " + lines_[k % lines_.size()] + "\n";
        return out;
    }

private:
    std::array<std::string, 24> lines_;
    size_t next_ = 0;
};

const std::set<std::string> kKeys = {"temp", "chack_lock_level"};

std::string check_store(bool& unlocked) {
    for (const auto& [key, value] : eng::Store::instance().entries()) {
        if (!kKeys.count(key)) return "the store holds a key the game never writes: " + key;
        if (key == "temp" && value != 1) return "\"temp\" holds " + std::to_string(value);
        if (key == "chack_lock_level" && value != 1 && value != 2)
            return "\"chack_lock_level\" holds " + std::to_string(value);
    }
    const int lock = eng::Store::instance().get_int("chack_lock_level");
    if (lock == 2) unlocked = true;
    if (unlocked && lock != 2) return "the unlock of level 3 was lost";
    return {};
}

/// Reads the trace as it grows: every line well formed, frames never going back, and the longest
/// time the input gate stayed off. State carries over from one batch of lines to the next.
class TraceChecker {
public:
    std::string check_file(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            ++lines_;
            std::string error;
            auto event = headless::Json::parse(line, &error);
            const std::string where = "trace line " + std::to_string(lines_);
            if (!event) return where + " is not JSON (" + error + "): " + line;
            if (!(*event)["frame"].is_number() || !(*event)["t"].is_number() || !(*event)["type"].is_string())
                return where + " lacks frame, t or type: " + line;
            const double frame = (*event)["frame"].num();
            if (frame < last_frame_) return where + " goes back in frames: " + line;
            last_frame_ = frame;
            if ((*event)["type"].str() != "input") continue;
            const bool on = (*event)["enabled"].boolean();
            if (!on && off_since_ < 0) off_since_ = frame;
            if (on && off_since_ >= 0) {
                longest_off_ = std::max(longest_off_, frame - off_since_);
                if (frame - off_since_ > static_cast<double>(kMaxGateOffFrames))
                    return "input was off from frame " + std::to_string(static_cast<long>(off_since_)) +
                           " to " + std::to_string(static_cast<long>(frame));
                off_since_ = -1;
            }
        }
        return {};
    }
    long lines() const { return lines_; }
    double longest_off() const { return longest_off_; }

private:
    long lines_ = 0;
    double last_frame_ = 0, off_since_ = -1, longest_off_ = 0;
};

class Soak : public testing::TestWithParam<int> {};

TEST_P(Soak, Chunk) {
    // Every chunk starts from the state of a new process, also when one process runs them all.
    eng::Services::get().reset();
    reset_globals();

    const int chunk = run_number(GetParam());
    const uint64_t seed = seed_for(chunk);
    const long events = events_per_chunk();
    const auto screens = screen_table();
    const ScreenEntry& start = screens[static_cast<size_t>(chunk) % screens.size()];
    const eng::Size frame = soak::frame_for(chunk, static_cast<int>(screens.size()));
    SCOPED_TRACE("seed " + std::to_string(seed) + ", start " + start.start_name + ", frame " +
                 std::to_string(static_cast<int>(frame.width)) + "x" +
                 std::to_string(static_cast<int>(frame.height)));

    headless::TempDir data;
    const std::string trace_path = data.file("trace.jsonl");
    std::FILE* trace = std::fopen(trace_path.c_str(), "w");
    ASSERT_TRUE(trace);
    eng::Trace::set_output(trace);
    eng::set_log_to_stderr(false);  // the trace has every line; millions on stderr help nobody
    set_first_screen(&start);
    eng::Files::instance().set_resource_root(VANTARIS_RESOURCES);
    eng::Files::instance().set_writable_dir(data.path());
    eng::Store::instance().open(data.file("vantaris.store"));
    eng::Random::instance().seed(seed);

    host::Options options;
    options.headless = true;
    options.data_dir = data.path();
    options.start = start.start_name;
    options.frame = frame;
    host::Session session(options);
    ASSERT_TRUE(host::launch_game(session));

    TraceChecker checker;
    // Checks the trace written so far and starts a fresh file, so a long chunk needs little disk.
    auto check_trace_batch = [&]() -> std::string {
        std::fflush(trace);
        std::fclose(trace);
        std::string bad = checker.check_file(trace_path);
        trace = std::fopen(trace_path.c_str(), "w");
        eng::Trace::set_output(trace);
        return bad;
    };

    Monkey monkey(seed);
    History history;
    bool unlocked = false;
    eng::EventDispatcher& gate = eng::Director::instance().dispatcher();
    uint64_t gate_off_since = 0;
    bool gate_off = false;
    for (long i = 0; i < events; ++i) {
        host::Script one;
        one.commands.push_back(monkey.next());
        history.add(one.commands.back());
        one.commands.back().line = static_cast<int>(i % 1000000) + 1;
        ASSERT_EQ(host::run_headless(session, one, "monkey"), 0)
            << "event " << i << " (seed " << seed << ") failed\n"
            << history.text();
        ASSERT_LE(open_flags(running_layer()), 1) << "event " << i << where() << " (seed " << seed << ")\n"
                                                  << history.text();
        const std::string store = check_store(unlocked);
        ASSERT_TRUE(store.empty()) << store << " at event " << i << where() << " (seed " << seed << ")\n"
                                   << history.text();
        const uint64_t now = eng::Director::instance().frame_number();
        if (!gate.enabled()) {
            if (!gate_off) gate_off_since = now;
            gate_off = true;
        } else {
            gate_off = false;
        }
        if (i % 2000 == 1999) {
            const std::string bad = check_trace_batch();
            ASSERT_TRUE(bad.empty()) << bad << " by event " << i << " (seed " << seed << ")\n"
                                     << history.text();
        }
        // Checked here only between events; the trace batches see every switch.
        ASSERT_FALSE(gate_off && now - gate_off_since > kMaxGateOffFrames + 90)
            << "input off since frame " << gate_off_since << " at event " << i << where() << " (seed " << seed
            << ")\n"
            << history.text();
    }
    eng::platform_close();
    const std::string bad = check_trace_batch();
    EXPECT_TRUE(bad.empty()) << bad << " (seed " << seed << ")\n" << history.text();
    EXPECT_GT(checker.lines(), 0) << "the trace is empty";
    eng::Trace::set_output(nullptr);
    std::fclose(trace);
    // One JSON line per chunk: scripts/soak.sh adds them up by name.
    std::printf(
        "{\"soak_chunk\": %d, \"events\": %ld, \"frames\": %llu, \"trace_lines\": %ld, "
        "\"input_off_frames\": %.0f, \"seed\": %llu, \"start\": \"%s\", \"frame\": [%.0f, %.0f]}\n",
        chunk, events, static_cast<unsigned long long>(eng::Director::instance().frame_number()),
        checker.lines(), checker.longest_off(), static_cast<unsigned long long>(seed), start.start_name,
        static_cast<double>(frame.width), static_cast<double>(frame.height));
}

INSTANTIATE_TEST_SUITE_P(Monkey, Soak, testing::Range(0, kChunks));

}  // namespace
