/*
 * Turns a token id into a ThemeValue computed from the DeriveContext. derive splits off the root
 * before the first dot and hands the token to one of three places: the core, states or semantic
 * table, or the family deriver that the view-kit registry returns for a components token. Each
 * table is a function-local static that maps one or more exact names (the path after the prefix,
 * any state included) to a rule over the context. A name a table lacks, an unknown root and a
 * family without a deriver all reach semantic_fallback. It reads only the last dotted segment and
 * tries, in order, a name-and-state rule, a key rule and a suffix rule, then logs a warning and
 * returns MISSING_COLOR.
 */
#include "zelkor/zelkor_canvas/theme/derive.h"

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/token_table.h"
#include "zelkor/zelkor_canvas/theme/view_kit_registry.h"

namespace zelkor::canvas::derivations {

using detail::col;
using detail::num;
using detail::TokenTable;
using K = ThemeValueKind;

namespace detail {

// Looks up the token with the prefix removed and runs the rule it finds. On a miss the whole
// token, prefix included, goes to the fallback.
ThemeValue match_or_fallback(std::string_view token, std::string_view prefix,
                             const TokenTable& table, const DeriveContext& ctx) {
    // Names match as whole strings, so "core.border:hover" misses, because only "border" and
    // "border:idle" are listed; the fallback then gives the border anyway through its key rule.
    if (Rule rule = table.find(strip_prefix(token, prefix))) return rule(ctx);
    return fallback::semantic_fallback(token, ctx);
}

}  // namespace detail

ThemeValue derive(std::string_view token, const DeriveContext& ctx) {
    const std::size_t dot = token.find('.');
    // The root is the text before the first dot. With no dot, substr keeps the whole token, so a
    // bare "components" has no family and falls through to the fallback.
    const std::string_view root = token.substr(0, dot);
    if (root == "core") return core_tokens::derive(token, ctx);
    if (root == "states") return states::derive(token, ctx);
    if (root == "semantic") return semantic::derive(token, ctx);
    if (root == "components" && dot != std::string_view::npos) {
        std::string_view rest = token.substr(dot + 1);
        // The family is the segment after "components." up to the next dot or the end.
        // "components.button.secondary.bg:idle" and "components.button" both give "button".
        std::string_view family = rest.substr(0, rest.find('.'));
        if (auto deriver = view_kit_registry::get_view_kit_deriver(family)) {
            // The deriver receives the full token, not the remainder.
            return (*deriver)(token, ctx);
        }
    }
    return fallback::semantic_fallback(token, ctx);
}

namespace core_tokens {
namespace {

// With default knobs (contrast 0.7, energy 0.5) a light background is lightened by 0.035,
// desaturated by 0.3, then hue-shifted by 15 × warmth. This pushes it further from a dark text
// anchor rather than toward it.
Color core_background(const DeriveContext& c) {
    const Color& bg = c.anchors.background;
    const float x = clamp01(0.05f * c.knobs.contrast);
    Color b1 = c.is_light() ? lighten(bg, x) : darken(bg, x);
    Color b2 = desaturate(b1, clamp01(0.6f * (1.0f - c.knobs.energy)));
    Color b3 = shift_hue(b2, 15.0f * c.knobs.warmth);
    // The alpha comes from the anchor, clamped to 0..1, whatever the steps before did to it.
    return with_alpha(b3, clamp01(bg.a));
}

const TokenTable& table() {
    // Numeric rules are linear in one knob. spacing.base is 12 − 8 × density (8 at 0.5),
    // corner.radius is 12 − 10 × formality (7 at 0.5), and shadow.opacity is 0.3 × depth.
    static const TokenTable t{
        {{"border", "border:idle"}, [](const DeriveContext& c) { return col(c.border()); }},
        {{"surface", "surface:idle"}, [](const DeriveContext& c) { return col(c.surface()); }},
        {{"background", "background:idle"},
         [](const DeriveContext& c) { return col(core_background(c)); }},
        {{"focus_ring", "focus_ring:idle"},
         [](const DeriveContext& c) {
             // The saturation amount grows with energy, 0.15 at energy 0.5, and the result is then
             // lightened by a fixed 0.1.
             return col(lighten(saturate(c.anchors.accent, clamp01(0.3f * c.knobs.energy)), 0.1f));
         }},
        {{"text.primary", "text.primary:idle"},
         [](const DeriveContext& c) { return col(c.text_primary()); }},
        {{"text.secondary", "text.secondary:idle"},
         [](const DeriveContext& c) { return col(c.text_secondary()); }},
        {{"overlay.menu", "overlay.menu:idle"},
         [](const DeriveContext& c) { return col(with_alpha(c.surface(), 0.98f)); }},
        {{"overlay.tooltip", "overlay.tooltip:idle"},
         [](const DeriveContext& c) {
             // A light theme gets a tooltip built from the darkened text anchor, and a dark theme
             // one built from the lightened surface. Either way it stands apart from the page.
             Color base = c.is_light() ? darken(c.anchors.text, 0.1f) : lighten(c.surface(), 0.1f);
             return col(with_alpha(base, 0.95f));
         }},
        {{"overlay.backdrop", "overlay.backdrop:idle"},
         [](const DeriveContext& c) {
             // Opaque black at a fixed alpha, heavier on dark themes. The states root's backdrop
             // uses depth instead.
             return col({0.0f, 0.0f, 0.0f, c.is_light() ? 0.5f : 0.7f});
         }},
        {{"spacing.base"},
         [](const DeriveContext& c) { return num(K::Spacing, 12.0f - 8.0f * c.knobs.density); }},
        {{"corner.radius"},
         [](const DeriveContext& c) { return num(K::Radius, 12.0f - 10.0f * c.knobs.formality); }},
        {{"shadow.opacity"},
         [](const DeriveContext& c) { return num(K::Opacity, 0.3f * c.knobs.depth); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, const DeriveContext& ctx) {
    return detail::match_or_fallback(token, "core.", table(), ctx);
}

}  // namespace core_tokens

namespace states {
namespace {

const TokenTable& table() {
    static const TokenTable t{
        {{"tooltip.text", "tooltip.text:idle"},
         [](const DeriveContext& c) {
             const Color& bg = c.anchors.background;
             // A light theme's tooltip text is the background lightened by 0.8. This pairs with
             // the tooltip background below, which is built from the darkened text anchor.
             Color x = c.is_light() ? lighten(bg, 0.8f) : darken(bg, 0.8f);
             return col(with_alpha(x, clamp01(bg.a)));
         }},
        {{"tooltip.background", "tooltip.background:idle"},
         [](const DeriveContext& c) {
             const Color& text = c.anchors.text;
             return col(with_alpha(c.is_light() ? darken(text, 0.1f) : lighten(text, 0.1f), 0.95f));
         }},
        {{"tooltip.border", "tooltip.border:idle"},
         [](const DeriveContext& c) { return col(with_alpha(c.border(), 0.5f)); }},
        {{"disabled.text", "disabled.text:idle"},
         [](const DeriveContext& c) { return col(with_alpha(c.text_primary(), 0.4f)); }},
        {{"disabled.background", "disabled.background:idle"},
         [](const DeriveContext& c) {
             return col(with_alpha(desaturate(c.surface(), 0.5f), 0.6f));
         }},
        {{"overlay.backdrop", "overlay.backdrop:idle"},
         [](const DeriveContext& c) {
             // The alpha is 0.4 + 0.2 × depth: 0.5 at the default depth 0.5, 0.48 at depth 0.4.
             return col({0.0f, 0.0f, 0.0f, 0.4f + 0.2f * c.knobs.depth});
         }},
        {{"loading.spinner", "loading.indicator"},
         [](const DeriveContext& c) { return col(c.anchors.accent); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, const DeriveContext& ctx) {
    const std::string_view path = detail::strip_prefix(token, "states.");
    // No states path is shorter than 12 or longer than 24 characters.
    if (path.size() < 12 || path.size() > 24) return fallback::semantic_fallback(token, ctx);
    return detail::match_or_fallback(token, "states.", table(), ctx);
}

}  // namespace states

namespace semantic {
namespace {

const TokenTable& table() {
    static const TokenTable t{
        {{"info", "info:idle"}, [](const DeriveContext& c) { return col(c.info_color()); }},
        {{"error", "error:idle"}, [](const DeriveContext& c) { return col(c.error_color()); }},
        {{"warning", "warning:idle"},
         [](const DeriveContext& c) { return col(c.warning_color()); }},
        {{"success", "success:idle"},
         [](const DeriveContext& c) { return col(c.success_color()); }},
        {{"emergency", "emergency:idle"},
         [](const DeriveContext& c) { return col(c.emergency_color()); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, const DeriveContext& ctx) {
    return detail::match_or_fallback(token, "semantic.", table(), ctx);
}

}  // namespace semantic

namespace fallback {
namespace {

// Linear scan with exact, case-sensitive comparison.
bool in(std::string_view key, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
        if (key == n) return true;
    }
    return false;
}

enum class State { None, Idle, Hover, Pressed, Disabled, Other };

State state_of(std::optional<std::string_view> state) {
    if (!state) return State::None;
    if (*state == "idle") return State::Idle;
    if (*state == "hover") return State::Hover;
    // "active" and "pressed" are one state. Any unlisted state, such as "focused", is Other and
    // matches nothing here.
    if (*state == "active" || *state == "pressed") return State::Pressed;
    if (*state == "disabled") return State::Disabled;
    return State::Other;
}

// Names whose state picks the value; nothing when the state is not one they list.
std::optional<Color> by_name_and_state(std::string_view name, State state, const DeriveContext& c) {
    const Color& bg = c.anchors.background;
    const Color& text = c.anchors.text;
    // No state and ":idle" are treated alike.
    const bool rest = state == State::None || state == State::Idle;
    if (name == "bg" || name == "background") {
        if (rest) return bg;
        if (state == State::Hover) return c.theme_adjust(bg, 0.03f);
        if (state == State::Pressed) return c.theme_adjust(bg, 0.06f);
        if (state == State::Disabled) return with_alpha(desaturate(bg, 0.5f), 0.6f);
    } else if (name == "thumb") {
        if (rest) return with_alpha(text, 0.5f);
        if (state == State::Hover) return with_alpha(text, 0.7f);
        if (state == State::Pressed) return with_alpha(text, 0.8f);
        if (state == State::Disabled) return with_alpha(text, 0.3f);
    } else if (name == "track") {
        if (rest) return c.theme_adjust(bg, 0.05f);
        if (state == State::Hover) return c.theme_adjust(bg, 0.08f);
        if (state == State::Pressed) return c.theme_adjust(bg, 0.1f);
    } else if (name == "text" || name == "label") {
        if (rest || state == State::Hover) return c.text_primary();
        if (state == State::Disabled) return with_alpha(c.text_primary(), 0.4f);
    } else if (name == "divider") {
        if (rest) return c.theme_adjust(bg, 0.1f);
        if (state == State::Hover) return c.theme_adjust(bg, 0.15f);
        if (state == State::Pressed) return c.theme_adjust(bg, 0.2f);
    }
    // A listed name with an unlisted state, such as track:disabled or label:pressed, also ends
    // here and goes on to the key rules.
    return std::nullopt;
}

std::optional<Color> by_key(std::string_view key, const DeriveContext& c) {
    const Color& bg = c.anchors.background;
    // These rules ignore the state, so "x.track:focused" still gives the track colour.
    if (in(key, {"bg", "fill", "canvas", "surface", "background"})) return bg;
    if (in(key, {"rail", "track", "groove", "gutter"})) return c.theme_adjust(bg, 0.05f);
    if (in(key, {"rule", "line", "divider", "separator"})) return c.theme_adjust(bg, 0.1f);
    if (in(key, {"grip", "knob", "thumb", "handle", "indicator"})) {
        return with_alpha(c.anchors.text, 0.6f);
    }
    if (in(key, {"text", "label", "title", "heading", "caption"})) return c.text_primary();
    if (in(key, {"frame", "border", "stroke", "outline"})) return c.border();
    if (in(key, {"focus", "accent", "highlight", "focus_ring"})) return c.system_accent();
    if (in(key, {"selected", "selection"})) {
        // With contrast 0.7 the alpha is 0.405. The clamp keeps it at 1 or below for contrast
        // above about 4.67.
        return with_alpha(c.system_accent(), clamp01(0.3f + 0.15f * c.knobs.contrast));
    }
    if (key == "disabled") return with_alpha(desaturate(bg, 0.5f), 0.6f);
    return std::nullopt;
}

std::optional<ThemeValue> by_suffix(std::string_view key, const DeriveContext& c) {
    struct Suffix {
        std::string_view text;
        K kind;
        float value;
    };
    static constexpr Suffix SUFFIXES[] = {
        {"opacity", K::Opacity, 1.0f}, {"width", K::Width, 1.0f},     {"radius", K::Radius, 4.0f},
        {"size", K::Size, 16.0f},      {"spacing", K::Spacing, 8.0f}, {"padding", K::Padding, 8.0f},
        {"margin", K::Margin, 8.0f},
    };
    // Matching is on the end of the key, so "max_size" gives Size 16 and "item_spacing" gives
    // Spacing 8. The values are fixed and ignore the knobs.
    for (const Suffix& s : SUFFIXES) {
        if (key.ends_with(s.text)) return num(s.kind, s.value);
    }
    // Checked only after every numeric suffix, so "item_hue" and a bare "hue" give the accent
    // anchor.
    if (key.ends_with("hue")) return col(c.anchors.accent);
    return std::nullopt;
}

}  // namespace

ThemeValue semantic_fallback(std::string_view token, const DeriveContext& ctx) {
    const std::size_t dot = token.rfind('.');
    // Example "x.bg:hover:pressed": last is "bg:hover:pressed", name "bg:hover" (up to the last
    // colon), state "pressed" and key "bg" (up to the first colon). The name rule misses and the
    // key rule gives the background.
    const std::string_view last = dot == std::string_view::npos ? token : token.substr(dot + 1);
    const std::size_t last_colon = last.rfind(':');
    const std::string_view name = last.substr(0, last_colon);
    std::optional<std::string_view> state;
    if (last_colon != std::string_view::npos) state = last.substr(last_colon + 1);
    const std::string_view key = last.substr(0, last.find(':'));

    if (auto c = by_name_and_state(name, state_of(state), ctx)) return col(*c);
    if (auto c = by_key(key, ctx)) return col(*c);
    if (auto v = by_suffix(key, ctx)) return *v;
    log::warn("Unhandled token path in semantic_fallback: {}", token);
    // Also reached by the empty token, whose name and key are both empty.
    return col(MISSING_COLOR);
}

}  // namespace fallback

}  // namespace zelkor::canvas::derivations
