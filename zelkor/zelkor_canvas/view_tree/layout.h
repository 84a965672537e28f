#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/layout/constraints.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// The interface between the view tree and the views' layout algorithms. Layout works in logical
// pixels with 32-bit floats; bounds are relative to the parent's origin.
namespace zelkor::canvas {

class ViewTree;

class LayoutContext;

// A view's layout strategy. The tree owns one per view and hands it the context of each run.
class LayoutAlgorithm {
public:
    virtual ~LayoutAlgorithm() = default;

    // Sizes the view with `set_size` and, in the layout pass, gives each child its constraints
    // and bounds.
    virtual void compute_layout(LayoutContext& ctx) = 0;
    virtual std::string_view name() const = 0;
    // A copy, or null for an algorithm that cannot be copied.
    virtual std::unique_ptr<LayoutAlgorithm> try_clone_box() const = 0;
    // Distance from the view's top edge to its content; used to derive baselines.
    virtual float content_padding_top() const { return 0.0f; }
};

// What a layout algorithm works through: the view's space and constraints, and the tree
// operations that measure and place its children.
class LayoutContext {
public:
    LayoutContext(ViewTree& tree, ViewId view_id, Constraints constraints,
                  AvailableSpace available_width, AvailableSpace available_height,
                  bool is_layout_pass)
        : available_width(available_width),
          available_height(available_height),
          tree(tree),
          view_id(view_id),
          constraints(constraints),
          is_layout_pass(is_layout_pass) {}

    AvailableSpace available_width;
    AvailableSpace available_height;
    ViewTree& tree;
    ViewId view_id;
    Constraints constraints;
    // False while the view is only being measured for its parent: children are then measured
    // but not placed.
    bool is_layout_pass = true;

    // The size the child takes under these constraints and this space, without placing it.
    Size measure_child_with_space(ViewId child, Constraints constraints,
                                  std::pair<AvailableSpace, AvailableSpace> space);
    // Records the view's own size, clamped into its constraints.
    void set_size(float width, float height);
    // The children in order, leaving out suspended ones.
    std::vector<ViewId> visible_children() const;
    void set_child_constraints(ViewId child, Constraints constraints);
    void set_child_bounds(ViewId child, Rect bounds);
};

}  // namespace zelkor::canvas
