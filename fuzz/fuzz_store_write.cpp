// Any bytes as the store file on disk: opening it never crashes; what it keeps is valid and survives
// a flush (a synced write) and a second open unchanged. Slow by nature (a file written and synced
// every run); fuzz_store fuzzes the reader itself in memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/core/store.h"

namespace {

std::string work_path() {
    static const std::string path = "/tmp/vantaris-fuzz-store-" + std::to_string(::getpid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = work_path();
    std::remove((path + ".corrupt").c_str());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    eng::Store& store = eng::Store::instance();
    store.open(path);
    const std::map<std::string, int> kept = store.entries();
    for (const auto& [key, value] : kept) {
        (void)value;
        if (key.empty() || key.find_first_of("=\n\r") != std::string::npos) std::abort();
    }
    if (!store.flush()) return 0;
    store.open(path);
    if (store.entries() != kept) std::abort();
    return 0;
}
