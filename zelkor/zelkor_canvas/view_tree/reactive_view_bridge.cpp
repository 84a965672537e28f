/*
 * Connects the reactive signal system to the view tree through per-thread state in the UI context.
 * A signal read while a view is current is recorded in one of two registries: the update registry,
 * or the layout registry during layout. A signal write then queues each dependent view for an
 * update or a layout invalidation and charges the work to the current transaction. The frame loop
 * later drains these queues into the tree and settles each transaction's pending counts as entries
 * run or are dropped. Theme and locale overrides resolve to the nearest ancestor that has one.
 */
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

#include <utility>
#include <vector>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/locale_context.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/tracking.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {

namespace {

using TxnMap = UiContext::Bridge::TxnMap;

UiContext::Bridge& bridge() {
    return ui_context().bridge;
}

// The transaction that work started now is counted against.
std::optional<std::uint64_t> attributed_transaction() {
    // Work started inside an explicit transaction belongs to it; otherwise to the id the running
    // effect context gives, and to none outside both.
    if (auto txn = current_transaction()) return txn;
    return reactive::get_effect_context();
}

void install_structural_callbacks() {
    // A structural effect queued under a transaction raises its pending count and its completion
    // lowers it; effects without one are not counted.
    reactive::set_structural_effect_queued_callback([](std::optional<std::uint64_t> txn) {
        if (txn) increment_pending_structural(*txn);
    });
    reactive::set_structural_effect_completed_callback([](std::optional<std::uint64_t> txn) {
        if (txn) decrement_pending_structural(*txn);
    });
}

// The first ancestor (parent upwards) with an entry in the map.
template <typename Map>
const typename Map::mapped_type* find_override(const Map& map, ViewId view) {
    // An empty map answers at once, without walking the tree.
    if (map.empty()) return nullptr;
    if (auto it = map.find(view); it != map.end()) return &it->second;
    ViewTree* tree = bridge().tree;
    // With no tree, or a view the tree does not hold, only the view's own entry counts, never an
    // ancestor's.
    if (!tree || !tree->contains(view)) return nullptr;
    for (auto at = tree->parent(view); at; at = tree->parent(*at)) {
        if (auto it = map.find(*at); it != map.end()) return &it->second;
    }
    return nullptr;
}

}  // namespace

// ---- Registries ----

void LayoutDependencyRegistry::register_layout_dependency(reactive::SignalId signal, ViewId view) {
    views_by_signal_[signal].insert(view);
    signals_by_view_[view].insert(signal);
}

// Takes the view out of each signal's set but leaves an emptied set in place, unlike
// ViewSignalRegistry::remove_view, so views_for may return an empty set.
void LayoutDependencyRegistry::remove_view(ViewId view) {
    auto it = signals_by_view_.find(view);
    if (it == signals_by_view_.end()) return;
    for (reactive::SignalId signal : it->second) {
        auto views = views_by_signal_.find(signal);
        if (views != views_by_signal_.end()) views->second.erase(view);
    }
    signals_by_view_.erase(it);
}

const std::unordered_set<ViewId>* LayoutDependencyRegistry::views_for(
    reactive::SignalId signal) const {
    auto it = views_by_signal_.find(signal);
    return it == views_by_signal_.end() ? nullptr : &it->second;
}

const std::unordered_set<reactive::SignalId>* LayoutDependencyRegistry::signals_for(
    ViewId view) const {
    auto it = signals_by_view_.find(view);
    return it == signals_by_view_.end() ? nullptr : &it->second;
}

// Counts view–signal pairs from the view side.
std::size_t LayoutDependencyRegistry::dependency_count() const {
    std::size_t count = 0;
    for (const auto& [view, signals] : signals_by_view_) count += signals.size();
    return count;
}

void ViewSignalRegistry::register_dependency(reactive::SignalId signal, ViewId view) {
    views_by_signal_[signal].insert(view);
    signals_by_view_[view].insert(signal);
}

void ViewSignalRegistry::remove_view(ViewId view) {
    auto it = signals_by_view_.find(view);
    if (it == signals_by_view_.end()) return;
    for (reactive::SignalId signal : it->second) {
        auto views = views_by_signal_.find(signal);
        if (views == views_by_signal_.end()) continue;
        views->second.erase(view);
        // A signal's set is erased once its last view goes, so views_for returns null rather than
        // an empty set.
        if (views->second.empty()) views_by_signal_.erase(views);
    }
    signals_by_view_.erase(it);
}

std::size_t ViewSignalRegistry::dependency_count() const {
    std::size_t count = 0;
    for (const auto& [view, signals] : signals_by_view_) count += signals.size();
    return count;
}

const std::unordered_set<ViewId>* ViewSignalRegistry::views_for(reactive::SignalId signal) const {
    auto it = views_by_signal_.find(signal);
    return it == views_by_signal_.end() ? nullptr : &it->second;
}

