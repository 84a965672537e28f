#pragma once

#include "zelkor/zelkor_canvas/theme/theme_inputs.h"
#include "zelkor/zelkor_reactive/signal.h"

// The six macro knobs of a theme as read-write signals. Copies share the signals: a value set
// through one copy is seen by every copy and by every memo that reads it.
namespace zelkor::tintora {

struct MacroKnobs {
    reactive::RwSignal<float> contrast;   // 0..1
    reactive::RwSignal<float> energy;     // 0..1
    reactive::RwSignal<float> warmth;     // -1..1
    reactive::RwSignal<float> density;    // 0..1
    reactive::RwSignal<float> formality;  // 0..1
    reactive::RwSignal<float> depth;      // 0..1

    // New signals holding 0.7, 0.5, 0.0, 0.5, 0.5, 0.5, created in field order.
    static MacroKnobs make();
    // New signals holding the values limited to their ranges (warmth -1..1, others 0..1).
    static MacroKnobs with_values(float contrast, float energy, float warmth, float density,
                                  float formality, float depth);

    // The six current values, read without subscribing.
    canvas::KnobSnapshot snapshot() const;
    // Sets the six signals in field order to the snapshot's values, unlimited. Every set
    // notifies (also an unchanged value); subscribers run at the next flush.
    void apply_snapshot(const canvas::KnobSnapshot& values) const;
    // Sets the defaults of make(), with the same notification.
    void reset() const;
};

// The knobs of the ready-made themes, shared by the Tintora themes and the theme packs so that
// each preset is written once.
namespace knob_presets {
// KnobSnapshot's defaults, the values MacroKnobs::make() starts from.
canvas::KnobSnapshot light();
canvas::KnobSnapshot dark();
}  // namespace knob_presets

}  // namespace zelkor::tintora
