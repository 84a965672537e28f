/*
 * Supplies the descriptor lists for the focus and value operations. It answers get_value and
 * set_value for value holders and text states through one shared template.
 */
#include "zelkor/zelkor_canvas/semops/capabilities.h"

#include <utility>

namespace zelkor::canvas {
namespace {

// Maps SetValue onto the setter with the operation's value, turning the setter's error text into a
// failure, and GetValue onto the getter, wrapped as a JSON string. Any other kind gives nullopt so
// the caller answers it itself.
template <typename Setter, typename Getter>
std::optional<SemOpResult> dispatch_value(const SemOp& op, Setter&& set, Getter&& get) {
    switch (op.kind()) {
        case SemOpKind::SetValue: {
            auto outcome = set(op.value());
            if (!outcome) {
                return SemOpResult::failure(std::move(outcome.error()));
            }
            return SemOpResult::ok();
        }
        case SemOpKind::GetValue:
            return SemOpResult::ok(nlohmann::json(get()));
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<SemOpDescriptor> focusable_semops() {
    return {SemOpDescriptor::universal(SemOpKind::Focus),
            SemOpDescriptor::universal(SemOpKind::Blur),
            SemOpDescriptor::universal(SemOpKind::IsFocused)};
}

std::vector<SemOpDescriptor> value_holder_semops() {
    return {SemOpDescriptor::universal(SemOpKind::GetValue),
            SemOpDescriptor::universal(SemOpKind::SetValue)};
}

std::optional<SemOpResult> execute_value_holder_semop(ValueHolder& state, const SemOp& op) {
    return dispatch_value(
        op, [&](std::string_view v) { return state.set_value(v); },
        [&] { return state.get_value(); });
}

std::optional<SemOpResult> execute_text_content_semop(TextContent& state, const SemOp& op) {
    return dispatch_value(
        op, [&](std::string_view v) { return state.set_text(v); },
        [&] { return state.get_text(); });
}

}  // namespace zelkor::canvas
