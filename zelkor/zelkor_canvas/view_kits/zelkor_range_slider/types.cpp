/*
 * Lists tick values for a range and turns a corner-radius setting into pixels for a given thumb
 * size. Interval ticks are computed from an integer step count times the interval, so no rounding
 * error builds up from one tick to the next.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/types.h"

#include <algorithm>
#include <cmath>

namespace zelkor::range_slider {

std::vector<float> TickPlacement::tick_positions(float min, float max) const {
    std::vector<float> ticks;
    switch (kind) {
        case Kind::None:
            break;
        case Kind::Interval: {
            // A non-positive, NaN or infinite interval, a non-finite bound, or min > max gives no
            // ticks.
            if (!(interval > 0.0f) || !std::isfinite(interval) || !std::isfinite(min) ||
                !std::isfinite(max) || min > max) {
                break;
            }
            const double step = interval;
            // A tick that rounding puts a hair outside the range still belongs to it.
            const double slack = step * 1e-6;
            // The epsilon keeps a min that is already a multiple from being pushed up one step.
            // For example, interval 2 over [1, 7] gives first = 1, and so the ticks 2, 4 and 6.
            const double first = std::ceil(static_cast<double>(min) / step - 1e-6);
            for (std::size_t k = 0; k < MAX_INTERVAL_TICKS; ++k) {
                const double t = (first + static_cast<double>(k)) * step;
                if (t > static_cast<double>(max) + slack) break;
                ticks.push_back(std::clamp(static_cast<float>(t), min, max));
            }
            break;
        }
        case Kind::Custom:
            // Values are kept in list order, and duplicates stay. NaN and out-of-range values are
            // dropped.
            for (const float v : values) {
                if (!std::isnan(v) && min <= v && v <= max) ticks.push_back(v);
            }
            break;
    }
    return ticks;
}

float CornerRadiusSpec::resolve(float thumb_size) const {
    switch (kind) {
        case Kind::Pixels:
            return value;
        case Kind::Fraction:
            // A NaN value comes out as 0. A value of 0.8 with size 20 gives 10.
            return std::min(0.5f, std::max(0.0f, value)) * thumb_size;
        case Kind::Round:
            break;
    }
    return 0.5f * thumb_size;
}

}  // namespace zelkor::range_slider