const std::unordered_set<reactive::SignalId>* ViewSignalRegistry::signals_for(ViewId view) const {
    auto it = signals_by_view_.find(view);
    return it == signals_by_view_.end() ? nullptr : &it->second;
}

std::optional<ViewId> current_view() {
    return bridge().current_view;
}
void set_current_view(std::optional<ViewId> view) {
    bridge().current_view = view;
}

bool in_layout_phase() {
    return bridge().in_layout_phase;
}
void set_in_layout_phase(bool in_layout) {
    bridge().in_layout_phase = in_layout;
}

const base::SharedCell<LayoutDependencyRegistry>& layout_registry() {
    return bridge().layout_registry;
}

const base::SharedCell<ViewSignalRegistry>& view_signal_registry() {
    return bridge().view_signal_registry;
}

// ---- Start-up and tree ----

void initialize_reactive_bridge() {
    log::info("Initializing reactive view bridge hooks");
    // Reads become dependency records and writes queue the dependents; both go through the free
    // functions below, which reach the calling thread's bridge.
    reactive::set_track_read_hook([](reactive::SignalId s) { canvas::track_signal_read(s); });
    reactive::set_queue_updates_hook(
        [](reactive::SignalId s) { canvas::queue_signal_dependents(s); });
    // View updates never run inside an update pass: the frame loop drains them.
    reactive::set_process_view_updates_hook([] {});
    install_structural_callbacks();
    log::info("Reactive view bridge hooks installed");
}

void init_transaction_callbacks() {
    install_structural_callbacks();
}

void set_view_tree(ViewTree* tree) {
    bridge().tree = tree;
}

ViewTree* view_tree_ref() {
    return bridge().tree;
}

void clear_view_tree(const ViewTree* tree) {
    // Clears only when the given tree is the registered one, so clearing an older tree leaves a
    // newer registration in place.
    if (bridge().tree == tree) bridge().tree = nullptr;
}

void reset_bridge_state() {
    // The registries are replaced wholesale below, so neither may be borrowed at that moment.
    base::check(
        !bridge().layout_registry.is_borrowed() && !bridge().view_signal_registry.is_borrowed(),
        "reset_bridge_state() while a dependency registry is in use");
    bridge() = UiContext::Bridge{};
    reset_transactions();
    clear_menu_shortcuts();
    register_click_outside_dismiss_callback(nullptr);
    clear_deferred_structural_commands();
}

// ---- Dependency tracking ----

void track_signal_read(reactive::SignalId signal) {
    // Reads made while no view is current record nothing.
    if (!bridge().current_view) return;
    const ViewId view = *bridge().current_view;
    if (bridge().in_layout_phase) {
        const auto& cell = layout_registry();
        // A read made while the registry is already borrowed is logged, and its dependency is lost
        // rather than borrowed a second time.
        if (cell.is_borrowed()) {
            log::error(
                "[reactive_view_bridge] LAYOUT_REGISTRY already borrowed; cannot register layout "
                "dependency (view {}, signal {})",
                view, signal);
            return;
        }
        cell.borrow_mut()->register_layout_dependency(signal, view);
    } else {
        const auto& cell = view_signal_registry();
        if (cell.is_borrowed()) {
            log::error(
                "[reactive_view_bridge] VIEW_SIGNAL_REGISTRY already borrowed; cannot register "
                "update dependency (view {}, signal {})",
                view, signal);
            return;
        }
        cell.borrow_mut()->register_dependency(signal, view);
    }
}

void queue_signal_dependents(reactive::SignalId signal) {
    const std::optional<std::uint64_t> txn = attributed_transaction();
    {
        // The update registry is borrowed in its own scope and released before the layout registry
        // is borrowed.
        auto registry = view_signal_registry().borrow();
        if (const auto* views = registry->views_for(signal)) {
            std::uint64_t added = 0;
            for (ViewId view : *views) {
                // try_emplace keeps a view's first transaction, so a view queued twice is updated
                // and counted once: with views A and B and A already queued, added is 1.
                if (bridge().view_update_queue.try_emplace(view, txn).second) ++added;
            }
            if (added > 0 && txn) increment_pending_updates(*txn, added);
        }
    }
    auto registry = layout_registry().borrow();
    // An empty set left by LayoutDependencyRegistry::remove_view is skipped, so no transaction is
    // marked for layout with nothing to lay out.
    if (const auto* views = registry->views_for(signal); views && !views->empty()) {
        for (ViewId view : *views) bridge().layout_invalidation_queue.try_emplace(view, txn);
        if (txn) mark_transaction_pending_layout(*txn);
    }
}

