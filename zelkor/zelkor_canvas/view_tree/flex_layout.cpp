/*
 * Lays out a row or column container by turning each child into a flex item, passing the items to
 * the flex solver, and writing back the container's size and each child's constraints and bounds.
 * A child that reports no baseline gets one from its first descendant, so baseline alignment also
 * works for nested containers. Baselines are only collected when the container is a row.
 */
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"

#include <vector>

#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas {

namespace {

// Builds one item per child, in child order. item.order is the child's index, which the measure
// callback uses to find the child again. A child id with no view keeps the item's default values.
std::vector<FlexItem> generate_anonymous_flex_items(ViewTree& tree,
                                                    const std::vector<ViewId>& children,
                                                    bool with_baselines) {
    std::vector<FlexItem> items;
    items.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        FlexItem item;
        item.order = i;
        const View* view = tree.get_view(children[i]);
        if (view) {
            item.flex_grow = view->flex_grow();
            item.flex_shrink = view->flex_shrink();
            item.min_width = view->min_width();
            item.min_height = view->min_height();
            item.align_self = static_cast<AlignSelf>(view->align_self());
        }
        // Example for a row: a child reports no baseline, its first child reports 12, and the
        // child's own algorithm has a top padding of 4, so the item's baseline is 16. A child with
        // no derivable baseline gets 0.
        if (with_baselines) {
            std::optional<float> b = view ? view->baseline() : std::nullopt;
            if (!b) b = synthesize_baseline_from_descendants(tree, children[i]);
            item.baseline = b.value_or(0.0f);
        }
        items.push_back(item);
    }
    return items;
}

}  // namespace

// Walks down the first-child chain until some view reports a baseline. Each level adds its own top
// padding on the way back up. A view with no layout algorithm adds nothing.
std::optional<float> synthesize_baseline_from_descendants(ViewTree& tree, ViewId view) {
    const std::vector<ViewId>& children = tree.children(view);
    if (children.empty()) return std::nullopt;
    const ViewId first = children.front();
    std::optional<float> baseline;
    if (const View* child = tree.get_view(first)) baseline = child->baseline();
    if (!baseline) baseline = synthesize_baseline_from_descendants(tree, first);
    if (!baseline) return std::nullopt;
    const LayoutAlgorithm* algorithm = tree.layout_algorithm_for(view);
    return *baseline + (algorithm ? algorithm->content_padding_top() : 0.0f);
}

void FlexLayout::compute_layout(LayoutContext& ctx) {
    // A copy: measuring a child may change the tree's child lists.
    const std::vector<ViewId> children = ctx.tree.children(ctx.view_id);
    std::vector<FlexItem> items = generate_anonymous_flex_items(ctx.tree, children, is_row());
    const FlexSolution solution = solve_flex(
        *this, ctx.constraints, ctx.is_layout_pass, items,
        [&](std::size_t order, Constraints constraints,
            std::pair<AvailableSpace, AvailableSpace> space) {
            // order is the child's index set when the items were built, so it indexes the copied
            // children list.
            return ctx.measure_child_with_space(children[order], constraints, space);
        });
    ctx.set_size(solution.size.width, solution.size.height);
    // Each child is fixed to exactly its solved size, so its own layout sees tight constraints
    // that match its bounds.
    for (std::size_t i = 0; i < solution.child_bounds.size(); ++i) {
        const Rect& bounds = solution.child_bounds[i];
        ctx.set_child_constraints(children[i], Constraints::tight(bounds.width, bounds.height));
        ctx.set_child_bounds(children[i], bounds);
    }
}

}  // namespace zelkor::canvas
