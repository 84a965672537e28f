// Theme engine: token resolution through the current snapshot, building a theme context from
// anchors and knobs, and the live effects left behind by a dragged knob slider.
#include <benchmark/benchmark.h>

#include <optional>
#include <string_view>

#include "zelkor/themes/deep_purple.h"
#include "zelkor/themes/theme_dark.h"
#include "zelkor/themes/theme_light.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace {

using namespace zelkor;

void setup() {
    static const bool done = [] {
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
        canvas::register_theme(std::make_unique<themes::LightTheme>());
        canvas::register_theme(std::make_unique<themes::DarkTheme>());
        canvas::register_theme(std::make_unique<themes::DeepPurpleTheme>());
        tintora::set_current_tintora_theme(tintora::themes::dark());
        return true;
    }();
    (void)done;
}

constexpr std::string_view TOKENS[] = {
    "core.background",                          // three colour operations
    "semantic.error",                           // the semantic colour formula
    "states.disabled.background",               //
    "components.button.primary.bg:hover",       // saturate, lighten, bend toward
    "components.menu.item:hover",               // a family deriver
    "components.text_view.selection",           // reads the snapshot again
    "components.scrollbar.thumb:pressed",       //
    "components.input.border:error",            //
    "components.button.secondary.bg:disabled",  // unlisted: family table, then the fallback
    "core.spacing.base",                        // a number
};

void BM_ResolveTintoraToken(benchmark::State& state) {
    setup();
    const std::string_view token = TOKENS[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(canvas::resolve_tintora_token(token));
    }
    state.SetLabel(std::string(token));
}
BENCHMARK(BM_ResolveTintoraToken)->DenseRange(0, std::size(TOKENS) - 1);

void BM_ResolveTokenByPackId(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            canvas::resolve_token_by_id("components.button.primary.bg:idle", "deep_purple"));
    }
}
BENCHMARK(BM_ResolveTokenByPackId);

// A whole theme from anchors and knobs: palette with its sixteen memos, then the context.
void BM_BuildThemeContextFromAnchorsAndKnobs(benchmark::State& state) {
    setup();
    tintora::MacroKnobs knobs = tintora::MacroKnobs::make();
    tintora::PaletteAnchors anchors = tintora::anchor_presets::dark();
    for (auto _ : state) {
        tintora::TintoraTheme theme =
            tintora::TintoraTheme::with_palette("Dynamic", anchors, knobs);
        benchmark::DoNotOptimize(theme.to_theme_context());
    }
}
BENCHMARK(BM_BuildThemeContextFromAnchorsAndKnobs)->Unit(benchmark::kMicrosecond);

void BM_ToThemeContextFromPack(benchmark::State& state) {
    setup();
    std::optional<tintora::TintoraTheme> theme = tintora::create_theme("deep_purple");
    for (auto _ : state) {
        benchmark::DoNotOptimize(theme->to_theme_context());
    }
}
BENCHMARK(BM_ToThemeContextFromPack)->Unit(benchmark::kMicrosecond);

// The knob editor's pattern: an effect that rebuilds the theme and its context after every
// knob change. The live effect count is reported before and after 1,000 changes.
void BM_ThousandKnobChanges(benchmark::State& state) {
    setup();
    tintora::MacroKnobs knobs = tintora::MacroKnobs::make();
    tintora::PaletteAnchors anchors = tintora::anchor_presets::light();
    std::optional<tintora::TintoraTheme> current;
    reactive::EffectId sync = reactive::create_effect_with_kind([&] {
        knobs.contrast.get();
        current.reset();
        current = tintora::TintoraTheme::with_palette("Dynamic", anchors, knobs);
        benchmark::DoNotOptimize(current->to_theme_context());
    });
    reactive::flush_sync();
    const auto before = static_cast<double>(reactive::effect_count());
    double after = before;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            knobs.contrast.set(static_cast<float>(i % 100) / 100.0f);
            reactive::flush_sync();
        }
        after = static_cast<double>(reactive::effect_count());
    }
    state.counters["effects_before"] = before;
    state.counters["effects_after"] = after;
    current.reset();
    reactive::dispose_effect(sync);
}
BENCHMARK(BM_ThousandKnobChanges)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
