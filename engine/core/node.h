// The scene-graph node: transform, children in z-order, running actions and timers.
//
// Timers and actions belong to their node and die with it; they only run while the node is part of
// the running scene. Anything armed or started during frame N (in an input handler, a timer, an action
// callback or while building a scene) first runs in frame N + 1, and that first step counts frame N + 1's
// dt: a one-shot timer of 1 s armed in frame N fires in frame N + 60 at 60 frames a second. Children are
// retained by their parent; removing a child releases it, so it is destroyed unless something else still
// holds it. A node removed while a callback of its own is running stays alive until that callback returns
// (the dispatcher and the frame loop retain it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/pool.h"
#include "engine/core/ref.h"

namespace eng {

class Action;
class RenderContext;
class JsonWriter;
class Scene;
struct Touch;

/// A touch listener bound to a node (one-by-one, scene-graph priority). Set the callbacks you need.
struct TouchHandlers {
    std::function<bool(Touch&)> began;  ///< answer true to claim the touch
    std::function<void(Touch&)> moved;
    std::function<void(Touch&)> ended;
    bool swallow = false;  ///< a claimed touch is hidden from the listeners asked after this one
    /// The claimed touch went away without an end (its id began again after the end was lost).
    std::function<void()> cancelled;
};

/// Children in drawing order.
using NodeList = PoolVector<class Node*>;

class Node : public Ref {
public:
    using Method = void (Node::*)(float);
    static constexpr unsigned kForever = ~0u;

    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // Identity.
    std::string_view name() const { return name_; }
    void set_name(std::string_view name) { name_.assign(name.data(), name.size()); }
    int tag() const { return tag_; }
    void set_tag(int tag) { tag_ = tag; }
    /// Class name shown in dumps and in the trace's "scene" event; screens override it.
    virtual const char* class_name() const { return "Node"; }

    // Geometry.
    Vec2 position() const { return position_; }
    void set_position(Vec2 p) { position_ = p; }
    void set_position(float x, float y) { position_ = {x, y}; }
    Vec2 anchor() const { return anchor_; }
    void set_anchor(Vec2 a) { anchor_ = a; }
    Size content_size() const { return content_size_; }
    virtual void set_content_size(Size s) { content_size_ = s; }
    float scale_x() const { return scale_x_; }
    float scale_y() const { return scale_y_; }
    float scale() const { return scale_x_; }
    void set_scale(float s) { scale_x_ = scale_y_ = s; }
    void set_scale(float sx, float sy) {
        scale_x_ = sx;
        scale_y_ = sy;
    }
    void set_scale_x(float s) { scale_x_ = s; }
    void set_scale_y(float s) { scale_y_ = s; }
    /// Degrees, clockwise as seen on screen.
    float rotation() const { return rotation_; }
    void set_rotation(float deg) { rotation_ = deg; }
    uint8_t opacity() const { return opacity_; }
    virtual void set_opacity(uint8_t o) { opacity_ = o; }
    Color3B color() const { return color_; }
    void set_color(Color3B c) { color_ = c; }
    bool visible() const { return visible_; }
    void set_visible(bool v) { visible_ = v; }
    int local_z() const { return z_; }
    /// A node moved to another z draws after the nodes already at that z.
    void set_local_z(int z);
    /// Layers and scenes place their bottom-left corner at `position` but still pivot about the anchor.
    bool ignores_anchor_for_position() const { return ignore_anchor_; }
    void set_ignores_anchor_for_position(bool v) { ignore_anchor_ = v; }

    // Tree.
    void add_child(Node* child, int z = 0);
    void add_child(Node* child, int z, int tag);
    /// Removes and releases `child`; its actions and timers stop. Safe during callbacks.
    void remove_child(Node* child);
    void remove_from_parent();
    void remove_all_children();
    Node* parent() const { return parent_; }
    /// Children in drawing order (z, then order of arrival). Do not keep the reference across changes.
    const NodeList& children() const;
    Node* child_by_tag(int tag) const;
    Node* child_by_name(std::string_view name) const;
    /// The scene this node belongs to, or nullptr when detached.
    Scene* scene() const;
    /// True while the node is in the running scene (its timers, actions and listeners are live).
    bool is_running() const { return running_; }

    // Transforms.
    Affine node_to_parent() const;
    Affine node_to_world() const;
    Affine world_to_node() const { return node_to_world().inverse(); }
    /// Box of (0, 0, w, h) in the parent's space; independent of visibility.
    Rect bounding_box() const;
    Vec2 to_node_space(Vec2 world) const { return world_to_node().apply(world); }
    Vec2 to_world_space(Vec2 local) const { return node_to_world().apply(local); }
    /// Bounding box in world space.
    Rect world_box() const;

