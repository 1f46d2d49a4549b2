// The global event dispatcher. A touch that begins is offered to the touch listeners of the running
// scene in reverse drawing order (a node's later children first, then the node, then its negative-z
// children); the listeners that claim it get its moves and its end. Key releases go, in the same order,
// to every running node with key handling on.
//
// Nodes are retained while they are being asked, so a callback that removes a node (its own or any
// other) never leaves the dispatcher holding a dangling pointer; a node that left the running scene in
// the meantime is simply skipped.
#include "engine/core/events.h"

#include <functional>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/node.h"
#include "engine/core/trace.h"

namespace eng {

namespace {

bool usable(Node* n) { return n->is_running() && n->touch_handlers(); }

}  // namespace

void EventDispatcher::set_enabled(bool on) {
    enabled_ = on;
    Trace::event("input").field("enabled", on).end();
}

void EventDispatcher::reset() {
    for (Claim& c : claims_)
        if (c.active) release_claim(c, false);
    for (Ref* r : ending_) r->release();
    ending_.clear();
    order_.clear();
}

void EventDispatcher::dispatch(const InputEvent& e, Scene* running) {
    // Switched off, nothing is delivered: a touch that ends now keeps its claim until its id begins
    // again (see touch_began). The switch is read once per event, as a callback may flip it.
    if (!enabled_ || !running) return;
    switch (e.kind) {
        case InputKind::touch_began:
            touch_began(e, running);
            break;
        case InputKind::touch_moved:
        case InputKind::touch_ended:
            touch_moved_or_ended(e);
            break;
        case InputKind::key_released:
            key_released(e, running);
            break;
    }
}

void EventDispatcher::collect_listeners(Node* node, const Affine& parent_world) {
    const Affine world = parent_world * node->node_to_parent();
    // A singular transform stays singular for the whole subtree: none of it can be hit.
    if (world.singular()) return;
    const NodeList& kids = node->children();
    size_t i = kids.size();
    while (i > 0 && kids[i - 1]->local_z() >= 0) collect_listeners(kids[--i], world);
    if (node->has_touch_listener()) order_.push_back(node);
    while (i > 0) collect_listeners(kids[--i], world);
}

void EventDispatcher::collect_keyboard(Node* node) {
    const NodeList& kids = node->children();
    size_t i = kids.size();
    while (i > 0 && kids[i - 1]->local_z() >= 0) collect_keyboard(kids[--i]);
    if (node->keyboard_enabled()) order_.push_back(node);
    while (i > 0) collect_keyboard(kids[--i]);
}

EventDispatcher::Claim* EventDispatcher::find_claim(int id) {
    for (Claim& c : claims_)
        if (c.active && c.id == id) return &c;
    return nullptr;
}

EventDispatcher::Claim& EventDispatcher::free_claim() {
    for (Claim& c : claims_)
        if (!c.active) return c;
    return claims_.emplace_back();
}

void EventDispatcher::release_claim(Claim& c, bool cancel) {
    c.active = false;
    // Swap the claimers out first: a cancel callback may touch the dispatcher again.
    ending_.swap(c.nodes);
    for (Ref* r : ending_) {
        Node* n = static_cast<Node*>(r);
        if (cancel && usable(n) && n->touch_handlers()->cancelled) {
            const std::function<void()> fn = n->touch_handlers()->cancelled;
            fn();
        }
    }
    for (Ref* r : ending_) r->release();
    ending_.clear();
    ending_.swap(c.nodes);
}

void EventDispatcher::release_order() {
    for (Node* n : order_) n->release();
    order_.clear();
}

void EventDispatcher::touch_began(const InputEvent& e, Scene* running) {
    // The same id beginning again means its end was lost while input was off: let go of it quietly.
    if (Claim* stale = find_claim(e.id)) release_claim(*stale, true);

    order_.clear();
    collect_listeners(running, Affine::identity());
    if (order_.empty()) return;
    for (Node* n : order_) n->retain();

    Claim& c = free_claim();
    c.id = e.id;
    c.touch = Touch{};
    c.touch.id = e.id;
    c.touch.view_location = e.view;
    c.touch.location = Director::instance().view_to_world(e.view);
    c.touch.start_location = c.touch.previous_location = c.touch.location;
    c.nodes.clear();
    c.active = true;  // given back below when nobody claims the touch

    for (Node* n : order_) {
        if (!usable(n) || !n->touch_handlers()->began) continue;
        // Copies: the callback may replace its own node's handlers.
        const std::function<bool(Touch&)> began = n->touch_handlers()->began;
        const bool swallow = n->touch_handlers()->swallow;
        if (!began(c.touch)) continue;
        n->retain();
        c.nodes.push_back(n);
        if (swallow) break;
    }
    if (c.nodes.empty()) c.active = false;
    release_order();
}

void EventDispatcher::touch_moved_or_ended(const InputEvent& e) {
    Claim* c = find_claim(e.id);
    if (!c) return;
    Touch& t = c->touch;
    t.previous_location = t.location;
    t.view_location = e.view;
    t.location = Director::instance().view_to_world(e.view);

    if (e.kind == InputKind::touch_moved) {
        for (size_t i = 0; i < c->nodes.size(); ++i) {
            Node* n = static_cast<Node*>(c->nodes[i]);
            if (!usable(n) || !n->touch_handlers()->moved) continue;
            const std::function<void(Touch&)> moved = n->touch_handlers()->moved;
            moved(t);
        }
        return;
    }

    // The claim is closed before any end callback runs; the touch itself is copied out of the slot.
    c->active = false;
    Touch ended = t;
    ending_.swap(c->nodes);
    for (Ref* r : ending_) {
        Node* n = static_cast<Node*>(r);
        if (!usable(n) || !n->touch_handlers()->ended) continue;
        const std::function<void(Touch&)> fn = n->touch_handlers()->ended;
        fn(ended);
    }
    for (Ref* r : ending_) r->release();
    ending_.clear();
    ending_.swap(c->nodes);
}

void EventDispatcher::key_released(const InputEvent& e, Scene* running) {
    order_.clear();
    collect_keyboard(running);
    for (Node* n : order_) n->retain();
    for (Node* n : order_)
        if (n->is_running() && n->keyboard_enabled()) n->on_key_released(e.key);
    release_order();
}

}  // namespace eng
