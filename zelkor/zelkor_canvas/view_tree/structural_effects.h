#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>
#include <variant>

#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// Tree changes asked for from effect bodies. While a tree flushes its structural effects it
// opens the tree context of its UI context; a change asked for while that context is free runs
// at once, through the context, and every other change (outside any flush, or from code that a
// running tree operation called back) is queued and runs after the next reactive structural flush.
// Queued changes answer the null id (or 0, or false) and are counted against the transaction
// of the work that asked for them until they have run.
namespace zelkor::canvas {

class ViewTree;

// ---- Context ----

// The tree that is flushing, lent to effect bodies. It carries no transaction: that is the
// reactive runtime's effect context.
struct TreeContextInner {
    ViewTree* tree = nullptr;
};

// Opens the tree context for its lifetime. Only the outermost scoped flush creates one; the
// context is emptied again when it goes, also while an exception unwinds.
class ContextGuard {
public:
    explicit ContextGuard(ViewTree& tree);
    ~ContextGuard();
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;
};

// Whether the context is set on this thread (free or busy).
bool tree_context_is_set();
// Whether a tree operation currently holds the context exclusively.
bool tree_context_is_busy();

// True when the context is set and not held exclusively: a change made now runs at once.
bool can_execute_immediately();

// ---- Transactions ----

// The transaction of the running work: the reactive runtime's effect context.
std::optional<std::uint64_t> get_current_txn_context();

// Counts one pending structural item against the transaction, when one is given.
void increment_txn_pending(std::optional<std::uint64_t> txn);

// ---- Deferred commands ----

struct StructuralCommand {
    struct CreateOverlay {
        std::unique_ptr<View> view;
        std::uint8_t dismiss = DISMISS_BOTH;
    };
    struct CreateAnchoredOverlay {
        std::unique_ptr<View> view;
        ViewId anchor;
        std::uint8_t dismiss = DISMISS_BOTH;
        Layer layer = Layer::Overlay;
    };
    struct CreateOverlayOnLayer {
        std::unique_ptr<View> view;
        Layer layer = Layer::Overlay;
        std::uint8_t dismiss = DISMISS_BOTH;
    };
    struct CreateChild {
        std::unique_ptr<View> view;
        ViewId parent;
    };
    struct CreateChildWithBounds {
        std::unique_ptr<View> view;
        ViewId parent;
        Rect bounds;
    };
    struct CreateChildAt {
        std::unique_ptr<View> view;
        ViewId parent;
        std::size_t index = 0;
    };
    struct DestroyView {
        ViewId id;
    };
    struct SuspendView {
        ViewId id;
    };
    struct ResumeView {
        ViewId id;
    };
    struct SetViewBounds {
        ViewId id;
        Rect bounds;
    };
    struct SetFocus {
        ViewId id;
    };
    struct PushFocusFrame {
        ViewId anchor;
        ViewId target;
        FocusFrameConfig config;
    };
    struct PopFocusFrame {
        ViewId anchor;
    };
    struct SetMouseTransparent {
        ViewId id;
        bool transparent = true;
    };

