// PNG decoding: our reader (what the browser build decodes with, engine/core/png_read.h) against
// libpng's simplified API (the native build's), on the game's images as shipped and as the browser
// gets them (optipng's palette, grey and RGB forms), all from memory. Compare the two in one run:
// the ratio is the figure, not the times.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/png_read.h"
#include "engine/core/texture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The resource folder's PNGs as the game ships them (`VANTARIS_RESOURCES`), or a folder given by
/// VANTARIS_PNG_DIR (the browser's recompressed ones: build/web-cmake/web-resources/resources).
const std::vector<Bytes>& files() {
    static const std::vector<Bytes> all = [] {
        const char* dir = std::getenv("VANTARIS_PNG_DIR");
        std::vector<Bytes> out;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(dir ? dir : VANTARIS_RESOURCES))
            if (entry.path().extension() == ".png") out.push_back(read_all(entry.path()));
        return out;
    }();
    return all;
}

void count(benchmark::State& state) {
    size_t bytes = 0;
    for (const Bytes& f : files()) bytes += f.size();
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["files"] = double(files().size());
}

void BM_OurReader(benchmark::State& state) {
    const eng::PngLimits limits{.max_side = 8192, .max_pixels = 4096ull * 4096ull};
    for (auto _ : state)
        for (const Bytes& f : files()) {
            eng::Image img;
            bool has_alpha = false;
            benchmark::DoNotOptimize(eng::read_png(f.data(), f.size(), limits, img, has_alpha));
        }
    count(state);
}

void BM_Libpng(benchmark::State& state) {
    for (auto _ : state)
        for (const Bytes& f : files()) {
            eng::Image img;
            benchmark::DoNotOptimize(eng::decode_png_memory(f.data(), f.size(), img));
        }
    count(state);
}

// Run with --benchmark_enable_random_interleaving=true, so a load change on the machine meets both.
BENCHMARK(BM_OurReader)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Libpng)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
