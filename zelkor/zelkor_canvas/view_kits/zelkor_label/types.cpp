/*
 * Maps the label's enumerations onto theme values: a weight picks one of the standard body fonts,
 * a variant picks a semantic theme colour, and a size picks a font-size and line-height entry and,
 * when no weight is given, a default weight. The functions share no state; each reads only its
 * arguments and the theme passed in. The font and colour look-ups end in a fallback after the
 * switch, so a number outside the enumerators still gets a value.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/types.h"

#include <algorithm>
#include <cstddef>

namespace zelkor::label {
namespace {

// Copies the token's four channels in r, g, b, a order.
canvas::Color to_color(const canvas::view_tree::theme::ColorToken& token) {
    return {token.r, token.g, token.b, token.a};
}

}  // namespace

// Normal leaves the switch and shares the fallback, so any number that is not a listed weight also
// gets the normal body font.
const canvas::FontSpec& font_weight_to_spec(FontWeight weight) {
    switch (weight) {
        case FontWeight::Light:
            return canvas::BODY_FONT_LIGHT();
        case FontWeight::Medium:
            return canvas::BODY_FONT_MEDIUM();
        case FontWeight::Semibold:
            return canvas::BODY_FONT_SEMIBOLD();
        case FontWeight::Bold:
            return canvas::BODY_FONT_BOLD();
        case FontWeight::Normal:
            break;
    }
    return canvas::BODY_FONT_NORMAL();
}

// Error takes the theme's danger colour and Accent its primary colour; Primary and any unlisted
// number take text_primary.
canvas::Color variant_color(const canvas::view_tree::theme::ThemeContext& theme,
                            LabelVariant variant) {
    const auto& s = theme.semantic;
    switch (variant) {
        case LabelVariant::Secondary:
            return to_color(s.text_secondary);
        case LabelVariant::Success:
            return to_color(s.success);
        case LabelVariant::Warning:
            return to_color(s.warning);
        case LabelVariant::Error:
            return to_color(s.danger);
        case LabelVariant::Accent:
            return to_color(s.primary);
        case LabelVariant::Inverse:
            return to_color(s.text_on_primary);
        case LabelVariant::Primary:
            break;
    }
    return to_color(s.text_primary);
}

float size_font_size(const canvas::view_tree::theme::ThemeContext& theme, LabelSize size) {
    // Size n takes entry n + 1 counted from 1, which is index n; anything past the table takes
    // its largest label size.
    const auto index = std::min<std::size_t>(static_cast<std::size_t>(size), 5);
    return theme.font_sizes[index];
}

// Only two line heights are used: ExtraSmall and Small (0 and 1) take index 0, and Medium (2) up
// to Huge (5) take index 1.
float size_line_height(const canvas::view_tree::theme::ThemeContext& theme, LabelSize size) {
    return static_cast<std::uint8_t>(size) <= 1 ? theme.line_heights[0] : theme.line_heights[1];
}

FontWeight default_weight_for_size(LabelSize size) {
    switch (size) {
        case LabelSize::ExtraLarge:
            return FontWeight::Medium;
        case LabelSize::Huge:
            return FontWeight::Bold;
        default:
            return FontWeight::Normal;
    }
}

}  // namespace zelkor::label