    std::variant<CreateOverlay, CreateAnchoredOverlay, CreateOverlayOnLayer, CreateChild,
                 CreateChildWithBounds, CreateChildAt, DestroyView, SuspendView, ResumeView,
                 SetViewBounds, SetFocus, PushFocusFrame, PopFocusFrame, SetMouseTransparent>
        kind;
    std::optional<std::uint64_t> txn;
};

// The number of commands waiting in the UI context's queue.
std::size_t pending_structural_command_count();
// Drops the deferred tree changes without running them (their tree is going away).
void clear_deferred_structural_commands();

// Runs every queued command, oldest first, including those queued while it runs. Each runs
// with its own transaction as the effect context, which is none afterwards.
void flush_command_queue();

// ---- Tree changes ----

// Creates `view` under `parent` and mounts it. A parent that the tree does not hold (yet)
// defers the creation like any other; a deferred creation whose parent is still missing when
// it runs is dropped with a warning, so no orphan view is ever left outside the tree.
ViewId create_child_boxed_in_effect(std::unique_ptr<View> view, ViewId parent);

template <typename V>
requires std::is_base_of_v<View, std::decay_t<V>> ViewId create_child_in_effect(V&& view,
                                                                                ViewId parent) {
    return create_child_boxed_in_effect(std::make_unique<std::decay_t<V>>(std::forward<V>(view)),
                                        parent);
}

// As create_child_boxed_in_effect, and the child starts with these bounds.
ViewId create_child_with_bounds_in_effect(std::unique_ptr<View> view, ViewId parent, Rect bounds);

// A floating overlay in the default layer, dismissed by a click outside and by Escape.
ViewId create_overlay_boxed_in_effect(std::unique_ptr<View> view);
template <typename V>
requires std::is_base_of_v<View, std::decay_t<V>> ViewId create_overlay_in_effect(V&& view) {
    return create_overlay_boxed_in_effect(std::make_unique<std::decay_t<V>>(std::forward<V>(view)));
}

// A floating overlay in `layer` with the given dismissal (a DISMISS_* value).
ViewId create_overlay_on_layer_boxed_in_effect(std::unique_ptr<View> view, Layer layer,
                                               std::uint8_t dismiss);
template <typename V>
requires std::is_base_of_v<View, std::decay_t<V>> ViewId
create_overlay_on_layer_in_effect(V&& view, Layer layer, std::uint8_t dismiss) {
    return create_overlay_on_layer_boxed_in_effect(
        std::make_unique<std::decay_t<V>>(std::forward<V>(view)), layer, dismiss);
}

// A floating overlay in `layer` anchored at `anchor`: a press on the anchor, or in an overlay
// anchored (at any depth) to this one, does not dismiss it.
ViewId create_anchored_overlay_on_layer_boxed_in_effect(std::unique_ptr<View> view, Layer layer,
                                                        ViewId anchor, std::uint8_t dismiss);
template <typename V>
requires std::is_base_of_v<View, std::decay_t<V>> ViewId create_anchored_overlay_on_layer_in_effect(
    V&& view, Layer layer, ViewId anchor, std::uint8_t dismiss) {
    return create_anchored_overlay_on_layer_boxed_in_effect(
        std::make_unique<std::decay_t<V>>(std::forward<V>(view)), layer, anchor, dismiss);
}

// At once: removes the subtree. Deferred: the destroy transition with its
// unmount hooks. Either way the former parent is marked for layout.
void destroy_view_in_effect(ViewId id);

// Stores the bounds and tight constraints of their size (into the measurement maps while a
// measurement runs). Nothing is checked or marked.
void set_view_bounds_in_effect(ViewId id, Rect bounds);

// At once the focus moves and the ordinary effects it made pending run (`flush_sync`);
// deferred, the focus moves in the next command flush.
void set_focus_in_effect(ViewId id, std::source_location where = std::source_location::current());
// The new frame's id; 0 when deferred (which is also the first frame's id).
std::uint64_t push_focus_frame_in_effect(
    ViewId anchor, ViewId target, FocusFrameConfig config,
    std::source_location where = std::source_location::current());
// Whether a frame anchored at the view was closed; false when deferred.
bool pop_focus_frame_in_effect(ViewId anchor,
                               std::source_location where = std::source_location::current());
// Lets the mouse pass through the view (true) or not (false).
void set_mouse_transparent_in_effect(ViewId id, bool transparent);

// The root's laid-out rectangle, never the measurement one; none before the first layout.
// Only inside a scoped flush: anywhere else the program stops.
std::optional<Rect> get_root_bounds_in_effect(
    std::source_location where = std::source_location::current());
// What the tree's bounds query answers for the view; only inside a scoped flush.
std::optional<Rect> get_view_bounds_in_effect(
    ViewId id, std::source_location where = std::source_location::current());

// ---- The scoped flush ----

// Opens the context, runs the reactive structural flush and then the command queue until an
// iteration runs no effect (at most 10 iterations), and returns the number of structural
// effects run. Called from inside a running scoped flush it only runs the reactive structural
// flush. A total above 0 forces the next layout pass.
std::size_t flush_structural_effects_scoped(ViewTree& tree);

}  // namespace zelkor::canvas
