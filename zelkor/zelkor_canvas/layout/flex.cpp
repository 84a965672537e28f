/*
 * Lays out one line of flex items along a row or column and returns the container's size plus, in
 * the layout pass, each item's rectangle. `solve_flex` runs fixed steps over the caller's `items`
 * vector and writes working fields into each item that later steps read, so the steps must keep
 * their order. It measures each item twice through the `measure` callback: once for its basis
 * along the main axis, then across with the main size fixed. Between the two measurements it
 * shares free space by grow or shrink weight. After them it sets the line's cross size, stretches,
 * compresses any overflow, positions items by justification, aligns them across, and adds padding.
 */
#include "zelkor/zelkor_canvas/layout/flex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zelkor/zelkor_base/log.h"

namespace zelkor::canvas {

namespace {

// Upper cross bound offered to items that are not stretched to a definite line.
constexpr float INF = std::numeric_limits<float>::infinity();

// A maximum counts as a real size only when it is finite and also below `UNBOUNDED_THRESHOLD`.
bool is_definite(float max) {
    return std::isfinite(max) && max < UNBOUNDED_THRESHOLD;
}

// The container's size in one dimension: its minimum when tight, its maximum when that is a
// real size, otherwise none (indefinite).
std::optional<float> definite_size(float min, float max) {
    // The tight case is checked first, so a tight dimension is definite whatever its maximum is.
    // Examples: (50, 50) gives 50, (0, 100) gives 100, and (0, infinity) gives none.
    if (min == max) return min;
    if (is_definite(max)) return max;
    return std::nullopt;
}

// Resolves `Auto` to the container's `AlignItems`; an item's own setting always wins. The trailing
// return covers values outside the enumerators.
AlignSelf effective_alignment(const FlexItem& item, AlignItems container) {
    if (item.align_self != AlignSelf::Auto) return item.align_self;
    switch (container) {
        case AlignItems::Start:
            return AlignSelf::Start;
        case AlignItems::End:
            return AlignSelf::End;
        case AlignItems::Center:
            return AlignSelf::Center;
        case AlignItems::Baseline:
            return AlignSelf::Baseline;
        case AlignItems::Stretch:
            return AlignSelf::Stretch;
    }
    return AlignSelf::Start;
}

// Turns main and cross values into width and height, and back.
struct Axes {
    // True for rows, where main is width and cross is height.
    bool row;
    std::pair<AvailableSpace, AvailableSpace> space(AvailableSpace main,
                                                    AvailableSpace cross) const {
        return row ? std::pair{main, cross} : std::pair{cross, main};
    }
    Size size(float main, float cross) const { return row ? Size{main, cross} : Size{cross, main}; }
    float main_of(Size size) const { return row ? size.width : size.height; }
    float cross_of(Size size) const { return row ? size.height : size.width; }
    // Arguments come in main-then-cross order and are reordered into the width pair followed by
    // the height pair.
    Constraints constraints(float min_main, float max_main, float min_cross,
                            float max_cross) const {
        return row ? Constraints{min_main, max_main, min_cross, max_cross}
                   : Constraints{min_cross, max_cross, min_main, max_main};
    }
};

// The cross-axis alignment step; owns the baseline warning.
void resolve_cross_axis_auto_margins(std::vector<FlexItem>& items, const FlexStyle& flex,
                                     float line_cross) {
    // Only baseline-aligned items with a positive baseline count. Items reporting 0 neither set
    // the largest baseline nor get shifted by it. Example: baselines 15 and 25 give 25, so the
    // offsets become 10 and 0.
    std::optional<float> largest_baseline;
    for (const FlexItem& item : items) {
        if (effective_alignment(item, flex.align_items) == AlignSelf::Baseline &&
            item.baseline > 0.0f) {
            largest_baseline = std::max(largest_baseline.value_or(item.baseline), item.baseline);
        }
    }
    // The warning fires only for a container-wide Baseline; items asking for Baseline through
    // `align_self` alone fall back silently.
    if (flex.align_items == AlignItems::Baseline && !largest_baseline) {
        log::warn(
            "[FlexLayout] AlignItems::Baseline row has zero items with baselines; all items will "
            "use start alignment");
    }
    for (FlexItem& item : items) {
        // Negative when the item is taller than the line, so End and Center then move it before
        // the line's start. Example: a 20 item on a 30 line gets End 10 and Center 5.
        const float d = line_cross - item.cross_size;
        switch (effective_alignment(item, flex.align_items)) {
            case AlignSelf::Auto:
            case AlignSelf::Start:
            // Stretched items already match the line after step 9, so they start at 0.
            case AlignSelf::Stretch:
                item.cross_offset = 0.0f;
                break;
            case AlignSelf::End:
                item.cross_offset = d;
                break;
            case AlignSelf::Center:
                item.cross_offset = d * 0.5f;
                break;
            case AlignSelf::Baseline:
                item.cross_offset = largest_baseline && item.baseline > 0.0f
                                        ? *largest_baseline - item.baseline
                                        : 0.0f;
                break;
        }
    }
}

}  // namespace

// Mutates every entry of `items`, and `measure` is called with each item's `order`. A call with
// `place_children` false returns only `size`.
FlexSolution solve_flex(const FlexStyle& style, const Constraints& constraints,
                        bool place_children, std::vector<FlexItem>& items,
                        const FlexMeasure& measure) {
    const Padding& padding = style.padding;
    const float gap = style.gap;
    const JustifyContent justify_content = style.justify_content;
    const AlignItems align_items = style.align_items;
    FlexSolution solution;
    const Constraints& c = constraints;
    const Axes axes{style.is_row()};

    // 1. A measurement whose size the parent already fixed needs no look at the children.
    if (!place_children && c.width_is_tight() && c.height_is_tight()) {
        // The answer is the tight size itself, so `measure` is never called and `child_bounds`
        // stays empty.
        solution.size = Size{c.min_width, c.min_height};
        return solution;
    }

    // 2. Definite container size and inner size per dimension.
    const std::optional<float> def_w = definite_size(c.min_width, c.max_width);
    const std::optional<float> def_h = definite_size(c.min_height, c.max_height);
    const float pad_main = axes.row ? padding.left + padding.right : padding.top + padding.bottom;
    const float pad_cross = axes.row ? padding.top + padding.bottom : padding.left + padding.right;
    const std::optional<float> def_main = axes.row ? def_w : def_h;
    const std::optional<float> def_cross = axes.row ? def_h : def_w;
    // Plain values with flags: the inner size of an indefinite dimension is never read.
    const bool main_definite = def_main.has_value();
    const bool cross_definite = def_cross.has_value();
    // Clamped at 0 when padding exceeds the size. When main is indefinite, `available_main` is
    // therefore 0, so growing, shrinking and compression never run and items keep their
    // hypothetical sizes.
    const float inner_main = main_definite ? std::max(0.0f, *def_main - pad_main) : 0.0f;
    const float inner_cross = cross_definite ? std::max(0.0f, *def_cross - pad_cross) : 0.0f;

    // 3. The items come from the caller, with their baselines when the container is a row.
    auto stretches = [&](const FlexItem& item) {
        return effective_alignment(item, align_items) == AlignSelf::Stretch;
    };

    // 4. First measurement, along the main axis.
    for (FlexItem& item : items) {
        // Only stretched items in a definite cross get the inner cross size offered. All others
        // measure at max-content with an unbounded cross.
        const bool fill_cross = stretches(item) && cross_definite;
        const auto space = axes.space(
            AvailableSpace::max_content(),
            fill_cross ? AvailableSpace::definite(inner_cross) : AvailableSpace::max_content());
        const Constraints constraints =
            axes.constraints(0.0f, MAX_CONTENT, 0.0f, fill_cross ? inner_cross : INF);
        const float measured =
            axes.main_of(measure(item.order, constraints, space));
        item.flex_basis = std::fmax(measured, 0.0f);  // NaN gives 0
        item.inner_flex_basis = item.flex_basis;
        // The item's minimum in the main direction; an unset minimum counts as 0.
        item.min_main = (axes.row ? item.min_width : item.min_height).value_or(0.0f);
        const float hypothetical = std::min(INF, std::max(item.min_main, item.flex_basis));
        // The hypothetical size is the basis raised to the minimum, and never negative.
        item.target_main = std::max(0.0f, hypothetical);
        item.target_cross = 0.0f;
    }

    // 5. and 6. One line; resolve the flexible lengths.
    const std::size_t n = items.size();
    const float available_main = inner_main;
    // There are n-1 gaps between n items. Example: 3 items with gap 5 give 10.
    const float gaps = n >= 2 ? gap * static_cast<float>(n - 1) : 0.0f;
    float sum_targets = 0.0f;
    for (const FlexItem& item : items) sum_targets += item.target_main;
    // Example: 110 inner with targets 10+20+30 and gaps 10 leaves 40 free.
    const float free = available_main - sum_targets - gaps;
    for (FlexItem& item : items) item.main_size = item.target_main;
    // Free space is split by grow weight. Example: 40 free with grows 1 and 3 adds 10 and 30, so
    // those items become 20 and 60. Items with no grow keep their target.
    if (free > 0.0f && std::isfinite(free)) {
        float total_grow = 0.0f;
        for (const FlexItem& item : items) total_grow += item.flex_grow;
        if (total_grow > 0.0f) {
            for (FlexItem& item : items) {
                if (item.flex_grow > 0.0f) {
                    item.main_size = item.target_main + item.flex_grow * free / total_grow;
                }
            }
        } else if (n == 1 && justify_content == JustifyContent::Start) {
            items[0].main_size = items[0].target_main + free;
        }
    } else if (free < 0.0f && main_definite) {
        float total_scaled = 0.0f;
        for (const FlexItem& item : items) total_scaled += item.flex_shrink * item.inner_flex_basis;
        if (total_scaled > 0.0f) {
            for (FlexItem& item : items) {
                // Items with zero or negative shrink keep their target size.
                if (item.flex_shrink <= 0.0f) continue;
                const float shrunk =
                    item.target_main -
                    (item.flex_shrink * item.inner_flex_basis / total_scaled) * std::abs(free);
                item.main_size =
                    std::isnan(shrunk) ? item.min_main : std::max(item.min_main, shrunk);
            }
        }
    }

    // 7. Second measurement, across, with the main size fixed.
    for (FlexItem& item : items) {
        // The main size is now tight (m..m), so the callback answers the cross size for that width
        // or height.
        const float m = item.main_size;
        const bool fill_cross = stretches(item) && cross_definite;
        const Constraints constraints =
            axes.constraints(m, m, 0.0f, fill_cross ? inner_cross : INF);
        const auto space = axes.space(
            AvailableSpace::definite(m),
            fill_cross ? AvailableSpace::definite(inner_cross) : AvailableSpace::max_content());
        const float measured =
            axes.cross_of(measure(item.order, constraints, space));
        // `cross_size` starts as the measurement; step 9 overwrites it for stretched items.
        item.target_cross = measured;
        item.cross_size = measured;
    }

    // 8. The line's cross size.
    float line_cross = 0.0f;
    // A definite positive cross makes the line the container's inner cross, even if items are
    // taller. Otherwise the line is the tallest measured item.
    if (cross_definite && inner_cross > 0.0f && inner_cross < UNBOUNDED_THRESHOLD) {
        line_cross = inner_cross;
    } else {
        for (const FlexItem& item : items) line_cross = std::max(line_cross, item.target_cross);
    }

    // 9. Stretch, also over a larger measurement.
    for (FlexItem& item : items) {
        if (stretches(item)) item.cross_size = std::max(0.0f, line_cross);
    }

    // 10. Overflow compression.
    float sum_main = 0.0f;
    for (const FlexItem& item : items) sum_main += item.main_size;
    // A line that fits up to float rounding does not overflow: the container's size was
    // derived from this very content (padding added, then taken off again), and compressing
    // would raise items smaller than the 8-pixel floor out of the container.
    const float rounding = std::max(0.01f, available_main * 1e-5f);
    // Compression needs the style flag, a real overflow beyond rounding, more than 10 pixels left
    // after gaps, and content to scale.
    if (style.compress_overflow && available_main > 0.0f && sum_main + gaps > available_main + rounding &&
        available_main - gaps > 10.0f && sum_main > 0.0f) {
        // The scale never goes below 0.3. Example: content 100 in 50 gives 0.5; content 200 in 50
        // would give 0.25, which is raised to 0.3.
        const float scale = std::max((available_main - gaps) / sum_main, 0.3f);
        if (scale < 1.0f) {
            for (FlexItem& item : items) {
                if (item.flex_shrink > 0.0f) {
                    // Only shrinkable items scale, and each ends at 8 at least, even one that
                    // shrinking had brought to 0. The sum is then recomputed for positioning.
                    item.main_size = std::max(std::max(0.0f, item.main_size) * scale, 8.0f);
                }
            }
            sum_main = 0.0f;
            for (const FlexItem& item : items) sum_main += item.main_size;
        }
    }

    // 11. Main-axis positions. On an indefinite main axis the content is the available size,
    // so every mode starts at the content edge instead of a negative offset.
    const float free_after = main_definite ? available_main - (sum_main + gaps) : 0.0f;
    float cursor = 0.0f;
    float step = 0.0f;
    switch (justify_content) {
        case JustifyContent::End:
            cursor = free_after;
            break;
        case JustifyContent::Center:
            cursor = free_after * 0.5f;
            break;
        case JustifyContent::SpaceBetween:
            if (n == 1) {
                // A lone item under SpaceBetween is centred.
                cursor = free_after * 0.5f;
            } else if (n >= 2) {
                // Example: two 10 items in 100 leave 80 free; the step is 80 and the positions are
                // 0 and 90.
                step = free_after / static_cast<float>(n - 1);
            }
            break;
        case JustifyContent::SpaceAround:
            if (n > 0) {
                // Half a step before the first item. Example: 80 free over 2 items gives a step of
                // 40 and positions 20 and 70.
                step = free_after / static_cast<float>(n);
                cursor = step * 0.5f;
            }
            break;
        case JustifyContent::SpaceEvenly:
            // Uses n+1 slots, so an empty line divides by 1. Example: 80 free over 2 items gives a
            // step of 80/3.
            step = free_after / static_cast<float>(n + 1);
            cursor = step;
            break;
        // Start and any value outside the enumerators (such as 6) start at 0 with no extra step.
        default:
            break;
    }
    for (std::size_t i = 0; i < n; ++i) {
        items[i].main_position = cursor;
        // A gap follows every item, the last included; the bound in step 13 ignores the trailing
        // one.
        cursor += items[i].main_size + gap;
        const bool last = i + 1 == n;
        // SpaceBetween adds the step only between items; SpaceAround and SpaceEvenly add it after
        // each item.
        if (justify_content == JustifyContent::SpaceBetween
                ? !last
                : (justify_content == JustifyContent::SpaceAround ||
                   justify_content == JustifyContent::SpaceEvenly)) {
            cursor += step;
        }
    }

    // 12. Cross alignment.
    resolve_cross_axis_auto_margins(items, style, line_cross);

    // 13. The container's own size.
    float content_main = 0.0f;
    for (const FlexItem& item : items) {
        // The content extent is the furthest item end, so a trailing gap or step is not counted.
        content_main = std::max(content_main, item.main_position + item.main_size);
    }
    // A definite dimension keeps its size; otherwise padding is added to the content. Example: a
    // column with padding 1,2,3,4 and items 10 and 15 tall, 30 wide gives 29 by 36.
    const float own_main = def_main ? *def_main : pad_main + content_main;
    const float own_cross = def_cross ? *def_cross : pad_cross + line_cross;
    solution.size = axes.size(own_main, own_cross);

    // 14. Children are placed only in the layout pass.
    if (!place_children) return solution;
    solution.child_bounds.reserve(n);
    for (const FlexItem& item : items) {
        // Converts main and cross sizes back to width and height.
        const auto [w, h] = axes.size(item.main_size, item.cross_size);
        // Offsets are relative to the container's origin. Padding's left and top shift every item,
        // while right and bottom only enter the container size.
        if (axes.row) {
            solution.child_bounds.push_back(
                Rect{item.main_position + padding.left, padding.top + item.cross_offset, w, h});
        } else {
            solution.child_bounds.push_back(
                Rect{padding.left + item.cross_offset, padding.top + item.main_position, w, h});
        }
    }
    return solution;
}

}  // namespace zelkor::canvas
