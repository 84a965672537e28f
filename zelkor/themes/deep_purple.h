#pragma once

#include "zelkor/zelkor_canvas/theme/theme_registry.h"

namespace zelkor::themes {

// A dark purple pack that paints its own primary button and answers the glass surface tokens.
class DeepPurpleTheme final : public canvas::Theme {
public:
    canvas::ThemeManifest manifest() const override;
    // Button tokens go to deep_purple::button, glass tokens to deep_purple::glass; anything
    // else is left to the general derivation.
    std::optional<canvas::ThemeValue> derive(std::string_view token,
                                             const canvas::DeriveContext& ctx) const override;
    canvas::AnchorSnapshot anchors() const override;
    canvas::KnobSnapshot knobs() const override;
};

namespace deep_purple::button {
// Only the idle background and the idle text of the primary button.
std::optional<canvas::ThemeValue> derive(std::string_view token, const canvas::DeriveContext& ctx);
}  // namespace deep_purple::button
namespace deep_purple::glass {
// The eight "surfaces.glass.panel.*" tokens, computed from the knobs.
std::optional<canvas::ThemeValue> derive(std::string_view token, const canvas::DeriveContext& ctx);
}  // namespace deep_purple::glass

}  // namespace zelkor::themes
