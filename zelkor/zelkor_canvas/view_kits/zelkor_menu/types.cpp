/*
 * Builds the menu kit's theme token structs from the current theme, and makes the text metrics the
 * menus share. The bar tokens resolve through canvas::resolve_current_token and need a current
 * theme id. The view and item tokens resolve through canvas::resolve_tintora_token and need a
 * current tintora theme. If its precondition is missing, each from_theme returns a
 * default-constructed struct without logging. Otherwise colours that fail to resolve become
 * UNRESOLVED_TOKEN_GRAY with a warning tagged by struct name. Numeric metrics quietly keep the
 * struct's default.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/types.h"

#include <optional>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"

namespace zelkor::menu {

namespace {

using Resolver = std::optional<canvas::ThemeValue> (*)(std::string_view);

// The resolver is passed as a function pointer, so the bar and the menu panels can use different
// token sources. The tag names the struct in the warning.
Color resolve_color(Resolver resolve, std::string_view tag, std::string_view token) {
    if (const std::optional<canvas::ThemeValue> value = resolve(token)) {
        if (const std::optional<Color> color = value->as_color()) return *color;
    }
    // The warning text contains "not resolved", which the themed tests scan captured logs for.
    log::warn("[{}] Token '{}' not resolved, using gray", tag, token);
    return UNRESOLVED_TOKEN_GRAY;
}

// Numbers fall back quietly: a theme that leaves a metric out keeps the kit's default.
float resolve_number(std::string_view token, float fallback) {
    // Unlike colours, numbers always come from the tintora snapshot, whatever resolver the caller
    // uses for colours.
    if (const std::optional<canvas::ThemeValue> value = canvas::resolve_tintora_token(token)) {
        if (const std::optional<float> number = value->as_number()) return *number;
    }
    return fallback;
}

}  // namespace

MenuBarThemeTokens MenuBarThemeTokens::from_theme() {
    MenuBarThemeTokens t;
    // With no theme id, every field stays at its default and no warning is logged.
    if (!canvas::get_current_theme_id()) return t;
    const auto c = [](std::string_view token) {
        return resolve_color(&canvas::resolve_current_token, "MenuBarThemeTokens", token);
    };
    t.background = c("components.menu.bar.bg");
    t.button_idle = c("components.menu.bar.button:idle");
    t.button_hover = c("components.menu.bar.button:hover");
    t.button_pressed = c("components.menu.bar.button:pressed");
    t.text_idle = c("components.menu.bar.text:idle");
    t.text_hover = c("components.menu.bar.text:hover");
    t.text_pressed = c("components.menu.bar.text:pressed");
    t.border = c("components.menu.bar.border");
    return t;
}

MenuViewThemeTokens MenuViewThemeTokens::from_theme() {
    MenuViewThemeTokens t;
    // This checks the tintora snapshot rather than the theme id, so it can return defaults even
    // when a theme id is set.
    if (!canvas::has_current_tintora_theme()) return t;
    const auto c = [](std::string_view token) {
        return resolve_color(&canvas::resolve_tintora_token, "MenuViewThemeTokens", token);
    };
    // The fallback is the field's own default, so a theme that omits the metric keeps the kit's
    // radius.
    t.corner_radius = resolve_number("components.menu.view.corner_radius", t.corner_radius);
    t.background = c("components.menu.view.bg");
    t.border = c("components.menu.view.border");
    t.shadow = c("components.menu.view.shadow");
    return t;
}

MenuItemThemeTokens MenuItemThemeTokens::from_theme() {
    MenuItemThemeTokens t;
    if (!canvas::has_current_tintora_theme()) return t;
    const auto c = [](std::string_view token) {
        return resolve_color(&canvas::resolve_tintora_token, "MenuItemThemeTokens", token);
    };
    // Only the two highlight metrics are resolved here. Every other numeric field, such as
    // row_height, keeps its default.
    t.highlight_inset = resolve_number("components.menu.item.highlight.inset", t.highlight_inset);
    t.highlight_corner_radius =
        resolve_number("components.menu.item.highlight.corner_radius", t.highlight_corner_radius);
    t.bg_idle = c("components.menu.item.bg:idle");
    t.bg_hover = c("components.menu.item.bg:hover");
    t.bg_pressed = c("components.menu.item.bg:pressed");
    t.bg_disabled = c("components.menu.item.bg:disabled");
    t.text_idle = c("components.menu.item.text:idle");
    t.text_hover = c("components.menu.item.text:hover");
    t.text_disabled = c("components.menu.item.text:disabled");
    t.shortcut_idle = c("components.menu.item.shortcut:idle");
    t.shortcut_disabled = c("components.menu.item.shortcut:disabled");
    t.separator = c("components.menu.item.separator");
    t.checkmark_idle = c("components.menu.item.checkmark:idle");
    t.checkmark_disabled = c("components.menu.item.checkmark:disabled");
    t.icon_idle = c("components.menu.item.icon:idle");
    t.icon_disabled = c("components.menu.item.icon:disabled");
    t.arrow_idle = c("components.menu.item.arrow:idle");
    t.arrow_disabled = c("components.menu.item.arrow:disabled");
    return t;
}

// Each call makes a new TextMetrics over the shared font system, so callers that need the same
// instance must hold on to the returned pointer.
std::shared_ptr<canvas::TextMetrics> shared_text_metrics() {
    return std::make_shared<canvas::TextMetrics>(canvas::SHARED_FONT_SYSTEM());
}

}  // namespace zelkor::menu
