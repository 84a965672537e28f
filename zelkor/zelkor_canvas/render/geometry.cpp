/*
 * Builds the log text of Point, Size and Bounds, each number through base::debug; a Bounds nests
 * the Point and Size forms.
 */
#include "zelkor/zelkor_canvas/render/geometry.h"

#include "zelkor/zelkor_base/debug_format.h"

namespace zelkor::canvas {

using base::debug;

std::string to_string(const Point& point) {
    return "Point { x: " + debug(point.x) + ", y: " + debug(point.y) + " }";
}

std::string to_string(const Size& size) {
    return "Size { width: " + debug(size.width) + ", height: " + debug(size.height) + " }";
}

std::string to_string(const Bounds& bounds) {
    return "Bounds { origin: " + to_string(bounds.origin) + ", size: " + to_string(bounds.size) +
           " }";
}

}  // namespace zelkor::canvas
