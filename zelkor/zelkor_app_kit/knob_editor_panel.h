#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "zelkor/zelkor_canvas/containers/view_tree_builder.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/types.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/knobs.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/palette.h"
#include "zelkor/zelkor_reactive/signal.h"

// The knob editor: a side panel that edits the six macro knobs of the running application live.
// One editor state per UI context holds the anchors and knobs that the panel's sliders, presets and
// the theme-sync effect share; the theme-sync effect rebuilds a "Dynamic" theme from them after
// every knob change and installs it in the view tree and the renderer.
namespace zelkor::app_kit {

using Builder = canvas::ViewTreeBuilder<canvas::HasRoot>;

// The UI context's editor state. Created once by `init_global_knob_editor`; it goes with the
// context.
struct GlobalKnobEditorState {
    tintora::PaletteAnchors anchors;
    tintora::MacroKnobs knobs;
    reactive::RwSignal<bool> visible;
    bool theme_sync_installed = false;
};

// What a panel is built from: handles shared with the context's state, and the caller's status
// text, which the preset and reset buttons write their messages into.
struct KnobEditorConfig {
    tintora::PaletteAnchors anchors;
    tintora::MacroKnobs knobs;
    reactive::RwSignal<bool> visible;
    reactive::RwSignal<std::string> status;
};

// Contrast, energy, warmth, density, formality, depth.
using KnobValues = std::array<float, 6>;

struct KnobPreset {
    std::string_view name;
    KnobValues values;
};

// The six presets in panel order, two to a row.
extern const std::array<KnobPreset, 6> KNOB_PRESETS;

struct KnobRowSpec {
    std::string_view label;
    reactive::RwSignal<float> tintora::MacroKnobs::*knob;
    float min;
    float max;
};

// The six knob rows in panel order, with their slider ranges.
extern const std::array<KnobRowSpec, 6> KNOB_ROWS;

// Creates the context's state (knob signals first, then the anchors, then the hidden visible
// signal) unless one exists.
void init_global_knob_editor();
// Nothing when the context has no state.
std::optional<KnobEditorConfig> global_knob_editor_config(reactive::RwSignal<std::string> status);
std::optional<reactive::RwSignal<bool>> global_knob_editor_visible();
// Installs the theme-sync effect once per context (it runs at once); nothing without a state.
void ensure_global_theme_sync();
// Whether the context's theme-sync effect is installed.
bool global_theme_sync_installed();

// The effect that follows the knobs (and the anchors its palette reads) and installs a
// "Dynamic" theme in the view tree and the renderer after each change. The renderer's theme
// must be installed on the thread.
reactive::EffectId setup_theme_sync(tintora::PaletteAnchors anchors, tintora::MacroKnobs knobs);

// Adds the whole panel to the builder's current container when the visible signal holds true
// (read without subscribing); otherwise adds nothing and installs nothing.
Builder& build_knob_editor_panel(Builder& builder, const KnobEditorConfig& config);
Builder& build_knob_sliders(Builder& builder, const tintora::MacroKnobs& knobs);
Builder& build_knob_row(Builder& builder, std::string_view label, reactive::RwSignal<float> knob,
                        float min, float max);
Builder& build_presets_section(Builder& builder, const tintora::MacroKnobs& knobs,
                               reactive::RwSignal<std::string> status);

canvas::ButtonView create_preset_button(std::string_view name, KnobValues values,
                                        tintora::MacroKnobs knobs,
                                        reactive::RwSignal<std::string> status);
canvas::ButtonView create_reset_button(tintora::MacroKnobs knobs,
                                       reactive::RwSignal<std::string> status);

// A knob value as the panel shows it: two fixed decimals ("0.70", "-0.20", "1.50").
std::string format_knob_value(float value);

}  // namespace zelkor::app_kit
