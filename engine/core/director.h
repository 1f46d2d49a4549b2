// The director runs the frame loop: input, scene switch, actions, timers, drawing, after-draw work.
// The driver (window loop or headless script runner) calls frame(dt) and so decides the game's time;
// the director reads a clock only to bound the image uploads of a frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {

class Scene;
class Renderer;
class Texture;
class RenderContext;

enum class ResolutionPolicy { show_all, exact_fit };

/// The render view: device frame size, design resolution and the view-to-world conversion.
class RenderView {
public:
    RenderView(std::string name, Size frame) : name_(std::move(name)), frame_(frame) {}
    const std::string& name() const { return name_; }
    Size frame_size() const { return frame_; }
    void set_frame_size(Size s) {
        frame_ = s;
        update_scale();
    }
    /// Setting it again replaces the policy in force.
    void set_design_resolution(float w, float h, ResolutionPolicy p);
    bool has_design_resolution() const { return design_.width > 0; }
    Size design_resolution() const { return design_; }
    ResolutionPolicy policy() const { return policy_; }
    float scale_x() const { return scale_x_; }
    float scale_y() const { return scale_y_; }
    /// Frame pixels (y down) -> world points (y up). The one conversion every input path uses.
    Vec2 view_to_world(Vec2 view) const;
    /// World points -> frame pixels (y up still; the renderer flips).
    Affine world_to_frame() const;

private:
    void update_scale();
    std::string name_;
    Size frame_, design_;
    ResolutionPolicy policy_ = ResolutionPolicy::show_all;
    float scale_x_ = 1, scale_y_ = 1;
    Vec2 offset_;  ///< letterbox offset in frame pixels
public:
    /// Letterbox offset of the design area inside the frame, in frame pixels (0 for exact-fit).
    Vec2 offset() const { return offset_; }
};

class Director {
public:
    static Director& instance();
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    /// The director's part of Services::reset(): scenes released, queues emptied, no view, no renderer,
    /// frame 0. Tests of the director alone call it directly.
    void reset();

    RenderView* view() const { return view_; }
    /// Installs the render view (not owned beyond the director's life: the director keeps it).
    void set_view(RenderView* v);
    /// The design resolution once set, else the frame size.
    Size window_size() const;
    Vec2 view_to_world(Vec2 view) const;

    void set_display_stats(bool on) { stats_ = on; }
    bool display_stats() const { return stats_; }
    void set_animation_interval(double seconds) { interval_ = seconds; }
    double animation_interval() const { return interval_; }

    /// The first scene; takes effect at step 2 of the next frame, like replace_scene.
    void run_with_scene(Scene* s);
    /// Takes effect at step 2 of the frame after the one in which it is asked for (a request made
    /// between frames: the coming frame). The last request wins; the others are released unused.
    void replace_scene(Scene* s);
    Scene* running_scene() const { return running_; }

    void stop_animation() { animating_ = false; }
    void start_animation() { animating_ = true; }
    bool animating() const { return animating_; }

    EventDispatcher& dispatcher() { return dispatcher_; }
    /// Queues an input event for step 1 of the next frame.
    void queue_input(const InputEvent& e) { input_.push_back(e); }

    /// Drawing: the renderer (nullptr: nothing is drawn), and whether this frame must be drawn.
    void set_renderer(Renderer* r) { renderer_ = r; }
    Renderer* renderer() const { return renderer_; }
    void set_draw_every_frame(bool on) { draw_every_frame_ = on; }
    /// Asks for the next frame to be drawn even when not drawing every frame (screenshots).
    void request_draw() { draw_requested_ = true; }
    /// Work to run after the frame's drawing (queued picture saves).
    void after_draw(std::function<void()> fn) { after_draw_.push_back(std::move(fn)); }
    /// Work to run at the start of the next frame on the main thread (completions from workers).
    void post_to_main(std::function<void()> fn);

    /// Runs one frame: deliver input, switch scene, actions then timers with dt, draw, after-draw.
    void frame(float dt);
    /// Number of frames begun so far (0 before the first frame).
    uint64_t frame_number() const { return frame_; }
    /// Game seconds at the start of the current frame: (frame - 1) / 60.
    double frame_time() const;
    /// The scene waiting for step 2 of the next frame (nullptr: none).
    Scene* pending_scene() const { return next_; }
    /// Draws the running scene into the renderer now, outside the frame steps (screenshots).
    void draw_now() { draw(); }
    /// Before the first frame: the renderer warms the drawing states the scene about to run draws (the
    /// others are warmed in the time the first drawn frames leave).
    void warm_up_first_frame();
    /// Before the first frame, a piece at a time (a host that must not stall its page): uploads the
    /// next image the scene about to run draws; false once all are uploaded (at once with no renderer).
    bool upload_first_frame_step();

private:
    void switch_scene();
    void draw();
    void run_posted();
    void upload_ahead();
    /// Uploads the images the pending scene draws (it was built in this frame).
    void upload_next();
    void warm_ahead(std::chrono::steady_clock::time_point frame_start);

    RenderView* view_ = nullptr;
    bool stats_ = false;
    double interval_ = 1.0 / 60;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    bool animating_ = true;
    EventDispatcher dispatcher_;
    std::vector<InputEvent> input_, delivering_;
    Renderer* renderer_ = nullptr;
    bool draw_every_frame_ = false, draw_requested_ = false;
    bool drawn_ = false;  ///< a frame has been drawn since the start (or the last reset)
    std::vector<std::function<void()>> after_draw_, after_draw_running_;
    std::mutex posted_mutex_;
    std::vector<std::function<void()>> posted_, posted_running_;
    std::unique_ptr<RenderContext> context_;  ///< kept across frames so its batch buffer is reused
    uint64_t frame_ = 0;
    uint64_t requested_in_ = 0;  ///< the frame in which next_ was asked for (0: before the first)
    /// upload_first_frame_step(): the images still to upload, once listed.
    std::vector<Ptr<Texture>> first_uploads_;
    bool first_uploads_listed_ = false;
};

}  // namespace eng
