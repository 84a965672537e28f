#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/knobs.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/palette.h"

// The concrete, live theme of an application: a name, the pack it came from (if any), a
// palette over four anchor signals and six knob signals. Nothing in it changes by itself:
// to_theme_context is called again to see edits, and each call returns an independent context.
namespace zelkor::tintora {

struct TintoraTheme {
    std::string name;
    std::optional<std::string> theme_id;  // the registered pack it was built from
    Palette palette;
    MacroKnobs knobs;

    // A theme over anchors and knobs that already exist (the knob editor's): edits made through
    // the knob handles reach it. No theme id.
    static TintoraTheme with_palette(std::string name, PaletteAnchors anchors,
                                     const MacroKnobs& knobs);

    // Resolves the theme's tokens into the view tree's theme context. Reads the anchor and knob
    // signals without subscribing; a caller that must follow knob changes subscribes itself.
    // A theme with a pack id asks the pack's overrides first; a token without a colour value
    // shows as opaque magenta.
    canvas::view_tree::theme::ThemeContext to_theme_context() const;

    // The four anchors, the six knobs and the name, copied now.
    canvas::ThemeSnapshot snapshot() const;
};

class TintoraThemeBuilder {
public:
    // The default anchors ("#F5F5F5", "#212121", "#2196F3", "#FFB300") and knobs, no theme id.
    static TintoraThemeBuilder make(std::string name);
    // Name and id from the pack's manifest, new editable anchors holding the pack's colours and
    // knobs made with_values of the pack's knobs.
    static TintoraThemeBuilder from_theme_trait(const canvas::Theme& theme);

    TintoraThemeBuilder with_anchors(PaletteAnchors anchors) &&;
    TintoraThemeBuilder with_knobs(MacroKnobs knobs) &&;
    // The palette and the theme share the same knob signals.
    TintoraTheme build() &&;

    std::string name;
    std::optional<std::string> theme_id;
    PaletteAnchors anchors;
    MacroKnobs knobs;
};

// A theme from the pack registered under the id; nothing when no pack has it.
std::optional<TintoraTheme> create_theme(std::string_view id);

// Makes the theme's current values the process-wide snapshot that widgets resolve tokens
// against. Later edits of its signals do not reach the snapshot until it is set again.
void set_current_tintora_theme(const TintoraTheme& theme);

// Ready-made themes, none with a theme id.
namespace themes {
TintoraTheme light();
TintoraTheme dark();
// "MacOS-Light" differs from "Light" only by its name, which is what marks it as macOS-derived.
TintoraTheme macos_light();
TintoraTheme macos_dark();
}  // namespace themes

// The token ids that to_theme_context resolves, in order of first use.
extern const std::string_view CONTEXT_TOKENS[20];

}  // namespace zelkor::tintora
