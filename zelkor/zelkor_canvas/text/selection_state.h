#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

namespace zelkor::canvas {

// The selection state of a text view.
struct SelectionState {
    std::uint64_t caret = 0;  // byte offset
    std::optional<std::pair<std::uint64_t, std::uint64_t>> selection;
    // A minute in the past, so that the first click is never taken for a double click.
    std::chrono::steady_clock::time_point last_click =
        std::chrono::steady_clock::now() - std::chrono::seconds(60);
    std::uint32_t click_count = 0;
    std::uint32_t drag_anchor = 0;
    bool dragging = false;
    bool focused = false;

    friend bool operator==(const SelectionState&, const SelectionState&) = default;
};

}  // namespace zelkor::canvas
