#pragma once

#include "zelkor/zelkor_canvas/view_tree/transaction.h"

// Captures and reduced images. A view may draw a reduced image while something moves (the 3D
// scene on a software rasteriser); a capture must never show one. A view draws its full image
// when a capture is pending as it paints, and notes a reduced image it puts into a frame, so
// that a capture asked for after the frame was painted (by a SemOp) waits for the next frame
// instead of taking it. All state is in the UI context, beside the stable actions.
namespace zelkor::canvas {

// A screenshot or a zelkshot.
bool is_capture(const StableAction& action);
// A screenshot or zelkshot waits in the stable queue, or a capture is painting its own frame.
bool capture_pending();
// Held by a capture for as long as it paints a frame of its own.
class CapturePainting {
public:
    CapturePainting();
    ~CapturePainting();
    CapturePainting(const CapturePainting&) = delete;
    CapturePainting& operator=(const CapturePainting&) = delete;
};
// Said by a view that put a reduced image into the frame being painted; forgotten when the
// next frame begins (and when the transactions are reset).
void note_reduced_image();
bool frame_has_reduced_image();
void forget_reduced_image();

}  // namespace zelkor::canvas