// Drops the view from both registries and from every queue and override, so later writes and
// drains never name it.
void forget_view_in_bridge(ViewId view) {
    view_signal_registry().borrow_mut()->remove_view(view);
    layout_registry().borrow_mut()->remove_view(view);
    if (auto queued = bridge().view_update_queue.find(view);
        queued != bridge().view_update_queue.end()) {
        // The update will never run: its transaction must not wait for it.
        if (queued->second) decrement_pending_updates(*queued->second);
        bridge().view_update_queue.erase(queued);
    }
    bridge().layout_invalidation_queue.erase(view);
    bridge().paint_invalidation_queue.erase(view);
    bridge().theme_overrides.erase(view);
    bridge().locale_overrides.erase(view);
}

// ---- Queues ----

void queue_layout_invalidation(ViewId view) {
    const std::optional<std::uint64_t> txn = attributed_transaction();
    // An existing entry keeps its first transaction, but the current one is still marked as
    // pending layout.
    bridge().layout_invalidation_queue.try_emplace(view, txn);
    if (txn) mark_transaction_pending_layout(*txn);
}

void queue_paint_invalidation(ViewId view) {
    bridge().paint_invalidation_queue.insert(view);
}

bool dispatch_command(CommandId id) {
    // Without a tree the command is refused rather than queued, and the caller learns it from
    // false.
    if (!bridge().tree) {
        log::warn("[dispatch_command] VIEW_TREE_REF is None, cannot queue command: {}",
                  display(id));
        return false;
    }
    bridge().command_dispatch_queue.push_back(id);
    return true;
}

void request_global_repaint() {
    base::request_global_repaint();
}

std::size_t pending_view_update_count() {
    return bridge().view_update_queue.size();
}
std::size_t pending_layout_invalidation_count() {
    return bridge().layout_invalidation_queue.size();
}
std::size_t pending_paint_invalidation_count() {
    return bridge().paint_invalidation_queue.size();
}
std::size_t pending_command_count() {
    return bridge().command_dispatch_queue.size();
}

std::optional<std::optional<std::uint64_t>> queued_update_transaction(ViewId view) {
    auto it = bridge().view_update_queue.find(view);
    if (it == bridge().view_update_queue.end()) return std::nullopt;
    return it->second;
}

// ---- Drains ----

void process_pending_view_updates(UiContext& ui) {
    UiContext::Bridge& b = ui.bridge;
    if (b.view_update_queue.empty()) return;
    // Taken whole first: updates may queue more work, which waits for the next drain.
    std::vector<std::pair<ViewId, std::optional<std::uint64_t>>> entries(
        b.view_update_queue.begin(), b.view_update_queue.end());
    b.view_update_queue.clear();
    // With no tree the entries are dropped, but each transaction's pending count is still lowered,
    // so none stays counted for an update that will not run.
    if (!b.tree) {
        for (const auto& [view, txn] : entries) {
            if (txn) decrement_pending_updates(*txn);
        }
        log::warn(
            "[reactive_view_bridge] VIEW_TREE_REF is None but view updates were queued. These "
            "updates are lost - the views will be updated on the next signal change. This "
            "typically happens during app initialization.");
        return;
    }
    for (const auto& [view, txn] : entries) {
        // The update runs under its queued transaction, so the work it starts is charged to the
        // same one; afterwards the current transaction is cleared, not restored.
        set_current_transaction(txn);
        // The tree may be destroyed by an update; look it up again for every entry.
        if (ViewTree* tree = b.tree) tree->update_view(view);
        set_current_transaction(std::nullopt);
        // Lowered even when the tree has gone and the update was skipped.
        if (txn) decrement_pending_updates(*txn);
    }
}

void process_layout_invalidation_queue(UiContext& ui) {
    UiContext::Bridge& b = ui.bridge;
    if (b.layout_invalidation_queue.empty()) return;
    std::vector<ViewId> views;
    views.reserve(b.layout_invalidation_queue.size());
    // Only the views are kept; their transactions were marked pending layout when they were
    // queued.
    for (const auto& entry : b.layout_invalidation_queue) views.push_back(entry.first);
    b.layout_invalidation_queue.clear();
    if (!b.tree) {
        // Lost layout invalidations stop the program, whereas the other drains log and drop their
        // entries.
        base::stop(fmt::format(
            "BUG: VIEW_TREE_REF is None but we have {} queued layout invalidations! These "
            "invalidations have been LOST because the queue was already drained. This indicates "
            "process_layout_invalidation_queue() was called outside the ViewTree lifecycle.",
            views.size()));
    }
    for (ViewId view : views) b.tree->mark_needs_layout(view);
}

void process_paint_invalidation_queue(UiContext& ui) {
    UiContext::Bridge& b = ui.bridge;
    if (b.paint_invalidation_queue.empty()) return;
    std::vector<ViewId> views(b.paint_invalidation_queue.begin(), b.paint_invalidation_queue.end());
    b.paint_invalidation_queue.clear();
    if (!b.tree) {
        log::warn(
            "[process_paint_invalidation_queue] VIEW_TREE_REF is None but {} paint invalidations "
            "were queued. These are lost.",
            views.size());
        return;
    }
    for (ViewId view : views) b.tree->mark_needs_paint(view);
}

