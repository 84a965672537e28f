#pragma once

#include <expected>
#include <functional>
#include <string>

#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"

// Connects SemOps and sequences to the frame driver: the per-frame sequence advance on the
// driver's clock, and the stable actions (SemOps, sequence steps, captures) taken when the
// system is stable.
namespace zelkor::canvas {

// Runs a SemOp action or a sequence step that is a SemOp, in a transaction of its own; other
// actions are left alone.
void execute_semop_action(const StableAction& action);

// Takes a Screenshot or Zelkshot action and answers true; false for every other kind. A capture
// releases its transaction's pending action when done and, when it failed, fails the sequence
// step that asked for it and is recorded as a capture failure with its path.
bool capture_stable_action(const StableAction& action, const CaptureFunction& capture);

// Hooks for a frame driver: sequence advance, the active-sequence test, SemOp execution and
// the capture routine: the frame's capture that `run_stable_actions` was given, or else
// `standing_capture` (a headless driver's stand-in).
FrameDriver::Hooks sequence_driver_hooks(CaptureFunction standing_capture = {});

}  // namespace zelkor::canvas
