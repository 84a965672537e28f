#pragma once

#include <optional>
#include <string>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/text/text_overflow.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/types.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/view_integration.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

// Builds labels with chained setters:
//   LabelBuilder("Save &As").size(LabelSize::Large).mnemonic(true).build()
// Each setter replaces one field; colour, size and line height follow the view-tree theme
// unless given, so a view-tree theme must be installed before `build`.
namespace zelkor::label {

class LabelBuilder {
public:
    explicit LabelBuilder(MaybeReadSignal<std::string> text) : text_(std::move(text)) {}

    LabelBuilder overflow(MaybeReadSignal<canvas::TextOverflowPolicy> policy) &&;
    LabelBuilder max_width(float width) &&;
    LabelBuilder width(float width) &&;
    LabelBuilder flex_grow(float grow) &&;
    LabelBuilder font_size(float size) &&;
    LabelBuilder line_height(float factor) &&;
    LabelBuilder color(MaybeReadSignal<canvas::Color> color) &&;
    LabelBuilder variant(MaybeReadSignal<LabelVariant> variant) &&;
    LabelBuilder size(MaybeReadSignal<LabelSize> size) &&;
    LabelBuilder align(MaybeReadSignal<TextAlign> align) &&;
    // Ends text wider than `max_width` with "…" when painted.
    LabelBuilder truncate() &&;
    LabelBuilder selectable(MaybeReadSignal<bool> selectable) &&;
    LabelBuilder mnemonic(MaybeReadSignal<bool> mnemonic) &&;
    LabelBuilder weight(FontWeight weight) &&;

    LabelView build() &&;

private:
    MaybeReadSignal<std::string> text_;
    std::optional<MaybeReadSignal<canvas::TextOverflowPolicy>> overflow_;
    std::optional<float> max_width_;
    std::optional<float> width_;
    std::optional<float> flex_grow_;
    std::optional<float> font_size_;
    std::optional<float> line_height_;
    std::optional<MaybeReadSignal<canvas::Color>> color_;
    MaybeReadSignal<LabelVariant> variant_{LabelVariant::Primary};
    MaybeReadSignal<LabelSize> size_{LabelSize::Medium};
    MaybeReadSignal<TextAlign> align_{TextAlign::Start};
    MaybeReadSignal<bool> ellipsis_{false};
    MaybeReadSignal<bool> selectable_{false};
    MaybeReadSignal<bool> mnemonic_{false};
    std::optional<FontWeight> weight_;
};

}  // namespace zelkor::label
