#pragma once

#include <cstdint>
#include <string>
#include <variant>

// One step of a scripted SemOp sequence. It is plain data so that the stable-action queue can
// carry a step to the frame loop without knowing the sequence runner.
namespace zelkor::canvas {

struct SequenceStep {
    // Runs the operation text on the view at the target path.
    struct Execute {
        std::string target;
        std::string op;
        friend bool operator==(const Execute&, const Execute&) = default;
    };
    // Lets that many further advance calls pass before the next step.
    struct WaitCycles {
        std::uint32_t count = 0;
        friend bool operator==(const WaitCycles&, const WaitCycles&) = default;
    };
    // Waits that long in wall-clock time.
    struct WaitSeconds {
        float seconds = 0.0f;
        friend bool operator==(const WaitSeconds&, const WaitSeconds&) = default;
    };

    std::variant<Execute, WaitCycles, WaitSeconds> kind;

    friend bool operator==(const SequenceStep&, const SequenceStep&) = default;
};

}  // namespace zelkor::canvas
