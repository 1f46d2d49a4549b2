// Every host loop's frames: pacing, drawing only the last of the frames caught up, showing, the
// host's end, the background.
#include "host/frame_driver.h"

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/render_target.h"
#include "engine/sdl/platform.h"

namespace host {

bool FrameDriver::frame(float seconds, FrameInfo info) {
    if (ended_flag_) return false;
    eng::Director& director = eng::Director::instance();
    if (hook_) hook_->before_frame(info);
    director.frame(seconds);
    if (setup_.shows && info.drawn) {
        eng::platform_present();
        eng::platform_open_audio();  // once, after the first frame is shown (later calls do nothing)
    }
    if (setup_.waits_for_saves) eng::wait_for_pending_saves();
    if (hook_) hook_->after_frame(info);
    if (ended_ && ended_()) ended_flag_ = true;
    return !ended_flag_;
}

int FrameDriver::due(double now_ms) {
    return pacer_.due(now_ms, eng::Director::instance().animation_interval() * 1000.0);
}

bool FrameDriver::run_due(int n) {
    eng::Director& director = eng::Director::instance();
    for (int i = 0; i < n; ++i) {
        FrameInfo info;
        info.drawn = i == n - 1;
        director.set_draw_every_frame(info.drawn);
        if (!frame(static_cast<float>(director.animation_interval()), info)) return false;
    }
    return !ended_flag_;
}

void FrameDriver::background(bool in_background) {
    eng::Application* app = eng::Application::instance();
    if (!app) return;
    if (in_background) {
        app->on_background();
    } else {
        app->on_foreground();
        pacer_.restart();
    }
}

}  // namespace host
