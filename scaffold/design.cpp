// Design-space conversions against the window size in force now.
#include "scaffold/design.h"

#include "engine/core/director.h"

// Converts design units to window units through one ratio per axis. The other helpers build on it
// and read the director's window size at each call. A 1536 x 1024 window gives (2, 1), so
// design_scale() is 1.5.
eng::Vec2 design_ratios(eng::Size window) {
    return {window.width / kDesignSize.width, window.height / kDesignSize.height};
}

eng::Vec2 design_ratios() { return design_ratios(eng::Director::instance().window_size()); }

float design_x(float n) { return design_ratios().x * n; }

float design_y(float n) { return design_ratios().y * n; }

float design_scale() {
    const eng::Vec2 r = design_ratios();
    return (r.x + r.y) / 2;
}

eng::Vec2 design_point(float x, float y) {
    const eng::Vec2 r = design_ratios();
    return {r.x * x, r.y * y};
}
