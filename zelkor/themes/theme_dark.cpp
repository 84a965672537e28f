/*
 * Supplies the dark pack's parts to the theme registry: a manifest with id "dark" and its tags,
 * and the dark anchor and knob presets from the Tintora palette kit. Its derive hook answers no
 * token, so every value comes from those presets.
 */
#include "zelkor/themes/theme_dark.h"

#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/knobs.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/palette.h"

namespace zelkor::themes {

canvas::ThemeManifest DarkTheme::manifest() const {
    canvas::ThemeManifest m = canvas::ThemeManifest::make("dark", "Dark", true);
    m.description = "Default dark theme for low-light environments";
    return std::move(m).with_tags({"default", "dark"});
}

std::optional<canvas::ThemeValue> DarkTheme::derive(std::string_view,
                                                    const canvas::DeriveContext&) const {
    return std::nullopt;
}

canvas::AnchorSnapshot DarkTheme::anchors() const {
    return tintora::anchor_presets::dark().snapshot();
}

canvas::KnobSnapshot DarkTheme::knobs() const {
    return tintora::knob_presets::dark();
}

}  // namespace zelkor::themes
