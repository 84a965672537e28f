#pragma once

#include <cstdint>

// The pointer shapes a view may ask for; the platform runner turns them into the window
// system's cursors.
namespace zelkor::canvas {

enum class CursorShape : std::uint8_t {
    Default,
    Pointer,
    Text,
    Crosshair,
    Move,
    NotAllowed,
    Wait,
    ResizeHorizontal,
    ResizeVertical,
    ResizeDiagonalNwse,
    ResizeDiagonalNesw,
};

}  // namespace zelkor::canvas
