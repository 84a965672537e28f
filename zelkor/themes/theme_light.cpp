/*
 * Supplies the light pack's parts to the theme registry: a manifest with id "light" and three
 * tags, and the light anchor and knob presets from the Tintora palette kit. Its derive hook
 * overrides a single token and leaves all others to the presets.
 */
#include "zelkor/themes/theme_light.h"

#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/knobs.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/palette.h"

namespace zelkor::themes {

canvas::ThemeManifest LightTheme::manifest() const {
    canvas::ThemeManifest m = canvas::ThemeManifest::make("light", "Light", false);
    m.description = "Default light theme with clean, professional appearance";
    return std::move(m).with_tags({"default", "light", "professional"});
}

std::optional<canvas::ThemeValue> LightTheme::derive(std::string_view token,
                                                     const canvas::DeriveContext&) const {
    // The stateful key with its ":idle" suffix and the bare key are both matched, so a lookup in
    // either form gets the fixed colour; any other token returns nullopt and is not overridden.
    if (token == "states.overlay.backdrop:idle" || token == "states.overlay.backdrop") {
        return canvas::ThemeValue::of_color(canvas::Color::from_hex("03c2fc"));
    }
    return std::nullopt;
}

canvas::AnchorSnapshot LightTheme::anchors() const {
    return tintora::anchor_presets::light().snapshot();
}

canvas::KnobSnapshot LightTheme::knobs() const {
    return tintora::knob_presets::light();
}

}  // namespace zelkor::themes
