#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::tintora {
namespace {

// These tests run without a view tree: writes need a view-update hook to report to, so the
// whole test program installs one that does nothing.
const bool HOOK_INSTALLED = [] {
    reactive::set_queue_updates_hook([](reactive::SignalId) {});
    reactive::set_process_view_updates_hook([] {});
    return true;
}();

using canvas::darken;
using canvas::lighten;

void expect_near(const Color& a, const Color& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.r, b.r, tol);
    EXPECT_NEAR(a.g, b.g, tol);
    EXPECT_NEAR(a.b, b.b, tol);
    EXPECT_NEAR(a.a, b.a, tol);
}

TEST(PaletteAnchors, DefaultsAndPresets) {
    canvas::AnchorSnapshot s = PaletteAnchors::make_default().snapshot();
    EXPECT_EQ(s.background, Color::from_hex("#F5F5F5"));
    EXPECT_EQ(s.text, Color::from_hex("#212121"));
    EXPECT_EQ(s.accent, Color::from_hex("#2196F3"));
    EXPECT_EQ(s.highlight, Color::from_hex("#FFB300"));
    EXPECT_EQ(s.background.a, 1.0f);
    EXPECT_EQ(anchor_presets::dark().snapshot().background, Color::from_hex("#121212"));
    // Without system colours the macOS preset takes the fixed system blue.
    EXPECT_EQ(anchor_presets::macos_tahoe_dark().snapshot().accent, Color::from_hex("#0A84FF"));
}

