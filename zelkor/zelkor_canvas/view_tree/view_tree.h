#pragma once

// ---- Sections ----
// Store: creating, attaching, mounting, updating and removing views
// Lifecycle: suspend, resume, destroy (checked transitions)
// Queries
// Layout: passes, marks and the measurement maps (bodies in view_tree_layout.cpp)
// Events: dispatch, hit testing, mouse capture, commands (view_tree_events.cpp)
// Focus: focus moves, Tab traversal, focus frames (view_tree_focus.cpp)
// Overlays: floating views and their dismissal (view_tree_overlays.cpp)
// Painting (view_tree_paint.cpp)
// Structural flush (view_tree_structural_flush.cpp)

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_base/slot_map.h"
#include "zelkor/zelkor_canvas/commands/key_code.h"
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"
#include "zelkor/zelkor_canvas/view_tree/event_result.h"
#include "zelkor/zelkor_canvas/view_tree/focus_stack.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"
#include "zelkor/zelkor_reactive/signal.h"

namespace zelkor::canvas {

using TransitionResult = std::expected<void, StateTransitionError>;

// One entry per view made floating; orders the overlays of one layer.
struct FloatingEntry {
    std::uint64_t order = 0;
};

// The themes a tree knows by name and the current one. The tree's own operations never read
// them: views read the view-tree theme through the bridge.
struct ThemeManager {
    std::vector<std::pair<std::string, view_tree::theme::ThemeContext>> themes;
    std::size_t current = 0;
};

// A view's place on screen: origin in window logical pixels, size and the accumulated scale.
struct AbsoluteViewInfo {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float scale = 1.0f;
};

// Called when a press outside every click-dismissable overlay closed at least one of them.
using ClickOutsideCallback = std::shared_ptr<std::function<void()>>;
// Kept in the UI context; replaces the previous callback.
void register_click_outside_dismiss_callback(ClickOutsideCallback callback);
ClickOutsideCallback click_outside_dismiss_callback();

namespace detail {

// A per-view map that is filled during one measurement and emptied when the outermost
// measurement ends: dense lookups, and clearing costs only the entries written.
template <typename V>
class TransientViewMap {
public:
    void insert(ViewId id, V value) {
        if (!map_.contains(id)) keys_.push_back(id);
        map_.insert(id, std::move(value));
    }
    const V* get(ViewId id) const { return map_.get(id); }
    bool empty() const { return keys_.empty(); }
    void clear() {
        for (ViewId id : keys_) map_.remove(id);
        keys_.clear();
    }

private:
    base::SecondaryMap<V, ViewId> map_;
    std::vector<ViewId> keys_;
};

}  // namespace detail

// The single owner of every view description and view state of one window. It hands out
// `ViewId`s, keeps the parent-child structure, the layout results and marks, and the lifecycle
// of each view. Stale or unknown ids are ignored by mutating operations and answer none in
// queries; lifecycle requests answer a `StateTransitionError` instead.
//
// View code runs while the tree is in use (a state's hook receives the tree through its
// context while the tree holds that state), so the state table and the marks live in
// borrow-checked cells: a second mutable borrow stops the program instead of corrupting them.
class ViewTree {
public:
    // A tree without views, knowing the built-in "Test" theme.
    ViewTree();
    ViewTree(const ViewTree&) = delete;
    ViewTree& operator=(const ViewTree&) = delete;
    // The bridge, the frame driver and the structural-effect scope point at the tree, so it
    // stays where it was made.
    ViewTree(ViewTree&&) = delete;
    ViewTree& operator=(ViewTree&&) = delete;
    // Resets the bridge when the bridge points at this tree.
    ~ViewTree();

    // ---- Store ----

