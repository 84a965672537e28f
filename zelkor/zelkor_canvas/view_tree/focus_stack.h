#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// Focus frames confine and restore keyboard focus for dialogs and menus: while a frame is
// active, Tab cycles inside its anchor's subtree, Escape and Enter may go to the anchor, and
// closing it gives the focus back to the frame below.
namespace zelkor::canvas {

struct FocusFrame {
    ViewId anchor;   // the view that owns the frame
    ViewId focused;  // the view that has, or last had, the focus inside the frame
    std::uint64_t id = 0;
    FocusFrameConfig config;
};

struct FocusStack {
    std::optional<std::size_t> active;
    std::vector<FocusFrame> frames;  // bottom first
    std::uint64_t next_frame_id = 0;

    const FocusFrame* active_frame() const {
        return active && *active < frames.size() ? &frames[*active] : nullptr;
    }
    FocusFrame* active_frame() {
        return active && *active < frames.size() ? &frames[*active] : nullptr;
    }
    // Removes the first frame with that anchor, keeping the others' order, and moves the
    // active index so that it still names a frame.
    std::optional<FocusFrame> pop_frame_by_anchor(ViewId anchor);
};

}  // namespace zelkor::canvas
