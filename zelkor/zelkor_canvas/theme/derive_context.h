#pragma once

#include <optional>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/system_colors.h"
#include "zelkor/zelkor_canvas/theme/theme_inputs.h"

// Everything one token derivation may read: the anchors, the knobs and (optionally) the
// system colours. It is a small value; the system colour table is borrowed and must outlive
// the context (the process-wide table lives for the whole process).
namespace zelkor::canvas {

struct DeriveContext {
    AnchorSnapshot anchors;
    KnobSnapshot knobs;
    const SystemColors* system_colors = nullptr;
    // The background's OKLCH, worked out on first use: nearly every operation asks whether the
    // theme is light, and one resolution may ask many times.
    mutable std::optional<Oklch> background_lch_cache = std::nullopt;

    // The theme counts as light when the OKLCH lightness of the background is above 0.5;
    // exactly 0.5 is dark.
    bool is_light() const { return background_lch().l > 0.5f; }
    const Oklch& background_lch() const;

    Color surface() const;
    Color border() const;
    Color text_primary() const;
    Color text_secondary() const;
    // Light: darken by the amount; dark: lighten. Amount limited to 0..1.
    Color theme_adjust(const Color& color, float amount) const;

    Color info_color() const;
    Color error_color() const;
    Color success_color() const;
    Color warning_color() const;
    Color emergency_color() const;

    // The system control accent when the table holds one, otherwise the accent anchor.
    Color system_accent() const;
};

}  // namespace zelkor::canvas