    // Creates the view's state and stores both; the view is marked for layout and paint,
    // `Attached` with no parent, and neither attached nor mounted.
    ViewId create_view(std::unique_ptr<View> view);
    // Appends the child to the parent's children. An unknown parent or child changes nothing,
    // and so does a child that is the parent itself or one of its ancestors (that would make a
    // cycle).
    // The child is not detached from an earlier parent: callers detach first.
    void add_child(ViewId parent, ViewId child);
    // As add_child, at min(index, length).
    void insert_child_at(ViewId parent, ViewId child, std::size_t index);
    // Detaches the child from its parent (every occurrence) and marks the parent chain.
    void remove_child(ViewId child);
    ViewId create_child_view(ViewId parent, std::unique_ptr<View> view);
    ViewId create_child_view_at(ViewId parent, std::unique_ptr<View> view, std::size_t index);
    ViewId create_child_view_with_bounds(ViewId parent, std::unique_ptr<View> view, Rect bounds);
    // Runs the mount hooks of the view and its subtree, pre-order. The first view ever mounted
    // becomes the root.
    void mount(ViewId id);
    void mount_all();
    void update_view(ViewId id);
    // Removes the view and its subtree at once: each view's `on_unmount` runs, its lifecycle
    // becomes `Destroyed`, and nothing in the tree (floating list, hover, press, capture,
    // focus, command target, focus frames) names it afterwards.
    void remove_view_subtree(ViewId id);
    // Stores explicit bounds and tight constraints of their size (into the measurement maps
    // while a measurement runs). Nothing checks that the view exists; nothing is marked.
    void set_view_bounds(ViewId id, Rect bounds);

    // ---- Lifecycle ----

    TransitionResult suspend_view(ViewId id);
    TransitionResult resume_view(ViewId id);
    TransitionResult destroy_view(ViewId id);

    // ---- Queries ----

    bool contains(ViewId id) const { return views_.contains(id); }
    const View* get_view(ViewId id) const;
    std::optional<Rect> get_bounds(ViewId id) const;
    std::optional<Constraints> get_constraints(ViewId id) const;
    std::optional<ViewId> root() const { return root_; }
    void set_root(std::optional<ViewId> root) { root_ = root; }
    // The child list; empty for an unknown id.
    const std::vector<ViewId>& children(ViewId id) const;
    std::optional<ViewId> parent(ViewId id) const;
    const ViewLifecycleState* lifecycle(ViewId id) const;
    bool is_suspended(ViewId id) const;
    bool has_state(ViewId id) const;
    // Lends the view's state for one call (taken out of the table, so f may use the tree);
    // false when the view has no state.
    bool with_view_state(ViewId id, const std::function<void(ViewState&, ViewContext&)>& f) {
        return with_state_lent(id, f);
    }
    std::size_t view_count() const { return views_.size(); }
    Size viewport_size() const { return viewport_size_; }
    unsigned measure_depth() const { return measure_depth_; }
    const ThemeManager& theme_manager() const { return theme_manager_; }
    // A handle to the tree's theme signal (a copy of the current theme).
    const reactive::RwSignal<view_tree::theme::ThemeContext>& theme() const { return theme_; }

    // ---- Layout ----

    // Lays the tree out for a window of this logical size; returns at once when nothing is
    // marked, the size is unchanged and no layout was forced.
    void compute_layout(float width, float height);
    void compute_layout_recursive(ViewId id, float available_width, float available_height);
    // The content's preferred size, rounded up; none without a root or a usable size.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> measure_intrinsic_size();
    void mark_needs_layout(ViewId id);
    void mark_subtree_needs_layout(ViewId id);
    void mark_all_needs_layout();
    bool any_needs_layout() const;
    bool needs_layout(ViewId id) const;
    void set_force_layout(bool force) { force_layout_ = force; }
    bool force_layout() const { return force_layout_; }
    // The view's layout algorithm, created from its description on first use and kept.
    // Null when the view has none (or is unknown).
    LayoutAlgorithm* layout_algorithm_for(ViewId id);

    // ---- Paint marks ----

    void mark_needs_paint(ViewId id);
    void mark_all_needs_paint();
    bool needs_paint(ViewId id) const;

    // ---- Events ----

