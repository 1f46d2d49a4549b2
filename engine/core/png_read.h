// Our own PNG reader on zlib's inflate, for the browser build: the page would otherwise download a
// whole PNG library for the one thing the engine asks of it (any PNG to RGBA8 pixels). The native
// build decodes with libpng; both give the same pixels for every image the game ships.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace eng {

struct Image;

struct PngLimits {
    uint32_t max_side = 0;
    uint64_t max_pixels = 0;
};

/// Decodes PNG bytes (every colour type, bit depths 1-16, interlaced or not) into RGBA8, rows top to
/// bottom, not premultiplied. Sixteen-bit samples keep their high byte; gamma and colour-space chunks
/// are not applied. False, and `out` left empty, on anything malformed: a bad signature, a damaged
/// critical chunk (CRC), truncated or undecodable image data, a size over `limits`. `has_alpha` says
/// whether the file can have a pixel that is not opaque (an alpha channel or a transparency chunk).
bool read_png(const uint8_t* data, size_t size, const PngLimits& limits, Image& out, bool& has_alpha);

/// read_png() a piece at a time, for a frame loop that must not stall on one big image: begin() checks
/// the chunks and takes the image's memory; each step() inflates about `bytes` more of the image data
/// and expands every row that is whole by then. The same pixels, refusals and limits as read_png().
/// The file's bytes must stay in place until the reader is done.
class PngReader {
public:
    enum class Status { more, done, failed };
    PngReader();
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    Status begin(const uint8_t* data, size_t size, const PngLimits& limits);
    Status step(size_t bytes);
    /// Once done: whether the file can have a pixel that is not opaque, and whether every pixel is.
    bool has_alpha() const { return has_alpha_; }
    bool opaque() const { return opaque_; }
    /// Once done, the image (once); empty otherwise.
    Image take();

private:
    struct State;
    Status fail();
    std::unique_ptr<State> state_;
    Status status_ = Status::failed;
    bool has_alpha_ = false, opaque_ = false;
};

}  // namespace eng
