#pragma once

#include "zelkor/zelkor_canvas/theme/theme_registry.h"

namespace zelkor::themes {

// The default light pack: the light anchor preset, the default knobs, and one override (the
// states backdrop is a bright cyan, "03c2fc").
class LightTheme final : public canvas::Theme {
public:
    canvas::ThemeManifest manifest() const override;
    std::optional<canvas::ThemeValue> derive(std::string_view token,
                                             const canvas::DeriveContext& ctx) const override;
    canvas::AnchorSnapshot anchors() const override;
    canvas::KnobSnapshot knobs() const override;
};

}  // namespace zelkor::themes
