// Any bytes as a PNG (the image loader's path, and embedded particle textures), through libpng and
// through our own reader (the browser build's): decoded pixels always match the reported size, and a
// refusal leaves the image empty.
#include <cstdint>
#include <cstdlib>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Image img;
    check(eng::decode_png_memory(data, size, img), img);
    bool has_alpha = false;
    check(eng::read_png(data, size, {.max_side = 8192, .max_pixels = 4096ull * 4096ull}, img, has_alpha), img);
    return 0;
}
