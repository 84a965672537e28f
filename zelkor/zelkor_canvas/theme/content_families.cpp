// The derivers of the content views and pickers: text view, data table, tree table, cell
// rendering, scroll view, splitter, segmented button, colour wheel, colour swatch and
// background picker.
#include "zelkor/zelkor_canvas/theme/family_derivers.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme/token_table.h"

namespace zelkor::canvas::derivations {

using detail::col;
using detail::num;
using detail::TokenTable;
using K = ThemeValueKind;
using C = const DeriveContext&;

namespace {
// Shared by the colour swatch and background picker tables. Both checkerboards are therefore the
// same pair of opaque light greys on every theme; neither lambda reads the context.
constexpr Color CHECKER_DARK{0.8f, 0.8f, 0.8f, 1.0f};
constexpr Color CHECKER_LIGHT{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

namespace text_view {
namespace {

// The macOS-derived themes use the system's own text selection colour when it is known.
std::optional<Color> macos_selection(C c) {
    // All three checks must pass: the system colour table exists, it carries a text selection
    // background, and the theme counts as macOS-derived. The && order tests the pointer and the
    // optional before either is dereferenced, so a context without system colours reaches nullopt.
    if (c.system_colors && c.system_colors->selected_text_background && is_macos_theme()) {
        // Returned unchanged, alpha included, so each caller decides whether to keep or scale the
        // system alpha.
        return *c.system_colors->selected_text_background;
    }
    // nullopt sends both selection rows to their accent-based formula.
    return std::nullopt;
}

// Each family keeps one table, built on the first call as a function-local static and returned by
// reference afterwards; C++11 makes that first initialisation run once even under concurrent
// calls. Every entry pairs a list of token names with one lambda, so all aliases in a list give
// the same value for the same context.
const TokenTable& table() {
    static const TokenTable t{
        {{"background", "background:idle", "background:focused"},
         [](C c) { return col(c.surface()); }},
        {{"text", "text:idle", "line_number:current", "gutter.line_number:current"},
         [](C c) { return col(c.text_primary()); }},
        {{"text:disabled"}, [](C c) { return col(with_alpha(c.text_primary(), 0.4f)); }},
        {{"placeholder", "placeholder:idle"},
         [](C c) { return col(with_alpha(c.text_primary(), 0.5f)); }},
        {{"line_number", "line_number:idle", "gutter.line_number"},
         [](C c) { return col(with_alpha(c.text_primary(), 0.6f)); }},
        {{"gutter", "gutter.background", "gutter.background:idle"},
         [](C c) { return col(c.theme_adjust(c.surface(), 0.02f)); }},
        {{"border", "border:idle"}, [](C c) { return col(c.border()); }},
        {{"border:focused", "cursor", "cursor:idle"}, [](C c) { return col(c.system_accent()); }},
        {{"current_line", "current_line_bg", "current_line.background"},
         [](C c) { return col(with_alpha(c.system_accent(), 0.05f)); }},
        {{"find_match", "find.highlight"},
         [](C c) { return col(with_alpha(c.warning_color(), 0.4f)); }},
        {{"find.current", "find_match:current"},
         [](C c) { return col(with_alpha(c.warning_color(), 0.6f)); }},
        {{"selection", "selection:idle"},
         [](C c) {
             // On a macOS-derived theme the system selection colour wins outright and the contrast
             // knob is ignored. Otherwise the system accent loses a fifth of its chroma and its
             // alpha follows contrast: 0 gives 0.3 and 1 gives 0.45. clamp01 pins contrast at or
             // below -2 to 0 and contrast at or above about 4.67 to 1.
             if (auto sys = macos_selection(c)) return col(*sys);
             return col(with_alpha(desaturate(c.system_accent(), 0.2f),
                                   clamp01(0.3f + 0.15f * c.knobs.contrast)));
         }},
        {{"selection.inactive_bg"},
         [](C c) {
             // The inactive selection keeps the system colour but halves whatever alpha the system
             // supplied: 0.8 becomes 0.4, and an opaque system colour ends at 0.5.
             if (auto sys = macos_selection(c))
                 return col(with_alpha(*sys, clamp01(0.5f * sys->a)));
             // Without a system colour, the inactive selection is the accent with 40% less chroma
             // at a fixed 0.15 alpha; unlike the active selection it does not follow the contrast
             // knob.
             return col(with_alpha(desaturate(c.system_accent(), 0.4f), 0.15f));
         }},
    };
    return t;
}

}  // namespace

// The token, this family's "components.text_view." prefix and the table go to
// detail::match_or_fallback, which produces the value; every derive below follows the same shape
// with its own prefix and table.
ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.text_view.", table(), ctx);
}

}  // namespace text_view

namespace data_table {
namespace {

// Rows, header and cell padding shrink linearly with density. At density 0 they are 28, 32 and 8
// by 4; at density 1 they are 20, 24 and 4 by 2. No lower bound is applied here, and density 2
// already brings cell.padding.v to 0.
const TokenTable& table() {
    // Highlight strength is an alpha ladder over the system accent: hover 0.05, selected row 0.15,
    // selection colour 0.2. The full accent is reserved for the selection border, active sort
    // indicators and hovered resize handles. Alternate rows step the surface by 0.01 and the
    // header by 0.03. Vertical grid lines (alpha 0.2) are set fainter than horizontal ones (0.3).
    static const TokenTable t{
        {{"background", "background:idle", "row.background:idle"},
         [](C c) { return col(c.surface()); }},
        {{"header.background", "header.background:idle"},
         [](C c) { return col(c.theme_adjust(c.surface(), 0.03f)); }},
        {{"row.background:alternate"}, [](C c) { return col(c.theme_adjust(c.surface(), 0.01f)); }},
        {{"row.background:hover"}, [](C c) { return col(with_alpha(c.system_accent(), 0.05f)); }},
        {{"row.background:selected"},
         [](C c) { return col(with_alpha(c.system_accent(), 0.15f)); }},
        {{"selection", "selection.background"},
         [](C c) { return col(with_alpha(c.system_accent(), 0.2f)); }},
        {{"selection.border", "resize.handle:hover", "resize_handle:hover", "sort.indicator:active",
          "sort_indicator:active"},
         [](C c) { return col(c.system_accent()); }},
        {{"cell.text", "cell.text:idle", "cell.text:selected", "header.text", "header.text:idle"},
         [](C c) { return col(c.text_primary()); }},
        {{"sort.indicator", "sort_indicator"}, [](C c) { return col(c.text_secondary()); }},
        {{"header.border", "header.border:idle", "resize.handle", "resize_handle"},
         [](C c) { return col(c.border()); }},
        {{"cell.border", "cell.border:idle"},
         [](C c) { return col(with_alpha(c.border(), 0.5f)); }},
        {{"grid.horizontal", "grid.line.horizontal", "grid_line.horizontal"},
         [](C c) { return col(with_alpha(c.border(), 0.3f)); }},
        {{"grid.vertical", "grid.line.vertical", "grid_line.vertical"},
         [](C c) { return col(with_alpha(c.border(), 0.2f)); }},
        {{"row.height"}, [](C c) { return num(K::Spacing, 28.0f - 8.0f * c.knobs.density); }},
        {{"header.height"}, [](C c) { return num(K::Spacing, 32.0f - 8.0f * c.knobs.density); }},
        {{"cell.padding.h"}, [](C c) { return num(K::Spacing, 8.0f - 4.0f * c.knobs.density); }},
        {{"cell.padding.v"}, [](C c) { return num(K::Spacing, 4.0f - 2.0f * c.knobs.density); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.data_table.", table(), ctx);
}

}  // namespace data_table

namespace tree_table {
namespace {

const TokenTable& table() {
    // The expander has three looks: secondary text at rest, primary text on hover, and the system
    // accent once expanded. Connector lines at alpha 0.4 stay a step stronger than indent guides
    // at 0.3.
    static const TokenTable t{
        {{"background", "background:idle", "row.background:idle"},
         [](C c) { return col(c.surface()); }},
        {{"row.background:hover"}, [](C c) { return col(with_alpha(c.system_accent(), 0.05f)); }},
        {{"row.background:selected"},
         [](C c) { return col(with_alpha(c.system_accent(), 0.15f)); }},
        {{"cell.text", "cell.text:idle", "expand.icon:hover"},
         [](C c) { return col(c.text_primary()); }},
        {{"expand", "expand.icon", "expand.icon:idle", "expansion_chevron"},
         [](C c) { return col(c.text_secondary()); }},
        {{"expand.icon:expanded"}, [](C c) { return col(c.system_accent()); }},
        {{"tree_line", "connector", "connector.line"},
         [](C c) { return col(with_alpha(c.border(), 0.4f)); }},
        {{"indent.line", "indent.guide", "indent_guide"},
         [](C c) { return col(with_alpha(c.border(), 0.3f)); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.tree_table.", table(), ctx);
}

}  // namespace tree_table

namespace cell_rendering {
namespace {

// Cells follow the theme's own accent, never the system's.
const TokenTable& table() {
    // Hover and selected cells use the same 0.05 and 0.15 alphas as the data table rows. Because
    // they apply them to anchors.accent, they match those rows only when system_accent() gives the
    // theme accent. Editing leaves the background at the surface and marks the cell only through a
    // full-accent border.
    static const TokenTable t{
        {{"background", "background:idle", "background:editing"},
         [](C c) { return col(c.surface()); }},
        {{"background:hover"}, [](C c) { return col(with_alpha(c.anchors.accent, 0.05f)); }},
        {{"background:selected"}, [](C c) { return col(with_alpha(c.anchors.accent, 0.15f)); }},
        {{"text", "text:idle", "text:selected"}, [](C c) { return col(c.text_primary()); }},
        {{"text:disabled"}, [](C c) { return col(with_alpha(c.text_primary(), 0.4f)); }},
        {{"border", "border:idle"}, [](C c) { return col(with_alpha(c.border(), 0.5f)); }},
        {{"border:editing"}, [](C c) { return col(c.anchors.accent); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.cell_rendering.", table(), ctx);
}

}  // namespace cell_rendering

namespace scroll_view {
namespace {

Color grey(C c) {
    // Full desaturation keeps the text anchor's lightness at zero chroma. This formula and the
    // thumb alphas 0.5, 0.75 and 0.9 repeat the scrollbar family, so the two thumbs look alike.
    return desaturate(c.anchors.text, 1.0f);
}

const TokenTable& table() {
    // This family draws from anchors.background, not surface(). The track is that background
    // stepped by 0.05 at half alpha. All four edge fades, with their idle aliases, are the bare
    // background at 0.8 alpha, and overscroll is the accent at 0.2.
    static const TokenTable t{
        {{"background", "background:idle"}, [](C c) { return col(c.anchors.background); }},
        {{"track", "track:idle"},
         [](C c) { return col(with_alpha(c.theme_adjust(c.anchors.background, 0.05f), 0.5f)); }},
        {{"thumb:idle"}, [](C c) { return col(with_alpha(grey(c), 0.5f)); }},
        {{"thumb:hover"}, [](C c) { return col(with_alpha(grey(c), 0.75f)); }},
        {{"thumb:pressed"}, [](C c) { return col(with_alpha(grey(c), 0.9f)); }},
        {{"border", "border:idle"}, [](C c) { return col(c.border()); }},
        {{"fade.top", "fade.bottom", "fade.left", "fade.right", "fade.top:idle", "fade.bottom:idle",
          "fade.left:idle", "fade.right:idle"},
         [](C c) { return col(with_alpha(c.anchors.background, 0.8f)); }},
        {{"overscroll", "overscroll.indicator"},
         [](C c) { return col(with_alpha(c.anchors.accent, 0.2f)); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.scroll_view.", table(), ctx);
}

}  // namespace scroll_view

namespace splitter {
namespace {

// On every dark theme the divider is a fixed near-black ramp, whatever the anchors.
const TokenTable& table() {
    // Grips follow the text anchor with a fixed alpha ladder of 0.3, 0.5 and 0.7 on every theme.
    // Dark-theme dividers step through greys of 0, 0.15 and 0.2 for idle, hover and pressed.
    static const TokenTable t{
        {{"divider", "divider:idle"},
         [](C c) {
             return col(c.is_light() ? c.theme_adjust(c.anchors.background, 0.1f)
                                     : Color{0.0f, 0.0f, 0.0f, 1.0f});
         }},
        {{"divider:hover"},
         [](C c) {
             // On light themes the hovered divider is the accent with 30% less chroma at 0.6
             // alpha, and the pressed one is the full accent at 0.8. Pressing therefore
             // strengthens both chroma and opacity.
             return col(c.is_light() ? with_alpha(desaturate(c.anchors.accent, 0.3f), 0.6f)
                                     : Color{0.15f, 0.15f, 0.15f, 1.0f});
         }},
        {{"divider:pressed"},
         [](C c) {
             return col(c.is_light() ? with_alpha(c.anchors.accent, 0.8f)
                                     : Color{0.2f, 0.2f, 0.2f, 1.0f});
         }},
        {{"grip", "grip:idle"}, [](C c) { return col(with_alpha(c.anchors.text, 0.3f)); }},
        {{"grip:hover"}, [](C c) { return col(with_alpha(c.anchors.text, 0.5f)); }},
        {{"grip:pressed"}, [](C c) { return col(with_alpha(c.anchors.text, 0.7f)); }},
        {{"background", "pane.background"}, [](C c) { return col(c.anchors.background); }},
        {{"divider.width"}, [](C) { return num(K::Width, 2.0f); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.splitter.", table(), ctx);
}

}  // namespace splitter

namespace segmented_button {
namespace {

const TokenTable& table() {
    // The outline sits at alpha 0.4 of the border colour and the inner dividers a step fainter at
    // 0.3. The fill is the background anchor stepped by 0.05 rather than the surface.
    static const TokenTable t{
        {{"background"}, [](C c) { return col(c.theme_adjust(c.anchors.background, 0.05f)); }},
        {{"border"}, [](C c) { return col(with_alpha(c.border(), 0.4f)); }},
        {{"divider"}, [](C c) { return col(with_alpha(c.border(), 0.3f)); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.segmented_button.", table(), ctx);
}

}  // namespace segmented_button

namespace color_wheel {
namespace {

const TokenTable& table() {
    // The handle has the same text-anchor colour in idle, hover and pressed, so the wheel shows no
    // state change through colour.
    static const TokenTable t{
        {{"background", "background:idle"}, [](C c) { return col(c.surface()); }},
        {{"border", "border:idle"}, [](C c) { return col(c.border()); }},
        {{"handle", "handle:idle", "handle:hover", "handle:pressed"},
         [](C c) { return col(c.anchors.text); }},
        {{"handle.border", "handle_border", "handle.border:idle"},
         [](C) {
             // The handle outline is a fixed half-transparent black, independent of the theme's
             // anchors and light or dark mode.
             return col({0.0f, 0.0f, 0.0f, 0.5f});
         }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.color_wheel.", table(), ctx);
}

}  // namespace color_wheel

namespace color_swatch {
namespace {

const TokenTable& table() {
    // Hover and selected share the accent border. The checkerboard and the corner radius of 4 are
    // constants that ignore the context.
    static const TokenTable t{
        {{"border", "border:idle"}, [](C c) { return col(c.border()); }},
        {{"border:hover", "border:selected"}, [](C c) { return col(c.anchors.accent); }},
        {{"checkerboard.dark"}, [](C) { return col(CHECKER_DARK); }},
        {{"checkerboard.light"}, [](C) { return col(CHECKER_LIGHT); }},
        {{"corner.radius"}, [](C) { return num(K::Radius, 4.0f); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.color_swatch.", table(), ctx);
}

}  // namespace color_swatch

namespace background_picker {
namespace {

const TokenTable& table() {
    // Idle tabs and the preview share the surface. The selected tab is the accent at 0.15 alpha,
    // and the default solid colour starts as the full accent.
    static const TokenTable t{
        {{"tab.background:idle", "preview.background", "preview.background:idle"},
         [](C c) { return col(c.surface()); }},
        {{"tab.background:selected"}, [](C c) { return col(with_alpha(c.anchors.accent, 0.15f)); }},
        {{"tab.text:idle"}, [](C c) { return col(c.text_secondary()); }},
        {{"tab.text:selected"}, [](C c) { return col(c.text_primary()); }},
        {{"preview.border", "preview.border:idle"}, [](C c) { return col(c.border()); }},
        {{"checkerboard.dark"}, [](C) { return col(CHECKER_DARK); }},
        {{"checkerboard.light"}, [](C) { return col(CHECKER_LIGHT); }},
        {{"default_solid_color", "default_solid_color:idle"},
         [](C c) { return col(c.anchors.accent); }},
    };
    return t;
}

}  // namespace

ThemeValue derive(std::string_view token, C ctx) {
    return detail::match_or_fallback(token, "components.background_picker.", table(), ctx);
}

}  // namespace background_picker

}  // namespace zelkor::canvas::derivations
