/*
 * Checks the knob editor panel and its process-wide state, with each case run on a thread of its
 * own so no reactive or theme state carries between cases. KnobPanel makes the editor state, sets
 * whether it is shown, starts an effect that counts view-tree theme installs and then builds a
 * dark headless shell around a TestApp; its accessors find the panel, its buttons and its value
 * labels by position in the tree. Cases cover one-time creation of the state, a hidden panel
 * adding nothing, showing it installing a "Dynamic" theme, the labels and sliders it shows,
 * preset, reset and drag input, and theme rebuilds per flush and effect counts.
 */
#include "zelkor/zelkor_app_kit/knob_editor_panel.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/types.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/range_slider.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::app_kit::testing {
namespace {

using canvas::ViewId;
namespace vt = canvas::view_tree::theme;

// A dark exerciser whose knob editor is shown (or not) from its first build, with a counter of
// the view-tree themes installed since.
class KnobPanel {
public:
    // Order matters: the visible flag is read only when the panel is built, and the counting
    // effect must exist before build so that it sees the theme install the build causes. The
    // counter is only ever compared as a difference.
    explicit KnobPanel(bool visible) {
        init_global_knob_editor();
        global_knob_editor_visible()->set(visible);
        reactive::create_effect_with_kind([this] {
            (void)vt::view_tree_theme_or_init().get();
            ++themes_installed;
        });
        shell.build(app);
    }

    // The content row is the root's child at index 1; when the panel is shown, the panel is that
    // row's first child.
    ViewId body() { return shell.tree.children(shell.root)[1]; }
    ViewId panel() { return shell.tree.children(body())[0]; }
    std::vector<ViewId> buttons() { return shell.views_of<canvas::ButtonView>(panel()); }
    // Relies on the buttons coming in KNOB_PRESETS order, then the reset button last; any name
    // that is not a preset falls through to the last button.
    ViewId button(std::string_view name) {
        for (std::size_t i = 0; i < KNOB_PRESETS.size(); ++i) {
            if (KNOB_PRESETS[i].name == name) return buttons()[i];
        }
        return buttons().back();  // "Reset to Defaults"
    }
    // The returned handles share their values with the panel's, so setting one here moves the
    // panel's knob.
    tintora::MacroKnobs knobs() { return global_knob_editor_config(app.status)->knobs; }
    // The value labels of the six knob rows, in row order.
    std::vector<std::string> values() {
        std::vector<std::string> out;
        const auto texts = shell.label_texts(panel());
        // The panel's labels are the title, then a name and value pair per row, so row i's value
        // is at 2 + 2i: Contrast's "0.70" at index 2, Warmth's "0.00" at index 6.
        for (std::size_t i = 0; i < KNOB_ROWS.size(); ++i) out.push_back(texts[2 + 2 * i]);
        return out;
    }

