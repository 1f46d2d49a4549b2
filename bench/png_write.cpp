// PNG encoding: our banded writer (on as many threads as it picks, and on one, the browser's case)
// against libpng's simplified API with its fast setting (what the engine used before), on a saved photo,
// a photo-like picture (smooth light, fine noise) and the game's screenshots; all into memory. The
// `bytes` counter is the file's size; the screenshot run adds both writers' totals.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/png_write.h"
#include "engine/core/texture.h"

namespace {

const std::string kScreenshots = std::string(VANTARIS_SOURCE_DIR) + "/docs/screenshots";

/// The picture the photo view saves, as the game wrote it.
const eng::Image& saved_photo() {
    static const eng::Image img = [] {
        eng::Image out;
        eng::decode_png_file(kScreenshots + "/photo_saved_picture.png", out);
        return out;
    }();
    return img;
}

/// A camera-like picture: soft gradients and shading with a little sensor noise in every channel.
const eng::Image& photo_like() {
    static const eng::Image img = [] {
        eng::Image out;
        out.width = 768;
        out.height = 1024;
        out.rgba.resize(size_t(out.width) * out.height * 4);
        uint32_t seed = 7;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                uint8_t* p = &out.rgba[(size_t(y) * out.width + x) * 4];
                const double light = 0.5 + 0.5 * std::sin(x * 0.013) * std::cos(y * 0.009);
                const double shade = 0.5 + 0.5 * std::sin((x + y) * 0.021);
                seed = seed * 1664525u + 1013904223u;
                const int noise = int((seed >> 24) % 9) - 4;
                p[0] = uint8_t(std::clamp(int(200 * light + 40 * shade) + noise, 0, 255));
                p[1] = uint8_t(std::clamp(int(150 * shade + 60 * light) + noise, 0, 255));
                p[2] = uint8_t(std::clamp(int(90 + 120 * light * shade) + noise, 0, 255));
                p[3] = 255;
            }
        return out;
    }();
    return img;
}

size_t libpng_fast(const eng::Image& img, std::vector<uint8_t>& out) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(img.width);
    png.height = png_uint_32(img.height);
    png.format = PNG_FORMAT_RGBA;
    png.flags = PNG_IMAGE_FLAG_FAST;
    out.resize(img.rgba.size() + (1 << 20));
    png_alloc_size_t size = out.size();
    const bool ok = png_image_write_to_memory(&png, out.data(), &size, 0, img.rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok ? size_t(size) : 0;
}

size_t ours(const eng::Image& img, std::vector<uint8_t>& out, int threads) {
    const eng::PngPixels pixels{.width = img.width, .height = img.height, .rgba = img.rgba.data()};
    return eng::encode_png(pixels, out, threads) ? out.size() : 0;
}

using Picture = const eng::Image& (*)();

void run(benchmark::State& state, Picture picture, int threads) {
    const eng::Image& img = picture();
    if (img.empty()) return state.SkipWithError("no picture");
    std::vector<uint8_t> out;
    size_t size = 0;
    for (auto _ : state) {
        size = threads < 0 ? libpng_fast(img, out) : ours(img, out, threads);
        benchmark::DoNotOptimize(out.data());
    }
    if (size == 0) return state.SkipWithError("encoding failed");
    state.counters["bytes"] = double(size);
}

BENCHMARK_CAPTURE(run, saved_photo_ours, saved_photo, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(run, saved_photo_ours_1_thread, saved_photo, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(run, saved_photo_libpng_fast, saved_photo, -1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(run, photo_like_ours, photo_like, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(run, photo_like_ours_1_thread, photo_like, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(run, photo_like_libpng_fast, photo_like, -1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// What starting its threads for every picture would cost the writer (it keeps them instead):
/// seven started and joined, doing nothing; the calling thread encodes a band itself.
void thread_start(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 7; ++i) threads.emplace_back([] {});
        for (std::thread& t : threads) t.join();
    }
}

BENCHMARK(thread_start)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// Every screenshot through both writers once an iteration: the sizes compared on the game's pictures.
void screenshots(benchmark::State& state) {
    std::vector<eng::Image> images;
    for (const auto& entry : std::filesystem::directory_iterator(kScreenshots))
        if (eng::Image img; entry.path().extension() == ".png" && eng::decode_png_file(entry.path(), img))
            images.push_back(std::move(img));
    if (images.empty()) return state.SkipWithError("no screenshots");
    std::vector<uint8_t> out;
    double our_bytes = 0, libpng_bytes = 0;
    for (auto _ : state) {
        our_bytes = libpng_bytes = 0;
        for (const eng::Image& img : images) {
            our_bytes += double(ours(img, out, 0));
            libpng_bytes += double(libpng_fast(img, out));
        }
    }
    state.counters["pictures"] = double(images.size());
    state.counters["ours_bytes"] = our_bytes;
    state.counters["libpng_fast_bytes"] = libpng_bytes;
    state.counters["ours_vs_libpng"] = our_bytes / libpng_bytes;
}

BENCHMARK(screenshots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
