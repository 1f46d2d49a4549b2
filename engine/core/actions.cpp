// Timed actions. Every action takes its start values in start(), which the node calls in the action's
// first step; start() also resets all progress, so repeat-for-ever restarts its inner action in place
// instead of cloning it (a looping animation allocates nothing per cycle).
#include "engine/core/actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/texture.h"

namespace eng {

namespace {

constexpr float kBackOvershoot = 1.70158f;

/// Linear blend that lands exactly on `b` at t = 1, so a finished action leaves the exact target.
float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

}  // namespace

// ---- Base classes ----------------------------------------------------------------------------------

void Action::start(Node* target) { target_ = target; }

bool IntervalAction::init(float duration) {
    duration_ = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    return true;
}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
}

// The first step counts its dt like every later one: the action started in the frame before, and this
// frame's dt is time it has been running.
void IntervalAction::step(float dt) {
    if (!target_) return;
    if (dt > 0) elapsed_ += dt;
    update(duration_ > 0 ? static_cast<float>(std::min(1.0, elapsed_ / duration_)) : 1.0f);
}

float IntervalAction::left_over() const {
    return elapsed_ > duration_ ? static_cast<float>(elapsed_ - duration_) : 0.0f;
}

namespace {

// ---- Moves -----------------------------------------------------------------------------------------

/// Move-to and move-by. Stackable: whatever moved the node since this move's last step (another move,
/// or a position set directly) is kept as an offset on top of this move's own path.
class Move : public IntervalAction {
public:
    bool init(float duration, Vec2 v, bool relative) {
        IntervalAction::init(duration);
        v_ = v;
        relative_ = relative;
        return true;
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = last_ = target->position();
        to_ = relative_ ? from_ + v_ : v_;
        offset_ = {};
    }
    void update(float t) override {
        const Vec2 now = target_->position();
        offset_ += now - last_;
        last_ = Vec2{lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)} + offset_;
        target_->set_position(last_);
    }
    Action* clone() const override { return make<Move>(duration_, v_, relative_); }

private:
    Vec2 v_, from_, to_, last_, offset_;
    bool relative_ = false;
};

class ScaleTo : public IntervalAction {
public:
    bool init(float duration, float sx, float sy) {
        IntervalAction::init(duration);
        to_x_ = sx;
        to_y_ = sy;
        return true;
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        from_x_ = target->scale_x();
        from_y_ = target->scale_y();
    }
    void update(float t) override { target_->set_scale(lerp(from_x_, to_x_, t), lerp(from_y_, to_y_, t)); }
    Action* clone() const override { return make<ScaleTo>(duration_, to_x_, to_y_); }

private:
    float from_x_ = 1, from_y_ = 1, to_x_ = 1, to_y_ = 1;
};

/// Rotate-to turns the shortest way: the start angle is taken modulo 360 and the turn kept within
/// half a circle. Rotate-by turns by exactly its angle from wherever the node is.
class Rotate : public IntervalAction {
public:
    bool init(float duration, float degrees, bool relative) {
        IntervalAction::init(duration);
        degrees_ = degrees;
        relative_ = relative;
        return true;
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->rotation();
        if (relative_) {
            to_ = from_ + degrees_;
            return;
        }
        from_ = std::fmod(from_, 360.0f);
        float turn = degrees_ - from_;
        if (turn > 180) turn -= 360;
        if (turn < -180) turn += 360;
        to_ = turn == degrees_ - from_ ? degrees_ : from_ + turn;
    }
    void update(float t) override { target_->set_rotation(lerp(from_, to_, t)); }
    Action* clone() const override { return make<Rotate>(duration_, degrees_, relative_); }

private:
    float degrees_ = 0, from_ = 0, to_ = 0;
    bool relative_ = false;
};

class FadeOut : public IntervalAction {
public:
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->opacity();
    }
    void update(float t) override {
        const float o = std::clamp(lerp(static_cast<float>(from_), 0.0f, t), 0.0f, 255.0f);
        target_->set_opacity(static_cast<uint8_t>(o));
    }
    Action* clone() const override { return make<FadeOut>(duration_); }

private:
    uint8_t from_ = 255;
};

/// Hide and show: zero-length, done in their first step, which hands all its dt on.
class SetVisible : public IntervalAction {
public:
    bool init(bool visible) {
        IntervalAction::init(0);
        visible_ = visible;
        return true;
    }
    void update(float) override { target_->set_visible(visible_); }
    Action* clone() const override { return make<SetVisible>(visible_); }

private:
    bool visible_ = false;
};

class Delay : public IntervalAction {
public:
    void update(float) override {}
    Action* clone() const override { return make<Delay>(duration_); }
};

