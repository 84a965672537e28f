#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/render/geometry.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// The records that layout passes between the view tree and the views' layout algorithms.
// Layout works in logical pixels with 32-bit floats; bounds are relative to the parent's origin.
namespace zelkor::canvas {

class ViewTree;

// The marker of an unbounded maximum. Sizes drift through arithmetic (paddings are added and
// subtracted), so anything at or above UNBOUNDED_THRESHOLD counts as the marker.
inline constexpr float MAX_CONTENT = 1000000.0f;
inline constexpr float UNBOUNDED_THRESHOLD = 900000.0f;

// True for a size or maximum that stands for "no limit": the marker, anything above the
// threshold, infinity and NaN.
inline bool is_unbounded(float value) {
    return !std::isfinite(value) || value >= UNBOUNDED_THRESHOLD;
}

// Clamps into [min, max]; a NaN intermediate takes the nearer bound (NaN below gives min, a NaN
// after that gives max).
inline float clamp_into(float value, float min, float max) {
    const float v = std::isnan(value) ? min : (value < min ? min : value);
    return std::isnan(v) ? max : (max < v ? max : v);
}

struct Constraints {
    float min_width = 0.0f;
    float max_width = 0.0f;
    float min_height = 0.0f;
    float max_height = 0.0f;

    static Constraints tight(float width, float height) { return {width, width, height, height}; }
    bool width_is_tight() const { return min_width == max_width; }
    bool height_is_tight() const { return min_height == max_height; }

    friend bool operator==(const Constraints&, const Constraints&) = default;
};

std::string debug(const Constraints& constraints);

// The space offered to a view along one axis. The value of a non-definite space means nothing.
struct AvailableSpace {
    enum class Kind : std::uint32_t { Definite = 0, MinContent = 1, MaxContent = 2 };

    Kind kind = Kind::MaxContent;
    float value = 0.0f;

    static AvailableSpace definite(float value) { return {Kind::Definite, value}; }
    static AvailableSpace min_content() { return {Kind::MinContent, 0.0f}; }
    static AvailableSpace max_content() { return {Kind::MaxContent, 0.0f}; }

    // How a constraint maximum is offered: an unbounded one as max-content, any other as
    // definite space of that size.
    static AvailableSpace from_max(float max) {
        return is_unbounded(max) ? max_content() : definite(max);
    }

    bool is_definite() const { return kind == Kind::Definite; }

    // Same kind, and for definite space the same value: max-content spaces all match.
    bool matches(const AvailableSpace& other) const {
        return kind == other.kind && (kind != Kind::Definite || value == other.value);
    }
};

// One remembered measurement of a view within a layout pass.
struct MeasurementCacheEntry {
    AvailableSpace available_width;
    AvailableSpace available_height;
    Constraints constraints;
    Size size;
};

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
