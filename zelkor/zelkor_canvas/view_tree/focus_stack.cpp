/*
 * Removes a focus frame by its anchor and keeps the active index pointing at a frame that still
 * exists.
 */
#include "zelkor/zelkor_canvas/view_tree/focus_stack.h"

#include <algorithm>

namespace zelkor::canvas {

std::optional<FocusFrame> FocusStack::pop_frame_by_anchor(ViewId anchor) {
    auto it = std::find_if(frames.begin(), frames.end(),
                           [&](const FocusFrame& f) { return f.anchor == anchor; });
    if (it == frames.end()) return std::nullopt;
    const auto index = static_cast<std::size_t>(it - frames.begin());
    FocusFrame removed = *it;
    frames.erase(it);
    // Example with frames 0 to 3 and active 2: removing 2 makes 1 active, removing 0 shifts active
    // to 1, and removing 3 leaves it at 2. Removing an active bottom frame keeps index 0.
    if (frames.empty()) {
        active.reset();
    } else if (active && *active == index) {
        const std::size_t below = index == 0 ? 0 : index - 1;
        active = std::min(frames.size() - 1, below);
    } else if (active && index < *active) {
        --*active;
    }
    return removed;
}

}  // namespace zelkor::canvas
