/*
 * Builds the fixed-width container, which keeps one child in a shared slot until it is mounted.
 * with_child copies the child's intrinsic height, and also its baseline when align_baseline is
 * already set, so align_baseline must be set before the child is added. on_mount schedules a
 * structural effect that moves the child out of the slot into the tree. A single-child layout then
 * places it.
 */
#include "zelkor/zelkor_canvas/containers/fixed_width_container.h"

#include <utility>

#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/simple_layouts.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

FixedWidthContainerView::FixedWidthContainerView(reactive::MaybeReadSignal<float> width)
    : intrinsic_width_value(std::move(width)) {}

FixedWidthContainerView&& FixedWidthContainerView::with_child(std::unique_ptr<View> next) && {
    if (next) {
        intrinsic_height_value = next->intrinsic_height();
        // align_baseline is read here, so setting it after with_child leaves baseline_value empty.
        if (align_baseline) baseline_value = next->baseline();
    }
    *child.borrow_mut() = std::move(next);
    return std::move(*this);
}

std::unique_ptr<ViewState> FixedWidthContainerView::create_state() const {
    return std::make_unique<FixedWidthContainerState>(child);
}

std::unique_ptr<LayoutAlgorithm> FixedWidthContainerView::layout_algorithm() const {
    return std::make_unique<SingleChildLayout>();
}

std::uint8_t FixedWidthContainerView::align_self() const {
    return static_cast<std::uint8_t>(align_baseline ? AlignSelf::Baseline : AlignSelf::Center);
}

std::optional<float> FixedWidthContainerView::baseline() const {
    return align_baseline ? baseline_value : std::nullopt;
}

void FixedWidthContainerState::on_mount(ViewContext& ctx) {
    reactive::create_structural_effect_with_deps({}, [holder = child_, parent = ctx.view_id] {
        reactive::suspend_effect([&] {
            // Moving out leaves null in the slot, so a later mount finds nothing and creates no
            // second child.
            std::unique_ptr<View> taken = std::move(*holder.borrow_mut());
            if (taken) create_child_boxed_in_effect(std::move(taken), parent);
        });
    });
}

}  // namespace zelkor::canvas