    // Actions.
    /// Starts `a` on this node; it takes its start values in its first step (the next frame).
    Action* run_action(Action* a);
    void stop_action(Action* a);
    void stop_all_actions();
    size_t action_count() const;

    // Timers. `fn` is a member function of the node's own class taking dt in seconds.
    template <class T>
    void schedule(void (T::*fn)(float), float interval = 0, unsigned repeat = kForever, float delay = 0) {
        schedule_method(static_cast<Method>(fn), interval, repeat, delay);
    }
    template <class T>
    void schedule_once(void (T::*fn)(float), float delay) {
        schedule_method(static_cast<Method>(fn), 0, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) {
        unschedule_method(static_cast<Method>(fn));
    }
    template <class T>
    bool is_scheduled(void (T::*fn)(float)) const {
        return is_method_scheduled(static_cast<Method>(fn));
    }
    /// A timer keyed by name instead of a method (engine-internal helpers, tests).
    void schedule_named(const std::string& key, std::function<void(float)> fn, float interval = 0,
                        unsigned repeat = kForever, float delay = 0);
    void unschedule_named(const std::string& key);
    void unschedule_all();
    size_t timer_count() const;

    // Input.
    void set_touch_handlers(TouchHandlers h);
    bool has_touch_listener() const { return touch_ != nullptr; }
    const TouchHandlers* touch_handlers() const { return touch_; }
    /// Key releases reach on_key_released() while this is on and the node is running.
    void set_keyboard_enabled(bool on) { keyboard_ = on; }
    bool keyboard_enabled() const { return keyboard_; }
    virtual void on_key_released(int key_code) { (void)key_code; }

    // Life cycle; overrides call the base.
    virtual void on_enter();
    virtual void on_exit();

    // Drawing.
    /// Draws this node's own content with its world transform.
    virtual void draw(RenderContext& ctx, const Affine& world);
    /// Draws the subtree: negative-z children, own content, the rest. Skips invisible nodes.
    void visit(RenderContext& ctx, const Affine& parent_world);

    /// Writes this node and its subtree as the trace's node object.
    void dump(JsonWriter& out) const;
    /// Adds class-specific fields to a dump (image, text, enabled, ...).
    virtual void dump_fields(JsonWriter& out) const;

    // Frame-loop entry points (called by the director on the running scene, actions first): each steps
    // the whole subtree, in drawing order, parents before children. The nodes a frame steps are fixed
    // when its action pass begins: nodes removed by a callback on the way are skipped safely, nodes
    // added on the way wait for the next frame.
    void step_actions(float dt);
    void step_timers(float dt);

private:
    struct Timer;
    void schedule_method(Method m, float interval, unsigned repeat, float delay);
    void arm_timer(Timer t, float interval, unsigned repeat, float delay);
    void sweep_timers();
    void unschedule_method(Method m);
    bool is_method_scheduled(Method m) const;
    void sort_children() const;
    void detach_child(Node* child);
    void cleanup();
    void collect_stepping(std::vector<Node*>& with_actions, std::vector<Node*>& with_timers);
    void step_subtree(float dt, bool actions);
    void run_own_actions(float dt, uint64_t frame);
    void run_own_timers(float dt, uint64_t frame);
    void compact_actions();

    // What every frame reads comes first, so a node's frame work touches as few cache lines as possible.
    int tag_ = -1;
    Vec2 position_;
    Vec2 anchor_;
    Size content_size_;
    float scale_x_ = 1, scale_y_ = 1, rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool ignore_anchor_ = false;
    bool running_ = false;
    bool keyboard_ = false;
    bool stepping_actions_ = false, stepping_timers_ = false;
    mutable bool children_dirty_ = false;
    int z_ = 0;
    uint64_t arrival_ = 0;

    Node* parent_ = nullptr;
    mutable NodeList children_;
    PoolVector<Action*> actions_;
    PoolVector<Timer>* timers_ = nullptr;
    TouchHandlers* touch_ = nullptr;
    /// The handlers replaced last, kept until the next replacement: a handler may replace its own set.
    TouchHandlers* retired_touch_ = nullptr;
    PoolString name_;
};

/// Lets go of the nodes the last frame stepped and restarts the order of arrival that breaks z-order
/// ties: the node module's part of Services::reset().
void reset_node_runtime();

}  // namespace eng
