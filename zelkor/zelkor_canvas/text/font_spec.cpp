#include "zelkor/zelkor_canvas/text/font_spec.h"

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_canvas/render/theme_context.h"

namespace zelkor::canvas {

// Function-local statics are built once under the language's own guard, from any thread, and
// keep one address for the life of the process.
const FontSpec& BODY_FONT_LIGHT() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::Light};
    return spec;
}
const FontSpec& BODY_FONT_NORMAL() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::Normal};
    return spec;
}
const FontSpec& BODY_FONT_MEDIUM() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::Medium};
    return spec;
}
const FontSpec& BODY_FONT_SEMIBOLD() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::SemiBold};
    return spec;
}
const FontSpec& BODY_FONT_BOLD() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::Bold};
    return spec;
}
const FontSpec& UI_FONT_NORMAL() {
    static const FontSpec spec{FontSpecFamily::Geist, FontSpecWeight::Normal};
    return spec;
}
const FontSpec& UI_FONT_SEMIBOLD() {
    static const FontSpec spec{FontSpecFamily::Geist, FontSpecWeight::SemiBold};
    return spec;
}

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
    return index < sizes.size() ? sizes[index] : sizes[0];
}

}  // namespace

float resolve(TypographySize token) {
    return size_of(current_theme(), token);
}

SizedFontSpec SizedFontSpec::from_size_token(const FontSpec& spec, TypographySize token) {
    float size = resolve(token);
    float line_height = current_theme().theme.typography.line_height_normal;
    return {&spec, size, line_height};
}

}  // namespace zelkor::canvas
