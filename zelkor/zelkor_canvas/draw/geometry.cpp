/*
 * Builds the log-line text of the four geometry records by joining labelled fields, each float
 * written by base::debug. Bounds nests the Point and Size forms, and the canvas debug overloads
 * return the same text as to_string.
 */
#include "zelkor/zelkor_canvas/draw/geometry.h"

#include "zelkor/zelkor_base/debug_format.h"

namespace zelkor::canvas {

using base::debug;

std::string to_string(const Point& point) {
    return "Point { x: " + debug(point.x) + ", y: " + debug(point.y) + " }";
}

std::string to_string(const Size& size) {
    return "Size { width: " + debug(size.width) + ", height: " + debug(size.height) + " }";
}

// A bounds at (1, 2) sized 3 by 4 gives "Bounds { origin: Point { x: 1.0, y: 2.0 }, size: Size {
// width: 3.0, height: 4.0 } }".
std::string to_string(const Bounds& bounds) {
    return "Bounds { origin: " + to_string(bounds.origin) + ", size: " + to_string(bounds.size) +
           " }";
}

std::string to_string(const Rect& rect) {
    return "Rect { x: " + debug(rect.x) + ", y: " + debug(rect.y) +
           ", width: " + debug(rect.width) + ", height: " + debug(rect.height) + " }";
}

std::string debug(const Point& point) {
    return to_string(point);
}
std::string debug(const Size& size) {
    return to_string(size);
}
std::string debug(const Bounds& bounds) {
    return to_string(bounds);
}
std::string debug(const Rect& rect) {
    return to_string(rect);
}

}  // namespace zelkor::canvas