TEST(MacroKnobs, LimitsApplyOnlyWhereTheyShould) {
    MacroKnobs k = MacroKnobs::with_values(1.5f, -0.2f, -3.0f, 0.5f, 2.0f, 0.3f);
    EXPECT_EQ(k.snapshot(), (canvas::KnobSnapshot{1.0f, 0.0f, -1.0f, 0.5f, 1.0f, 0.3f}));
    k.apply_snapshot({0.7f, 0.5f, 1.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(k.warmth.get_untracked(), 1.5f);
    k.reset();
    EXPECT_EQ(k.snapshot(), MacroKnobs::make().snapshot());
}

TEST(MacroKnobs, ResetNotifiesEvenWhenNothingChanges) {
    MacroKnobs k = MacroKnobs::make();
    int runs = 0;
    reactive::create_effect_with_kind([&] {
        k.depth.get();
        ++runs;
    });
    EXPECT_EQ(runs, 1);
    k.reset();
    EXPECT_EQ(runs, 1);  // nothing runs inside reset
    reactive::flush_sync();
    EXPECT_EQ(runs, 2);
}

TEST(Palette, ValuesOfTheDefaultAnchorsAndKnobs) {
    Palette p = Palette::make(PaletteAnchors::make_default(), MacroKnobs::make());
    const Color bg = Color::from_hex("#F5F5F5");
    // Warmth 0: base is exactly the pushed background, hover and pressed the plain shades.
    expect_near(p.base.get_untracked(), canvas::shift_hue(lighten(bg, 0.035f), 0.0f));
    EXPECT_GT(canvas::luminance(p.base.get_untracked()), canvas::luminance(bg));
    Color accent = p.accent.get_untracked();
    expect_near(p.accent_hover.get_untracked(), lighten(accent, 0.1f), 2e-3f);
    expect_near(p.accent_pressed.get_untracked(), darken(accent, 0.1f), 2e-3f);
    // The text anchor is far from the base: its rgb stays, alpha becomes 0.91.
    Color tp = p.text_primary.get_untracked();
    EXPECT_EQ(tp.r, Color::from_hex("#212121").r);
    EXPECT_NEAR(tp.a, 0.91f, 1e-6f);
    EXPECT_NEAR(p.text_secondary.get_untracked().a, 0.91f * 0.7f, 1e-6f);
    EXPECT_NEAR(p.text_disabled.get_untracked().a, 0.91f * 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(p.spacing.get_untracked(), 8.0f);
    EXPECT_FLOAT_EQ(p.corner_radius.get_untracked(), 7.0f);
    EXPECT_FLOAT_EQ(p.shadow_opacity.get_untracked(), 0.15f);
    EXPECT_EQ(p.on_accent_anchor.get_untracked(),
              canvas::contrast_color(Color::from_hex("#2196F3")));

    Palette dark = Palette::make(anchor_presets::dark(), MacroKnobs::make());
    EXPECT_LT(canvas::luminance(dark.base.get_untracked()),
              canvas::luminance(Color::from_hex("#121212")) + 1e-6f);
}

TEST(Palette, MemosFollowKnobAndAnchorChanges) {
    MacroKnobs knobs = MacroKnobs::make();
    PaletteAnchors anchors = PaletteAnchors::make_default();
    Palette p = Palette::make(anchors, knobs);
    Palette q = Palette::make(anchors, knobs);  // a second palette over copies of the same knobs

    knobs.density.set(1.0f);
    knobs.formality.set(1.0f);
    knobs.depth.set(0.0f);
    knobs.contrast.set(1.0f);
    reactive::flush_sync();
    EXPECT_FLOAT_EQ(p.spacing.get_untracked(), 4.0f);
    EXPECT_FLOAT_EQ(p.corner_radius.get_untracked(), 2.0f);
    EXPECT_FLOAT_EQ(p.shadow_opacity.get_untracked(), 0.0f);
    EXPECT_NEAR(p.text_primary.get_untracked().a, 1.0f, 1e-6f);
    const Color bg = Color::from_hex("#F5F5F5");
    expect_near(p.base.get_untracked(), lighten(bg, 0.05f));
    expect_near(q.base.get_untracked(), lighten(bg, 0.05f));

    // Out-of-range knobs flow through the unlimited formulas.
    knobs.density.set(2.0f);
    reactive::flush_sync();
    EXPECT_FLOAT_EQ(p.spacing.get_untracked(), -4.0f);

    anchors.background.set(Color::from_hex("#121212"));
    reactive::flush_sync();
    expect_near(p.base.get_untracked(), darken(Color::from_hex("#121212"), 0.05f));
    // Downstream memos follow in the same flush.
    expect_near(p.surface.get_untracked(), lighten(p.base.get_untracked(), 0.03f + 0.02f * 1.0f));
}

TEST(Palette, ADepthChangeRecomputesOnlyTheShadowOpacity) {
    MacroKnobs knobs = MacroKnobs::make();
    Palette p = Palette::make(PaletteAnchors::make_default(), knobs);
    const auto base_version = p.base.version();
    const auto shadow_version = p.shadow_opacity.version();
    knobs.depth.set(0.2f);
    reactive::flush_sync();
    EXPECT_EQ(p.base.version(), base_version);
    EXPECT_EQ(p.shadow_opacity.version(), shadow_version + 1);
}

TEST(Palette, ReleasingThePaletteReleasesItsEffects) {
    MacroKnobs knobs = MacroKnobs::make();
    const std::size_t before = reactive::effect_count();
    {
        Palette p = Palette::make(PaletteAnchors::make_default(), knobs);
        Palette copy = p;
        EXPECT_EQ(reactive::effect_count(), before + 16);
        p = copy;
    }
    EXPECT_EQ(reactive::effect_count(), before);
    // The knobs no longer have the released memos as subscribers.
    knobs.contrast.set(0.1f);
    reactive::flush_sync();
    EXPECT_EQ(reactive::effect_count(), before);
}

}  // namespace
}  // namespace zelkor::tintora

namespace zelkor::tintora {
namespace {

// A worker thread whose effects hold the last copy of a palette: when the thread ends, the
// runtime destroys those bodies during its own teardown, and releasing the palette then must
// not reach back into the runtime.
TEST(Palette, APaletteHeldByAnEffectSurvivesItsThreadsEnd) {
    std::thread([] {
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
        MacroKnobs knobs = MacroKnobs::make();
        auto palette = std::make_shared<Palette>(Palette::make(anchor_presets::dark(), knobs));
        reactive::create_effect_with_kind([palette, knobs] {
            knobs.depth.get();
            palette->shadow_opacity.get();
        });
        palette.reset();
        knobs.depth.set(0.9f);
        reactive::flush_sync();
    }).join();
    SUCCEED();
}

}  // namespace
}  // namespace zelkor::tintora
