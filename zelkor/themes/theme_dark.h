#pragma once

#include "zelkor/zelkor_canvas/theme/theme_registry.h"

namespace zelkor::themes {

// The default dark pack: the dark anchor preset and its knobs; it overrides no token.
class DarkTheme final : public canvas::Theme {
public:
    canvas::ThemeManifest manifest() const override;
    std::optional<canvas::ThemeValue> derive(std::string_view token,
                                             const canvas::DeriveContext& ctx) const override;
    canvas::AnchorSnapshot anchors() const override;
    canvas::KnobSnapshot knobs() const override;
};

}  // namespace zelkor::themes
