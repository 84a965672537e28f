/*
 * Builds a palette of derived colours and sizes from four colour anchors and the six macro knobs,
 * as a chain of reactive memos. Later memos read earlier ones: base feeds the surfaces, the border
 * and the primary text, the primary text feeds the secondary and disabled text, and the accent
 * feeds the hover, pressed and on-accent colours. Each memo must be created before the memos that
 * capture it. Every memo's effect id is adopted into one shared PaletteEffects. Its destructor
 * disposes those effects unless the thread's thread-local objects are already being destroyed.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/palette.h"

#include <cmath>
#include <type_traits>
#include <variant>

#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/system_colors.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::tintora {
namespace {

using canvas::clamp01;

// An anchor holds either a fixed Color, which is returned as it is, or a signal, which is read
// without subscribing.
Color read_untracked(const reactive::MaybeRwSignal<Color>& anchor) {
    return std::visit(
        [](const auto& source) -> Color {
            if constexpr (std::is_same_v<std::decay_t<decltype(source)>, Color>) {
                return source;
            } else {
                return source.get_untracked();
            }
        },
        anchor.variant());
}

// Set when this thread's thread-local objects are being destroyed. The reactive runtime tears a
// worker thread's registries down at that point and destroys effect bodies, which may hold the
// last copy of a palette; its effects are being torn down anyway, and asking the runtime to
// dispose them then would find it gone. Trivially destructible, so it stays readable.
thread_local bool thread_ending = false;

// Constructed after the thread's reactive runtime (it is touched only once a memo exists), so it
// is destroyed before the runtime's teardown runs.
struct ThreadEndWatch {
    ~ThreadEndWatch() { thread_ending = true; }
};

void watch_thread_end() {
    // This is constructed on the first call on a thread, and only once a memo exists, as the
    // ThreadEndWatch comment requires.
    static thread_local ThreadEndWatch watch;
    (void)watch;
}

bool is_light(const Color& c) {
    // This threshold decides whether the memos below lighten or darken.
    return canvas::luminance(c) > 0.5f;
}

Color hex(const char* text) {
    return Color::from_hex(text);
}

}  // namespace

PaletteAnchors PaletteAnchors::editable(Color background, Color text, Color accent,
                                        Color highlight) {
    // Makes four new signals each time, so palettes built from separate calls do not share
    // anchors.
    return {reactive::create_signal(background), reactive::create_signal(text),
            reactive::create_signal(accent), reactive::create_signal(highlight)};
}

PaletteAnchors PaletteAnchors::make_default() {
    return anchor_presets::light();
}

canvas::AnchorSnapshot PaletteAnchors::snapshot() const {
    return {read_untracked(background), read_untracked(text), read_untracked(accent),
            read_untracked(highlight)};
}

namespace anchor_presets {

PaletteAnchors light() {
    return PaletteAnchors::editable(hex("#F5F5F5"), hex("#212121"), hex("#2196F3"), hex("#FFB300"));
}

PaletteAnchors dark() {
    return PaletteAnchors::editable(hex("#121212"), hex("#E0E0E0"), hex("#90CAF9"), hex("#FFD54F"));
}

PaletteAnchors macos_tahoe_dark() {
    const canvas::SystemColors& system = canvas::init_system_colors();
    // Uses the system accent colour when the platform reports one, and the fixed colour otherwise.
    return PaletteAnchors::editable(hex("#2B2B2B"), hex("#F5F5F7"),
                                    system.control_accent.value_or(hex("#0A84FF")), hex("#FFD60A"));
}

}  // namespace anchor_presets

PaletteEffects::~PaletteEffects() {
    if (thread_ending) return;
    // The disposal is skipped during thread teardown, because the runtime may already be gone.
    for (reactive::EffectId id : ids_) reactive::dispose_effect(id);
}

Palette Palette::make(PaletteAnchors anchors, MacroKnobs knobs) {
    auto effects = std::make_shared<PaletteEffects>();
    // Every memo passes through here, so the thread-end watch exists before any effect is adopted.
    auto own = [&](auto memo) {
        watch_thread_end();
        effects->adopt(memo.effect_id());
        return memo;
    };
    using reactive::create_memo;
    const auto& a = anchors;
    const MacroKnobs& k = knobs;

    // A light background gets lighter and a dark one darker, by at most 5 % of the remaining
    // distance; warmth turns the hue by up to 5 degrees.
    auto base = own(create_memo([bg = a.background, contrast = k.contrast, warmth = k.warmth] {
        Color background = bg.get();
        // With contrast 0.7, m = 0.035.
        float m = clamp01(0.05f * contrast.get());
        Color x =
            is_light(background) ? canvas::lighten(background, m) : canvas::darken(background, m);
        // Warmth 1 turns the hue by +5 degrees, and warmth -1 by -5 degrees.
        return canvas::shift_hue(x, 5.0f * warmth.get());
    }));
    auto surface = own(create_memo([base, contrast = k.contrast] {
        Color b = base.get();
        float c = contrast.get();
        // With contrast 0.5, a light base is darkened by 0.03 and a dark one is lightened by 0.04.
        return is_light(b) ? canvas::darken(b, 0.02f + 0.02f * c)
                           : canvas::lighten(b, 0.03f + 0.02f * c);
    }));
    auto surface_raised = own(create_memo([surface, contrast = k.contrast] {
        Color s = surface.get();
        float c = contrast.get();
        return is_light(s) ? canvas::darken(s, 0.03f + 0.02f * c)
                           : canvas::lighten(s, 0.05f + 0.03f * c);
    }));
    auto text_primary = own(create_memo([text = a.text, base, contrast = k.contrast] {
        Color t = text.get();
        Color b = base.get();
        // Contrast 0 gives alpha 0.7, and contrast 1 gives alpha 1.0.
        float alpha = clamp01(0.7f + 0.3f * contrast.get());
        // Text already far enough from the base in luminance keeps its colour. Otherwise it is
        // moved 0.3 away from the base.
        if (std::fabs(canvas::luminance(t) - canvas::luminance(b)) > 0.4f) {
            return canvas::with_alpha(t, alpha);
        }
        Color moved = is_light(b) ? canvas::darken(t, 0.3f) : canvas::lighten(t, 0.3f);
        return canvas::with_alpha(moved, alpha);
    }));
    auto text_secondary = own(create_memo([text_primary] {
        Color t = text_primary.get();
        // This scales the primary text's alpha. For example, 0.85 becomes 0.595, and the disabled
        // text below becomes 0.34.
        return canvas::with_alpha(t, clamp01(t.a * 0.7f));
    }));
    auto text_disabled = own(create_memo([text_primary] {
        Color t = text_primary.get();
        return canvas::with_alpha(t, clamp01(t.a * 0.4f));
    }));
    auto on_accent_anchor =
        own(create_memo([accent = a.accent] { return canvas::contrast_color(accent.get()); }));
    auto accent = own(create_memo([anchor = a.accent, energy = k.energy] {
        return canvas::saturate(anchor.get(), 0.2f * energy.get());
    }));
    // Warmth counts by its size only: either sign turns the hue toward the highlight.
    auto accent_hover =
        own(create_memo([accent, highlight = a.highlight, energy = k.energy, warmth = k.warmth] {
            Color acc = accent.get();
            Color h = highlight.get();
            Color lighter = canvas::lighten(acc, 0.08f + 0.04f * energy.get());
            // Warmth ±0.5 bends the colour 7.5 % of the way toward the highlight.
            return canvas::bend_toward(lighter, h, 0.15f * std::fabs(warmth.get()));
        }));
    auto accent_pressed = own(create_memo([accent, highlight = a.highlight, warmth = k.warmth] {
        Color darker = canvas::darken(accent.get(), 0.1f);
        Color h = highlight.get();
        return canvas::bend_toward(darker, h, 0.1f * std::fabs(warmth.get()));
    }));
    auto on_accent = own(create_memo([accent] { return canvas::contrast_color(accent.get()); }));
    auto border = own(create_memo([base, text = a.text, contrast = k.contrast] {
        Color b = base.get();
        Color t = text.get();
        // The blend runs from 15 % of the text colour at contrast 0 to 25 % at contrast 1.
        return canvas::blend(b, t, 0.15f + 0.1f * contrast.get());
    }));
    auto focus_ring = own(create_memo([anchor = a.accent, energy = k.energy] {
        return canvas::lighten(canvas::saturate(anchor.get(), 0.3f * energy.get()), 0.1f);
    }));
    // Density 0 gives 12, and density 1 gives 4.
    auto spacing = own(create_memo([density = k.density] { return 12.0f - 8.0f * density.get(); }));
    auto corner_radius =
        own(create_memo([formality = k.formality] { return 12.0f - 10.0f * formality.get(); }));
    auto shadow_opacity = own(create_memo([depth = k.depth] { return 0.3f * depth.get(); }));

    // The effects' shared_ptr moves into the palette, so the adopted effects are disposed only
    // when the last owner of that pointer releases it.
    return Palette{std::move(anchors),
                   base,
                   surface,
                   surface_raised,
                   text_primary,
                   text_secondary,
                   text_disabled,
                   on_accent_anchor,
                   accent,
                   accent_hover,
                   accent_pressed,
                   on_accent,
                   border,
                   focus_ring,
                   spacing,
                   corner_radius,
                   shadow_opacity,
                   std::move(effects)};
}

}  // namespace zelkor::tintora
