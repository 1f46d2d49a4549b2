// Start-up: display configuration from the frame size, the background music, the first-run keys and
// the first scene. Going to the background and back only stops and restarts the frame animation.
#include "app/application.h"

#include "app/screens.h"
#include "bridge/AdmobHelper.h"
#include "bridge/host_api.h"
#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/store.h"
#include "scaffold/settings_panels.h"
#include "state/globals.h"
#include "state/keys.h"

namespace {

struct FrameRule {
    eng::Size frame;
    DisplayChoice choice;
};

// Exact matches only: a frame one pixel off any row gets the stretched 768 x 1024 design space.
constexpr FrameRule kFrameRules[] = {
    {{320, 568}, {.design = {320, 568}, .tall_phone = true}},
    {{640, 1136}, {.design = {320, 568}, .tall_phone = true}},
    {{320, 480}, {.design = {320, 480}}},
    {{640, 960}, {.design = {320, 480}}},
};
constexpr DisplayChoice kOtherFrames{.design = {768, 1024}, .exact_fit = true};

// Only used when no host created the view before launch (the hosts always do, with their frame).
constexpr eng::Size kFallbackFrame{768, 1024};

void configure_display(eng::RenderView& view, eng::Size frame) {
    const DisplayChoice c = choose_display(frame);
    if (c.tall_phone) isiphone5 = true;
    view.set_design_resolution(c.design.width, c.design.height, eng::ResolutionPolicy::show_all);
    if (c.exact_fit) {
        view.set_design_resolution(c.design.width, c.design.height, eng::ResolutionPolicy::exact_fit);
        eng::log("corvin and");
    }
}

void first_run_keys() {
    eng::Store& store = eng::Store::instance();
    if (store.get_int(kFirstRunKey) == kFirstRunDone) return;
    store.set_int(kFirstRunKey, kFirstRunDone);
    store.flush();
    store.set_int(kLockLevelKey, kLevelLocked);
    store.flush();
}

}  // namespace

DisplayChoice choose_display(eng::Size frame) {
    for (const FrameRule& rule : kFrameRules)
        if (rule.frame == frame) return rule.choice;
    return kOtherFrames;
}

bool VantarisApplication::on_launch() {
    eng::Director& director = eng::Director::instance();
    if (!director.view()) director.set_view(new eng::RenderView("zobrelle", kFallbackFrame));
    const eng::Size frame = director.window_size();
    director.set_display_stats(false);
    director.set_animation_interval(1.0f / 60);
    configure_display(*director.view(), frame);

    eng::Audio& audio = eng::Audio::instance();
    audio.play_music(kGameMusic, true);
    audio.set_music_volume(0.5f);
    audio.set_effects_volume(1.0f);

    first_run_keys();
    install_screen_routes();
    director.run_with_scene(first_scene());
    return true;
}

void VantarisApplication::on_background() { eng::Director::instance().stop_animation(); }

void VantarisApplication::on_foreground() { eng::Director::instance().start_animation(); }

void VantarisApplication::init_context_attributes() {
    eng::ContextAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    eng::Application::set_context_attributes(attributes);
}

void reset_globals() {
    reset_state_globals();
    reset_settings_panel_refs();
    AdmobHelper::isAdShowing = true;
}

void vantaris_native_start(void* jni_env) {
    eng::platform_log(eng::LogPriority::debug, "main", "native start: creating the application");
    if (jni_env) bridge::use_java_host(jni_env);
    new VantarisApplication();
}
