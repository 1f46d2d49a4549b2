// Design-space conversions against the window size in force now.
#include "scaffold/design.h"

#include "engine/core/director.h"

namespace {
constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1024;
}  // namespace

float design_x(float n) { return eng::Director::instance().window_size().width / kDesignWidth * n; }

float design_y(float n) { return eng::Director::instance().window_size().height / kDesignHeight * n; }

float design_scale() {
    const eng::Size w = eng::Director::instance().window_size();
    return (w.width / kDesignWidth + w.height / kDesignHeight) / 2;
}

eng::Vec2 design_point(float x, float y) { return {design_x(x), design_y(y)}; }
