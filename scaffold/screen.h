// The scaffold every screen class is built on: two-step creation, the scene wrapper, the creation
// prologue, the host's view-scale poll, the input gate, touch locations and the back key.
//
// A screen derives from Screen<Itself> and names what differs in its `traits` table entry:
//     class level_screen : public Screen<level_screen> {
//     public:
//         static constexpr ScreenTraits traits{
//             .class_name = "level_screen", .route = ScreenRoute::level_screen, .back =
//             BackAction::main_menu};
//         bool init() override;  // the prologue, then the screen's own content
//         ...
//     };
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "scaffold/design.h"

enum class BackAction { none, exit_dialog, main_menu, level_screen };

/// The screens the game moves between (the back key, the "go to" helpers, a level tile): each screen
/// class names its own in its traits, and the app's table of screens fills the route with its factory.
enum class ScreenRoute { loading, main_menu, description, level_screen, spa, makeup, dressup, photo, none };
inline constexpr std::size_t kScreenRoutes = static_cast<std::size_t>(ScreenRoute::none);

/// How one screen class uses the scaffold.
struct ScreenTraits {
    /// The class's name (the trace's "scene" event, the screen table's row).
    const char* class_name;
    /// The route that leads to this screen (none: a popup or panel inside a screen).
    ScreenRoute route = ScreenRoute::none;
    BackAction back = BackAction::none;
    /// Duration of the scale-to that applies the host's view scale (1 s on the loading screen).
    float view_scale_duration = 0;
    /// The tall-phone correction of touch locations (makeup and dress-up).
    bool tall_phone_correction = false;
    /// Ratios from the orientation: landscape windows divide by 1024 x 768 (the loading screen).
    bool orientation_ratios = false;
};

/// Makes a new scene of one screen.
using ScreenFactory = eng::Scene* (*)();
/// Where a route leads: the scaffold keeps the factories, the app fills them from its table of screens
/// at launch (install_screen_routes), so the scaffold and the screens reach each other's scenes without
/// depending on them. nullptr until then (and for ScreenRoute::none).
ScreenFactory screen_route(ScreenRoute route);
void set_screen_route(ScreenRoute route, ScreenFactory factory);
/// Replaces the running scene with a new scene of the screen behind `route` (nothing while the route is
/// empty). A screen whose files the host does not have yet (the browser's packs still downloading) is
/// held: the running scene goes on, a "wait" event goes to the trace, and the host's go_to_held()
/// builds it once its files are in.
void go_to(ScreenRoute route);

/// Whether the files of the screen behind a route are all there: a host that fetches them while the
/// game runs (the browser) answers; without a gate (native, headless) every screen is ready at once.
struct ScreenGate {
    bool (*ready)(ScreenRoute route) = nullptr;
    /// The class of the screen behind a route, for the trace's "wait" event.
    const char* (*class_name)(ScreenRoute route) = nullptr;
};
ScreenGate& screen_gate();
/// The screen held for its files (ScreenRoute::none when there is none).
ScreenRoute held_screen();
/// Asks the gate again about the held screen and goes to it once it is ready (the host calls it each
/// frame while a screen is held).
void go_to_held();

/// The images of what can come next: the app's image planner (app/image_planner.cpp) plans them and
/// is installed with the routes at launch; until then these calls do nothing.
struct ScreenImagePlanner {
    void (*entered)(const char* class_name) = nullptr;
    void (*expect_screen)(ScreenRoute route) = nullptr;
    void (*expect_images)(const std::vector<std::string>& names) = nullptr;
    void (*done_with_images)(const std::vector<std::string>& names) = nullptr;
};
ScreenImagePlanner& screen_image_planner();
/// A screen has become the running one: its images and those of the screens it leads to are wanted,
/// the rest can go.
void screen_entered(const char* class_name);
/// The screen `route` leads to comes next, after a delay (a level tile): its images are decoded now,
/// and those of the other ways on can go.
void expect_screen(ScreenRoute route);
/// The running screen shows these next (beyond what it shows when built): decoded now; what it showed
/// before and shows no more can go.
void expect_images(const std::vector<std::string>& names);
/// The running screen will not show these images of its own again (a first background it has
/// moved on from): they go once nothing shows them.
void done_with_images(const std::vector<std::string>& names);

