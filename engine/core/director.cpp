// The frame loop and the render view's design-resolution policies. The host (window loop or headless
// script runner) decides when a frame runs and how long it lasts; the clock read here bounds the time a
// frame spends uploading decoded images and warming drawing states (upload_ahead, warm_ahead), which
// changes nothing the game sees.
#include "engine/core/director.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/core/layer.h"
#include "engine/core/render.h"
#include "engine/core/services.h"
#include "engine/core/texture.h"
#include "engine/core/trace.h"

namespace eng {

/// Time a drawn frame gives to uploading images ahead.
constexpr std::chrono::microseconds kUploadAhead{2000};
/// Drawing states warmed after a drawn frame at most, and only while the frame has taken less than
/// this so far: the dearest state takes about 8 ms on a software GL driver, and the frame stays
/// within its 16.7 ms.
constexpr int kWarmPerFrame = 2;
constexpr std::chrono::microseconds kWarmBefore{6000};

// ---- Render view -----------------------------------------------------------------------------------

void RenderView::set_design_resolution(float w, float h, ResolutionPolicy p) {
    design_ = {w, h};
    policy_ = p;
    update_scale();
}

void RenderView::update_scale() {
    offset_ = {};
    if (!has_design_resolution() || design_.height <= 0) {
        scale_x_ = scale_y_ = 1;
        return;
    }
    scale_x_ = frame_.width / design_.width;
    scale_y_ = frame_.height / design_.height;
    if (policy_ == ResolutionPolicy::show_all) {
        // One scale for both axes so nothing is distorted; the longer axis gets equal borders.
        scale_x_ = scale_y_ = std::min(scale_x_, scale_y_);
        offset_ = {(frame_.width - design_.width * scale_x_) / 2,
                   (frame_.height - design_.height * scale_y_) / 2};
    }
}

Vec2 RenderView::view_to_world(Vec2 view) const {
    const float up = frame_.height - view.y;
    // A zero-sized frame has no points to speak of: everything lands on the design origin.
    const float x = scale_x_ != 0 ? (view.x - offset_.x) / scale_x_ : 0;
    const float y = scale_y_ != 0 ? (up - offset_.y) / scale_y_ : 0;
    return {x, y};
}

Affine RenderView::world_to_frame() const {
    return Affine::translate(offset_.x, offset_.y) * Affine::scale(scale_x_, scale_y_);
}

// ---- Director --------------------------------------------------------------------------------------

Director& Director::instance() { return Services::get().director; }

Director::Director() = default;

// At process exit the scenes are left alone: tearing them down would reach into caches and pools that
// may already be gone, and the memory goes back with the process.
Director::~Director() = default;

void Director::reset() {
    dispatcher_.reset();
    if (next_) std::exchange(next_, nullptr)->release();
    if (running_) {
        Scene* old = std::exchange(running_, nullptr);
        old->on_exit();
        old->release();
    }
    dispatcher_ = EventDispatcher();
    delete std::exchange(view_, nullptr);
    stats_ = false;
    interval_ = 1.0 / 60;
    animating_ = true;
    input_.clear();
    delivering_.clear();
    renderer_ = nullptr;
    context_.reset();
    draw_every_frame_ = draw_requested_ = drawn_ = false;
    after_draw_.clear();
    {
        std::lock_guard<std::mutex> lock(posted_mutex_);
        posted_.clear();
    }
    frame_ = requested_in_ = 0;
    first_uploads_.clear();
    first_uploads_listed_ = false;
    AutoreleasePool::instance().drain();
}

void Director::set_view(RenderView* v) {
    if (v == view_) return;
    delete view_;
    view_ = v;
}

Size Director::window_size() const {
    if (!view_) return {};
    return view_->has_design_resolution() ? view_->design_resolution() : view_->frame_size();
}

Vec2 Director::view_to_world(Vec2 view) const { return view_ ? view_->view_to_world(view) : view; }

void Director::run_with_scene(Scene* s) { replace_scene(s); }

void Director::replace_scene(Scene* s) {
    if (!s) return;
    // Counted from the frame in which the request is made: even a request from this frame's input
    // waits for the next frame, so the old scene's timers and actions still run once in this one.
    requested_in_ = frame_;
    if (s == next_) return;
    s->retain();
    if (next_) next_->release();  // an earlier request, never shown
    next_ = s;
}

void Director::post_to_main(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(posted_mutex_);
    posted_.push_back(std::move(fn));
}

void Director::run_posted() {
    {
        std::lock_guard<std::mutex> lock(posted_mutex_);
        if (posted_.empty()) return;
        posted_.swap(posted_running_);
    }
    for (auto& fn : posted_running_) fn();
    posted_running_.clear();
}

double Director::frame_time() const { return frame_ == 0 ? 0.0 : static_cast<double>(frame_ - 1) / 60.0; }

namespace {

/// The class the trace names a scene by: its first layer (the screen), else its first child.
const char* scene_class(Scene* s) {
    const NodeList& kids = s->children();
    for (Node* child : kids)
        if (dynamic_cast<Layer*>(child)) return child->class_name();
    return kids.empty() ? s->class_name() : kids.front()->class_name();
}

}  // namespace

void Director::switch_scene() {
    if (!next_ || requested_in_ >= frame_) return;
    Scene* incoming = std::exchange(next_, nullptr);
    if (incoming == running_) {
        incoming->release();
        return;
    }
    // Claims hold nodes of the old scene; let them go first so the old tree really dies here.
    dispatcher_.reset();
    if (Scene* old = std::exchange(running_, nullptr)) {
        old->on_exit();
        old->release();
    }
    running_ = incoming;
    Trace::event("scene").field("class", scene_class(running_)).end();
    running_->on_enter();
}

void Director::frame(float dt) {
    const auto started = std::chrono::steady_clock::now();
    ++frame_;
    run_posted();

    // 1. Input, in arrival order. Events queued by the handlers themselves wait for the next frame.
    input_.swap(delivering_);
    for (const InputEvent& e : delivering_) dispatcher_.dispatch(e, running_);
    delivering_.clear();

    const Scene* was_running = running_;
    if (animating_) {
        // 2. Scene switch.
        switch_scene();

        // 3. Actions, then timers. The scene is held so a callback that replaces it cannot free it here.
        if (Scene* scene = running_) {
            scene->retain();
            scene->step_actions(dt);
            scene->step_timers(dt);
            scene->release();
        }

        // 4. Drawing, then the work that needs the finished frame.
        if (renderer_ && (draw_every_frame_ || draw_requested_)) {
            draw_requested_ = false;
            draw();
            // A screen built in this frame is shown in the next: what its first frame draws is uploaded
            // now, in the one frame that builds it, rather than over the steady frames before.
            if (next_ && requested_in_ == frame_)
                upload_next();
            else
                upload_ahead();
            // A state takes up to about 8 ms: none waits before the first frame is shown.
            if (drawn_) warm_ahead(started);
            drawn_ = true;
        }
        after_draw_.swap(after_draw_running_);
        for (auto& fn : after_draw_running_) fn();
        after_draw_running_.clear();
    }

    AutoreleasePool::instance().drain();
    // The scene left is gone now: the images only it showed go with it.
    if (running_ != was_running) {
        TextureCache::instance().trim();
        if (renderer_) renderer_->trim();
    }
}

// Images the background decoder has finished reach the renderer in the time a drawn frame leaves, a few
// each frame, so that the frame that first shows a screen does not create its textures: the GL driver
// fills the storage of each with zeros first, about 0.1 ms for a 200 x 200 image.
void Director::upload_ahead() {
    const auto until = std::chrono::steady_clock::now() + kUploadAhead;
    TextureCache& cache = TextureCache::instance();
    do {
        Texture* t = cache.adopt_prefetched();
        if (!t) return;
        renderer_->prepare(t);
    } while (std::chrono::steady_clock::now() < until);
}

// The drawing states the first screen does not draw are warmed one or two a frame, while its frames leave
// the time, so that no later screen's frame pays for one. States met in real drawing count as warm.
void Director::warm_ahead(std::chrono::steady_clock::time_point frame_start) {
    for (int i = 0; i < kWarmPerFrame; ++i)
        if (std::chrono::steady_clock::now() - frame_start >= kWarmBefore || !renderer_->warm_up_next())
            return;
}

namespace {

/// Notes the drawing states of what is drawn into it, and draws nothing; with `upload_to` set, each
/// image drawn is uploaded there; with `images` set, each is listed there once.
class StateRecorder final : public Renderer {
public:
    DrawStates states = 0;
    Renderer* upload_to = nullptr;
    std::vector<Ptr<Texture>>* images = nullptr;
    void begin_frame(const Affine&, Color4B) override {}
    void draw_triangles(Texture* texture, Blend blend, const Vertex*, int) override {
        states |= draw_state(texture != nullptr, blend);
        if (texture && upload_to) upload_to->prepare(texture);
        if (texture && images &&
            std::none_of(images->begin(), images->end(),
                         [texture](const Ptr<Texture>& t) { return t.get() == texture; }))
            images->emplace_back(texture);
    }
    void end_frame() override {}
    void begin_target(int, int, Color4B) override {}
    Image end_target() override { return {}; }
    Image read_frame() override { return {}; }
    Size surface_size() const override { return {}; }
};

/// Draws `scene` into a recorder: the drawing states its frame needs, each image it shows uploaded to
/// `upload_to` or listed in `images` when given.
DrawStates record(Scene* scene, Renderer* upload_to, std::vector<Ptr<Texture>>* images = nullptr) {
    StateRecorder recorder;
    recorder.upload_to = upload_to;
    recorder.images = images;
    if (scene) {
        RenderContext context(&recorder);
        scene->visit(context, Affine::identity());
        context.flush();
    }
    return recorder.states;
}

}  // namespace

void Director::upload_next() { record(next_, renderer_); }

void Director::warm_up_first_frame() {
    if (renderer_) renderer_->warm_up(record(next_ ? next_ : running_, nullptr));
}

bool Director::upload_first_frame_step() {
    if (!renderer_) return false;
    if (!std::exchange(first_uploads_listed_, true)) {
        record(next_ ? next_ : running_, nullptr, &first_uploads_);
        std::reverse(first_uploads_.begin(), first_uploads_.end());  // taken from the back, drawn order
    }
    if (first_uploads_.empty()) return false;
    renderer_->prepare(first_uploads_.back().get());
    first_uploads_.pop_back();
    return true;
}

void Director::draw() {
    if (!renderer_) return;
    if (!context_ || context_->renderer() != renderer_) context_ = std::make_unique<RenderContext>(renderer_);
    const Affine to_frame = view_ ? view_->world_to_frame() : Affine::identity();
    renderer_->begin_frame(to_frame, Color4B{0, 0, 0, 255});
    if (running_) running_->visit(*context_, Affine::identity());
    context_->flush();
    renderer_->end_frame();
}

}  // namespace eng
