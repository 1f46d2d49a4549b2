// Touches, keys and the one global event dispatcher. Listeners are asked in scene-graph priority: the
// reverse of drawing order, so the node drawn on top first, a node's children (z >= 0) before the node
// itself and its negative-z children, drawn beneath it, after it. Invisible nodes are still asked; a
// node whose world transform is singular is not. Switching the dispatcher off stops every touch phase
// and key from reaching anything.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {

class Node;
class Scene;

constexpr int kKeyBack = 6;

struct Touch {
    int id = 0;
    Vec2 location;        ///< world points
    Vec2 start_location;  ///< where it began, world points
    Vec2 previous_location;
    Vec2 view_location;  ///< frame pixels, y down, as it arrived
};

enum class InputKind : uint8_t { touch_began, touch_moved, touch_ended, key_released };

/// An input event as a platform delivers it (view coordinates: frame pixels, y down).
struct InputEvent {
    InputKind kind;
    int id = 0;
    Vec2 view;
    int key = 0;
};

class EventDispatcher {
public:
    /// Switches delivery on or off for the whole game (traced as an "input" event).
    void set_enabled(bool on);
    bool enabled() const { return enabled_; }

    /// Delivers one event to the running scene. The point is converted to world space here.
    void dispatch(const InputEvent& e, Scene* running);
    /// Forgets every claim (a scene was replaced).
    void reset();

private:
    struct Claim {
        int id;
        std::vector<Ref*> nodes;  ///< retained claimers, in the order they were asked
        Touch touch;
        bool active = false;  ///< slots are reused so steady input allocates nothing
    };
    void collect_listeners(Node* node, const Affine& parent_world);
    void collect_keyboard(Node* node);
    Claim* find_claim(int id);
    Claim& free_claim();
    void release_claim(Claim& c, bool cancel);
    void touch_began(const InputEvent& e, Scene* running);
    void touch_moved_or_ended(const InputEvent& e);
    void key_released(const InputEvent& e, Scene* running);
    void release_order();

    bool enabled_ = true;
    std::vector<Claim> claims_;
    std::vector<Node*> order_;  ///< scratch: listeners in priority order
    std::vector<Ref*> ending_;  ///< scratch: claimers of a touch being ended
};

}  // namespace eng