/// Frame animation on a sprite: frame i shows from i * per_frame on; the last frame stays at the end.
class Animate : public IntervalAction {
public:
    bool init(std::vector<std::string> frames, float per_frame) {
        per_frame_ = std::isfinite(per_frame) ? std::max(0.0f, per_frame) : 0.0f;
        IntervalAction::init(per_frame_ * static_cast<float>(frames.size()));
        frames_ = std::move(frames);
        // Every frame's image is loaded now and held while the animation lives, so showing one later
        // is a cache hit: a running animation reads no file and allocates nothing. Quietly: a missing
        // file is logged when it is shown.
        held_.reserve(frames_.size());
        for (const std::string& f : frames_)
            if (Texture* t = TextureCache::instance().get_quiet(f)) held_.emplace_back(t);
        return true;
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        shown_ = kNone;
    }
    void update(float t) override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        if (!sprite || frames_.empty()) return;
        // The small bias keeps a frame boundary reached by summed frame times on the later frame.
        const double at = static_cast<double>(t) * static_cast<double>(frames_.size()) + 1e-5;
        const size_t index = std::min(frames_.size() - 1, static_cast<size_t>(std::max(0.0, at)));
        if (index == shown_) return;
        shown_ = index;
        sprite->set_image(frames_[index]);
    }
    Action* clone() const override { return make<Animate>(frames_, per_frame_); }

private:
    static constexpr size_t kNone = ~size_t{0};
    std::vector<std::string> frames_;
    std::vector<Ptr<Texture>> held_;
    float per_frame_ = 0;
    size_t shown_ = kNone;
};

// ---- Composites ------------------------------------------------------------------------------------

/// Holds retained parts, each with its state next to it; shared by sequence and spawn.
class Composite : public Action {
public:
    ~Composite() override {
        for (Part& p : parts_) p.action->release();
    }
    bool init(std::initializer_list<Action*> parts) {
        for (Action* p : parts)
            if (p) add(p);
        return true;
    }
    bool done() const override { return finished_; }
    float left_over() const override { return left_; }
    void stop() override {
        for (Part& p : parts_)
            if (p.running) {
                p.running = false;
                p.action->stop();
            }
        Action::stop();
    }

protected:
    struct Part {
        Action* action;
        bool running = false;  ///< started and not yet stopped
        bool ended = false;    ///< spawn: finished in this run
    };

    void add(Action* a) {
        a->retain();
        parts_.push_back(Part{a});
    }
    template <class T>
    Action* clone_as() const {
        auto* copy = make<T>(std::initializer_list<Action*>{});
        for (const Part& p : parts_) copy->add(p.action->clone());
        return copy;
    }
    void reset(Node* target) {
        Action::start(target);
        for (Part& p : parts_) p.running = p.ended = false;
        finished_ = parts_.empty();
        left_ = 0;
    }
    /// Starts part i if it is not running yet, steps it and reports whether it finished. A part that
    /// finishes is stopped; `dt` becomes its left-over time.
    bool step_part(size_t i, float& dt) {
        Part& p = parts_[i];
        if (!p.running) {
            p.running = true;
            p.action->start(target_);
        }
        p.action->step(dt);
        if (!target_ || !p.action->done()) return false;  // not finished, or the whole action was stopped
        dt = p.action->left_over();
        p.running = false;
        p.action->stop();
        return true;
    }

    PoolVector<Part> parts_;
    bool finished_ = false;
    float left_ = 0;
};

/// Parts in turn; a part that ends mid-step hands its left-over time to the next one.
class Sequence : public Composite {
public:
    void start(Node* target) override {
        reset(target);
        index_ = 0;
    }
    void step(float dt) override {
        if (!target_ || finished_) return;
        while (index_ < parts_.size()) {
            if (!step_part(index_, dt)) return;
            ++index_;
        }
        finished_ = true;
        left_ = dt;
    }
    float duration() const override {
        float sum = 0;
        for (const Part& p : parts_) sum += p.action->duration();
        return sum;
    }
    Action* clone() const override { return clone_as<Sequence>(); }

private:
    size_t index_ = 0;
};

/// Parts at once; done when all are; the left-over time is what the longest part left over.
class Spawn : public Composite {
public:
    void start(Node* target) override { reset(target); }
    void step(float dt) override {
        if (!target_ || finished_) return;
        bool all = true;
        float least = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (parts_[i].ended) continue;
            float left = dt;
            if (step_part(i, left)) {
                parts_[i].ended = true;
                least = std::min(least, left);
            } else {
                if (!target_) return;
                all = false;
            }
        }
        if (!all) return;
        finished_ = true;
        left_ = std::isfinite(least) ? least : 0;
    }
    float duration() const override {
        float longest = 0;
        for (const Part& p : parts_) longest = std::max(longest, p.action->duration());
        return longest;
    }
    Action* clone() const override { return clone_as<Spawn>(); }
};

