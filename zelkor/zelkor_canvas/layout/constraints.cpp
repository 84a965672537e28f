/*
 * Formats Constraints for debugging.
 */
#include "zelkor/zelkor_canvas/layout/constraints.h"

#include <fmt/format.h>

#include "zelkor/zelkor_base/debug_format.h"

namespace zelkor::canvas {

// The using declaration lets the unqualified calls find base::debug for each of the four float
// bounds.
std::string debug(const Constraints& c) {
    using base::debug;
    return fmt::format(
        "Constraints {{ min_width: {}, max_width: {}, min_height: {}, max_height: {} }}",
        debug(c.min_width), debug(c.max_width), debug(c.min_height), debug(c.max_height));
}

}  // namespace zelkor::canvas
