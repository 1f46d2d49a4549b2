// Heap allocations counted on the thread that runs the frames, by this program's own operator new
// (linked into bench_playthrough only). A frame's allocations are those of this program's code (game,
// engine, host); the GL driver's own (the software rasteriser compiles a shader the first time a
// drawing state appears) are told apart by their call stacks, taken for every allocation of a frame
// without input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace playthrough {

/// Allocations made on this thread so far.
uint64_t allocations();
/// Finds the GL driver's code (once the display is open), so its allocations can be told apart.
void find_driver_code();
/// A frame begins: with `classify`, every allocation's stack tells the driver's from ours.
void begin_frame(bool classify);
void end_frame();
/// How many of this frame's allocations the GL driver made.
uint64_t driver_allocations();
/// Prints the kept stacks of our own allocations (at most `left`); returns how many were printed.
int print_stacks(int left, size_t frame, const char* screen, const char* why);

}  // namespace playthrough
