// Any bytes as a PNG (the image loader's path, and embedded particle textures), through libpng and
// through our own reader (the browser build's): decoded pixels always match the reported size, and a
// refusal leaves the image empty.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/png_read.h"
#include "engine/core/texture.h"

namespace {

void check(bool ok, const eng::Image& img) {
    if (ok) {
        if (img.empty()) std::abort();
        if (img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) std::abort();
    } else if (!img.empty() || !img.rgba.empty()) {
        std::abort();
    }
}

/// The bytes with every whole chunk's CRC made right: random changes would almost never pass the
/// check, and the fuzzer would not get past it to the header and the image data.
std::vector<uint8_t> with_crcs_right(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(data, data + size);
    for (size_t at = 8; at + 12 <= size;) {
        const size_t length =
            size_t(out[at]) << 24 | size_t(out[at + 1]) << 16 | size_t(out[at + 2]) << 8 | out[at + 3];
        if (length > size - at - 12) break;
        const uint32_t crc = uint32_t(crc32(0, out.data() + at + 4, uInt(length + 4)));
        for (int i = 0; i < 4; ++i) out[at + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        at += length + 12;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Image img;
    check(eng::decode_png_memory(data, size, img), img);
    bool has_alpha = false;
    const eng::PngLimits limits{.max_side = 8192, .max_pixels = 4096ull * 4096ull};
    check(eng::read_png(data, size, limits, img, has_alpha), img);
    const std::vector<uint8_t> fixed = with_crcs_right(data, size);
    check(eng::read_png(fixed.data(), fixed.size(), limits, img, has_alpha), img);
    return 0;
}
