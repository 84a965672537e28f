/*
 * Keeps one RwSignal<ThemeContext> per thread in a SignalSlot. init_theme_system replaces that
 * signal. theme_strict and THEME_CONTEXT read it, with and without a hard check.
 * from_view_tree_context builds a Theme by laying the view tree's semantic colours over the light
 * or dark structural defaults.
 */
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_canvas/draw/structural_defaults.h"
#include "zelkor/zelkor_reactive/signal_slot.h"

namespace zelkor::canvas::theme {
namespace {

// The tag is only declared. It makes this slot a distinct type from any other SignalSlot over
// ThemeContext.
struct CanvasThemeTag;
using CanvasThemeSlot = reactive::SignalSlot<ThemeContext, CanvasThemeTag>;

// Copies the channels one to one, with no conversion or clamping.
Color color(const view_tree::theme::ColorToken& token) {
    return {token.r, token.g, token.b, token.a};
}

}  // namespace

reactive::RwSignal<ThemeContext> init_theme_system(Theme theme) {
    return CanvasThemeSlot::replace(ThemeContext(std::move(theme)));
}

reactive::RwSignal<ThemeContext> theme_strict() {
    // get yields an empty optional on a thread where init_theme_system never ran, and the check
    // stops the program there.
    auto current = CanvasThemeSlot::get();
    base::check(current.has_value(),
                "Theme system not initialized! Call init_theme_system() first");
    return *current;
}

std::optional<reactive::RwSignal<ThemeContext>> THEME_CONTEXT() {
    return CanvasThemeSlot::get();
}

Theme from_view_tree_context(const view_tree::theme::ThemeContext& context) {
    const auto& s = context.semantic;
    // Typography, animation, sizes and shadows come from the defaults, and every colour below
    // overwrites them. Several fields share one source: error, border_error and status_error all
    // come from danger.
    Theme t = context.is_dark() ? structural_defaults::dark() : structural_defaults::light();
    t.name = context.name;
    t.background = color(s.background);
    t.surface = color(s.surface);
    t.surface_alt = color(s.surface);
    t.surface_variant = color(s.surface_variant);
    t.primary = color(s.primary);
    t.status_info = color(s.primary);
    t.error = color(s.danger);
    t.border_error = color(s.danger);
    t.status_error = color(s.danger);
    t.warning = color(s.warning);
    t.status_warning = color(s.warning);
    t.success = color(s.success);
    t.status_success = color(s.success);
    t.menu_surface = color(s.menu_background);
    t.text_primary = color(s.text_primary);
    t.text_on_warning = color(s.text_primary);
    t.text_secondary = color(s.text_secondary);
    t.text_muted = color(s.text_placeholder);
    t.text_on_primary = color(s.text_on_primary);
    t.text_on_success = color(s.text_on_primary);
    t.text_on_error = color(s.text_on_danger);
    t.border = color(s.border);
    t.border_variant = color(s.border_hover);
    t.focus_ring = color(s.focus_ring);
    // The three overlay tiers keep the backdrop token's red, green and blue but set their own
    // alpha. For example, a token of (0, 0, 0, 0.5) gives overlay_medium (0, 0, 0, 0.2).
    Color backdrop = color(s.overlay_backdrop);
    t.overlay_light = {backdrop.r, backdrop.g, backdrop.b, 0.12f};
    t.overlay_medium = {backdrop.r, backdrop.g, backdrop.b, 0.2f};
    t.overlay_heavy = {backdrop.r, backdrop.g, backdrop.b, 0.38f};
    return t;
}

}  // namespace zelkor::canvas::theme
