// Window mode's --record FILE: the player's session written as a headless script, so that what
// happened in the window replays headless with the same trace. The header comment names the command
// line that replays it (seed, frame, first screen, view scale) and the store the session began with.
//
// A script line with input runs one frame and delivers one event, so while recording the window
// hands the game at most one event a frame (InputPacer): held-back events follow in the next frames,
// and moves of a touch that pile up in one frame are merged into the latest.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/events.h"
#include "host/options.h"

namespace host {

/// Input waiting for its frame: a ring, so steady frames allocate nothing.
class InputPacer {
public:
    /// False when the ring is full (the event is dropped; it cannot happen at a human's pace).
    bool push(const eng::InputEvent& e);
    /// The event for this frame, moves of the same touch that follow it merged; false when none waits.
    bool next(eng::InputEvent& out);

private:
    std::array<eng::InputEvent, 1024> ring_{};
    size_t head_ = 0, size_ = 0;
};

class Recorder {
public:
    /// Opens `path` and writes the header; `error` says why when it cannot.
    bool open(const std::string& path, const Options& options, uint64_t seed, std::string& error);
    bool active() const { return file_ != nullptr; }

    /// The frame about to run delivers `e`: its script line is written. Touches are rewritten to the
    /// point the script names (the script holds world points, shortest round-trip form), so that the
    /// window and the replay hand the game the same numbers.
    void input(eng::InputEvent& e);
    /// The frame about to run delivers nothing.
    void idle_frame();
    /// The host went to the background / came back, between two frames.
    void background(bool to_background);
    /// The exit dialog of the frame that is running was answered yes (the script answers it alike).
    void exit_answered_yes();
    /// Writes the frames left and closes the file.
    void close();

private:
    void line(const std::string& text);
    void flush_idle();

    std::FILE* file_ = nullptr;
    uint64_t idle_ = 0;        // frames run since the last line, not yet written
    long frame_line_at_ = -1;  // where the line of the running frame begins, for the exit answer
    std::string frame_line_;   // that line
};

/// The frame point (pixels, y down) at which a script's world point arrives, as the headless driver
/// delivers it.
eng::Vec2 script_point_to_view(eng::Vec2 world);

}  // namespace host
