#pragma once

#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/semops/semop.h"
#include "zelkor/zelkor_canvas/semops/semop_descriptor.h"
#include "zelkor/zelkor_canvas/semops/semop_result.h"

// What scripts can do with a label: read its shown text and its length, and move the focus to
// and from a selectable one. The text itself is never written this way.
namespace zelkor::label {

class LabelViewState;

inline constexpr std::string_view GET_TEXT_LENGTH = "get_text_length";
inline constexpr std::string_view LABEL_READ_ONLY =
    "LabelView is read-only. Text is controlled by the reactive text signal.";

// The operations a label answers: "focus" only when it can take the focus, then blur,
// is_focused, get_value, set_value (refused) and get_text_length.
std::vector<canvas::SemOpDescriptor> label_semops(bool focusable);

canvas::SemOpResult execute_label_semop(LabelViewState& state, const canvas::SemOp& op);

}  // namespace zelkor::label
