// Out-of-line parts of the engine's value types.
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace eng {

Rect Affine::apply(const Rect& r) const {
    // Without rotation the size is the scaled size itself, not a difference of two rounded corners, so
    // an unscaled 240-wide sprite keeps a box exactly 240 wide wherever it is.
    if (b == 0 && c == 0) {
        const float x = a >= 0 ? a * r.min_x() + tx : a * r.max_x() + tx;
        const float y = d >= 0 ? d * r.min_y() + ty : d * r.max_y() + ty;
        return {x, y, std::fabs(a) * r.size.width, std::fabs(d) * r.size.height};
    }
    const Vec2 p[4] = {apply(Vec2{r.min_x(), r.min_y()}), apply(Vec2{r.max_x(), r.min_y()}),
                       apply(Vec2{r.max_x(), r.max_y()}), apply(Vec2{r.min_x(), r.max_y()})};
    float lo_x = p[0].x, hi_x = p[0].x, lo_y = p[0].y, hi_y = p[0].y;
    for (const Vec2& q : p) {
        lo_x = std::min(lo_x, q.x);
        hi_x = std::max(hi_x, q.x);
        lo_y = std::min(lo_y, q.y);
        hi_y = std::max(hi_y, q.y);
    }
    return {lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
}

}  // namespace eng
