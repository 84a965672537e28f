#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "zelkor/zelkor_canvas/layout/flex.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// The row and column containers' layout algorithm: the container's children become the flex
// solver's items (every child, suspended ones included, in child order).
namespace zelkor::canvas {

class ViewTree;

struct FlexLayout : LayoutAlgorithm, FlexStyle {
    void compute_layout(LayoutContext& ctx) override;
    std::string_view name() const override { return "FlexLayout"; }
    std::unique_ptr<LayoutAlgorithm> try_clone_box() const override {
        return std::make_unique<FlexLayout>(*this);
    }
    float content_padding_top() const override { return padding.top; }
};

// A baseline for a view that reports none: its first child's (reported or derived), plus the
// top padding of the view's own layout algorithm. None without children or baseline.
std::optional<float> synthesize_baseline_from_descendants(ViewTree& tree, ViewId view);

}  // namespace zelkor::canvas
