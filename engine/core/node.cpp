// The scene-graph node: its tree, transforms, running actions and timers, and its dump.
//
// Safety during callbacks comes from three rules: the frame loop retains every node it is about to step
// (so a node removed by a callback lives until the loop is done with it), a node's own lists are only
// marked while they are being walked and compacted afterwards, and a removed node is cleaned up at once
// (its actions and timers end), so a retained but detached node never runs again.
#include "engine/core/node.h"

#include <algorithm>
#include <span>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/trace.h"

namespace eng {

struct Node::Timer {
    Method method = nullptr;
    std::string key;  ///< named timers; empty for method timers
    std::function<void(float)> fn;
    double interval = 0, delay = 0, elapsed = 0;
    unsigned repeat = 0, fired = 0;
    uint64_t armed_frame = 0;
    bool delayed = false;
    bool dead = false;
};

namespace {

/// Order of arrival for z-order ties; one counter for the process so re-adding keeps it unique.
uint64_t g_arrival = 0;

/// More catch-up firings than this in one frame are dropped (a tiny interval after a long stall).
constexpr int kMaxFiringsPerFrame = 100;

uint64_t current_frame() { return Director::instance().frame_number(); }

void release_all(std::vector<Node*>& nodes) {
    for (Node* n : nodes) n->release();
    nodes.clear();
}

/// The nodes one frame steps: collected in one walk when the action pass begins, and reused by the
/// timer pass of the same frame. Kept from frame to frame so steady frames allocate nothing. Every
/// entry, and the root, holds a reference.
struct StepLists {
    Node* root = nullptr;
    std::vector<Node*> with_actions, with_timers;
    uint64_t frame = 0;
    bool prepared = false;  ///< the action pass ran; the timer pass may reuse the lists
    bool busy = false;      ///< a pass is running (a nested pass gets lists of its own)
    void clear() {
        release_all(with_actions);
        release_all(with_timers);
        if (root) std::exchange(root, nullptr)->release();
        prepared = false;
    }
};
StepLists g_step_lists;

}  // namespace

void reset_node_runtime() {
    g_step_lists.clear();
    g_step_lists = StepLists{};
    g_arrival = 0;
}

namespace {

/// Large trees do not fit the cache: walks ask for the node a few places ahead (its first three lines,
/// where the fields a frame reads live) so the misses overlap instead of queueing.
constexpr size_t kPrefetchAhead = 4;

void prefetch_node(const Node* n) {
    __builtin_prefetch(n);
    __builtin_prefetch(reinterpret_cast<const char*>(n) + 64);
    __builtin_prefetch(reinterpret_cast<const char*>(n) + 128);
}

void prefetch_start(std::span<Node* const> nodes) {
    for (size_t i = 0; i < nodes.size() && i < kPrefetchAhead; ++i) prefetch_node(nodes[i]);
}

void prefetch_ahead(std::span<Node* const> nodes, size_t i) {
    if (i + kPrefetchAhead < nodes.size()) prefetch_node(nodes[i + kPrefetchAhead]);
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    for (Action* a : actions_) {
        if (!a) continue;
        a->stop();
        a->release();
    }
    pool_delete(timers_);
    delete touch_;
    delete retired_touch_;
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
}

// ---- Tree ------------------------------------------------------------------------------------------

void Node::set_local_z(int z) {
    if (z == z_) return;
    z_ = z;
    // A re-ordered node goes after the nodes already at its new z.
    if (parent_) {
        arrival_ = ++g_arrival;
        parent_->children_dirty_ = true;
    }
}

void Node::add_child(Node* child, int z) {
    if (!child || child == this || child->parent_) return;
    for (const Node* p = this; p; p = p->parent_)
        if (p == child) return;  // would make a cycle
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = ++g_arrival;
    // Arrivals only grow, so a child that does not sort before the last one keeps the order valid.
    if (!children_.empty() && !children_dirty_ && child->z_ < children_.back()->z_) children_dirty_ = true;
    children_.push_back(child);
    if (running_) child->on_enter();
}

void Node::add_child(Node* child, int z, int tag) {
    if (!child) return;
    child->set_tag(tag);
    add_child(child, z);
}

void Node::cleanup() {
    stop_all_actions();
    unschedule_all();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

void Node::detach_child(Node* child) {
    if (child->running_) child->on_exit();
    child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
}

void Node::remove_child(Node* child) {
    if (!child || child->parent_ != this) return;
    detach_child(child);
    child->release();
}

void Node::remove_from_parent() {
    if (parent_) parent_->remove_child(this);
}

void Node::remove_all_children() {
    while (!children_.empty()) remove_child(children_.back());
}

void Node::sort_children() const {
    if (!children_dirty_) return;
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    children_dirty_ = false;
}

const NodeList& Node::children() const {
    sort_children();
    return children_;
}

Node* Node::child_by_tag(int tag) const {
    for (Node* c : children())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::child_by_name(std::string_view name) const {
    for (Node* c : children())
        if (std::string_view(c->name_) == name) return c;
    return nullptr;
}

Scene* Node::scene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::on_enter() {
    running_ = true;
    for (size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->running_) children_[i]->on_enter();
}

void Node::on_exit() {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->running_) children_[i]->on_exit();
    running_ = false;
}

// ---- Transforms ------------------------------------------------------------------------------------

Affine Node::node_to_parent() const {
    const Vec2 pivot{anchor_.x * content_size_.width, anchor_.y * content_size_.height};
    // Layers put their corner at `position`, so their pivot sits at position + pivot in the parent.
    const Vec2 at = ignore_anchor_ ? position_ + pivot : position_;
    Affine m = Affine::translate(at.x, at.y);
    if (rotation_ != 0) m = m * Affine::rotate_cw(rotation_);
    return m * Affine::scale(scale_x_, scale_y_) * Affine::translate(-pivot.x, -pivot.y);
}

Affine Node::node_to_world() const {
    Affine m = node_to_parent();
    for (const Node* p = parent_; p; p = p->parent_) m = p->node_to_parent() * m;
    return m;
}

Rect Node::bounding_box() const {
    return node_to_parent().apply(Rect{0, 0, content_size_.width, content_size_.height});
}

Rect Node::world_box() const {
    return node_to_world().apply(Rect{0, 0, content_size_.width, content_size_.height});
}

// ---- Actions ---------------------------------------------------------------------------------------

Action* Node::run_action(Action* a) {
    if (!a) return nullptr;
    if (std::find(actions_.begin(), actions_.end(), a) != actions_.end()) return a;  // already running here
    if (a->started()) a = a->clone();  // running on another node: that one keeps it, this one gets a copy
    a->retain();
    a->armed_frame_ = current_frame();
    actions_.push_back(a);
    return a;
}

void Node::stop_action(Action* a) {
    if (!a) return;
    auto it = std::find(actions_.begin(), actions_.end(), a);
    if (it == actions_.end()) return;
    *it = nullptr;  // the slot goes when the list is compacted; the walk may be on it right now
    a->stop();
    a->release();
    if (!stepping_actions_) compact_actions();
}

void Node::stop_all_actions() {
    for (Action*& a : actions_) {
        if (!a) continue;
        Action* gone = std::exchange(a, nullptr);
        gone->stop();
        gone->release();
    }
    if (!stepping_actions_) actions_.clear();
}

size_t Node::action_count() const {
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(), [](Action* a) { return a; }));
}

void Node::compact_actions() { std::erase(actions_, nullptr); }

void Node::run_own_actions(float dt, uint64_t frame) {
    stepping_actions_ = true;
    const size_t count = actions_.size();  // actions started on the way wait for the next frame anyway
    for (size_t i = 0; i < count && running_; ++i) {
        Action* a = actions_[i];
        if (!a || a->armed_frame_ >= frame) continue;
        a->retain();  // a callback may stop it while it steps
        if (!a->started()) a->start(this);
        a->step(dt);
        if (actions_[i] == a && a->done()) {
            actions_[i] = nullptr;
            a->stop();
            a->release();
        }
        a->release();
    }
    stepping_actions_ = false;
    compact_actions();
}

// ---- Timers ----------------------------------------------------------------------------------------

void Node::arm_timer(Timer t, float interval, unsigned repeat, float delay) {
    if (!timers_) timers_ = pool_new<PoolVector<Timer>>();
    t.interval = std::max(0.0f, interval);  // NaN and negative values arm an every-frame / undelayed timer
    t.delay = std::max(0.0f, delay);
    t.delayed = t.delay > 0;
    t.repeat = repeat;
    t.armed_frame = current_frame();
    timers_->push_back(std::move(t));
}

void Node::sweep_timers() {
    if (timers_ && !stepping_timers_) std::erase_if(*timers_, [](const Timer& t) { return t.dead; });
}

void Node::schedule_method(Method m, float interval, unsigned repeat, float delay) {
    if (!m || is_method_scheduled(m)) return;  // a pending timer stays as it is
    Timer t;
    t.method = m;
    arm_timer(std::move(t), interval, repeat, delay);
}

void Node::schedule_named(const std::string& key, std::function<void(float)> fn, float interval,
                          unsigned repeat, float delay) {
    if (!fn) return;
    if (timers_ && std::any_of(timers_->begin(), timers_->end(),
                               [&](const Timer& t) { return !t.dead && !t.method && t.key == key; }))
        return;
    Timer t;
    t.key = key;
    t.fn = std::move(fn);
    arm_timer(std::move(t), interval, repeat, delay);
}

void Node::unschedule_method(Method m) {
    if (!timers_ || !m) return;
    for (Timer& t : *timers_)
        if (t.method == m) t.dead = true;
    sweep_timers();
}

void Node::unschedule_named(const std::string& key) {
    if (!timers_) return;
    for (Timer& t : *timers_)
        if (!t.method && t.key == key) t.dead = true;
    sweep_timers();
}

void Node::unschedule_all() {
    if (!timers_) return;
    for (Timer& t : *timers_) t.dead = true;
    sweep_timers();
}

bool Node::is_method_scheduled(Method m) const {
    if (!timers_ || !m) return false;
    return std::any_of(timers_->begin(), timers_->end(),
                       [m](const Timer& t) { return !t.dead && t.method == m; });
}

size_t Node::timer_count() const {
    if (!timers_) return 0;
    return static_cast<size_t>(
        std::count_if(timers_->begin(), timers_->end(), [](const Timer& t) { return !t.dead; }));
}

// Each timer counts the frames after the one it was armed in. An every-frame timer gets the frame's
// dt; a delayed or interval timer fires each time its accumulated time reaches the delay (first) or the
// interval, and is handed that amount. The last firing disarms the timer before its callback runs, so
// the callback may arm it again.
void Node::run_own_timers(float dt, uint64_t frame) {
    stepping_timers_ = true;
    const size_t count = timers_->size();
    for (size_t i = 0; i < count && running_; ++i) {
        if ((*timers_)[i].dead || (*timers_)[i].armed_frame >= frame) continue;
        (*timers_)[i].elapsed += dt;
        for (int firing = 0; firing < kMaxFiringsPerFrame && running_; ++firing) {
            Timer& t = (*timers_)[i];  // fetched again: a callback may have grown the list
            if (t.dead) break;
            double amount;
            if (t.delayed) {
                if (t.elapsed < t.delay) break;
                amount = t.delay;
                t.delayed = false;
            } else if (t.interval <= 0) {
                if (firing > 0) break;  // once per frame
                amount = t.elapsed;
            } else {
                if (t.elapsed < t.interval) break;
                amount = t.interval;
            }
            t.elapsed -= amount;
            if (t.repeat != kForever && t.fired++ >= t.repeat) t.dead = true;
            const float arg = static_cast<float>(amount);
            if (t.method) {
                const Method m = t.method;
                (this->*m)(arg);
            } else {
                const std::function<void(float)> fn = t.fn;  // the list may move while it runs
                fn(arg);
            }
        }
    }
    stepping_timers_ = false;
    sweep_timers();
}

// ---- Frame-loop entry points -----------------------------------------------------------------------

void Node::collect_stepping(std::vector<Node*>& with_actions, std::vector<Node*>& with_timers) {
    if (!running_) return;
    if (!actions_.empty()) {
        retain();
        with_actions.push_back(this);
    }
    if (timers_ && !timers_->empty()) {
        retain();
        with_timers.push_back(this);
    }
    const NodeList& kids = children();
    prefetch_start(kids);
    for (size_t i = 0; i < kids.size(); ++i) {
        prefetch_ahead(kids, i);
        kids[i]->collect_stepping(with_actions, with_timers);
    }
}

// The set of nodes a frame steps is fixed when its action pass begins: nodes removed by a callback are
// skipped (they are no longer running), nodes added by one wait for the next frame.
void Node::step_subtree(float dt, bool actions) {
    const uint64_t frame = current_frame();
    StepLists own;
    const bool nested = g_step_lists.busy;
    StepLists& lists = nested ? own : g_step_lists;
    const bool reuse = !nested && !actions && lists.prepared && lists.frame == frame && lists.root == this;
    if (!reuse) {
        lists.clear();
        retain();
        lists.root = this;
        collect_stepping(lists.with_actions, lists.with_timers);
    }
    lists.busy = true;
    if (actions) {
        const std::vector<Node*>& nodes = lists.with_actions;
        for (size_t i = 0; i < nodes.size(); ++i) {
            // Fetch the nodes a few steps ahead, then (once they are in) their first action.
            if (i + 2 * kPrefetchAhead < nodes.size()) prefetch_node(nodes[i + 2 * kPrefetchAhead]);
            if (i + kPrefetchAhead < nodes.size()) {
                const Node* ahead = nodes[i + kPrefetchAhead];
                if (!ahead->actions_.empty()) __builtin_prefetch(ahead->actions_.front());
            }
            if (nodes[i]->running_) nodes[i]->run_own_actions(dt, frame);
        }
    } else {
        for (Node* n : lists.with_timers)
            if (n->running_) n->run_own_timers(dt, frame);
    }
    lists.busy = false;
    if (actions && !nested) {
        lists.prepared = true;
        lists.frame = frame;
    } else {
        lists.clear();
    }
}

void Node::step_actions(float dt) { step_subtree(dt, true); }

void Node::step_timers(float dt) { step_subtree(dt, false); }

// ---- Input -----------------------------------------------------------------------------------------

void Node::set_touch_handlers(TouchHandlers h) {
    // The set being replaced may be the one running this call; it is freed at the next replacement.
    delete retired_touch_;
    retired_touch_ = touch_;
    touch_ = new TouchHandlers(std::move(h));
}

// ---- Drawing and dump ------------------------------------------------------------------------------

void Node::draw(RenderContext&, const Affine&) {}

void Node::visit(RenderContext& ctx, const Affine& parent_world) {
    if (!visible_) return;
    const Affine world = parent_world * node_to_parent();
    const NodeList& kids = children();
    prefetch_start(kids);
    size_t i = 0;
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) {
        prefetch_ahead(kids, i);
        kids[i]->visit(ctx, world);
    }
    draw(ctx, world);
    for (; i < kids.size(); ++i) {
        prefetch_ahead(kids, i);
        kids[i]->visit(ctx, world);
    }
}

