// Timed actions on nodes. Build them in one expression and hand them to Node::run_action:
//     node->run_action(sequence(delay(0.5f), move_by(0.5f, {-768, 0})));
// An action captures its start values in its first step, on the frame after it was started. Moves
// are stackable: each step adds the change of its own progress, so two moves at once add up.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    /// Binds the action to its node and captures start values.
    virtual void start(Node* target);
    /// Advances by dt seconds (may carry over past the end; see left_over()).
    virtual void step(float dt) = 0;
    virtual bool done() const = 0;
    /// Ends the action where it is.
    virtual void stop() { target_ = nullptr; }
    /// Time this action ran past its end in its last step (sequences carry it into the next part).
    virtual float left_over() const { return 0; }
    /// A fresh copy that has not started (a copied sequence or repeat copies its parts; repeat-forever
    /// itself restarts its one inner action in place).
    virtual Action* clone() const = 0;
    Node* target() const { return target_; }
    bool started() const { return target_ != nullptr; }
    virtual float duration() const { return 0; }

protected:
    Node* target_ = nullptr;

private:
    friend class Node;
    uint64_t armed_frame_ = 0;  ///< frame in which run_action was called; it first steps in the next one
};

/// An action with a duration; subclasses implement update(t) for t in [0, 1].
class IntervalAction : public Action {
public:
    void start(Node* target) override;
    void step(float dt) override;
    bool done() const override { return elapsed_ >= duration_; }
    float left_over() const override;
    float duration() const override { return duration_; }
    virtual void update(float t) = 0;
    bool init(float duration);

protected:
    float duration_ = 0;
    double elapsed_ = 0;
};

// Factories. All return autoreleased actions.
Action* move_to(float duration, Vec2 to);
Action* move_by(float duration, Vec2 delta);
/// Absolute target scale: uniform, or per axis.
Action* scale_to(float duration, float s);
Action* scale_to(float duration, float sx, float sy);
/// Rotates the shortest way to `degrees`.
Action* rotate_to(float duration, float degrees);
Action* rotate_by(float duration, float degrees);
Action* fade_out(float duration);
Action* hide();
Action* show();
Action* delay(float duration);
Action* sequence(std::initializer_list<Action*> parts);
template <class... A>
Action* sequence(A*... parts) {
    return sequence({static_cast<Action*>(parts)...});
}
/// Runs its parts at once; done when the longest is done.
Action* spawn(std::initializer_list<Action*> parts);
template <class... A>
Action* spawn(A*... parts) {
    return spawn({static_cast<Action*>(parts)...});
}
/// Calls `fn` once, in the step that reaches it (a zero-length action).
Action* call_func(std::function<void()> fn);
/// Restarts `inner` each time it ends, carrying left-over time; a zero-length inner runs once a frame.
Action* repeat_forever(Action* inner);
/// Shows `frames` (image files) in turn on a sprite, `per_frame` seconds each, once.
Action* animate(std::vector<std::string> frames, float per_frame);
/// The standard "back" easings (overshoot 1.70158) wrapped around an interval action. Actions made of
/// parts (sequences, spawns, repeats) are returned as they are: they run linearly.
Action* ease_back_out(Action* inner);
Action* ease_back_in_out(Action* inner);

/// Easing curves, exposed for tests.
float back_out(float t);
float back_in_out(float t);

}  // namespace eng
