#pragma once

#include <memory>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/theme/theme_inputs.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/knobs.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/memo.h"

// The four anchor colours of a theme and the palette derived from them and the knobs.
namespace zelkor::tintora {

using canvas::Color;

// Each anchor is a constant, a read-write signal or a read-only signal; every constructor here
// makes read-write signals. Copies share the signals.
struct PaletteAnchors {
    reactive::MaybeRwSignal<Color> background;  // the window background
    reactive::MaybeRwSignal<Color> text;        // the main text colour
    reactive::MaybeRwSignal<Color> accent;      // the action colour
    reactive::MaybeRwSignal<Color> highlight;   // where the accent's hover and pressed turn

    // Four new read-write signals holding the colours, in this order.
    static PaletteAnchors editable(Color background, Color text, Color accent, Color highlight);
    // editable of "#F5F5F5", "#212121", "#2196F3", "#FFB300".
    static PaletteAnchors make_default();

    // The four current colours, read without subscribing.
    canvas::AnchorSnapshot snapshot() const;
};

namespace anchor_presets {
PaletteAnchors light();
PaletteAnchors dark();
// The accent is the system's control accent when the system colour table holds one (the
// table is filled first), else "#0A84FF"; it is copied, so later system changes do not reach it.
PaletteAnchors macos_tahoe_dark();
}  // namespace anchor_presets

// Sixteen values derived from the anchors and knobs, each kept up to date by a memo.
//
// The memos' effects belong to the palette: they are disposed when the last copy of the
// palette is released. Without that, every palette ever built (one per knob change in the
// knob editor) would keep sixteen effects recomputing for the rest of the thread's life.
// Disposes the palette's memo effects when the last palette copy that holds it is released.
class PaletteEffects {
public:
    PaletteEffects() = default;
    ~PaletteEffects();
    PaletteEffects(const PaletteEffects&) = delete;
    PaletteEffects& operator=(const PaletteEffects&) = delete;

    void adopt(reactive::EffectId id) { ids_.push_back(id); }
    std::size_t size() const { return ids_.size(); }

private:
    std::vector<reactive::EffectId> ids_;
};

struct Palette {
    // Takes both by value and releases the knob handles once the memos exist; callers that keep
    // the knobs pass a copy.
    static Palette make(PaletteAnchors anchors, MacroKnobs knobs);

    PaletteAnchors anchors;
    reactive::Memo<Color> base;
    reactive::Memo<Color> surface;
    reactive::Memo<Color> surface_raised;
    reactive::Memo<Color> text_primary;
    reactive::Memo<Color> text_secondary;
    reactive::Memo<Color> text_disabled;
    reactive::Memo<Color> on_accent_anchor;
    reactive::Memo<Color> accent;
    reactive::Memo<Color> accent_hover;
    reactive::Memo<Color> accent_pressed;
    reactive::Memo<Color> on_accent;
    reactive::Memo<Color> border;
    reactive::Memo<Color> focus_ring;
    reactive::Memo<float> spacing;
    reactive::Memo<float> corner_radius;
    reactive::Memo<float> shadow_opacity;
    // Shared by the copies of this palette; the sixteen effects end with the last of them.
    std::shared_ptr<const PaletteEffects> effects;
};

}  // namespace zelkor::tintora
