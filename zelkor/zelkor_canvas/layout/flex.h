#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/layout/constraints.h"

// Single-line flexible box layout for rows and columns: items are measured along the main
// axis, grow or shrink into the free space, are measured again across with their main size
// fixed, are stretched or aligned (baselines included in rows), and are placed along the main
// axis by the justification mode with a fixed gap. Two behaviours of its own: the lone item of
// a start-justified container fills the free main space, and an overflowing line compresses
// its shrinkable items down to 30 % (never below 8 logical pixels).
//
// The solver sees items only through a measuring function, so it runs on plain numbers; the
// view tree's `FlexLayout` feeds it the children of a container.
namespace zelkor::canvas {

struct Padding {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    friend bool operator==(const Padding&, const Padding&) = default;
};

// Values below 2 lay out as a row, the others as a column.
enum class FlexDirection : std::uint8_t { Row = 0, Column = 2 };

// Value 6 places items as Start does without the lone-item fill, which only Start (0) asks for.
enum class JustifyContent : std::uint8_t {
    Start = 0,
    End = 1,
    Center = 2,
    SpaceBetween = 3,
    SpaceAround = 4,
    SpaceEvenly = 5,
};

enum class AlignItems : std::uint8_t { Start = 0, End = 1, Center = 2, Baseline = 3, Stretch = 4 };

// An item's own alignment (`View::align_self`); Auto follows the container's AlignItems.
enum class AlignSelf : std::uint8_t {
    Auto = 0,
    Start = 1,
    End = 2,
    Center = 3,
    Baseline = 4,
    Stretch = 5,
};

// A flex container's settings.
struct FlexStyle {
    Padding padding;
    float gap = 0.0f;
    FlexDirection direction = FlexDirection::Row;
    JustifyContent justify_content = JustifyContent::Start;
    AlignItems align_items = AlignItems::Stretch;
    std::uint8_t wrap = 0;           // kept, not used: the layout forms one line
    std::uint8_t align_content = 0;  // kept, not used: there is one line
    bool compress_overflow = false;

    bool is_row() const { return static_cast<std::uint8_t>(direction) < 2; }
};

// Per-item working record of one run; "main" and "cross" follow the container's direction,
// pairs are (width, height). `order` is the item's position among the container's children.
struct FlexItem {
    std::size_t order = 0;
    float flex_grow = 0.0f;
    float flex_shrink = 1.0f;
    std::optional<float> min_width;
    std::optional<float> min_height;
    float min_main = 0.0f;
    float flex_basis = 0.0f;
    float inner_flex_basis = 0.0f;
    float target_main = 0.0f;
    float target_cross = 0.0f;
    float main_size = 0.0f;
    float cross_size = 0.0f;
    float baseline = 0.0f;
    float main_position = 0.0f;
    float cross_offset = 0.0f;
    AlignSelf align_self = AlignSelf::Auto;
};

// Measures item `order` under the constraints and the offered (width, height) space.
using FlexMeasure = std::function<Size(std::size_t order, Constraints constraints,
                                       std::pair<AvailableSpace, AvailableSpace> space)>;

struct FlexSolution {
    // The container's own size, before its constraints clamp it.
    Size size;
    // In item order, relative to the container's origin; empty when only measuring, or when a
    // measurement with tight constraints needed no look at the items.
    std::vector<Rect> child_bounds;
};

// Lays out `items` (their grow, shrink, minimum sizes, alignment and row baselines filled in) in
// a container of these constraints. `place_children` is false while the container is only
// measured for its parent.
FlexSolution solve_flex(const FlexStyle& style, const Constraints& constraints, bool place_children,
                        std::vector<FlexItem>& items, const FlexMeasure& measure);

}  // namespace zelkor::canvas