    // Routes keys to the focus (bubbling), mouse events to the view under their position and
    // everything else to the root; Tab, Enter and Escape get their special handling first.
    void dispatch_event(const ViewEvent& event);
    // The one view's answer; NotHandled also when there is no such view or its event
    // configuration filters the event out. The event does not bubble.
    EventResult dispatch_event_to_view(ViewId id, const ViewEvent& event);
    // Both answer for the move, press or release event given to the view under the pointer (or
    // the capturing view); they do not bubble. They hit-test the last layout and never lay the
    // tree out themselves. A press or release is hit-tested at its own position, which also
    // becomes the tree's mouse position: a touch tap arrives with no move before it.
    EventResult handle_mouse_move(float x, float y);
    EventResult handle_mouse_input(bool pressed, MouseButton button, float x, float y, bool shift,
                                   bool ctrl, bool alt, bool cmd);
    // Overlays first (topmost first), then the main tree.
    std::optional<ViewId> hit_test(float x, float y) const;
    std::optional<AbsoluteViewInfo> get_absolute_view_info(ViewId id) const;
    void capture_mouse(ViewId id) { mouse_capture_ = id; }
    void release_mouse() { mouse_capture_.reset(); }
    // Offers the command to the focus frames' views, then to the command target.
    EventResult dispatch_command(CommandId id);
    void set_mouse_transparent(ViewId id, bool transparent);
    bool is_mouse_transparent(ViewId id) const;

    // A pointer shape for the window, kept until the platform takes it after the next pointer
    // move; a later request replaces an earlier one. The tree asks for the shape of the view
    // under the pointer (`View::cursor`) whenever the pointer enters another shape; a state
    // may ask for one of its own through its context.
    void request_cursor(CursorShape shape) { pending_cursor_ = shape; }
    std::optional<CursorShape> take_cursor_request() { return std::exchange(pending_cursor_, {}); }

    std::optional<ViewId> hovered() const { return hovered_; }
    std::optional<ViewId> pressed() const { return pressed_; }
    std::optional<ViewId> mouse_capture() const { return mouse_capture_; }
    Point mouse_position() const { return mouse_position_; }

    // ---- Focus ----

    // Whether the focus changed.
    bool set_focus(std::optional<ViewId> target);
    void focus_next();
    void focus_previous();
    // The tab stops of the active frame's subtree (or the whole tree), pre-order.
    std::vector<ViewId> collect_focusable_views() const;
    std::uint64_t push_focus_frame(ViewId anchor, ViewId target, FocusFrameConfig config);
    bool pop_focus_frame(ViewId anchor);
    std::optional<std::pair<ViewId, FocusFrameConfig>> find_ancestor_with_frame_config(
        ViewId id) const;
    std::optional<ViewId> focused() const { return focused_; }
    std::optional<ViewId> command_target() const { return command_target_; }
    // A copy of the focus stack.
    FocusStack focus_stack() const { return focus_stack_.get(); }

    // The view the keyboard belongs to when nothing else claims it (a game's board, a
    // document). While no focus frame is active (a modal dialog keeps its keys to itself):
    // it takes the focus whenever nothing holds it (`settle_focus`); it stands in as the edit
    // commands' provider for a focused view that provides none, so an Edit menu shows what it
    // can do while a button or an open menu has the focus; and the commands the command
    // target leaves unhandled reach it. While, in addition, the focus lies outside the
    // floating overlays (an open menu keeps its keys), the key presses and characters that
    // the focused view and its ancestors leave unused are offered to it. Only stored: mount
    // hooks set it while the state table is in use.
    void set_home_view(std::optional<ViewId> id) { home_view_ = id; }
    std::optional<ViewId> home_view() const { return home_view_; }
    // The window's menu bar: an Alt key press that neither the focus path nor the home view
    // used goes to it (under the home view's conditions), so its access keys work wherever
    // the focus sits.
    void set_menu_bar(std::optional<ViewId> id) { menu_bar_ = id; }
    std::optional<ViewId> menu_bar() const { return menu_bar_; }
    // Gives the home view the focus when nothing holds it and no focus frame is active;
    // whether the focus moved. The frame driver calls it after every structural flush, so the
    // focus comes back once a menu or a dialog has closed.
    bool settle_focus();

    // ---- Overlays ----