void process_global_repaint_flag(UiContext& ui) {
    UiContext::Bridge& b = ui.bridge;
    // The request is taken before the tree is checked, so it is used up even when there is no
    // tree; a global repaint marks every view for both paint and layout.
    if (!base::take_global_repaint_request()) return;
    if (!b.tree) {
        log::warn("[process_global_repaint_flag] VIEW_TREE_REF is None - global repaint lost");
        return;
    }
    b.tree->mark_all_needs_paint();
    b.tree->mark_all_needs_layout();
}

void process_command_dispatch_queue(UiContext& ui) {
    UiContext::Bridge& b = ui.bridge;
    if (b.command_dispatch_queue.empty()) return;
    // Moved out before running, so commands queued by a dispatch land in the cleared queue for the
    // next drain; clear() puts the moved-from vector in a known state.
    std::vector<CommandId> commands = std::move(b.command_dispatch_queue);
    b.command_dispatch_queue.clear();
    if (!b.tree) {
        log::warn("[process_command_dispatch_queue] VIEW_TREE_REF is None, {} commands lost",
                  commands.size());
        return;
    }
    for (CommandId id : commands) {
        // The tree is read again for every command, as in the update drain; dispatch results are
        // ignored.
        if (ViewTree* tree = b.tree) (void)tree->dispatch_command(id);
    }
}

// ---- Theme and locale ----

void set_theme_override(ViewId view, std::optional<ThemeContext> theme) {
    if (theme) {
        // A theme sets or replaces the view's override; none removes it, so an ancestor's override
        // or the tree theme applies again.
        bridge().theme_overrides.insert_or_assign(view, std::move(*theme));
    } else {
        bridge().theme_overrides.erase(view);
    }
}

void set_locale_override(ViewId view, std::optional<std::string> locale) {
    if (locale) {
        bridge().locale_overrides.insert_or_assign(view, std::move(*locale));
    } else {
        bridge().locale_overrides.erase(view);
    }
}

bool has_theme_overrides() {
    return !bridge().theme_overrides.empty();
}

ThemeContext get_effective_theme_for_view(ViewId view) {
    // The view's own override, else the nearest ancestor's, else the tree's shared theme.
    if (const ThemeContext* theme = find_override(bridge().theme_overrides, view)) return *theme;
    return view_tree::theme::view_tree_theme_or_init().get();
}

std::string get_effective_locale_for_view(ViewId view) {
    // Order: own or ancestor override, then the tree's locale signal read untracked so that no
    // dependency is recorded, then the thread's locale tag, which falls back to the default.
    if (const std::string* locale = find_override(bridge().locale_overrides, view)) return *locale;
    if (bridge().view_tree_locale) return bridge().view_tree_locale->get_untracked();
    return current_locale_tag();
}

void set_current_paint_theme(std::optional<ThemeContext> theme) {
    // The bridge owns this theme and the pointer points into it; set_current_paint_theme_ref
    // instead only points at the caller's theme.
    bridge().owned_paint_theme = std::move(theme);
    bridge().current_paint_theme =
        bridge().owned_paint_theme ? &*bridge().owned_paint_theme : nullptr;
}

void set_current_paint_theme_ref(const ThemeContext* theme) {
    bridge().owned_paint_theme.reset();
    // The caller's theme is only pointed at, so it must outlive its use until the pointer is
    // replaced or cleared.
    bridge().current_paint_theme = theme;
}

std::optional<ThemeContext> get_current_paint_theme() {
    if (!bridge().current_paint_theme) return std::nullopt;
    // Returns a copy, so the caller keeps no pointer into the bridge.
    return *bridge().current_paint_theme;
}

void with_effective_locale(std::string locale, const std::function<void()>& f) {
    std::optional<std::string> previous =
        std::exchange(bridge().current_effective_locale, std::move(locale));
    // Restores the previous locale on every exit from f, a throw included, so nested calls unwind
    // in order.
    struct Restore {
        std::optional<std::string>& slot;
        std::optional<std::string>& previous;
        ~Restore() { slot = std::move(previous); }
    } restore{bridge().current_effective_locale, previous};
    f();
}

std::optional<std::string> current_effective_locale() {
    return bridge().current_effective_locale;
}

void set_view_tree_locale(std::optional<reactive::RwSignal<std::string>> locale) {
    bridge().view_tree_locale = std::move(locale);
}

std::optional<reactive::RwSignal<std::string>> view_tree_locale() {
    return bridge().view_tree_locale;
}

}  // namespace zelkor::canvas