/// Replaces the running scene at once (takes effect at the next frame) with `scene`.
void replace_scene(eng::Scene* scene);

/// The non-template part of the scaffold.
class ScreenBase : public eng::Layer {
public:
    // Fields captured by screens that keep the window size (every screen but the main menu and panels).
    eng::Size win_size;
    float design_ratio_x = 0;
    float design_ratio_y = 0;

    /// Re-enables input delivery; the target of the input-lock timers.
    void set_touch_enable(float dt);
    /// Per-frame view-scale poll, then the one-time scale application.
    void getscale_method(float dt);
    void view_scale(float dt);

    /// Switches the shared dispatcher off and re-opens it with set_touch_enable after `seconds`.
    void lock_input(float seconds);
    /// Captures win_size and the two ratios from the director's window size.
    void capture_window_size();
    /// The touch's world location, with the tall-phone correction where this screen asks for it
    /// (if isiphone5 and y >= 512, y + 44). The correction belongs to touch-began handlers only.
    eng::Vec2 touch_point(const eng::Touch& touch) const;
    /// The touch's world location, never corrected (touch-moved and touch-ended handlers).
    eng::Vec2 touch_location(const eng::Touch& touch) const;

    /// Registers the one-by-one touch listener (scene-graph priority, not swallowing).
    void register_touch_listener();
    /// Schedules getscale_method every frame, starting after `delay` seconds (every screen starts it at
    /// once; the loading screen calls it from its own 5 s timer, delay_5_second).
    void start_view_scale_poll(float delay = 0);

    // The screen's handlers; the defaults only claim the touch, do nothing on move, and log the end.
    virtual bool touch_began(eng::Touch& touch);
    virtual void touch_moved(eng::Touch& touch);
    virtual void touch_ended(eng::Touch& touch);
    void on_key_released(int key_code) override;
    /// Leaving the running scene with input still locked re-opens it (see screen.cpp).
    void on_exit() override;
    /// Tells the image planner which screen runs now.
    void on_enter() override;

    const ScreenTraits& screen_traits() const { return *traits_; }
    const char* class_name() const override { return traits_->class_name; }

protected:
    explicit ScreenBase(const ScreenTraits& t) : traits_(&t) {}
    /// Engine layer init + anchor (0.5, 1): prologue steps 1 and 2.
    bool prologue_layer();
    /// Prologue steps 3 to 5: input on, key handling on, window size captured.
    void prologue_common();
    /// Logs the touch-ended line "x= %f  y = %f".
    void log_touch_end(const eng::Touch& touch) const;

private:
    const ScreenTraits* traits_;
};

/// Static factory and scene factory for screen class T (T::traits, T::init()).
template <class T>
class Screen : public ScreenBase {
public:
    /// Zero-filled allocation, construction, creation; nullptr when the engine layer fails to initialise.
    static T* create() {
        // Every field of a screen starts at zero, also those its class leaves without an initialiser.
        // The class's own allocation (its delete gives the memory back there).
        void* memory = nullptr;
        try {
            memory = T::operator new(sizeof(T));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        std::memset(memory, 0, sizeof(T));
        T* screen = ::new (memory) T();
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        return screen;
    }
    /// An empty scene holding a new instance of T as its only child.
    static eng::Scene* scene();

protected:
    Screen() : ScreenBase(T::traits) { set_name(T::traits.class_name); }
};

eng::Scene* make_screen_scene(eng::Layer* layer);

template <class T>
eng::Scene* Screen<T>::scene() {
    return make_screen_scene(create());
}
