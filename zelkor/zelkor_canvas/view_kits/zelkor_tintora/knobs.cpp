/*
 * Creates the theme's six knob signals, reads them all at once as a KnobSnapshot, writes a
 * snapshot back, and holds the fixed knob presets. make() and reset() both take their values from
 * a default-constructed KnobSnapshot, which keeps the starting values and the reset values the
 * same.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/knobs.h"

#include <algorithm>

namespace zelkor::tintora {

MacroKnobs MacroKnobs::make() {
    // The defaults come from KnobSnapshot, so make() and reset() cannot drift apart.
    const canvas::KnobSnapshot d;
    return {reactive::create_signal(d.contrast),  reactive::create_signal(d.energy),
            reactive::create_signal(d.warmth),    reactive::create_signal(d.density),
            reactive::create_signal(d.formality), reactive::create_signal(d.depth)};
}

MacroKnobs MacroKnobs::with_values(float contrast, float energy, float warmth, float density,
                                   float formality, float depth) {
    // Warmth is signed and is limited separately to -1..1. For example, with_values(1.5, …) stores
    // contrast 1.0.
    auto unit = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
    return {reactive::create_signal(unit(contrast)),
            reactive::create_signal(unit(energy)),
            reactive::create_signal(std::clamp(warmth, -1.0f, 1.0f)),
            reactive::create_signal(unit(density)),
            reactive::create_signal(unit(formality)),
            reactive::create_signal(unit(depth))};
}

canvas::KnobSnapshot MacroKnobs::snapshot() const {
    // The reads are untracked, so taking a snapshot inside a memo or effect adds no dependency.
    return {contrast.get_untracked(), energy.get_untracked(),    warmth.get_untracked(),
            density.get_untracked(),  formality.get_untracked(), depth.get_untracked()};
}

void MacroKnobs::apply_snapshot(const canvas::KnobSnapshot& values) const {
    contrast.set(values.contrast);
    energy.set(values.energy);
    warmth.set(values.warmth);
    density.set(values.density);
    formality.set(values.formality);
    depth.set(values.depth);
}

void MacroKnobs::reset() const {
    // This goes through apply_snapshot, so each of the six signals notifies.
    apply_snapshot(canvas::KnobSnapshot{});
}

namespace knob_presets {

canvas::KnobSnapshot light() {
    return {};
}

canvas::KnobSnapshot dark() {
    return {0.85f, 0.6f, 0.0f, 0.5f, 0.5f, 0.4f};
}

}  // namespace knob_presets

}  // namespace zelkor::tintora