void Node::dump_fields(JsonWriter&) const {}

namespace {

void write_box(JsonWriter& out, std::string_view key, const Rect& r) {
    out.key(key);
    out.begin_array();
    out.value(r.origin.x);
    out.value(r.origin.y);
    out.value(r.size.width);
    out.value(r.size.height);
    out.end_array();
}

void write_pair(JsonWriter& out, std::string_view key, float a, float b) {
    out.key(key);
    out.begin_array();
    out.value(a);
    out.value(b);
    out.end_array();
}

}  // namespace

void Node::dump(JsonWriter& out) const {
    out.begin_object();
    out.field("name", std::string_view(name_));
    out.field("class", class_name());
    dump_fields(out);
    out.field("x", position_.x);
    out.field("y", position_.y);
    out.field("sx", scale_x_);
    out.field("sy", scale_y_);
    out.field("rotation", rotation_);
    out.field("opacity", static_cast<int>(opacity_));
    out.field("visible", visible_);
    out.field("z", z_);
    out.field("tag", tag_);
    write_pair(out, "anchor", anchor_.x, anchor_.y);
    write_pair(out, "size", content_size_.width, content_size_.height);
    write_box(out, "bbox", bounding_box());
    write_box(out, "world", world_box());
    out.field("actions", static_cast<int64_t>(action_count()));
    out.key("children");
    out.begin_array();
    for (const Node* c : children()) c->dump(out);
    out.end_array();
    out.end_object();
}

}  // namespace eng
