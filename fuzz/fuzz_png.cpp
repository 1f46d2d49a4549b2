// Any bytes as a PNG (the image loader's path, and embedded particle textures): decoded pixels
// always match the reported size, and a refusal leaves the image empty.
#include <cstdint>
#include <cstdlib>

#include "engine/core/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Image img;
    if (eng::decode_png_memory(data, size, img)) {
        if (img.empty()) std::abort();
        if (img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) std::abort();
    } else if (!img.empty() || !img.rgba.empty()) {
        std::abort();
    }
    return 0;
}
