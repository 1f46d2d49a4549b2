// Drawing cost, headless: N rotated, scaled sprites through the scene graph on the engine's own GL
// renderer and on SDL's renderer (the old backend, kept as the fallback), against the same quads handed
// straight to SDL_RenderGeometry; the CPU side of a frame alone (a renderer that draws nothing); and the
// frame that takes and queues a picture save against a plain frame and the read-back of the pixels.
// Every drawn iteration waits for the rasteriser (it reads one pixel of the frame back), so the times
// include the GPU (Mesa) work, not only the queuing of commands. The backend is the second argument where
// there is one: 0 ours, 1 SDL's.
//
//     bench_draw [Google Benchmark's options]
//     bench_draw --frames SPRITES ours|sdl     (frame times one by one: see bench/compare_love.sh)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/files.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/render.h"
#include "engine/core/render_target.h"
#include "engine/core/sprite.h"
#include "engine/sdl/backends.h"
#include "engine/sdl/gl_renderer.h"
#include "engine/sdl/platform.h"

namespace {

constexpr int kTextures = 4;
constexpr int kSide = 32;
constexpr float kDt = 1.0f / 60;

std::vector<eng::Ptr<eng::Texture>>& textures() {
    static std::vector<eng::Ptr<eng::Texture>> list = [] {
        std::vector<eng::Ptr<eng::Texture>> out;
        for (int i = 0; i < kTextures; ++i) {
            eng::Image img;
            img.width = img.height = kSide;
            img.rgba.resize(size_t(kSide) * kSide * 4);
            for (size_t p = 0; p < img.rgba.size(); p += 4) {
                img.rgba[p] = uint8_t(60 * i);
                img.rgba[p + 1] = uint8_t(p % 251);
                img.rgba[p + 2] = 200;
                img.rgba[p + 3] = uint8_t(128 + (p / 4) % 128);
            }
            out.emplace_back(new eng::Texture(std::move(img), "bench" + std::to_string(i)));
            out.back()->release();
        }
        return out;
    }();
    return list;
}

/// A scene of `n` sprites spread over the frame, each rotated and scaled on its own, grouped by image
/// (as a screen's sprites mostly are), so both variants below draw kTextures batches.
eng::Scene* sprite_scene(int n) {
    eng::Director& d = eng::Director::instance();
    d.reset();
    d.set_view(new eng::RenderView("bench", {768, 1024}));
    d.set_renderer(eng::platform_renderer());
    d.set_draw_every_frame(true);
    eng::Scene* scene = eng::make<eng::Scene>();
    for (int i = 0; i < n; ++i) {
        auto* s = eng::make<eng::Sprite>(textures()[size_t(i * kTextures / n)].get());
        s->set_position(float((i * 37) % 768), float((i * 53) % 1024));
        s->set_rotation(float(i % 360));
        s->set_scale(1.0f + float(i % 3) * 0.5f, 1.0f + float(i % 5) * 0.25f);
        scene->add_child(s);
    }
    d.run_with_scene(scene);
    d.frame(kDt);  // the scene starts running
    return scene;
}

enum Backend { ours = 0, sdl = 1 };

/// Opens the platform headless on `backend` unless it is open on it already; false when it cannot.
bool use_backend(Backend backend) {
    const bool open_on_ours = eng::platform_gl_renderer() != nullptr;
    if (eng::platform_renderer() && open_on_ours == (backend == ours)) return true;
    eng::Director::instance().reset();
    eng::platform_close();
    eng::PlatformOptions o;
    o.headless = true;
    o.frame = {768, 1024};
    o.renderer = backend == ours ? "" : "sdl";
    return eng::platform_open(o) && (eng::platform_gl_renderer() != nullptr) == (backend == ours);
}

/// Waits until the GPU has drawn everything queued, as the reference program does: by reading one
/// pixel of the frame back.
void finish_gpu() {
    if (eng::GlRenderer* gl = eng::platform_gl_renderer()) {
        benchmark::DoNotOptimize(gl->read_pixel(0, 0));
        return;
    }
    SDL_Renderer* r = eng::platform_sdl_renderer();
    Uint32 px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    benchmark::DoNotOptimize(px);
}

void BM_SceneGraphSprites(benchmark::State& state) {
    if (!use_backend(Backend(state.range(1)))) {
        state.SkipWithError("the backend cannot be opened");
        return;
    }
    state.SetLabel(eng::platform_renderer_name());
    sprite_scene(int(state.range(0)));
    for (auto _ : state) {
        eng::Director::instance().frame(kDt);
        finish_gpu();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The same quads as the scene above (vertices in frame pixels, computed once), straight to SDL.
void BM_DirectRenderGeometry(benchmark::State& state) {
    const int n = int(state.range(0));
    if (!use_backend(sdl)) {
        state.SkipWithError("SDL's renderer cannot be opened");
        return;
    }
    eng::Scene* scene = sprite_scene(n);
    SDL_Renderer* r = eng::platform_sdl_renderer();
    SDL_Texture* frame = static_cast<eng::SdlRenderer*>(eng::platform_renderer())->frame_texture();
    std::vector<std::vector<SDL_Vertex>> batches(kTextures);
    std::vector<SDL_Texture*> sdl_textures(kTextures);
    for (int t = 0; t < kTextures; ++t) {
        eng::Image& img = const_cast<eng::Image&>(textures()[size_t(t)]->image());
        sdl_textures[size_t(t)] =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        SDL_UpdateTexture(sdl_textures[size_t(t)], nullptr, img.rgba.data(), kSide * 4);
        SDL_SetTextureBlendMode(sdl_textures[size_t(t)], SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(sdl_textures[size_t(t)], SDL_ScaleModeLinear);  // as the engine's textures
    }
    int i = 0;
    for (eng::Node* node : scene->children()) {
        const eng::Affine m = node->node_to_world();
        const auto corner = [&](float x, float y, float u, float v) {
            const eng::Vec2 p = m.apply(eng::Vec2{x, y});
            return SDL_Vertex{{p.x, 1024 - p.y}, {255, 255, 255, 255}, {u, v}};
        };
        const SDL_Vertex bl = corner(0, 0, 0, 1), br = corner(kSide, 0, 1, 1),
                         tr = corner(kSide, kSide, 1, 0), tl = corner(0, kSide, 0, 0);
        auto& b = batches[size_t(i++ * kTextures / n)];
        b.insert(b.end(), {bl, br, tr, bl, tr, tl});
    }
    for (auto _ : state) {
        SDL_SetRenderTarget(r, frame);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (int t = 0; t < kTextures; ++t)
            SDL_RenderGeometry(r, sdl_textures[size_t(t)], batches[size_t(t)].data(),
                               int(batches[size_t(t)].size()), nullptr, 0);
        finish_gpu();
    }
    for (SDL_Texture* t : sdl_textures) SDL_DestroyTexture(t);
    state.SetItemsProcessed(state.iterations() * n);
}

/// Takes the batches and draws nothing: the CPU cost of a frame (steps, traversal, vertices).
class NullRenderer : public eng::Renderer {
public:
    void begin_frame(const eng::Affine&, eng::Color4B) override {}
    void draw_triangles(eng::Texture*, eng::Blend, const eng::Vertex* v, int count) override {
        benchmark::DoNotOptimize(v);
        vertices += size_t(count);
    }
    void end_frame() override {}
    void begin_target(int, int, eng::Color4B) override {}
    eng::Image end_target() override { return {}; }
    eng::Image read_frame() override { return {}; }
    eng::Size surface_size() const override { return {768, 1024}; }
    size_t vertices = 0;
};

void BM_FrameCpuOnly(benchmark::State& state) {
    sprite_scene(int(state.range(0)));
    NullRenderer null;
    eng::Director::instance().set_renderer(&null);
    for (auto _ : state) eng::Director::instance().frame(kDt);
    benchmark::DoNotOptimize(null.vertices);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// One full-frame (768 x 1024) picture: the screen layer drawn into a render target and, when
/// `save` is set, queued for a PNG save, as the photo screen does once per camera tap.
class PictureLayer : public eng::Layer {
public:
    bool save = false;
    bool take = false;
    void picture(float) {
        if (!take) return;
        auto* target = eng::make<eng::RenderTarget>(768, 1024);
        target->begin();
        target->visit(this);
        target->end();
        if (save) target->save_png("bench_picture.png");
    }
};

PictureLayer* picture_scene(int n, bool save, bool take) {
    eng::Scene* scene = sprite_scene(0);
    auto* layer = eng::make<PictureLayer>();
    layer->save = save;
    layer->take = take;
    for (int i = 0; i < n; ++i) {
        auto* s = eng::make<eng::Sprite>(textures()[size_t(i * kTextures / n)].get());
        s->set_position(float((i * 37) % 768), float((i * 53) % 1024));
        s->set_rotation(float(i % 360));
        layer->add_child(s);
    }
    scene->add_child(layer);
    layer->schedule(&PictureLayer::picture);
    eng::Director::instance().frame(kDt);
    eng::wait_for_pending_saves();
    return layer;
}

/// state.range(1): 0 a plain frame, 1 a frame that also takes a picture, 2 takes and queues its save.
void BM_FrameWithPicture(benchmark::State& state) {
    if (!use_backend(ours)) {
        state.SkipWithError("the backend cannot be opened");
        return;
    }
    const int mode = int(state.range(1));
    picture_scene(int(state.range(0)), mode == 2, mode >= 1);
    for (auto _ : state) {
        eng::Director::instance().frame(kDt);
        finish_gpu();
        state.PauseTiming();
        eng::wait_for_pending_saves();  // the worker's encoding is not the frame's
        state.ResumeTiming();
    }
}

void BM_ReadBackFrame(benchmark::State& state) {
    if (!use_backend(ours)) {
        state.SkipWithError("the backend cannot be opened");
        return;
    }
    sprite_scene(100);
    eng::Director::instance().frame(kDt);
    for (auto _ : state) benchmark::DoNotOptimize(eng::platform_renderer()->read_frame());
}

BENCHMARK(BM_SceneGraphSprites)
    ->ArgsProduct({{100, 1000, 10000}, {ours, sdl}})
    ->ArgNames({"sprites", "backend"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectRenderGeometry)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCpuOnly)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPicture)->Args({100, 0})->Args({100, 1})->Args({100, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackFrame)->Unit(benchmark::kMillisecond);

/// bench/compare_love.sh's side of the comparison: the frames of BM_SceneGraphSprites timed one by one
/// as the reference program times its own (60 of warm-up, then 300), "frames MEDIAN_MS P99_MS".
int time_frames(int n, Backend backend) {
    if (!use_backend(backend)) return 1;
    sprite_scene(n);
    std::vector<double> ms;
    for (int frame = 0; frame < 360; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        eng::Director::instance().frame(kDt);
        finish_gpu();
        const auto end = std::chrono::steady_clock::now();
        if (frame >= 60) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("frames %.3f %.3f\n", ms[ms.size() / 2], ms[size_t(std::ceil(double(ms.size()) * 0.99)) - 1]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--frames") {
        eng::set_log_to_stderr(true);
        const int rc = time_frames(std::atoi(argv[2]), std::string(argv[3]) == "sdl" ? sdl : ours);
        eng::Director::instance().reset();
        eng::platform_close();
        return rc;
    }
    eng::set_log_to_stderr(true);
    if (!use_backend(ours) && !use_backend(sdl)) return 1;
    char dir[] = "/tmp/vantaris-bench-XXXXXX";
    if (mkdtemp(dir)) eng::Files::instance().set_writable_dir(dir);
    std::printf("renderer: %s\n", eng::platform_renderer_name().c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    eng::Director::instance().reset();
    eng::platform_close();
    return 0;
}
