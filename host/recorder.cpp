// The session recorder and the input pacer of window mode's --record.
#include "host/recorder.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/core/director.h"
#include "engine/core/store.h"
#include "engine/core/trace.h"

#ifndef VANTARIS_VERSION
// Has to be a string literal, because Recorder::open joins it to the neighbouring literals.
#define VANTARIS_VERSION "dev"
#endif

namespace host {

// The free slot lies size_ places after head_, wrapped: with head_ 1020 and size_ 10 the event
// goes to slot 1030 % 1024 = 6.
bool InputPacer::push(const eng::InputEvent& e) {
    if (size_ == ring_.size()) return false;
    ring_[(head_ + size_++) % ring_.size()] = e;
    return true;
}

// With move A, move B and up waiting for one touch, the first call returns move B and the second
// returns up.
bool InputPacer::next(eng::InputEvent& out) {
    if (size_ == 0) return false;
    out = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --size_;
    // Only directly following moves are merged; any other event, or another touch's move, ends the
    // loop, so the order of events is kept.
    while (out.kind == eng::InputKind::touch_moved && size_ > 0) {
        const eng::InputEvent& later = ring_[head_];
        if (later.kind != eng::InputKind::touch_moved || later.id != out.id) break;
        out = later;
        head_ = (head_ + 1) % ring_.size();
        --size_;
    }
    return true;
}

// The transform yields y counted upwards, so it is flipped: in a frame 1024 high, 1000 becomes 24.
// Without a view the point comes back unchanged.
eng::Vec2 script_point_to_view(eng::Vec2 world) {
    const eng::RenderView* v = eng::Director::instance().view();
    if (!v) return world;
    const eng::Vec2 frame_up = v->world_to_frame().apply(world);
    return {frame_up.x, v->frame_size().height - frame_up.y};
}

namespace {

/// The shortest text that reads back as exactly `v` (the script reader uses strtof).
std::string number(float v) {
    char buf[32];
    return std::string(buf, eng::shortest_form(buf, v));
}

std::string frame_text(eng::Size s) {
    return std::to_string(static_cast<int>(s.width)) + "x" + std::to_string(static_cast<int>(s.height));
}

}  // namespace

// Must run after the store is opened and before the launch, since the header lists the store as
// the session finds it. The header lines begin with #, which parse_script skips.
bool Recorder::open(const std::string& path, const Options& o, uint64_t seed, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the record to " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string store;
    for (const auto& [key, value] : eng::Store::instance().entries())
        store += (store.empty() ? "" : ", ") + key + " " + std::to_string(value);
    line("# A session played in the window of vantaris " VANTARIS_VERSION ". It replays headless with:");
    line("#   vantaris --headless --seed " + std::to_string(seed) + " --frame " + frame_text(o.frame) +
         " --start " + o.start + " --view-scale " + number(o.view_scale) + " --script " + path);
    line("# on a data folder whose store holds what this one held at the start: " +
         (store.empty() ? std::string("nothing (a first run)") : store) + ".");
    return true;
}

// Needs an open file; callers check file_ first.
void Recorder::line(const std::string& text) {
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);  // a session that ends in a crash keeps everything up to its last frame
}

// Three idle frames become one "frames 3". It has to run before any other line is written, or the
// waiting would land after the event it preceded.
void Recorder::flush_idle() {
    if (idle_ > 0) line("frames " + std::to_string(idle_));
    idle_ = 0;
}

void Recorder::input(eng::InputEvent& e) {
    if (!file_) return;
    flush_idle();
    // Taken after the flush, so it marks the start of this frame's own line and not of the idle
    // count before it.
    frame_line_at_ = std::ftell(file_);
    if (e.kind == eng::InputKind::key_released) {
        // Other keys are not recorded, but their frame still ran, so it is counted to keep the
        // replay in step.
        frame_line_ = e.key == eng::kKeyBack ? "key back" : "frames 1";
    } else if (e.id != 0) {
        // A script has one touch, the mouse's; a touch screen's fingers cannot be written down.
        frame_line_ = "frames 1";
        line("# a finger's touch here is not in the script");
        // Moved past the remark, so that exit_answered_yes rewrites only the frame line.
        frame_line_at_ = std::ftell(file_);
    } else {
        const eng::Vec2 world = eng::Director::instance().view_to_world(e.view);
        const char* op = e.kind == eng::InputKind::touch_began   ? "down"
                         : e.kind == eng::InputKind::touch_moved ? "move"
                                                                 : "up";
        frame_line_ = std::string(op) + " " + number(world.x) + " " + number(world.y);
        e.view = script_point_to_view(world);
    }
    line(frame_line_);
}

void Recorder::idle_frame() {
    ++idle_;
    // Marks the running frame as having no line yet; it exists only in idle_.
    frame_line_at_ = -1;
}

void Recorder::background(bool to_background) {
    if (!file_) return;
    flush_idle();
    frame_line_at_ = -1;
    line(to_background ? "background" : "foreground");
}

// Call it while the frame last announced by input or idle_frame is still running. The two branches
// cover a frame whose line is already written and one that is only counted.
void Recorder::exit_answered_yes() {
    if (!file_) return;
    if (frame_line_at_ >= 0) {
        // The answer must come before the line of the frame in which the dialog was asked.
        std::fseek(file_, frame_line_at_, SEEK_SET);
        // These two lines together are longer than the one they overwrite, so nothing of the old
        // text remains behind them.
        line("host exit yes");
        line(frame_line_);
    } else {
        // With idle_ at 5 this writes "frames 4", then the answer, and leaves 1 for the running
        // frame. idle_ is unsigned and must be at least 1 here.
        --idle_;  // the running frame, idle until now
        flush_idle();
        line("host exit yes");
        idle_ = 1;
    }
}

void Recorder::close() {
    if (!file_) return;
    flush_idle();
    std::fclose(file_);
    // Makes a second close, and any later input or background call, do nothing.
    file_ = nullptr;
}

}  // namespace host
