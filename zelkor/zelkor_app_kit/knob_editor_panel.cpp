/*
 * Keeps one knob editor state per UI context and builds the side panel that edits it.
 * `init_global_knob_editor` creates the state once; the config and visibility getters copy its
 * signal handles out, so the sliders, the preset and reset buttons and the theme-sync effect all
 * work on the same knob signals. `build_knob_editor_panel` adds a title, a label row and slider
 * for each entry of `KNOB_ROWS`, and the preset and reset buttons, but only while the visible
 * signal holds true. It also installs the theme-sync effect the first time a panel is built. Each
 * access to the state holds the borrow guard only for that one call, so effects started from here
 * run outside it.
 */
#include "zelkor/zelkor_app_kit/knob_editor_panel.h"

#include <fmt/format.h>

#include <utility>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/style.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/range_slider.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_spacer/spacer.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/memo.h"

namespace zelkor::app_kit {

using canvas::DUDContainerView;
using label::LabelBuilder;
using label::LabelSize;
using label::LabelVariant;
using reactive::RwSignal;
using tintora::MacroKnobs;

// Each preset's values follow the `KnobValues` order (contrast, energy, warmth, density,
// formality, depth) and stay inside the slider ranges in `KNOB_ROWS`. Warmth is the only value
// that goes below zero, as in Neon's -0.2.
const std::array<KnobPreset, 6> KNOB_PRESETS{{
    {"Balanced", {0.7f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f}},
    {"Playful", {0.6f, 0.8f, 0.3f, 0.4f, 0.2f, 0.6f}},
    {"Corporate", {0.8f, 0.3f, 0.0f, 0.6f, 0.8f, 0.4f}},
    {"Brutalist", {1.0f, 0.2f, 0.0f, 0.7f, 1.0f, 0.0f}},
    {"Soft", {0.5f, 0.4f, 0.1f, 0.3f, 0.3f, 0.3f}},
    {"Neon", {0.9f, 1.0f, -0.2f, 0.5f, 0.4f, 0.8f}},
}};

// Each row pairs a label with a pointer to a member of `MacroKnobs`, so this one table drives both
// the sliders and the theme-sync effect's reads. The row order matches `KnobValues` and
// `snapshot_of`. Only warmth spans -1 to 1.
const std::array<KnobRowSpec, 6> KNOB_ROWS{{
    {"Contrast", &MacroKnobs::contrast, 0.0f, 1.0f},
    {"Energy", &MacroKnobs::energy, 0.0f, 1.0f},
    {"Warmth", &MacroKnobs::warmth, -1.0f, 1.0f},
    {"Density", &MacroKnobs::density, 0.0f, 1.0f},
    {"Formality", &MacroKnobs::formality, 0.0f, 1.0f},
    {"Depth", &MacroKnobs::depth, 0.0f, 1.0f},
}};

namespace {

// The UI context's state behind a borrow guard: every operation holds it only for its own
// duration, so an effect that runs inside one of them and asks again stops with a message
// instead of seeing a half-made state.
using StateCell = base::SharedCell<std::optional<GlobalKnobEditorState>>;

// The type under which the UI context stores the editor's cell, so each context holds its own
// state.
struct KnobEditorSlot {
    StateCell cell;
};

// Every public function here goes through this reference, so the state is always the current UI
// context's.
StateCell& global_state() {
    return canvas::ui_context().part<KnobEditorSlot>().cell;
}

// The panel's fixed dark fill, used whatever the current theme is.
constexpr canvas::Color PANEL_BACKGROUND{0.12f, 0.12f, 0.14f, 1.0f};
// The panel keeps its own dark fill whatever the theme, and the theme it installs is always
// light: text in the theme's label colours would be dark on dark. Its texts take light colours
// of their own instead.
constexpr canvas::Color PANEL_TEXT{0.93f, 0.93f, 0.95f, 1.0f};
constexpr canvas::Color PANEL_TEXT_SECONDARY{0.72f, 0.72f, 0.76f, 1.0f};
// The slider's progress colours: the part up to the thumb in blue, the rest of the track in light
// grey.
constexpr canvas::Color SLIDER_FILLED{0.2f, 0.5f, 0.9f, 1.0f};
constexpr canvas::Color SLIDER_TRACK{0.85f, 0.85f, 0.85f, 1.0f};

// The panel's buttons are smaller than the presets they start from.
canvas::ButtonStyle compact(canvas::ButtonStyle style) {
    style.padding_horizontal = 12.0f;
    style.padding_vertical = 4.0f;
    style.min_width = 48.0f;
    style.min_height = 24.0f;
    return style;
}

// Copies by index, so the `KnobValues` order must match the snapshot's field order: Balanced gives
// contrast 0.7, energy 0.5, warmth 0.0 and so on.
canvas::KnobSnapshot snapshot_of(const KnobValues& v) {
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// A button whose clicks run `apply` from an effect over its click list. The first run, at
// creation, finds the list empty and does nothing.
canvas::ButtonView click_button(std::string_view text, canvas::ButtonStyle style,
                                std::function<void()> apply) {
    RwSignal<canvas::ClickList> clicks = reactive::create_signal(canvas::ClickList{});
    reactive::create_effect_with_kind([clicks, apply = std::move(apply)] {
        // Reading with `get` subscribes the effect, so each new click list reruns it and `apply`
        // runs once per change that leaves the list non-empty.
        if (clicks.get().empty()) return;
        apply();
    });
    return canvas::MomentaryButtonBuilder(std::string(text))
        .style(std::move(style))
        .output(clicks)
        .build();
}

DUDContainerView column(float gap) {
    return DUDContainerView::column(gap);
}

}  // namespace

// Rounds to two decimals, so a slider at 0.456 shows "0.46".
std::string format_knob_value(float value) {
    return fmt::format("{:.2f}", value);
}

void init_global_knob_editor() {
    // The mutable borrow is held for the whole call. A second call sees the state and returns,
    // keeping the first knobs and visible signal.
    auto state = global_state().borrow_mut();
    if (state->has_value()) return;
    MacroKnobs knobs = MacroKnobs::make();
    tintora::PaletteAnchors anchors = tintora::PaletteAnchors::make_default();
    RwSignal<bool> visible = reactive::create_signal(false);
    state->emplace(
        GlobalKnobEditorState{std::move(anchors), std::move(knobs), std::move(visible), false});
}

// The caller's status goes only into the returned config and is never stored in the state, so two
// configs can carry different status signals over the same knobs.
std::optional<KnobEditorConfig> global_knob_editor_config(RwSignal<std::string> status) {
    auto state = global_state().borrow();
    if (!state->has_value()) return std::nullopt;
    const GlobalKnobEditorState& s = **state;
    return KnobEditorConfig{s.anchors, s.knobs, s.visible, std::move(status)};
}

// The returned handle shares the state's signal: setting it changes what the next panel build
// sees.
std::optional<RwSignal<bool>> global_knob_editor_visible() {
    auto state = global_state().borrow();
    if (!state->has_value()) return std::nullopt;
    return (*state)->visible;
}

// False both when there is no state and when the effect has not been installed yet.
bool global_theme_sync_installed() {
    auto state = global_state().borrow();
    return state->has_value() && (*state)->theme_sync_installed;
}

void ensure_global_theme_sync() {
    std::optional<std::pair<tintora::PaletteAnchors, MacroKnobs>> handles;
    {
        // The flag is set before the effect exists. A later call, even one reached while the
        // effect runs, therefore finds it set and returns instead of installing a second effect.
        auto state = global_state().borrow_mut();
        if (!state->has_value() || (*state)->theme_sync_installed) return;
        (*state)->theme_sync_installed = true;
        handles.emplace((*state)->anchors, (*state)->knobs);
    }
    // The effect's first run happens here, outside the borrow.
    setup_theme_sync(std::move(handles->first), std::move(handles->second));
}

// Each run reads every knob, builds the theme from the anchors and knobs, installs its view-tree
// context, then writes the canvas theme made from that same context into the strict theme store.
// This keeps the view tree and the renderer on one theme.
reactive::EffectId setup_theme_sync(tintora::PaletteAnchors anchors, MacroKnobs knobs) {
    return reactive::create_effect_with_kind(
        [anchors = std::move(anchors), knobs = std::move(knobs)] {
            // Reading all six knobs through `KNOB_ROWS` subscribes the effect to each of them, so
            // any slider drag, preset or reset starts a rebuild.
            for (const auto& row : KNOB_ROWS) (void)(knobs.*(row.knob)).get();
            // The theme (and its palette's memos) is released at the end of the run: a palette
            // disposes its memo effects with its last copy, so dragging a slider leaves no effects
            // behind.
            const tintora::TintoraTheme theme =
                tintora::TintoraTheme::with_palette("Dynamic", anchors, knobs);
            const auto ctx = theme.to_theme_context();
            canvas::view_tree::theme::set_view_tree_theme(ctx);
            auto next = canvas::theme::from_view_tree_context(ctx);
            // `next` is moved into the context inside the update callback, so the store swaps its
            // theme in a single update.
            canvas::theme::theme_strict().update([&next](canvas::theme::ThemeContext& context) {
                context.set_theme(std::move(next));
            });
        });
}

Builder& build_knob_editor_panel(Builder& builder, const KnobEditorConfig& config) {
    // Reading without tracking keeps this build from subscribing to the visible signal. A hidden
    // panel adds no views and starts no theme sync.
    if (!config.visible.get_untracked()) return builder;
    // The theme sync is installed only when a panel is really shown, so an app that never shows
    // the editor keeps its starting theme.
    ensure_global_theme_sync();
    DUDContainerView panel =
        column(16.0f).with_background(canvas::Background::solid(PANEL_BACKGROUND));
    // 12 on every side. The column's gap of 16 separates the title, the spacers, the slider block
    // and the preset block.
    panel.padding = {12.0f, 12.0f, 12.0f, 12.0f};
    builder.container(std::move(panel), [&](Builder& b) {
        b.add(LabelBuilder("Knob Editor")
                  .size(LabelSize::Large)
                  .variant(LabelVariant::Primary)
                  .color(PANEL_TEXT)
                  .build());
        b.add(spacer::Spacer::fixed(0.0f, 4.0f));
        // `build_knob_sliders` adds its own gap-8 column inside this one.
        b.container(column(8.0f), [&](Builder& inner) { build_knob_sliders(inner, config.knobs); });
        b.add(spacer::Spacer::fixed(0.0f, 8.0f));
        b.container(column(8.0f), [&](Builder& inner) {
            build_presets_section(inner, config.knobs, config.status);
        });
    });
    return builder;
}

Builder& build_knob_sliders(Builder& builder, const MacroKnobs& knobs) {
    builder.container(column(8.0f), [&](Builder& b) {
        for (const auto& row : KNOB_ROWS) {
            // Each knob gets a gap-2 column holding its label row above its slider.
            b.container(column(2.0f), [&](Builder& group) {
                build_knob_row(group, row.label, knobs.*(row.knob), row.min, row.max);
            });
        }
    });
    return builder;
}

Builder& build_knob_row(Builder& builder, std::string_view label, RwSignal<float> knob, float min,
                        float max) {
    // The memo reformats whenever the knob changes, so the value label follows the slider without
    // a rebuild.
    auto value_text = reactive::create_memo([knob] { return format_knob_value(knob.get()); });
    builder.container(DUDContainerView::row(0.0f), [&](Builder& b) {
        b.add(LabelBuilder(std::string(label))
                  .size(LabelSize::Small)
                  .variant(LabelVariant::Secondary)
                  .color(PANEL_TEXT_SECONDARY)
                  .build());
        // The flexible spacer pushes the value label to the row's right edge, opposite the knob's
        // name.
        b.add(spacer::Spacer::flexible_space());
        b.add(LabelBuilder(value_text)
                  .size(LabelSize::Small)
                  .variant(LabelVariant::Secondary)
                  .color(PANEL_TEXT_SECONDARY)
                  .build());
    });
    // The slider gets the knob signal itself (the memo holds its own copy), so dragging writes the
    // shared knob that the theme-sync effect follows.
    builder.add(
        range_slider::RangeSlider(std::move(knob), min, max)
            .with_width(216.0f)
            .with_height(20.0f)
            .with_track_height(4.0f)
            .with_thumb_size(14.0f)
            .with_track_fill(range_slider::TrackFill::progress(SLIDER_FILLED, SLIDER_TRACK)));
    return builder;
}

Builder& build_presets_section(Builder& builder, const MacroKnobs& knobs,
                               RwSignal<std::string> status) {
    builder.add(LabelBuilder("Presets")
                    .size(LabelSize::Medium)
                    .variant(LabelVariant::Secondary)
                    .color(PANEL_TEXT_SECONDARY)
                    .build());
    builder.add(spacer::Spacer::fixed(0.0f, 4.0f));
    // Steps by two and adds presets `row` and `row + 1`, so six presets give three rows: 0–1, 2–3
    // and 4–5.
    for (std::size_t row = 0; row < KNOB_PRESETS.size(); row += 2) {
        builder.container(DUDContainerView::row(6.0f), [&](Builder& b) {
            for (std::size_t i = row; i < row + 2; ++i) {
                b.add(create_preset_button(KNOB_PRESETS[i].name, KNOB_PRESETS[i].values, knobs,
                                           status));
            }
        });
    }
    builder.add(spacer::Spacer::fixed(0.0f, 8.0f));
    // The reset button sits below the preset grid after an 8-pixel gap. `status` is moved here
    // because this is its last use.
    builder.add(create_reset_button(knobs, std::move(status)));
    return builder;
}

canvas::ButtonView create_preset_button(std::string_view name, KnobValues values, MacroKnobs knobs,
                                        RwSignal<std::string> status) {
    return click_button(
        name, compact(canvas::ButtonStyle::secondary()),
        [knobs = std::move(knobs), values, status = std::move(status), name = std::string(name)] {
            // Writes all six knobs at once; the theme-sync effect, subscribed to each, then
            // rebuilds the theme. The status then reads, for example, "Applied 'Neon' preset".
            knobs.apply_snapshot(snapshot_of(values));
            status.set(fmt::format("Applied '{}' preset", name));
        });
}

canvas::ButtonView create_reset_button(MacroKnobs knobs, RwSignal<std::string> status) {
    return click_button("Reset to Defaults", compact(canvas::ButtonStyle::ghost()),
                        [knobs = std::move(knobs), status = std::move(status)] {
                            // Returns the knobs to whatever defaults `MacroKnobs` defines, not to
                            // the Balanced preset.
                            knobs.reset();
                            status.set("Reset knobs to defaults");
                        });
}

}  // namespace zelkor::app_kit
