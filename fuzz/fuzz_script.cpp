// Any bytes as a headless script: parsing either fails with a located message or gives commands
// that all carry their line number.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const host::Script script = host::parse_script(text, "fuzz.txt");
    if (!script.error.empty()) {
        if (script.error.rfind("fuzz.txt:", 0) != 0) std::abort();
        return 0;
    }
    for (const host::Command& c : script.commands)
        if (c.line < 1) std::abort();
    return 0;
}
