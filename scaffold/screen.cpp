// The scaffold shared by every screen class. What differs between screens is in their ScreenTraits.
#include "scaffold/screen.h"

#include "bridge/AdmobHelper.h"
#include "engine/core/actions.h"
#include "engine/core/trace.h"
#include "state/globals.h"

namespace {

struct BackRoute {
    BackAction action;
    ScreenRoute route;
};

constexpr BackRoute kBackRoutes[] = {
    {BackAction::main_menu, ScreenRoute::main_menu},
    {BackAction::level_screen, ScreenRoute::level_screen},
};

// Tall phones run a 320 x 568 window; touches in the upper half are shifted by the 44-point band
// that the layouts were drawn without.
constexpr float kTallPhoneFromY = 512;
constexpr float kTallPhoneShift = 44;

eng::EventDispatcher& dispatcher() { return eng::Director::instance().dispatcher(); }

}  // namespace

namespace {
ScreenFactory g_routes[kScreenRoutes] = {};
}  // namespace

ScreenFactory screen_route(ScreenRoute route) {
    const auto i = static_cast<std::size_t>(route);
    return i < kScreenRoutes ? g_routes[i] : nullptr;
}

void set_screen_route(ScreenRoute route, ScreenFactory factory) {
    const auto i = static_cast<std::size_t>(route);
    if (i < kScreenRoutes) g_routes[i] = factory;
}

namespace {
ScreenRoute g_held = ScreenRoute::none;
}  // namespace

ScreenGate& screen_gate() {
    static ScreenGate gate;
    return gate;
}

ScreenRoute held_screen() { return g_held; }

void go_to(ScreenRoute route) {
    ScreenFactory factory = screen_route(route);
    if (!factory) return;
    if (const ScreenGate& gate = screen_gate(); gate.ready && !gate.ready(route)) {
        // Once per hold: the player's taps meanwhile (the same way on, or another) change only where
        // the game goes when the files are in.
        if (g_held != route)
            eng::Trace::event("wait").field("class", gate.class_name ? gate.class_name(route) : "").end();
        g_held = route;
        return;
    }
    g_held = ScreenRoute::none;
    replace_scene(factory());
}

void go_to_held() {
    if (g_held != ScreenRoute::none) go_to(g_held);
}

ScreenImagePlanner& screen_image_planner() {
    static ScreenImagePlanner planner;
    return planner;
}

void screen_entered(const char* class_name) {
    if (auto f = screen_image_planner().entered) f(class_name);
}

void expect_screen(ScreenRoute route) {
    if (auto f = screen_image_planner().expect_screen) f(route);
}

void expect_images(const std::vector<std::string>& names) {
    if (auto f = screen_image_planner().expect_images) f(names);
}

void done_with_images(const std::vector<std::string>& names) {
    if (auto f = screen_image_planner().done_with_images) f(names);
}

void replace_scene(eng::Scene* scene) {
    if (scene) eng::Director::instance().replace_scene(scene);
}

eng::Scene* make_screen_scene(eng::Layer* layer) {
    eng::Scene* scene = eng::make<eng::Scene>();
    if (scene && layer) scene->add_child(layer);
    return scene;
}

bool ScreenBase::prologue_layer() {
    if (!eng::Layer::init()) return false;
    set_anchor({0.5f, 1.0f});
    return true;
}

void ScreenBase::prologue_common() {
    set_touch_enable(0);
    set_keyboard_enabled(true);
    capture_window_size();
}

void ScreenBase::set_touch_enable(float) { dispatcher().set_enabled(true); }

void ScreenBase::lock_input(float seconds) {
    dispatcher().set_enabled(false);
    schedule_once(&ScreenBase::set_touch_enable, seconds);
}

// Every screen re-opens input when it is created, but a screen that is on its way out can still lock
// it afterwards: a touch or a timer of the old screen between the new screen's creation and the
// switch (a level tile opens its level from a timer; the next frame's input still reaches the level
// screen). The re-opening timer dies with the old screen, and the game would never hear a touch again.
// So a screen that leaves with its scene while input is off opens it; a child screen removed from a
// scene that keeps running (the rate-us popup) leaves the lock to the screen that set it.
void ScreenBase::on_exit() {
    eng::Director& director = eng::Director::instance();
    const bool scene_replaced = scene() != director.running_scene();
    if (scene_replaced && !dispatcher().enabled()) set_touch_enable(0);
    eng::Layer::on_exit();
}

void ScreenBase::on_enter() {
    eng::Layer::on_enter();
    screen_entered(traits_->class_name);
}

void ScreenBase::capture_window_size() {
    win_size = eng::Director::instance().window_size();
    // A landscape window of the loading screen is measured against the design space turned on its side.
    const bool turned = traits_->orientation_ratios && win_size.width > win_size.height;
    const eng::Vec2 r =
        turned ? eng::Vec2{win_size.width / kDesignSize.height, win_size.height / kDesignSize.width}
               : design_ratios(win_size);
    design_ratio_x = r.x;
    design_ratio_y = r.y;
}

void ScreenBase::start_view_scale_poll(float delay) {
    schedule(&ScreenBase::getscale_method, 0, kForever, delay);
}

void ScreenBase::getscale_method(float) {
    if (scale_view != 1.0f) {
        unschedule(&ScreenBase::getscale_method);
        eng::log("not zero call= %f", scale_view);
        schedule(&ScreenBase::view_scale);
        return;
    }
    AdmobHelper::getScale_View();
    eng::log("continues call= %f", scale_view);
}

void ScreenBase::view_scale(float) {
    if (scale_y() != 1.0f) return;
    const eng::Vec2 r = design_ratios();
    run_action(eng::scale_to(traits_->view_scale_duration, r.x, r.y * scale_view));
    unschedule(&ScreenBase::view_scale);
    eng::log("corvin_VIEW_SCALE= %f", scale_view);
}

eng::Vec2 ScreenBase::touch_location(const eng::Touch& touch) const { return touch.location; }

eng::Vec2 ScreenBase::touch_point(const eng::Touch& touch) const {
    eng::Vec2 p = touch_location(touch);
    if (traits_->tall_phone_correction && isiphone5 && p.y >= kTallPhoneFromY) p.y += kTallPhoneShift;
    return p;
}

void ScreenBase::register_touch_listener() {
    eng::TouchHandlers handlers;
    handlers.began = [this](eng::Touch& t) { return touch_began(t); };
    handlers.moved = [this](eng::Touch& t) { touch_moved(t); };
    handlers.ended = [this](eng::Touch& t) { touch_ended(t); };
    handlers.swallow = false;
    set_touch_handlers(std::move(handlers));
}

bool ScreenBase::touch_began(eng::Touch& touch) {
    touch_point(touch);
    return true;
}

void ScreenBase::touch_moved(eng::Touch& touch) { touch_location(touch); }

void ScreenBase::touch_ended(eng::Touch& touch) { log_touch_end(touch); }

void ScreenBase::log_touch_end(const eng::Touch& touch) const {
    const eng::Vec2 p = touch_location(touch);
    eng::log("x= %f  y = %f", p.x, p.y);
}

void ScreenBase::on_key_released(int key_code) {
    if (key_code != eng::kKeyBack) return;
    eng::log("You pressed back button");
    if (traits_->back == BackAction::exit_dialog) {
        AdmobHelper::exitDialog();
        return;
    }
    for (const BackRoute& r : kBackRoutes) {
        if (r.action != traits_->back) continue;
        go_to(r.route);
    }
}
