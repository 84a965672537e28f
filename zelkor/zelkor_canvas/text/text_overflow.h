#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a label does with text that does not fit, and the shortening with an ellipsis.
namespace zelkor::canvas {

// Kinds 0 and 1 are reserved; nothing builds them.
enum class OverflowStepKind : std::uint32_t { Clip = 2, Ellipsis = 3 };

struct OverflowStep {
    OverflowStepKind kind = OverflowStepKind::Clip;
    std::uint64_t payload = 0;
    friend bool operator==(const OverflowStep&, const OverflowStep&) = default;
};

struct TextOverflowPolicy {
    std::vector<OverflowStep> steps;

    static TextOverflowPolicy clip() { return {{OverflowStep{OverflowStepKind::Clip, 0}}}; }
    static TextOverflowPolicy ellipsis() { return {{OverflowStep{OverflowStepKind::Ellipsis, 0}}}; }
    // A label shortens its text only when the first step is Ellipsis (and it has a width limit).
    bool shortens_with_ellipsis() const {
        return !steps.empty() && steps.front().kind == OverflowStepKind::Ellipsis;
    }
    friend bool operator==(const TextOverflowPolicy&, const TextOverflowPolicy&) = default;
};

enum class EllipsisForm { SingleCharacter, ThreeDots };

struct TruncationResult {
    std::string text;
    bool truncated = false;
};

// The width of a string, in the caller's units.
using MeasureWidth = std::function<float(std::string_view)>;

// Shortens the text to fit max_width with an ellipsis ("…" or "..."). Prefixes are whole
// characters, found by bisection; the cut moves back to the last space when that space lies in
// the second half of the kept prefix. No ellipsis is shown alone: when not even one character
// fits beside it the result is empty.
TruncationResult truncate_with_ellipsis(std::string_view text, float max_width, EllipsisForm form,
                                        const MeasureWidth& measure);

}  // namespace zelkor::canvas
