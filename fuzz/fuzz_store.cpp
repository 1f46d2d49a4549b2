// Any bytes as the text of a store file, read in memory (no file, so millions of runs fit in the CI's
// slice): the reader answers yes or no, and what it accepts holds only keys a store file can carry
// and reads back the same once written out again. fuzz_store_write covers the file path itself.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, int> kept;
    if (!eng::parse_store(text, kept)) return 0;
    std::string again = "vantaris-store 1\n";
    for (const auto& [key, value] : kept) {
        if (key.empty() || key.find_first_of(std::string_view("=\n\r\0", 4)) != std::string::npos)
            std::abort();
        again += key + "=" + std::to_string(value) + "\n";
    }
    std::map<std::string, int> read_back;
    if (!eng::parse_store(again, read_back) || read_back != kept) std::abort();
    return 0;
}
