// The 768 x 1024 design space every layout is written in, mapped onto the window size.
#pragma once

#include "engine/core/math.h"

/// The design space, in design units.
inline constexpr eng::Size kDesignSize{768, 1024};

/// (W / 768, H / 1024) for a window of W x H: window units per design unit, per axis.
eng::Vec2 design_ratios(eng::Size window);
/// The same for the window size read from the director now.
eng::Vec2 design_ratios();
/// W / 768 * n, with W the window width read from the director now.
float design_x(float n);
/// H / 1024 * n.
float design_y(float n);
/// (W / 768 + H / 1024) / 2: the factor for a node "scaled by k".
float design_scale();
/// Design point (x, y) in window units.
eng::Vec2 design_point(float x, float y);
