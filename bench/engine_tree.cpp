// Steady frames of a sprite tree with running actions and timers: update (actions, timers) and visit
// (drawing into a renderer that only counts). Reports the cost per node, so that growth from 100 to
// 10,000 nodes shows, and the heap allocations per steady frame, counted by a replaced operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/files.h"
#include "engine/core/layer.h"
#include "engine/core/render.h"
#include "engine/core/sprite.h"

namespace {

std::atomic<uint64_t> g_allocations{0};

void* counted_alloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

/// Takes the batches and drops them, counting vertices so the work cannot be optimised away.
class CountingRenderer : public eng::Renderer {
public:
    uint64_t vertices = 0;
    void begin_frame(const eng::Affine&, eng::Color4B) override {}
    void draw_triangles(eng::Texture*, eng::Blend, const eng::Vertex*, int count) override {
        vertices += count;
    }
    void end_frame() override {}
    void begin_target(int, int, eng::Color4B) override {}
    eng::Image end_target() override { return {}; }
    eng::Image read_frame() override { return {}; }
    eng::Size surface_size() const override { return {768, 1024}; }
};

/// A sprite with a per-frame timer, like the screens' polls.
class Ticking : public eng::Sprite {
public:
    uint64_t ticks = 0;
    void tick(float) { ++ticks; }
};

/// Builds a scene of `count` sprites: groups of one parent and nine children, every sprite with a
/// looping action, every tenth with an every-frame timer and every tenth a frame animation.
void build_tree(eng::Scene* scene, eng::Texture* texture, int count) {
    auto* layer = eng::make<eng::Layer>();
    scene->add_child(layer);
    eng::Node* group = nullptr;
    for (int i = 0; i < count; ++i) {
        auto* s = eng::make<Ticking>();
        s->init(texture);
        s->set_position(static_cast<float>(i % 700), static_cast<float>((i * 7) % 1000));
        if (i % 10 == 0) {
            layer->add_child(s, i % 3);
            group = s;
            s->schedule(&Ticking::tick);
            s->run_action(eng::repeat_forever(
                eng::sequence(eng::ease_back_in_out(eng::move_by(1, {20, 0})), eng::move_by(1, {-20, 0}))));
        } else if (i % 10 == 5) {
            // A looping frame animation through the image cache, like the birds of the loading screen.
            group->add_child(s, 1);
            s->run_action(eng::repeat_forever(
                eng::animate({"Bird-1.png", "Bird-2.png", "Bird-3.png", "Bird-4.png", "Bird-5.png"}, 0.1f)));
        } else {
            group->add_child(s, i % 4 - 1);
            s->run_action(
                eng::repeat_forever(eng::sequence(eng::rotate_to(0.5f, 10), eng::rotate_to(0.5f, -10),
                                                  eng::scale_to(0.25f, 1.1f), eng::scale_to(0.25f, 1))));
        }
    }
}

void BM_SteadyFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    eng::Director& d = eng::Director::instance();
    d.reset();
    // The game's own images, found from this file's place in the source tree.
    eng::Files::instance().set_resource_root(
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "resources").string());
    d.set_view(new eng::RenderView("bench", {768, 1024}));
    CountingRenderer renderer;
    d.set_renderer(&renderer);
    d.set_draw_every_frame(true);

    eng::Image pixels;
    pixels.width = pixels.height = 4;
    pixels.rgba.assign(4 * 4 * 4, 255);
    eng::Ptr<eng::Texture> texture(new eng::Texture(pixels, "bench.png"));
    texture->release();  // the Ptr holds the only reference

    eng::Scene* scene = eng::make<eng::Scene>();
    d.run_with_scene(scene);
    build_tree(scene, texture.get(), count);
    for (int i = 0; i < 120; ++i) d.frame(1.0f / 60);  // warm up: lists and batches reach their size

    const uint64_t before = g_allocations.load();
    for (auto _ : state) d.frame(1.0f / 60);
    const uint64_t allocations = g_allocations.load() - before;

    benchmark::DoNotOptimize(renderer.vertices);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    // Seconds per node per frame (printed with a unit prefix: 40n is 40 ns).
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
    d.reset();
}

BENCHMARK(BM_SteadyFrame)->Arg(100)->Arg(200)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
