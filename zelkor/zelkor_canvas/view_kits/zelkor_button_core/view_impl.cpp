/*
 * Works out how much room a push button needs and answers its event setup. Width and height come
 * from the label, measured by the text measurer when there is one and estimated from the character
 * count otherwise, combined with the icon by its position and then padded and clamped to the
 * style's minimums. The baseline is worked out from a one-line box. The sizes are read untracked,
 * so they are a snapshot of the current text and icon.
 */
#include <cmath>
#include <utility>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/types.h"

namespace zelkor::canvas {
namespace {

// Counts decoded UTF-8 characters rather than bytes, so a two-byte accented letter adds one to the
// width estimate.
std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); at += base::utf8::decode_at(text, at).length) ++n;
    return n;
}

}  // namespace

// Wraps the callback in a shared pointer, so any copy of the view and the state made from it call
// the same function object.
ButtonView ButtonView::with_on_click(std::function<void(Unit)> callback) && {
    on_click = std::make_shared<std::function<void(Unit)>>(std::move(callback));
    return std::move(*this);
}

std::unique_ptr<ViewState> ButtonView::create_state() const {
    return std::make_unique<ButtonState>(*this);
}

// Keyboard, focus and tab-stop handling follow `focusable`; the focus protocol needs
// `notify_on_focus` as well. Mouse and hover are always on.
EventConfig ButtonView::event_config() const {
    EventConfig config;
    config.mask.mouse = true;
    config.mask.keyboard = focusable;
    config.mask.focus = focusable;
    config.mask.hover = true;
    config.focusable = focusable;
    config.focus_protocol = focusable && notify_on_focus;
    config.tab_stop = focusable;
    return config;
}

// An empty label is zero wide and logs no warning. Without a measurer, "OK" at font size 14 is
// estimated as 0.55 × 14 × 2 = 15.4.
float ButtonView::label_width_for_layout() const {
    const float fs = style.font_size.value_or(BUTTON_DEFAULT_FONT_SIZE);
    const std::string label = text.get_untracked();
    if (label.empty()) return 0.0f;
    if (text_metrics) {
        return text_metrics
            ->measure_text_with_spec(label, std::nullopt, *style.font, fs, BUTTON_LINE_HEIGHT)
            ->bounds.width;
    }
    log::warn("[ButtonView] No text_metrics available, using approximate width calculation");
    return BUTTON_CHAR_WIDTH_FACTOR * fs * static_cast<float>(char_count(label));
}

float ButtonView::label_height_for_layout() const {
    const float fs = style.font_size.value_or(BUTTON_DEFAULT_FONT_SIZE);
    const std::string label = text.get_untracked();
    // An empty label or a missing measurer both give one line height, for example 1.2 × 14 = 16.8.
    // The warning is logged only for a non-empty label.
    if (label.empty() || !text_metrics) {
        if (!label.empty()) {
            log::warn(
                "[ButtonView] No text_metrics available, using approximate height calculation");
        }
        return BUTTON_LINE_HEIGHT * fs;
    }
    return text_metrics
        ->measure_text_with_spec(label, std::nullopt, *style.font, fs, BUTTON_LINE_HEIGHT)
        ->bounds.height;
}

// Content width and height: the label and the icon side by side, stacked, or the icon alone.
static std::pair<float, float> content_size(float tw, float th, float fs, bool has_icon,
                                            bool has_label, IconPosition position) {
    const float s = BUTTON_ICON_SIZE;
    const float gap = BUTTON_ICON_GAP;
    // With no icon, WithoutText gives zero width but keeps the label's height.
    if (!has_icon) return {position == IconPosition::WithoutText ? 0.0f : tw, th};
    if (position == IconPosition::WithoutText) return {s, s};
    const bool beside = position == IconPosition::BeforeText || position == IconPosition::AfterText;
    if (has_label) {
        // Example: a label 40 wide and 16.8 high with the icon beside it gives 40 + 6 + 16 = 62 by
        // max(16.8, 16) = 16.8. Stacked, it gives max(40, 16) = 40 by 16.8 + 6 + 16 = 38.8.
        return beside ? std::pair{tw + gap + s, std::fmax(th, s)}
                      : std::pair{std::fmax(tw, s), th + gap + s};
    }
    // With an icon but no label, the empty label still reserves one line height beside or above
    // the icon.
    const float empty_h = BUTTON_LINE_HEIGHT * fs;
    return beside ? std::pair{s, std::fmax(empty_h, s)} : std::pair{s, empty_h + s};
}

reactive::MaybeReadSignal<float> ButtonView::intrinsic_width() const {
    const float fs = style.font_size.value_or(BUTTON_DEFAULT_FONT_SIZE);
    const bool has_icon = icon.get_untracked().has_icon();
    const bool has_label = !text.get_untracked().empty();
    // Only the width is used here, so the label height is left at zero and the height measurement
    // is skipped.
    const float tw = label_width_for_layout(), th = 0.0f;
    const float cw = content_size(tw, th, fs, has_icon, has_label, icon_position).first;
    return std::fmax(style.min_width, 2.0f * style.padding_horizontal + cw);
}

reactive::MaybeReadSignal<float> ButtonView::intrinsic_height() const {
    const float fs = style.font_size.value_or(BUTTON_DEFAULT_FONT_SIZE);
    const bool has_icon = icon.get_untracked().has_icon();
    const bool has_label = !text.get_untracked().empty();
    // Only the height is used here, so the label width is left at zero and the width measurement
    // is skipped.
    const float tw = 0.0f, th = label_height_for_layout();
    const float ch = content_size(tw, th, fs, has_icon, has_label, icon_position).second;
    return std::fmax(style.min_height, 2.0f * style.padding_vertical + ch);
}

std::optional<float> ButtonView::baseline() const {
    const float fs = style.font_size.value_or(BUTTON_DEFAULT_FONT_SIZE);
    // The box uses one line height, whatever the icon and the measured label height. With 8
    // vertical padding at size 14 it is 16 + 16.8 = 32.8, unless the minimum height is larger.
    const float box =
        std::fmax(style.min_height, 2.0f * style.padding_vertical + BUTTON_LINE_HEIGHT * fs);
    return compute_centered_text_baseline(SizedFontSpec{style.font, fs, BUTTON_LINE_HEIGHT}, box);
}

}  // namespace zelkor::canvas