    TransitionResult set_floating(ViewId id, Layer layer, std::optional<ViewId> anchor,
                                  std::uint8_t dismiss);
    ViewId create_overlay_view_with_anchor(std::unique_ptr<View> view, Layer layer,
                                           std::optional<ViewId> anchor, std::uint8_t dismiss);
    // Layer 100, no anchor, dismissed by a click outside and by Escape.
    ViewId create_overlay_view(std::unique_ptr<View> view);
    // Layers ascending, creation order within a layer: the last is the topmost.
    std::vector<std::pair<ViewId, Layer>> get_floating_views() const;
    std::vector<std::pair<ViewId, Layer>> get_visible_floating_views() const;
    // Newest first.
    std::vector<ViewId> get_escape_dismissable_overlays() const;
    // The overlays a press on `hit` closes, and whether it landed inside one (or its anchor).
    std::pair<std::vector<ViewId>, bool> dismiss_floating_on_click_outside(
        std::optional<ViewId> hit) const;
    // The overlay that holds `view` (or `view` itself when it is one) and, in order, what it
    // is anchored at, following anchors that lie in other overlays.
    std::vector<ViewId> overlay_anchor_chain(ViewId view) const;

    // ---- Painting ----

    // Records the main tree, then the overlays layer by layer, separated by layer boundaries.
    void paint(ImmediateRenderer& renderer, gpu::Device* device, const gpu::Queue* queue,
               std::uint32_t surface_width, std::uint32_t surface_height);
    void paint_recursive_with_absolute(ViewId id, ImmediateRenderer& renderer, gpu::Device* device,
                                       const gpu::Queue* queue, Point parent_origin,
                                       std::uint32_t surface_width, std::uint32_t surface_height);

    // ---- Structural flush ----

    // Runs the pending structural effects with this tree open to direct change, and the tree
    // changes deferred meanwhile; returns how many effects ran. When any ran, the next layout
    // pass is forced.
    std::size_t flush_structural_effects_scoped();

private:
    friend class LayoutContext;

    using States = base::SecondaryMap<std::unique_ptr<ViewState>, ViewId>;
    using Marks = base::SecondaryMap<bool, ViewId>;

    void attach(ViewId parent, ViewId child, std::optional<std::size_t> index);
    bool is_self_or_ancestor(ViewId candidate, ViewId of) const;
    void mark_ancestors(Marks& marks, ViewId id);
    void mount_suspending_effect(ViewId id);
    // Calls f(state, ctx) with the state lent out of the borrowed state table; false when the
    // view has no state.
    template <typename F>
    bool with_state(ViewId id, F&& f);
    // The state taken out of the table for the call, so that f may use the tree freely; a
    // state stored under the same id meanwhile is dropped when this one goes back.
    template <typename F>
    bool with_state_lent(ViewId id, F&& f);
    // Clears every reference the tree keeps to a view that is going away.
    void forget_view(ViewId id);
    void remove_view_subtree_inner(ViewId id);
    std::optional<ViewId> hit_test_recursive(ViewId id, float x, float y, Point offset,
                                             float scale) const;
    // The shape of the nearest view at or above `hit` that has one; the arrow without.
    CursorShape cursor_over(std::optional<ViewId> hit) const;
    void follow_pointer_shape(std::optional<ViewId> hit);
    void destroy_overlays(const std::vector<ViewId>& overlays);
    void send_focus_event(std::optional<ViewId> id, const ViewEvent& event);
    // Leaves nothing focused and no command target, as clearing the focus does, without a Blur.
    void abandon_focus();
    // The target's provider, else the home view's (see `set_home_view`), else none.
    void update_command_provider(std::optional<ViewId> target);
    bool register_provider_of(ViewId id);
    bool focus_frame_active() const { return focus_stack_.borrow()->active_frame() != nullptr; }
    // The view or one of its ancestors is a floating overlay.
    bool in_floating_overlay(ViewId id) const;
    // A key press or character that the focus path in `offered` left unused goes to the home
    // view, then (Alt presses) to the menu bar.
    void offer_unused_key(const ViewEvent& event, const std::vector<ViewId>& offered);
    void paint_view(ViewId id, ImmediateRenderer& renderer, gpu::Device* device,
                    const gpu::Queue* queue, Point parent_origin, std::uint32_t surface_width,
                    std::uint32_t surface_height,
                    const view_tree::theme::ThemeContext* shared_theme);
    Size measure_child(ViewId child, Constraints constraints,
                       std::pair<AvailableSpace, AvailableSpace> space);
    std::unique_ptr<LayoutAlgorithm> take_layout_algorithm(ViewId id);
    void write_child_layout(ViewId child, Constraints constraints, Rect bounds);

