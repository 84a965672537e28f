/*
 * Turns typography size tokens into sizes taken from the current canvas theme's type scale. Both
 * public functions read the theme through current_theme, which stops the program when no theme
 * context is installed. size_of then indexes font_sizes by the token's numeric value.
 */
#include "zelkor/zelkor_canvas/draw/typography.h"

#include <cstddef>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"

namespace zelkor::canvas {

namespace {

theme::ThemeContext current_theme() {
    base::check(theme::THEME_CONTEXT().has_value(),
                "TypographySize::resolve() called before theme initialization! This would cause "
                "measurement/rendering mismatches. Ensure init_theme_system() is called before "
                "any UI code runs.");
    return theme::theme_strict().get();
}

float size_of(const theme::ThemeContext& context, TypographySize token) {
    auto index = static_cast<std::size_t>(token);
    const auto& sizes = context.theme.typography.font_sizes;
    // An index past the end falls back to the first size: with seven sizes, index 7 gives
    // sizes[0], which is 12 in the defaults.
    return index < sizes.size() ? sizes[index] : sizes[0];
}

}  // namespace

float resolve(TypographySize token) {
    return size_of(current_theme(), token);
}

SizedFontSpec from_size_token(const FontSpec& spec, TypographySize token) {
    // One copy of the context supplies both the size and the line height, so the two always come
    // from the same theme.
    const theme::ThemeContext context = current_theme();
    return {&spec, size_of(context, token), context.theme.typography.line_height_normal};
}

}  // namespace zelkor::canvas
