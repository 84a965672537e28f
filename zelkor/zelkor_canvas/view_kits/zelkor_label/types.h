#pragma once

#include <cstdint>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"

// The label's vocabulary. Each enumeration is one byte and its numbers index the theme tables
// below, so callers and themes can pass them by number.
namespace zelkor::label {

// Which theme colour the text takes.
enum class LabelVariant : std::uint8_t {
    Primary = 0,
    Secondary = 1,
    Success = 2,
    Warning = 3,
    Error = 4,
    Accent = 5,
    Inverse = 6,
};

// A step of the theme's type scale: sizes 0 to 5 take font-size entries 1 to 6 (counted from 1).
enum class LabelSize : std::uint8_t {
    ExtraSmall = 0,
    Small = 1,
    Medium = 2,
    Large = 3,
    ExtraLarge = 4,
    Huge = 5,
};

enum class FontWeight : std::uint8_t { Light = 0, Normal = 1, Medium = 2, Semibold = 3, Bold = 4 };

// Converts to the canvas horizontal alignment number for number.
enum class TextAlign : std::uint8_t { Start = 0, Center = 1, End = 2 };

enum class LabelInteractionState : std::uint8_t { Normal = 0, Focused = 1 };

// The standard body font of the weight.
const canvas::FontSpec& font_weight_to_spec(FontWeight weight);

// Theme look-ups of the variant and size tables.
canvas::Color variant_color(const canvas::view_tree::theme::ThemeContext& theme,
                            LabelVariant variant);
float size_font_size(const canvas::view_tree::theme::ThemeContext& theme, LabelSize size);
float size_line_height(const canvas::view_tree::theme::ThemeContext& theme, LabelSize size);
// The weight a size implies when none is given: the two largest sizes are heavier.
FontWeight default_weight_for_size(LabelSize size);

}  // namespace zelkor::label
