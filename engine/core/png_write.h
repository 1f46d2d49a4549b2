// Our PNG writer, on zlib alone: 8-bit RGBA, no interlace. The rows are cut into bands, each filtered
// and deflated on a thread of its own, and the pieces joined into one zlib stream, so a saved photo
// encodes in the frame that waits for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace eng {

/// How the rows of an image to be written lie in its buffer: top row first (as Image keeps them), or
/// bottom row first (a render target's picture), so that a writer needs no flipped copy.
enum class RowOrder { top_first, bottom_first };

/// What to write: `width` x `height` RGBA8 pixels, not premultiplied, rows `width * 4` bytes apart.
struct PngPixels {
    int width = 0, height = 0;
    const uint8_t* rgba = nullptr;
    RowOrder order = RowOrder::top_first;
};

/// Encodes `pixels` as PNG bytes into `out` (replaced). `threads`: the number of bands, each encoded
/// on one of at most 8 threads; 0 picks it from the size (always 1 where the engine has no threads);
/// more than the rows gives one band a row. False, and `out` empty, on bad input: a null buffer, a
/// side of 0 or less, rows longer than 16 million pixels, or more pixels than memory can hold.
bool encode_png(const PngPixels& pixels, std::vector<uint8_t>& out, int threads = 0);
/// Writes `pixels` as PNG to `f`; false on bad input (as encode_png) or when a write fails.
bool write_png(std::FILE* f, const PngPixels& pixels, int threads = 0);

}  // namespace eng
