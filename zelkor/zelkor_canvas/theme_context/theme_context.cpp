/*
 * Assembles a ThemeContext from a name and a semantic palette. Components come from
 * ComponentColors::from_semantic, and shadows from a light or dark set chosen by is_dark.
 * create_minimal_test_theme supplies a fixed light palette parsed from hex literals.
 */
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"

#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::canvas::view_tree::theme {
namespace {

Shadow black_shadow(float alpha, float offset_y, float blur) {
    // A black shadow straight down: only alpha, vertical offset and blur vary, and the other two
    // fields stay 0.
    return {{0.0f, 0.0f, 0.0f, alpha}, 0.0f, offset_y, blur, 0.0f};
}

// Dark themes need deeper shadows to read against a dark background.
std::array<Shadow, 8> shadows_for(bool dark) {
    Shadow none{{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f};
    Shadow s1 = dark ? black_shadow(0.425f, 1, 3.0f) : black_shadow(0.16f, 1, 2.25f);
    Shadow s2 = dark ? black_shadow(0.525f, 4, 12) : black_shadow(0.24f, 4, 9);
    Shadow s3 = dark ? black_shadow(0.575f, 8, 21) : black_shadow(0.28f, 8, 18);
    Shadow s4 = dark ? black_shadow(0.625f, 12, 30) : black_shadow(0.32f, 12, 24);
    // Slot 0 is no shadow and slots 1 to 4 deepen; slots 5, 6 and 7 reuse 2, 1 and 3.
    return {none, s1, s2, s3, s4, s2, s1, s3};
}

ColorToken hex(const char* text) {
    auto token = ColorToken::from_hex(text);
    // A built-in literal that fails to parse trips the check instead of returning an error value.
    base::check(token.has_value(), "A built-in theme colour must parse");
    return *token;
}

}  // namespace

ThemeContext ThemeContext::create(std::string name, const SemanticColors& semantic) {
    ThemeContext context;
    context.name = std::move(name);
    context.semantic = semantic;
    context.components = ComponentColors::from_semantic(semantic);
    // Runs after semantic is stored, because the light or dark choice comes from the context's own
    // is_dark.
    context.shadows = shadows_for(context.is_dark());
    return context;
}

ThemeContext create_minimal_test_theme() {
    SemanticColors s;
    s.border = hex("#CCCCCC");
    s.border_hover = hex("#AAAAAA");
    s.focus_ring = hex("#0066CC");
    s.border_disabled = hex("#DDDDDD");
    s.text_primary = hex("#000000");
    s.text_secondary = hex("#555555");
    s.text_placeholder = hex("#888888");
    s.text_disabled = hex("#AAAAAA");
    s.text_on_primary = hex("#FFFFFF");
    s.text_on_danger = hex("#FFFFFF");
    s.primary = hex("#0066CC");
    s.secondary = hex("#666666");
    s.danger = hex("#CC0000");
    s.success = hex("#00AA00");
    s.warning = hex("#CCAA00");
    s.background = hex("#FFFFFF");
    s.surface = hex("#F5F5F5");
    s.surface_variant = hex("#EEEEEE");
    s.input_background = hex("#FFFFFF");
    s.disabled_background = hex("#E0E0E0");
    // The only colour given without hex, carrying alpha 0.3.
    s.overlay_backdrop = {0.0f, 0.0f, 0.0f, 0.3f};
    s.overlay_tooltip = hex("#333333");
    s.menu_background = hex("#FFFFFF");
    return ThemeContext::create("Test", s);
}

}  // namespace zelkor::canvas::view_tree::theme
