#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"
#include "zelkor/zelkor_reactive/ids.h"
#include "zelkor/zelkor_reactive/signal.h"

// The bridge between the reactive runtime and the view tree. The tree sets the current view
// around a view's hooks and layout; signal reads made meanwhile become dependencies of that
// view, and every later write of those signals queues the view for an update or a re-layout.
// The frame loop drains the queues once per frame against the live tree. All state is in the
// thread's UI context (ui_context.h) except the global repaint request.
namespace zelkor::canvas {

class ViewTree;
struct UiContext;

// Which views depend on which signals. The two maps are kept in step: a pair (signal, view)
// is in both or in neither. Emptied sets may stay.
class LayoutDependencyRegistry {
public:
    void register_layout_dependency(reactive::SignalId signal, ViewId view);
    // Forgets every dependency of the view; the tree calls it just before the view's layout
    // runs again, so the registry always reflects the last layout.
    void remove_view(ViewId view);

    const std::unordered_set<ViewId>* views_for(reactive::SignalId signal) const;
    const std::unordered_set<reactive::SignalId>* signals_for(ViewId view) const;
    // Pairs (signal, view) held.
    std::size_t dependency_count() const;

private:
    std::unordered_map<reactive::SignalId, std::unordered_set<ViewId>> views_by_signal_;
    std::unordered_map<ViewId, std::unordered_set<reactive::SignalId>> signals_by_view_;
};

// Update dependencies accumulate while a view lives (the same shape) and go with it: a view
// that has left the tree is never queued again by a signal it once read.
class ViewSignalRegistry {
public:
    void register_dependency(reactive::SignalId signal, ViewId view);
    void remove_view(ViewId view);
    const std::unordered_set<ViewId>* views_for(reactive::SignalId signal) const;
    const std::unordered_set<reactive::SignalId>* signals_for(ViewId view) const;
    std::size_t dependency_count() const;

private:
    std::unordered_map<reactive::SignalId, std::unordered_set<ViewId>> views_by_signal_;
    std::unordered_map<ViewId, std::unordered_set<reactive::SignalId>> signals_by_view_;
};

// ---- Current view and phase ----

// The view whose code runs now; none outside view hooks and layout.
std::optional<ViewId> current_view();
void set_current_view(std::optional<ViewId> view);

// True only while a view's layout algorithm runs.
bool in_layout_phase();
void set_in_layout_phase(bool in_layout);

// The context's registries, in cells so that a re-entrant use is detected rather than
// corrupting the maps.
const base::SharedCell<LayoutDependencyRegistry>& layout_registry();
const base::SharedCell<ViewSignalRegistry>& view_signal_registry();

// ---- Start-up and tree ----

// Installs the read, queue-updates and process-view-updates hooks and the two structural
// callbacks. Called once at start-up, before any view exists.
void initialize_reactive_bridge();
// Installs only the structural callbacks (the same behaviour as above).
void init_transaction_callbacks();
// The tree the drains work on. The tree resets the bridge when it is destroyed, so the bridge
// never holds a dangling pointer (trees cannot move).
void set_view_tree(ViewTree* tree);
ViewTree* view_tree_ref();
// Clears the slot when it holds this tree.
void clear_view_tree(const ViewTree* tree);
// Forgets everything kept for the tree the bridge served: queues, dependencies, overrides,
// the paint theme and locale, transactions and stable actions, menu shortcuts, the
// click-outside callback and deferred tree changes. The hooks in the reactive runtime stay.
// The tree the bridge points at runs it when it is destroyed, so none of this outlives it.
void reset_bridge_state();

// ---- Dependency tracking (called through the runtime's hooks) ----

void track_signal_read(reactive::SignalId signal);
void queue_signal_dependents(reactive::SignalId signal);
// A view that left the tree: its update and layout dependencies, its queued updates and
// invalidations and its theme and locale overrides go, so no later signal write reaches it.
void forget_view_in_bridge(ViewId view);

// ---- Queues ----

void queue_layout_invalidation(ViewId view);
void queue_paint_invalidation(ViewId view);
// Queues the command for the next drain; false (with a warning) when no tree is set.
bool dispatch_command(CommandId id);
// Any thread, any time: the next drain marks every view for paint and layout.
void request_global_repaint();

// Queue sizes, read by the stability test.
std::size_t pending_view_update_count();
std::size_t pending_layout_invalidation_count();
std::size_t pending_paint_invalidation_count();
std::size_t pending_command_count();
// The transaction a queued view update is counted against; none when the view is not queued
// or was queued without one.
std::optional<std::optional<std::uint64_t>> queued_update_transaction(ViewId view);

// ---- Per-frame drains ----

void process_pending_view_updates(UiContext& ui);
void process_layout_invalidation_queue(UiContext& ui);
void process_paint_invalidation_queue(UiContext& ui);
void process_global_repaint_flag(UiContext& ui);
void process_command_dispatch_queue(UiContext& ui);

// ---- Theme and locale while painting ----

using ThemeContext = view_tree::theme::ThemeContext;

void set_theme_override(ViewId view, std::optional<ThemeContext> theme);
void set_locale_override(ViewId view, std::optional<std::string> locale);
bool has_theme_overrides();
ThemeContext get_effective_theme_for_view(ViewId view);
std::string get_effective_locale_for_view(ViewId view);
void set_current_paint_theme(std::optional<ThemeContext> theme);
std::optional<ThemeContext> get_current_paint_theme();
// The painter lends the theme it already holds instead of copying it per view; null clears.
void set_current_paint_theme_ref(const ThemeContext* theme);
void with_effective_locale(std::string locale, const std::function<void()>& f);
std::optional<std::string> current_effective_locale();
void set_view_tree_locale(std::optional<reactive::RwSignal<std::string>> locale);
std::optional<reactive::RwSignal<std::string>> view_tree_locale();

}  // namespace zelkor::canvas