    ShellTree shell;
    TestApp app;
    int themes_installed = 0;
};

// The six preset values in index order, as a snapshot comparable with MacroKnobs::snapshot().
canvas::KnobSnapshot snapshot(const KnobValues& v) {
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

TEST(KnobEditorState, IsCreatedOnceAndAbsentUntilThen) {
    on_fresh_thread([] {
        auto status = reactive::create_signal(std::string());
        // Before init, both the config and the visible flag are empty, and
        // ensure_global_theme_sync has nothing to install.
        EXPECT_FALSE(global_knob_editor_config(status));
        EXPECT_FALSE(global_knob_editor_visible());
        ensure_global_theme_sync();  // nothing to install without a state
        EXPECT_FALSE(global_theme_sync_installed());

        init_global_knob_editor();
        const auto config = global_knob_editor_config(status);
        ASSERT_TRUE(config);
        EXPECT_FALSE(config->visible.get_untracked());
        // A fresh state holds default knobs and default anchors and keeps the status signal it was
        // given, checked by id.
        EXPECT_EQ(config->knobs.snapshot(), canvas::KnobSnapshot{});
        EXPECT_EQ(config->anchors.snapshot(), tintora::PaletteAnchors::make_default().snapshot());
        EXPECT_EQ(config->status.id(), status.id());

        // A second call keeps the state: the handles still share one set of values.
        config->knobs.contrast.set(0.25f);
        init_global_knob_editor();
        EXPECT_EQ(global_knob_editor_config(status)->knobs.contrast.get_untracked(), 0.25f);
        EXPECT_EQ(global_knob_editor_visible()->id(), config->visible.id());
    });
}

TEST(KnobEditorPanel, HiddenAddsNothingAndInstallsNothingUntilABuildFindsItVisible) {
    on_fresh_thread([] {
        KnobPanel hidden(false);
        EXPECT_EQ(hidden.shell.tree.children(hidden.body()).size(), 1u);
        EXPECT_FALSE(global_theme_sync_installed());
        EXPECT_EQ(vt::view_tree_theme().get_untracked().name, "Dark");

        // The visible signal is read only when a panel is built.
        global_knob_editor_visible()->set(true);
        hidden.shell.frame();
        EXPECT_EQ(hidden.shell.tree.children(hidden.body()).size(), 1u);
        EXPECT_FALSE(global_theme_sync_installed());

        // A second shell built while the flag is set finds it set: its content row gains the panel
        // as a second child, and the theme sync gets installed.
        ShellTree second("dark");
        TestApp app;
        second.build(app);
        EXPECT_EQ(second.tree.children(second.tree.children(second.root)[1]).size(), 2u);
        EXPECT_TRUE(global_theme_sync_installed());
    });
}

TEST(KnobEditorPanel, ShowingItReplacesTheStartingThemeWithADynamicOneFromTheLightAnchors) {
    on_fresh_thread([] {
        KnobPanel shown(true);
        const vt::ThemeContext installed = vt::view_tree_theme().get_untracked();
        EXPECT_EQ(installed.name, "Dynamic");
        // Built from the default anchors and default knobs under the same name; equality with the
        // installed theme covers every field, and the result is light although the shell started
        // dark.
        const vt::ThemeContext expected =
            tintora::TintoraTheme::with_palette("Dynamic", tintora::PaletteAnchors::make_default(),
                                                tintora::MacroKnobs::make())
                .to_theme_context();
        EXPECT_EQ(installed, expected);
        EXPECT_FALSE(installed.is_dark());
        EXPECT_EQ(canvas::theme::theme_strict().get_untracked().theme,
                  canvas::theme::from_view_tree_context(expected));
        // The process-wide current theme keeps the one made current at start-up.
        EXPECT_EQ(canvas::get_current_theme_name(), "Dark");
    });
}

TEST(KnobEditorPanel, ShowsTitleKnobRowsWithTheirValuesPresetsAndReset) {
    on_fresh_thread([] {
        KnobPanel shown(true);
        EXPECT_EQ(shown.shell.label_texts(shown.panel()),
                  (std::vector<std::string>{"Knob Editor", "Contrast", "0.70", "Energy", "0.50",
                                            "Warmth", "0.00", "Density", "0.50", "Formality",
                                            "0.50", "Depth", "0.50", "Presets"}));
        const auto sliders = shown.shell.views_of<range_slider::RangeSlider>(shown.panel());
        ASSERT_EQ(sliders.size(), 6u);
        const tintora::MacroKnobs knobs = shown.knobs();
        for (std::size_t i = 0; i < sliders.size(); ++i) {
            const auto* slider =
                shown.shell.tree.get_view(sliders[i])->as<range_slider::RangeSlider>();
            // Each slider is bound to the row's own knob signal, compared by id through the
            // pointer to member stored in KNOB_ROWS.
            EXPECT_EQ(slider->value.id(), (knobs.*(KNOB_ROWS[i].knob)).id()) << i;
            EXPECT_EQ(slider->min.get_untracked(), KNOB_ROWS[i].min);
            EXPECT_EQ(slider->max.get_untracked(), KNOB_ROWS[i].max);
            EXPECT_EQ(slider->width.get_untracked(), 216.0f);
            EXPECT_EQ(slider->track_fill.get_untracked(),
                      range_slider::TrackFill::progress({0.2f, 0.5f, 0.9f, 1.0f},
                                                        {0.85f, 0.85f, 0.85f, 1.0f}));
        }
        EXPECT_EQ(shown.buttons().size(), 7u);
        // The panel sits beside the content, its sliders inside it.
        const auto panel = *shown.shell.tree.get_absolute_view_info(shown.panel());
        const auto first = *shown.shell.tree.get_absolute_view_info(sliders.front());
        // The first slider must lie inside the panel with a 12-unit inset on both sides, plus 0.01
        // on the right for float rounding.
        EXPECT_GE(first.x, panel.x + 12.0f);
        EXPECT_LE(first.x + first.width, panel.x + panel.width - 12.0f + 0.01f);
        // The first run of each button's effect, at creation, changed nothing.
        EXPECT_EQ(knobs.snapshot(), canvas::KnobSnapshot{});
        EXPECT_EQ(shown.app.status.get_untracked(), "Ready");
    });
}

TEST(KnobEditorPanel, PresetsAndResetSetTheKnobsTheValueLabelsAndTheStatus) {
    on_fresh_thread([] {
        KnobPanel shown(true);
        for (const KnobPreset& preset : KNOB_PRESETS) {
            // Each preset click sets all six knobs, writes "Applied '<name>' preset" to the status
            // and reformats every value label.
            shown.shell.click(shown.button(preset.name));
            EXPECT_EQ(shown.knobs().snapshot(), snapshot(preset.values)) << preset.name;
            EXPECT_EQ(shown.app.status.get_untracked(),
                      "Applied '" + std::string(preset.name) + "' preset");
            std::vector<std::string> expected;
            for (float v : preset.values) expected.push_back(format_knob_value(v));
            EXPECT_EQ(shown.values(), expected) << preset.name;
        }
        EXPECT_EQ(shown.values()[2], "-0.20");  // Neon's warmth

        // Clicking Neon again applies it again and rebuilds the theme, though nothing changed.
        const int before = shown.themes_installed;
        shown.shell.click(shown.button("Neon"));
        // The counter must rise even though the knobs already hold Neon's values.
        EXPECT_GT(shown.themes_installed, before);
        EXPECT_EQ(shown.knobs().warmth.get_untracked(), -0.2f);

        shown.app.status.set("Ready");
        shown.shell.click(shown.button("Reset to Defaults"));
        EXPECT_EQ(shown.knobs().snapshot(), canvas::KnobSnapshot{});
        EXPECT_EQ(shown.app.status.get_untracked(), "Reset knobs to defaults");
        // Reset restores the same labels the panel showed at build.
        EXPECT_EQ(shown.values(),
                  (std::vector<std::string>{"0.70", "0.50", "0.00", "0.50", "0.50", "0.50"}));
    });
}

TEST(KnobEditorPanel, AKnobChangeRethemesTheViewsOnceAndShowsValuesOutsideTheSliderRange) {
    on_fresh_thread([] {
        KnobPanel shown(true);
        const vt::ThemeContext before = vt::view_tree_theme().get_untracked();
        const int installs = shown.themes_installed;
        // Several sets before a flush rebuild the theme once.
        shown.knobs().contrast.set(1.5f);
        shown.knobs().energy.set(1.0f);
        shown.knobs().warmth.set(-1.0f);
        shown.shell.frame();
        // Three knob sets before one frame must add exactly one theme install.
        EXPECT_EQ(shown.themes_installed, installs + 1);
        EXPECT_NE(vt::view_tree_theme().get_untracked(), before);
        // Labels format the knob's value as set: 1.5 gives "1.50" and -1.0 gives "-1.00".
        EXPECT_EQ(shown.values()[0], "1.50");
        EXPECT_EQ(shown.values()[2], "-1.00");
        // The row's root background follows the new theme.
        const auto& base = vt::view_tree_theme().get_untracked().semantic.background;
        // The root container's solid background must equal the new theme's background colour,
        // channel for channel.
        EXPECT_EQ(shown.shell.container(shown.shell.root).background.get_untracked(),
                  canvas::Background::solid({base.r, base.g, base.b, base.a}));
    });
}

TEST(KnobEditorPanel, DraggingASliderSetsItsKnob) {
    on_fresh_thread([] {
        KnobPanel shown(true);
        const auto sliders = shown.shell.views_of<range_slider::RangeSlider>(shown.panel());
        // Row index 2 is Warmth; the drag runs along the slider's vertical middle from 2 units
        // inside its left edge to 2 units inside its right edge.
        const auto warmth = *shown.shell.tree.get_absolute_view_info(sliders[2]);
        const float y = warmth.y + warmth.height / 2;
        const float from = warmth.x + 2.0f;
        const float to = warmth.x + warmth.width - 2.0f;
        shown.shell.driver.deliver_to_tree(canvas::view_event::MouseMove{from, y});
        shown.shell.driver.deliver_to_tree(
            canvas::view_event::MouseDown{{canvas::MouseButton::left(), from, y}});
        shown.shell.driver.deliver_to_tree(canvas::view_event::MouseMove{to, y});
        shown.shell.driver.deliver_to_tree(
            canvas::view_event::MouseUp{{canvas::MouseButton::left(), to, y}});
        shown.shell.frame();
        // Near the right end the knob ends above 0.9, its label matches, and the rebuilt theme
        // keeps the "Dynamic" name.
        EXPECT_GT(shown.knobs().warmth.get_untracked(), 0.9f);
        EXPECT_EQ(shown.values()[2], format_knob_value(shown.knobs().warmth.get_untracked()));
        EXPECT_EQ(vt::view_tree_theme().get_untracked().name, "Dynamic");
    });
}

TEST(KnobEditorPanel, BuildingItTwiceInstallsOneThemeSync) {
    on_fresh_thread([] {
        KnobPanel first(true);
        ShellTree second_shell("dark");
        TestApp second_app;
        second_shell.build(second_app);
        const int installs = first.themes_installed;
        first.knobs().depth.set(0.1f);
        // flush_sync runs the pending effects without a frame; a second theme sync would make the
        // count rise by two instead of one.
        reactive::flush_sync();
        EXPECT_EQ(first.themes_installed, installs + 1);
    });
}

TEST(KnobEditorPanel, AThousandKnobChangesLeaveTheLiveEffectsFlat) {
    on_fresh_thread([] {
        KnobPanel shown(true);
        const tintora::MacroKnobs knobs = shown.knobs();
        // The first change and its frame run before the baseline is taken, so effects created by
        // the first rebuild are already counted.
        knobs.contrast.set(0.0f);
        shown.shell.frame();
        const std::size_t effects = reactive::effect_count();
        // i % 6 cycles through all six rows, and i % 100 / 100 gives values from 0 to 0.99, with a
        // flush after every set.
        for (int i = 1; i <= 1000; ++i) {
            (knobs.*(KNOB_ROWS[static_cast<std::size_t>(i) % 6].knob))
                .set(static_cast<float>(i % 100) / 100.0f);
            reactive::flush_sync();
        }
        shown.shell.frame();
        // An unchanged count means no change leaves a live effect behind.
        EXPECT_EQ(reactive::effect_count(), effects);
    });
}

}  // namespace
}  // namespace zelkor::app_kit::testing
