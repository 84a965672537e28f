/*
 * Turns a TintoraTheme into the view tree's theme context and builds themes. to_theme_context
 * takes snapshots of the anchors and knobs and resolves the twenty context tokens once: a theme
 * with a pack id tries the pack first, then the general derivation. It combines those with colours
 * from the derive context through lighten, darken, desaturate and alpha steps into semantic
 * colours, component colour sets and eight shadows. The builder holds a name, an optional pack id,
 * anchors and knobs, and build creates the palette over them. create_theme builds from a
 * registered pack, and the preset themes go through the builder too.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"

#include <array>

#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/derive.h"
#include "zelkor/zelkor_canvas/theme/system_colors.h"

namespace zelkor::tintora {

namespace vt = canvas::view_tree::theme;

// to_theme_context reads these by index (0 to 15 named, 16 to 19 for the scrollbar), so reordering
// or inserting means changing those indices. The count must match Resolved's array.
const std::string_view CONTEXT_TOKENS[20] = {
    "components.button.primary.bg:idle",
    "core.background",
    "core.focus_ring",
    "components.input.background:idle",
    "states.disabled.background",
    "states.disabled.text",
    "components.button.text:idle",
    "core.overlay.backdrop",
    "core.overlay.tooltip",
    "components.menu.background:idle",
    "components.button.primary.bg:hover",
    "components.button.primary.bg:pressed",
    "components.button.primary.text:idle",
    "components.input.placeholder:idle",
    "components.menu.item:hover",
    "components.menu.checkmark:idle",
    "components.scrollbar.track:idle",
    "components.scrollbar.thumb:idle",
    "components.scrollbar.thumb:hover",
    "components.scrollbar.thumb:pressed",
};

namespace {

using canvas::darken;
using canvas::desaturate;
using canvas::lighten;
using canvas::with_alpha;

vt::ColorToken tok(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Transparent black for absent fills and borders.
constexpr Color CLEAR{0.0f, 0.0f, 0.0f, 0.0f};

// The context's token values, each resolved once: with a pack id the pack's overrides come
// first, then the general derivation.
struct Resolved {
    // Indexed exactly like CONTEXT_TOKENS.
    std::array<Color, 20> values;

    Resolved(const TintoraTheme& theme, const canvas::DeriveContext& ctx) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::optional<canvas::ThemeValue> v;
            if (theme.theme_id) {
                // An empty result means the pack does not override this token, and the general
                // derivation below fills it in.
                v = canvas::resolve_token_by_id_with_ctx(CONTEXT_TOKENS[i], *theme.theme_id, ctx);
            }
            if (!v) v = canvas::derivations::derive(CONTEXT_TOKENS[i], ctx);
            // A resolved value that is not a colour becomes the missing-colour fallback.
            values[i] = v->as_color().value_or(canvas::MISSING_COLOR);
        }
    }
};

// Thirteen colours expand to fifteen tokens: the focused state repeats the idle background and
// text and adds only the focus ring.
vt::ButtonColors button(Color bg, Color text, Color border, Color bg_h, Color text_h,
                        Color border_h, Color bg_p, Color text_p, Color border_p, Color focus,
                        Color bg_d, Color text_d, Color border_d) {
    return {tok(bg),       tok(text),  tok(border), tok(bg_h),     tok(text_h),
            tok(border_h), tok(bg_p),  tok(text_p), tok(border_p), tok(bg),
            tok(text),     tok(focus), tok(bg_d),   tok(text_d),   tok(border_d)};
}

// Deeper shadows on a dark background (luma below 0.5), all scaled by the depth knob.
std::array<vt::Shadow, 8> shadows(const Color& background, float depth) {
    // Light backgrounds such as #F5F5F5 take the shallower branch. Dark ones such as #121212 take
    // the deeper one.
    const bool dark = vt::luma(tok(background)) < 0.5f;
    // f scales every blur: 0.5 at depth 0 and 1.0 at depth 1. g is the first level's alpha, for
    // example 0.16 on a light background at depth 0.5.
    const float f = 0.5f + 0.5f * depth;
    const float g = dark ? depth * 0.15f + 0.35f : depth * 0.08f + 0.12f;
    auto shadow = [](float alpha, float y, float blur) {
        return vt::Shadow{{0.0f, 0.0f, 0.0f, alpha}, 0.0f, y, blur, 0.0f};
    };
    vt::Shadow s0 = shadow(0.0f, 0.0f, 0.0f);
    vt::Shadow s1 = shadow(g, 1.0f, (dark ? 4.0f : 3.0f) * f);
    vt::Shadow s2 = shadow(g + (dark ? 0.10f : 0.08f), 4.0f, (dark ? 16.0f : 12.0f) * f);
    vt::Shadow s3 = shadow(g + (dark ? 0.15f : 0.12f), 8.0f, (dark ? 28.0f : 24.0f) * f);
    vt::Shadow s4 = shadow(g + (dark ? 0.20f : 0.16f), 12.0f, (dark ? 40.0f : 32.0f) * f);
    // Slot 0 is no shadow and slots 1 to 4 rise in depth. Slots 5, 6 and 7 reuse levels 2, 1 and
    // 3.
    return {s0, s1, s2, s3, s4, s2, s1, s3};
}

}  // namespace

TintoraTheme TintoraTheme::with_palette(std::string name, PaletteAnchors anchors,
                                        const MacroKnobs& knobs) {
    // Palette::make takes the knobs by value, so it gets a copy while the theme keeps another.
    // Both share the caller's signals. Such a theme has no pack id.
    Palette palette = Palette::make(std::move(anchors), knobs);
    return {std::move(name), std::nullopt, std::move(palette), knobs};
}

canvas::ThemeSnapshot TintoraTheme::snapshot() const {
    return {name, palette.anchors.snapshot(), knobs.snapshot()};
}

vt::ThemeContext TintoraTheme::to_theme_context() const {
    // Built from current snapshots, so the context is a fixed picture of the theme at this call.
    const canvas::DeriveContext ctx{palette.anchors.snapshot(), knobs.snapshot(),
                                    &canvas::init_system_colors()};
    const Resolved r(*this, ctx);
    // Names for CONTEXT_TOKENS entries 0 to 15. Entries 16 to 19 go straight into the scrollbar
    // below.
    const Color& PBG = r.values[0];
    const Color& BG = r.values[1];
    const Color& FOCUS = r.values[2];
    const Color& INBG = r.values[3];
    const Color& DBG = r.values[4];
    const Color& DTX = r.values[5];
    const Color& BTX = r.values[6];
    const Color& BACKDROP = r.values[7];
    const Color& TOOLTIP = r.values[8];
    const Color& MENU = r.values[9];
    const Color& PBG_H = r.values[10];
    const Color& PBG_P = r.values[11];
    const Color& PTX = r.values[12];
    const Color& INPH = r.values[13];
    const Color& HOVER = r.values[14];
    const Color& CHECK = r.values[15];

    // These come from the derive context, not from tokens, so a pack cannot override them.
    const Color SURF = ctx.surface();
    const Color TP = ctx.text_primary();
    const Color TS = ctx.text_secondary();
    const Color BORDER = ctx.border();
    const Color ERR = ctx.error_color();
    const Color EMER = ctx.emergency_color();
    const Color SUCC = ctx.success_color();
    const Color WARN = ctx.warning_color();
    const Color ACCENT = ctx.anchors.accent;
    // Text colour chosen for contrast against the danger colour.
    const Color ON_EMER = canvas::contrast_color(EMER);

    // The typography, type scale, line heights and spacing keep the context's defaults.
    vt::ThemeContext out;
    out.name = name;

    // The placeholder text reuses the secondary text colour. The secondary colour is the raw
    // highlight anchor, not a derived value.
    vt::SemanticColors& s = out.semantic;
    s.border = tok(BORDER);
    s.border_hover = tok(lighten(BORDER, 0.1f));
    s.focus_ring = tok(FOCUS);
    s.border_disabled = tok(with_alpha(BORDER, 0.5f));
    s.text_primary = tok(TP);
    s.text_secondary = tok(TS);
    s.text_placeholder = tok(TS);
    s.text_disabled = tok(DTX);
    s.text_on_primary = tok(BTX);
    s.text_on_danger = tok(ON_EMER);
    s.primary = tok(PBG);
    s.secondary = tok(ctx.anchors.highlight);
    s.danger = tok(EMER);
    s.success = tok(SUCC);
    s.warning = tok(WARN);
    s.background = tok(BG);
    s.surface = tok(SURF);
    s.surface_variant = tok(lighten(SURF, 0.05f));
    s.input_background = tok(INBG);
    s.disabled_background = tok(DBG);
    s.overlay_backdrop = tok(BACKDROP);
    s.overlay_tooltip = tok(TOOLTIP);
    s.menu_background = tok(MENU);

    // Disabled buttons of every filled kind look alike: a washed-out surface.
    const Color D_BG = with_alpha(desaturate(SURF, 0.5f), 0.5f);
    const Color D_TX = with_alpha(TP, 0.4f);
    const Color D_BD = with_alpha(BORDER, 0.3f);

    vt::ComponentColors& c = out.components;
    // Used as the idle and pressed border of the primary button. Its 0.1 lightening is the hover
    // border.
    const Color PBG_DARK = darken(PBG, 0.1f);
    c.button_primary = button(PBG, PTX, PBG_DARK, PBG_H, PTX, lighten(PBG_DARK, 0.1f), PBG_P, PTX,
                              PBG_DARK, FOCUS, D_BG, D_TX, D_BD);
    c.button_secondary = button(SURF, TP, BORDER, lighten(SURF, 0.06f), TP, lighten(BORDER, 0.1f),
                                darken(SURF, 0.04f), TP, BORDER, FOCUS, D_BG, D_TX, D_BD);
    const Color EMER_DARK = darken(EMER, 0.1f);
    c.button_danger =
        button(EMER, ON_EMER, EMER_DARK, lighten(EMER, 0.08f), ON_EMER, lighten(EMER_DARK, 0.1f),
               darken(EMER, 0.05f), ON_EMER, EMER_DARK, FOCUS, D_BG, D_TX, D_BD);
    // Transparent at rest, with accent tints of 0.1 and 0.2 on hover and press.
    c.button_ghost =
        button(CLEAR, TP, CLEAR, with_alpha(ACCENT, 0.1f), TP, CLEAR, with_alpha(ACCENT, 0.2f), TP,
               CLEAR, FOCUS, CLEAR, with_alpha(TP, 0.4f), CLEAR);

    const Color BORDER_HOVER = lighten(BORDER, 0.1f);
    // Outside the disabled state, only the border changes between states.
    c.input = {tok(INBG),         tok(TP),  tok(INPH),
               tok(BORDER),  // idle
               tok(INBG),         tok(TP),  tok(INPH),
               tok(BORDER_HOVER),  // hover
               tok(INBG),         tok(TP),  tok(INPH),
               tok(FOCUS),  // focused
               tok(DBG),          tok(DTX), tok(with_alpha(INPH, 0.5f)),
               tok(D_BD),  // disabled
               tok(INBG),         tok(TP),  tok(INPH),
               tok(ERR)};  // error

    c.scrollbar = {tok(r.values[16]), tok(r.values[17]), tok(r.values[18]), tok(r.values[19])};

    // The base fill of controls in the off state.
    const Color S = darken(SURF, 0.05f);
    c.control_off = {tok(S),
                     tok(TS),
                     tok(BORDER),
                     tok(lighten(S, 0.06f)),
                     tok(TS),
                     tok(BORDER_HOVER),
                     tok(darken(S, 0.04f)),
                     tok(TS),
                     tok(BORDER),
                     tok(with_alpha(S, 0.5f)),
                     tok(with_alpha(TP, 0.4f)),
                     tok(D_BD)};
    c.control_mark = tok(TS);
    // The on state's hover border is the primary colour itself. Its pressed border is the primary
    // colour darkened by 0.15.
    c.control_on = {tok(PBG),
                    tok(PTX),
                    tok(PBG_DARK),
                    tok(lighten(PBG, 0.08f)),
                    tok(PTX),
                    tok(PBG),
                    tok(darken(PBG, 0.05f)),
                    tok(PTX),
                    tok(darken(PBG, 0.15f)),
                    tok(with_alpha(PBG, 0.5f)),
                    tok(with_alpha(PTX, 0.5f)),
                    tok(with_alpha(PBG, 0.3f))};
    c.list_container = {1.0f, 1.0f, 1.0f, 1.0f};
    // The selected row is the hover colour at 0.8 times its own alpha, clamped to [0, 1].
    c.list_item = {tok(MENU),
                   tok(TP),
                   tok(CLEAR),
                   tok(HOVER),
                   tok(TP),
                   tok(CLEAR),
                   tok(darken(HOVER, 0.05f)),
                   tok(TP),
                   tok(CLEAR),
                   tok(with_alpha(HOVER, canvas::clamp01(0.8f * HOVER.a))),
                   tok(CHECK),
                   tok(CLEAR),
                   tok(MENU),
                   tok(DTX),
                   tok(CLEAR)};

    // Uses the resolved background token rather than the anchor, so a pack that overrides
    // core.background also changes the dark/light choice.
    out.shadows = shadows(BG, ctx.knobs.depth);
    return out;
}

// Default anchors and default knobs, with no pack id.
TintoraThemeBuilder TintoraThemeBuilder::make(std::string name) {
    return {std::move(name), std::nullopt, PaletteAnchors::make_default(), MacroKnobs::make()};
}

// Copies the pack's anchor and knob snapshots into new editable signals. It carries the manifest
// id, so the built theme consults the pack when resolving tokens.
TintoraThemeBuilder TintoraThemeBuilder::from_theme_trait(const canvas::Theme& theme) {
    canvas::ThemeManifest manifest = theme.manifest();
    canvas::AnchorSnapshot a = theme.anchors();
    canvas::KnobSnapshot k = theme.knobs();
    return {
        std::move(manifest.name), std::move(manifest.id),
        PaletteAnchors::editable(a.background, a.text, a.accent, a.highlight),
        MacroKnobs::with_values(k.contrast, k.energy, k.warmth, k.density, k.formality, k.depth)};
}

// Rvalue-qualified, so calls chain on the temporary returned by make.
TintoraThemeBuilder TintoraThemeBuilder::with_anchors(PaletteAnchors new_anchors) && {
    anchors = std::move(new_anchors);
    return std::move(*this);
}

TintoraThemeBuilder TintoraThemeBuilder::with_knobs(MacroKnobs new_knobs) && {
    knobs = std::move(new_knobs);
    return std::move(*this);
}

// The palette receives a copy of the knob handles and the theme receives the originals. Both share
// the same signals.
TintoraTheme TintoraThemeBuilder::build() && {
    Palette palette = Palette::make(std::move(anchors), knobs);
    return {std::move(name), std::move(theme_id), std::move(palette), std::move(knobs)};
}

// Returns nullopt when no pack is registered under the id.
std::optional<TintoraTheme> create_theme(std::string_view id) {
    std::shared_ptr<const canvas::Theme> pack = canvas::get_theme(id);
    if (!pack) return std::nullopt;
    return TintoraThemeBuilder::from_theme_trait(*pack).build();
}

// Stores a copy of the values. Later signal writes reach the current theme only through another
// call.
void set_current_tintora_theme(const TintoraTheme& theme) {
    canvas::set_current_theme_snapshot(theme.snapshot());
}

namespace themes {
namespace {

// Turns a knob snapshot into new knob signals for the preset.
TintoraTheme ready_made(std::string name, PaletteAnchors anchors, canvas::KnobSnapshot k) {
    return TintoraThemeBuilder::make(std::move(name))
        .with_anchors(std::move(anchors))
        .with_knobs(MacroKnobs::with_values(k.contrast, k.energy, k.warmth, k.density, k.formality,
                                            k.depth))
        .build();
}

}  // namespace

TintoraTheme light() {
    return ready_made("Light", anchor_presets::light(), knob_presets::light());
}

TintoraTheme dark() {
    return ready_made("Dark", anchor_presets::dark(), knob_presets::dark());
}

// Uses the same anchors and knobs as light, so only the name differs.
TintoraTheme macos_light() {
    return ready_made("MacOS-Light", anchor_presets::light(), knob_presets::light());
}

// Takes its anchors from the macOS dark preset and its knob values written inline.
TintoraTheme macos_dark() {
    return ready_made("MacOS-Dark", anchor_presets::macos_tahoe_dark(),
                      {0.9f, 0.55f, 0.0f, 0.5f, 0.6f, 0.3f});
}

}  // namespace themes

}  // namespace zelkor::tintora
