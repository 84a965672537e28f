/*
 * Lists and answers the scripting operations of a label. label_semops builds the descriptor list
 * in a fixed order, putting "focus" first only when the label is focusable, and
 * execute_label_semop dispatches on the operation's kind against the label's state. The text is
 * readable as shown, after mnemonic markers are removed, but any write is refused.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/semops.h"

#include <nlohmann/json.hpp>
#include <string>

#include "zelkor/zelkor_canvas/view_kits/zelkor_label/view_integration.h"

namespace zelkor::label {

std::vector<canvas::SemOpDescriptor> label_semops(bool focusable) {
    using canvas::SemOpDescriptor;
    using canvas::SemOpKind;
    std::vector<SemOpDescriptor> ops;
    // The focusable flag decides only whether "focus" is listed; the other entries are always
    // present in this order.
    if (focusable) ops.push_back(SemOpDescriptor::universal(SemOpKind::Focus));
    ops.push_back(SemOpDescriptor::universal(SemOpKind::Blur));
    ops.push_back(SemOpDescriptor::universal(SemOpKind::IsFocused));
    ops.push_back(SemOpDescriptor::universal(SemOpKind::GetValue));
    ops.push_back(SemOpDescriptor::universal(SemOpKind::SetValue));
    // The one label-specific operation, declared with its own name, label, description, provider
    // and an integer result.
    ops.push_back(canvas::SemOpDescriptorBuilder(GET_TEXT_LENGTH)
                      .label("Get Text Length")
                      .description("Returns the length of the text in characters")
                      .provider("zelkor_label")
                      .returns(canvas::SemOpValueKind::Integer)
                      .build());
    return ops;
}

canvas::SemOpResult execute_label_semop(LabelViewState& state, const canvas::SemOp& op) {
    using canvas::SemOpKind;
    using canvas::SemOpResult;
    switch (op.kind()) {
        case SemOpKind::Focus:
            // Reporting success for a label that cannot hold the focus would tell a script the
            // focus moved when it did not.
            if (!state.is_selectable()) return SemOpResult::unsupported(op.name());
            state.focus();
            return SemOpResult::ok();
        case SemOpKind::Blur:
            state.blur();
            return SemOpResult::ok();
        case SemOpKind::IsFocused:
            return SemOpResult::ok(nlohmann::json(state.is_focused()));
        case SemOpKind::GetValue:
            // The display text, with mnemonic markers already removed: a "&Name" label with
            // mnemonics on answers "Name".
            return SemOpResult::ok(nlohmann::json(state.display().text));
        case SemOpKind::SetValue:
            // Refused whatever value is passed, with the fixed read-only message.
            return SemOpResult::failure(std::string(LABEL_READ_ONLY));
        // Every other kind, for example FocusNext or Toggle, is unsupported and reported under the
        // operation's name.
        default:
            return SemOpResult::unsupported(op.name());
    }
}

}  // namespace zelkor::label