class CallFunc : public Action {
public:
    bool init(std::function<void()> fn) {
        fn_ = std::move(fn);
        return true;
    }
    void start(Node* target) override {
        Action::start(target);
        called_ = false;
        left_ = 0;
    }
    void step(float dt) override {
        if (!target_ || called_) return;
        called_ = true;
        left_ = std::max(0.0f, dt);
        if (fn_) fn_();
    }
    bool done() const override { return called_; }
    float left_over() const override { return left_; }
    Action* clone() const override { return make<CallFunc>(fn_); }

private:
    std::function<void()> fn_;
    bool called_ = false;
    float left_ = 0;
};

class RepeatForever : public Action {
public:
    ~RepeatForever() override {
        if (inner_) inner_->release();
    }
    bool init(Action* inner) {
        if (!inner) return false;
        inner_ = inner;
        inner_->retain();
        return true;
    }
    void start(Node* target) override {
        Action::start(target);
        inner_->start(target);
    }
    void step(float dt) override {
        if (!target_) return;
        inner_->step(dt);
        // Each restart consumes at least the inner duration of the left-over time, so this ends; a
        // zero-length inner restarts once and runs again next frame.
        for (int restarts = 0; target_ && inner_->done(); ++restarts) {
            const float left = inner_->left_over();
            inner_->stop();
            inner_->start(target_);
            if (inner_->duration() <= 0 || restarts >= kMaxRestartsPerStep) break;
            inner_->step(left);
        }
    }
    bool done() const override { return false; }
    void stop() override {
        inner_->stop();
        Action::stop();
    }
    float duration() const override { return std::numeric_limits<float>::infinity(); }
    Action* clone() const override { return make<RepeatForever>(inner_->clone()); }

private:
    static constexpr int kMaxRestartsPerStep = 1000;
    Action* inner_ = nullptr;
};

/// Runs an interval action along an easing curve of its progress.
class Ease : public IntervalAction {
public:
    using Curve = float (*)(float);
    ~Ease() override {
        if (inner_) inner_->release();
    }
    bool init(IntervalAction* inner, Curve curve) {
        if (!inner || !curve) return false;
        IntervalAction::init(inner->duration());
        inner_ = inner;
        inner_->retain();
        curve_ = curve;
        return true;
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        inner_->start(target);
    }
    void update(float t) override { inner_->update(curve_(t)); }
    void stop() override {
        inner_->stop();
        IntervalAction::stop();
    }
    Action* clone() const override {
        return make<Ease>(static_cast<IntervalAction*>(inner_->clone()), curve_);
    }

private:
    IntervalAction* inner_ = nullptr;
    Curve curve_ = nullptr;
};

Action* ease(Action* inner, Ease::Curve curve) {
    if (!inner) return nullptr;
    auto* interval = dynamic_cast<IntervalAction*>(inner);
    if (!interval) return inner;
    return make<Ease>(interval, curve);
}

}  // namespace

// ---- Easing curves ---------------------------------------------------------------------------------

float back_out(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

float back_in_out(float t) {
    const float s = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return t * t * ((s + 1) * t - s) / 2;
    t -= 2;
    return t * t * ((s + 1) * t + s) / 2 + 1;
}

// ---- Factories -------------------------------------------------------------------------------------

Action* move_to(float duration, Vec2 to) { return make<Move>(duration, to, false); }
Action* move_by(float duration, Vec2 delta) { return make<Move>(duration, delta, true); }
Action* scale_to(float duration, float s) { return make<ScaleTo>(duration, s, s); }
Action* scale_to(float duration, float sx, float sy) { return make<ScaleTo>(duration, sx, sy); }
Action* rotate_to(float duration, float degrees) { return make<Rotate>(duration, degrees, false); }
Action* rotate_by(float duration, float degrees) { return make<Rotate>(duration, degrees, true); }
Action* fade_out(float duration) { return make<FadeOut>(duration); }
Action* hide() { return make<SetVisible>(false); }
Action* show() { return make<SetVisible>(true); }
Action* delay(float duration) { return make<Delay>(duration); }
Action* sequence(std::initializer_list<Action*> parts) { return make<Sequence>(parts); }
Action* spawn(std::initializer_list<Action*> parts) { return make<Spawn>(parts); }
Action* call_func(std::function<void()> fn) { return make<CallFunc>(std::move(fn)); }
Action* repeat_forever(Action* inner) { return make<RepeatForever>(inner); }
Action* animate(std::vector<std::string> frames, float per_frame) {
    return make<Animate>(std::move(frames), per_frame);
}
Action* ease_back_out(Action* inner) { return ease(inner, back_out); }
Action* ease_back_in_out(Action* inner) { return ease(inner, back_in_out); }

}  // namespace eng
