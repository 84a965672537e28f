// The layout engine: the tree's layout passes and marks, and the operations of LayoutContext.

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas {

namespace {

// Compares the four limits by bit pattern rather than with ==, so a NaN matches a NaN with the
// same bits while 0.0 and -0.0 differ; the measurement cache lookup in measure_child relies on
// this.
bool same_bits(const Constraints& a, const Constraints& b) {
    return std::bit_cast<std::uint32_t>(a.min_width) == std::bit_cast<std::uint32_t>(b.min_width) &&
           std::bit_cast<std::uint32_t>(a.max_width) == std::bit_cast<std::uint32_t>(b.max_width) &&
           std::bit_cast<std::uint32_t>(a.min_height) ==
               std::bit_cast<std::uint32_t>(b.min_height) &&
           std::bit_cast<std::uint32_t>(a.max_height) == std::bit_cast<std::uint32_t>(b.max_height);
}

// Leaves the layout phase even when an algorithm unwinds.
struct LayoutPhaseScope {
    explicit LayoutPhaseScope(ViewId id) {
        set_current_view(id);
        set_in_layout_phase(true);
    }
    ~LayoutPhaseScope() {
        set_in_layout_phase(false);
        set_current_view(std::nullopt);
    }
    // Copying is deleted so the destructor, which resets the phase and the current view, runs
    // exactly once per scope.
    LayoutPhaseScope(const LayoutPhaseScope&) = delete;
    LayoutPhaseScope& operator=(const LayoutPhaseScope&) = delete;
};

// Converts a float to u32 without undefined behaviour: zero, negatives and NaN give 0, and
// anything above 4294967040 (the largest float below 2^32) saturates to 4294967295. For example,
// 5e9 gives 4294967295 and 2.7 truncates to 2.
std::uint32_t saturate_u32(float value) {
    if (!(value > 0.0f)) return 0;  // negative and NaN
    if (value > 4294967040.0f) return 4294967295u;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

// ---- Marks ----

void ViewTree::mark_ancestors(Marks& marks, ViewId id) {
    // Attaching refuses cycles, so the walk up always ends.
    std::optional<ViewId> at = id;
    // Marks the view itself, then each parent up to the root, where parent() yields nothing.
    while (at) {
        marks.insert(*at, true);
        at = parent(*at);
    }
}

// Marking every ancestor lets the pass from the root reach this view, since
// compute_layout_recursive skips an unmarked view whose size has not changed.
void ViewTree::mark_needs_layout(ViewId id) {
    if (id.is_null()) return;  // see set_view_bounds
    mark_ancestors(*needs_layout_.borrow_mut(), id);
}

void ViewTree::mark_subtree_needs_layout(ViewId id) {
    if (id.is_null()) return;  // see set_view_bounds
    auto marks = needs_layout_.borrow_mut();
    std::vector<ViewId> stack{id};
    while (!stack.empty()) {
        const ViewId at = stack.back();
        stack.pop_back();
        marks->insert(at, true);
        const std::vector<ViewId>& kids = children(at);
        // Children are pushed in reverse so they pop in order, giving a depth-first walk; the
        // borrow stays held for the whole subtree and the ancestor walk.
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    mark_ancestors(*marks, id);
}

void ViewTree::mark_all_needs_layout() {
    auto marks = needs_layout_.borrow_mut();
    states_.borrow()->for_each([&](ViewId id, const std::unique_ptr<ViewState>& state) {
        // Marks only views that have a live state and are still present in views_.
        if (state && views_.contains(id)) marks->insert(id, true);
    });
}

bool ViewTree::any_needs_layout() const {
    // Marks left behind by destroyed views stay in the table until their slot is reused; they
    // must not keep every later frame laying the tree out.
    bool any = false;
    // Scans every entry without stopping early and counts a true mark only for a view that still
    // exists.
    needs_layout_.borrow()->for_each(
        [&](ViewId id, bool marked) { any = any || (marked && views_.contains(id)); });
    return any;
}

bool ViewTree::needs_layout(ViewId id) const {
    // A leftover mark for a removed view reads as not needing layout.
    if (!views_.contains(id)) return false;
    const bool* mark = needs_layout_.borrow()->get(id);
    return mark && *mark;
}

// ---- Algorithms kept per view ----

std::unique_ptr<LayoutAlgorithm> ViewTree::take_layout_algorithm(ViewId id) {
    // Moves the kept algorithm out and leaves an empty slot; otherwise asks the view for a new
    // one. Callers put it back afterwards (see compute_layout_recursive and measure_child).
    if (std::unique_ptr<LayoutAlgorithm>* kept = layout_algorithms_.get(id); kept && *kept) {
        return std::move(*kept);
    }
    const View* view = get_view(id);
    return view ? view->layout_algorithm() : nullptr;
}

// Returns a non-owning pointer; on first use it creates the view's algorithm and stores it, so
// later calls return the same object until its slot is replaced.
LayoutAlgorithm* ViewTree::layout_algorithm_for(ViewId id) {
    if (std::unique_ptr<LayoutAlgorithm>* kept = layout_algorithms_.get(id); kept && *kept) {
        return kept->get();
    }
    const View* view = get_view(id);
    if (!view) return nullptr;
    std::unique_ptr<LayoutAlgorithm> made = view->layout_algorithm();
    if (!made) return nullptr;
    return layout_algorithms_.insert(id, std::move(made)).get();
}

void ViewTree::write_child_layout(ViewId child, Constraints constraints, Rect bounds) {
    // While any measurement is in progress, writes go to the scratch maps so a trial measurement
    // never overwrites the committed layout.
    if (measure_depth_ > 0) {
        measurement_constraints_.insert(child, constraints);
        measurement_bounds_.insert(child, bounds);
    } else {
        constraints_.insert(child, constraints);
        bounds_.insert(child, bounds);
    }
}

// ---- Passes ----

void ViewTree::compute_layout(float width, float height) {
    // Skips the pass only when the width and height are both unchanged, nothing is marked and no
    // forced layout is pending; the new viewport size is stored either way.
    if (width == viewport_size_.width) {
        const float old_height = viewport_size_.height;
        viewport_size_ = {width, height};
        if (!any_needs_layout() && height == old_height && !force_layout_) return;
    } else {
        viewport_size_ = {width, height};
    }

    // Emptied, not dropped: the lists keep their storage for the next pass.
    for (ViewId id : measurement_cache_keys_) {
        // The measurement cache is valid for a single pass only.
        if (auto* entries = measurement_cache_.get(id)) entries->clear();
    }
    measurement_cache_keys_.clear();

    // The main tree is laid out first, then each visible overlay, each given the full viewport as
    // its available size.
    if (root_) compute_layout_recursive(*root_, width, height);

    std::vector<ViewId> overlays;
    for (const auto& [id, entry] : floating_) {
        const ViewLifecycleState* life = lifecycle_.get(id);
        const auto* floating = life ? life->get<ViewLifecycleState::Floating>() : nullptr;
        if (floating && floating->visible == 1) overlays.push_back(id);
    }
    for (ViewId id : overlays) compute_layout_recursive(id, width, height);

    // Cleared only after all passes, so every recursive call in this pass sees the forced flag.
    force_layout_ = false;
}

void ViewTree::compute_layout_recursive(ViewId id, float aw, float ah) {
    // A suspended view is skipped together with its whole subtree.
    if (id.is_null() || is_suspended(id)) return;  // the null id: see set_view_bounds

    if (!force_layout_) {
        const bool* mark = needs_layout_.borrow()->get(id);
        const Size* last = last_layout_size_.get(id);
        // Skips only a view that has an explicit false mark and the same size within half a pixel:
        // a last size of 200x100 with 200.3x100 now is skipped, while 201x100 is laid out again. A
        // view that has never been marked is always laid out.
        if (mark && !*mark && last && std::abs(last->width - aw) < 0.5f &&
            std::abs(last->height - ah) < 0.5f) {
            return;
        }
    }
    last_layout_size_.insert(id, {aw, ah});

    const View* view = get_view(id);
    const std::string type_name = view ? std::string(view->type_name()) : "Unknown";
    const float intrinsic_w = view ? view->intrinsic_width().get() : 0.0f;
    const float intrinsic_h = view ? view->intrinsic_height().get() : 0.0f;

    // Provisional size: what a view without an algorithm keeps. An unbounded maximum (the
    // marker included) is no size at all, so it falls through to the intrinsic size.
    const std::optional<Constraints> stored = get_constraints(id);
    // Without stored constraints the provisional size is the available size.
    float w = aw;
    float h = ah;
    if (stored) {
        auto pick = [](float max, float intrinsic, float available) {
            if (!is_unbounded(max)) return max;
            if (std::isfinite(intrinsic) && intrinsic > 0.0f) return intrinsic;
            // For example, an unbounded max_width with intrinsic width 0 and 300 available gives
            // 100.
            return std::min(available, 100.0f);
        };
        w = pick(stored->max_width, intrinsic_w, aw);
        h = pick(stored->max_height, intrinsic_h, ah);
    }
    const Rect* old = bounds_.get(id);
    // The position is kept from the previous bounds; the parent's algorithm places the view
    // through set_child_bounds.
    bounds_.insert(id, Rect{old ? old->x : 0.0f, old ? old->y : 0.0f, w, h});
    // Cleared before the algorithm runs, so a mark that the algorithm itself raises survives to
    // the next pass.
    needs_layout_.borrow_mut()->insert(id, false);

    std::unique_ptr<LayoutAlgorithm> algorithm = take_layout_algorithm(id);
    // A view without an algorithm is fine as a leaf, but a view with children and no algorithm is
    // reported through base::stop.
    if (!algorithm) {
        const std::vector<ViewId>& kids = children(id);
        if (!kids.empty()) {
            std::string list;
            for (ViewId child : kids) list += (list.empty() ? "" : ", ") + debug(child);
            base::stop(fmt::format(
                "[LAYOUT ERROR] View {} ({}) has {} children but no layout_algorithm()!\n"
                "Container views MUST implement layout_algorithm() to position children.\n"
                "Options:\n"
                "- Use FillLayout for single-child containers that fill available space\n"
                "- Use FlexLayout for multi-child containers with flex positioning\n"
                "- Use ContentSizedLayout for containers that size to content\n"
                "Children: [{}]",
                id, type_name, kids.size(), list));
        }
        return;
    }

    // Stored constraints win; otherwise the view is bounded by the provisional size. The last
    // argument is true here and false in measure_child.
    LayoutContext ctx(
        *this, id, stored.value_or(Constraints{0.0f, w, 0.0f, h}),
        stored ? AvailableSpace::from_max(stored->max_width) : AvailableSpace::definite(w),
        stored ? AvailableSpace::from_max(stored->max_height) : AvailableSpace::definite(h), true);
    {
        LayoutPhaseScope phase(id);
        // Dependencies of the previous layout go; this run records the current ones.
        layout_registry().borrow_mut()->remove_view(id);
        algorithm->compute_layout(ctx);
    }
    // The taken algorithm is put back so its state persists to the next pass.
    layout_algorithms_.insert(id, std::move(algorithm));

    // A copy: the recursion may change the tree's maps.
    const std::vector<ViewId> kids = children(id);
    for (ViewId child : kids) {
        const Rect* child_bounds = bounds_.get(child);
        // Children the algorithm did not give bounds to are not recursed into.
        if (!child_bounds) continue;
        const Constraints* c = constraints_.get(child);
        // A child is offered its bounded max constraint, or else the size its parent gave it.
        const float cw =
            c && c->max_width < UNBOUNDED_THRESHOLD ? c->max_width : child_bounds->width;
        const float ch =
            c && c->max_height < UNBOUNDED_THRESHOLD ? c->max_height : child_bounds->height;
        compute_layout_recursive(child, cw, ch);
    }
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> ViewTree::measure_intrinsic_size() {
    if (!root_) return std::nullopt;
    // MAX_CONTENT on both axes asks the root for its content size. The 1920x1080 pass also becomes
    // the stored viewport size.
    constraints_.insert(*root_, Constraints{0.0f, MAX_CONTENT, 0.0f, MAX_CONTENT});
    mark_needs_layout(*root_);
    compute_layout(1920.0f, 1080.0f);

    const Rect* measured = bounds_.get(*root_);
    if (!measured) {
        log::warn("[Intrinsic Sizing] No computed layout for root after intrinsic measurement");
        // Every exit clears all stored constraints, not just the root's.
        constraints_.clear();
        return std::nullopt;
    }
    // A size at or beyond the threshold means the MAX_CONTENT marker leaked into a result.
    if (measured->width >= UNBOUNDED_THRESHOLD || measured->height >= UNBOUNDED_THRESHOLD) {
        log::error(
            "[Intrinsic Sizing] BUG: Layout returned MAX_CONTENT marker as size: {:.1f}x{:.1f}. "
            "This means a layout algorithm didn't properly handle MAX_CONTENT constraints. Marker "
            "value is {:.1f}",
            measured->width, measured->height, MAX_CONTENT);
        constraints_.clear();
        return std::nullopt;
    }
    const Rect size = *measured;
    constraints_.clear();
    // Rounded up so the content fits: 100.2 x 50.0 becomes 101 x 50.
    return std::pair{saturate_u32(std::ceil(size.width)), saturate_u32(std::ceil(size.height))};
}

Size ViewTree::measure_child(ViewId child, Constraints constraints,
                             std::pair<AvailableSpace, AvailableSpace> space) {
    // A hit needs bit-identical constraints and matching available space on both axes.
    if (const auto* entries = measurement_cache_.get(child)) {
        for (const MeasurementCacheEntry& e : *entries) {
            if (same_bits(e.constraints, constraints) && e.available_width.matches(space.first) &&
                e.available_height.matches(space.second)) {
                return e.size;
            }
        }
    }

    const View* view = get_view(child);
    const float iw = view ? view->intrinsic_width().get() : 0.0f;
    const float ih = view ? view->intrinsic_height().get() : 0.0f;

    if (std::unique_ptr<LayoutAlgorithm> algorithm = take_layout_algorithm(child)) {
        Constraints nested = constraints;
        // A positive intrinsic size pins that axis for the algorithm, yet the cache entry is keyed
        // by the caller's original constraints.
        if (iw > 0.0f) nested.min_width = nested.max_width = iw;
        if (ih > 0.0f) nested.min_height = nested.max_height = ih;

        // The depth counter routes all writes to the scratch maps; nested measurements raise it
        // further.
        ++measure_depth_;
        LayoutContext ctx(*this, child, nested, space.first, space.second, false);
        algorithm->compute_layout(ctx);

        std::optional<Rect> measured;
        // Reads the scratch bounds if any scratch write happened during measurement; otherwise it
        // falls back to the committed bounds.
        if (!measurement_bounds_.empty()) {
            if (const Rect* r = measurement_bounds_.get(child)) measured = *r;
        } else if (const Rect* r = bounds_.get(child)) {
            measured = *r;
        }
        // The scratch maps are emptied only when the outermost measurement finishes, so nested
        // measurements can still read them.
        if (--measure_depth_ == 0) {
            measurement_bounds_.clear();
            measurement_constraints_.clear();
        }
        layout_algorithms_.insert(child, std::move(algorithm));

        if (measured) {
            const Size size = measured->size();
            auto& entries = measurement_cache_.entry(child);
            // The first entry for a child records its key so compute_layout can empty that list on
            // the next pass.
            if (entries.empty()) measurement_cache_keys_.push_back(child);
            entries.push_back(MeasurementCacheEntry{space.first, space.second, constraints, size});
            return size;
        }
    }

    // Reached when there is no algorithm or the algorithm set no bounds: the intrinsic size is
    // clamped by clamp_into.
    return {clamp_into(iw, constraints.min_width, constraints.max_width),
            clamp_into(ih, constraints.min_height, constraints.max_height)};
}

// ---- LayoutContext ----

Size LayoutContext::measure_child_with_space(ViewId child, Constraints child_constraints,
                                             std::pair<AvailableSpace, AvailableSpace> space) {
    return tree.measure_child(child, child_constraints, space);
}

void LayoutContext::set_size(float width, float height) {
    base::check(!std::isnan(constraints.min_width) && !std::isnan(constraints.min_height),
                "set_size: a constraint minimum is NaN");
    // A NaN maximum counts as the minimum, and a maximum below the minimum is raised to it, so
    // std::clamp always gets lo <= hi. For example, min 50, max 30 and width 80 give 50.
    auto upper = [](float min, float max) { return std::isnan(max) ? min : std::max(min, max); };
    const float w = std::clamp(width, constraints.min_width,
                               upper(constraints.min_width, constraints.max_width));
    const float h = std::clamp(height, constraints.min_height,
                               upper(constraints.min_height, constraints.max_height));
    // The position comes from the scratch bounds during measurement, otherwise from the committed
    // bounds, and defaults to 0,0.
    const Rect* from = nullptr;
    if (tree.measure_depth_ > 0) from = tree.measurement_bounds_.get(view_id);
    if (!from) from = tree.bounds_.get(view_id);
    const Rect rect{from ? from->x : 0.0f, from ? from->y : 0.0f, w, h};
    if (tree.measure_depth_ > 0) {
        tree.measurement_bounds_.insert(view_id, rect);
    } else {
        tree.bounds_.insert(view_id, rect);
    }
}

std::vector<ViewId> LayoutContext::visible_children() const {
    std::vector<ViewId> out;
    for (ViewId child : tree.children(view_id)) {
        // Suspended children are left out, matching what compute_layout_recursive and paint_view
        // skip.
        if (!tree.is_suspended(child)) out.push_back(child);
    }
    return out;
}

void LayoutContext::set_child_constraints(ViewId child, Constraints child_constraints) {
    // Routed like write_child_layout: scratch maps while measuring, committed ones otherwise.
    if (tree.measure_depth_ > 0) {
        tree.measurement_constraints_.insert(child, child_constraints);
    } else {
        tree.constraints_.insert(child, child_constraints);
    }
}

void LayoutContext::set_child_bounds(ViewId child, Rect bounds) {
    // Same routing: bounds set during measurement never reach the committed layout.
    if (tree.measure_depth_ > 0) {
        tree.measurement_bounds_.insert(child, bounds);
    } else {
        tree.bounds_.insert(child, bounds);
    }
}

}  // namespace zelkor::canvas
