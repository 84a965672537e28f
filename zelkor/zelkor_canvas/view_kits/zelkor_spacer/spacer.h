#pragma once

#include <memory>
#include <string_view>

#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

// Empty space in a flex row or column. A fixed spacer keeps its intrinsic size; a flexible one
// also takes a share of the free space along the main axis, pushing what follows it to the far
// end. It draws nothing and takes no input.
namespace zelkor::spacer {

class Spacer : public canvas::View {
public:
    Spacer(reactive::MaybeReadSignal<float> width, reactive::MaybeReadSignal<float> height,
           bool flexible)
        : width(std::move(width)), height(std::move(height)), flexible(flexible) {}

    static Spacer fixed(float width, float height) { return Spacer(width, height, false); }
    static Spacer flexible_space() { return Spacer(0.0f, 0.0f, true); }

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "Spacer"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override { return width; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return height; }
    float flex_grow() const override { return flexible ? 1.0f : 0.0f; }

    reactive::MaybeReadSignal<float> width;
    reactive::MaybeReadSignal<float> height;
    bool flexible = false;
};

class SpacerState : public canvas::PaintOnlyState {
public:
    void record_render_ops(canvas::PaintContext&) override {}
};

}  // namespace zelkor::spacer