    base::SlotMap<std::unique_ptr<View>, ViewId> views_;
    base::SharedCell<States> states_;
    base::SecondaryMap<std::vector<ViewId>, ViewId> children_;
    base::SecondaryMap<ViewId, ViewId> parents_;
    base::SecondaryMap<Rect, ViewId> bounds_;
    base::SecondaryMap<Constraints, ViewId> constraints_;
    base::SecondaryMap<Size, ViewId> last_layout_size_;
    detail::TransientViewMap<Rect> measurement_bounds_;
    detail::TransientViewMap<Constraints> measurement_constraints_;
    base::SecondaryMap<std::vector<MeasurementCacheEntry>, ViewId> measurement_cache_;
    std::vector<ViewId> measurement_cache_keys_;  // the views with entries this pass
    base::SecondaryMap<std::unique_ptr<LayoutAlgorithm>, ViewId> layout_algorithms_;
    base::SecondaryMap<ViewLifecycleState, ViewId> lifecycle_;
    base::SecondaryMap<bool, ViewId> mouse_transparent_;
    std::unordered_map<ViewId, FloatingEntry> floating_;
    std::uint64_t next_floating_order_ = 0;
    base::SharedCell<Marks> needs_layout_;
    base::SharedCell<Marks> needs_paint_;
    std::optional<ViewId> root_;
    std::optional<ViewId> hovered_;
    std::optional<ViewId> mouse_capture_;
    std::optional<ViewId> pressed_;
    Point mouse_position_;
    std::optional<CursorShape> pending_cursor_;
    // The shape last asked for by following the pointer.
    CursorShape pointer_shape_ = CursorShape::Default;
    std::optional<ViewId> focused_;
    std::optional<ViewId> command_target_;
    std::optional<ViewId> home_view_;
    std::optional<ViewId> menu_bar_;
    base::SharedCell<FocusStack> focus_stack_;
    Size viewport_size_;
    unsigned measure_depth_ = 0;
    bool force_layout_ = false;
    ThemeManager theme_manager_;
    reactive::RwSignal<view_tree::theme::ThemeContext> theme_;
};

// The state table stays borrowed while f runs: a hook that reaches a view state again through
// the tree stops the program instead of mutating the table under its own feet.
template <typename F>
bool ViewTree::with_state(ViewId id, F&& f) {
    auto states = states_.borrow_mut();
    std::unique_ptr<ViewState>* state = states->get(id);
    if (!state || !*state) return false;
    ViewContext ctx{id, *this};
    f(**state, ctx);
    return true;
}

template <typename F>
bool ViewTree::with_state_lent(ViewId id, F&& f) {
    std::unique_ptr<ViewState> state;
    {
        auto states = states_.borrow_mut();
        std::unique_ptr<ViewState>* slot = states->get(id);
        if (!slot || !*slot) return false;
        state = std::move(*slot);
    }
    ViewContext ctx{id, *this};
    struct PutBack {
        ViewTree& tree;
        ViewId id;
        std::unique_ptr<ViewState>& state;
        ~PutBack() {
            // The view may have been removed while its state was out: the state goes with it.
            if (!tree.views_.contains(id)) return;
            auto states = tree.states_.borrow_mut();
            if (std::unique_ptr<ViewState>* slot = states->get(id)) {
                *slot = std::move(state);
            } else {
                states->insert(id, std::move(state));
            }
        }
    } put_back{*this, id, state};
    f(*state, ctx);
    return true;
}

}  // namespace zelkor::canvas
