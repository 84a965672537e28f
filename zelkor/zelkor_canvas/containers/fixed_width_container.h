#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

// Gives one child a fixed width, for example to line up the labels of menu items, and can pass
// the child's baseline on so that the container aligns on it in a row.
namespace zelkor::canvas {

using PendingChild = base::SharedCell<std::unique_ptr<View>>;

class FixedWidthContainerView : public View {
public:
    explicit FixedWidthContainerView(reactive::MaybeReadSignal<float> width);

    // Takes the child's intrinsic height (and, when aligning on baselines, its baseline) and
    // keeps the child until the container is mounted; an earlier child is dropped.
    FixedWidthContainerView&& with_child(std::unique_ptr<View> child) &&;

    std::unique_ptr<ViewState> create_state() const override;
    std::string_view type_name() const override { return "FixedWidthContainer"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override {
        return intrinsic_width_value;
    }
    reactive::MaybeReadSignal<float> intrinsic_height() const override {
        return intrinsic_height_value;
    }
    std::unique_ptr<LayoutAlgorithm> layout_algorithm() const override;
    std::uint8_t align_self() const override;
    std::optional<float> baseline() const override;

    reactive::MaybeReadSignal<float> intrinsic_width_value;
    reactive::MaybeReadSignal<float> intrinsic_height_value{0.0f};
    bool align_baseline = false;
    std::optional<float> baseline_value;
    PendingChild child;
};

class FixedWidthContainerState : public ViewState {
public:
    explicit FixedWidthContainerState(PendingChild child) : child_(std::move(child)) {}

    void on_mount(ViewContext& ctx) override;
    EventResult on_event(const ViewEvent&, ViewContext&) override {
        return EventResult::NotHandled;
    }
    void record_render_ops(PaintContext&) override {}

private:
    PendingChild child_;
};

}  // namespace zelkor::canvas
