#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

#include <utility>
#include <vector>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_i18n/locale_context.h"
#include "zelkor/zelkor_reactive/tracking.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {

namespace {

using TxnMap = std::unordered_map<ViewId, std::optional<std::uint64_t>>;

// Everything the bridge keeps for the tree it serves, in one place so that it can be
// forgotten at once when that tree goes away.
struct BridgeState {
    std::optional<ViewId> current_view;
    bool in_layout_phase = false;
    ViewTree* tree = nullptr;
    TxnMap view_update_queue;
    TxnMap layout_invalidation_queue;
    std::unordered_set<ViewId> paint_invalidation_queue;
    std::vector<CommandId> command_dispatch_queue;
    std::unordered_map<ViewId, ThemeContext> theme_overrides;
    std::unordered_map<ViewId, std::string> locale_overrides;
    std::optional<ThemeContext> owned_paint_theme;
    const ThemeContext* current_paint_theme = nullptr;
    std::optional<reactive::RwSignal<std::string>> view_tree_locale;
    std::optional<std::string> current_effective_locale;
    base::SharedCell<LayoutDependencyRegistry> layout_registry;
    base::SharedCell<ViewSignalRegistry> view_signal_registry;
};

thread_local BridgeState STATE;

// The transaction that work started now is counted against.
std::optional<std::uint64_t> attributed_transaction() {
    if (auto txn = current_transaction()) return txn;
    return reactive::get_effect_context();
}

void install_structural_callbacks() {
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
    if (map.empty()) return nullptr;
    if (auto it = map.find(view); it != map.end()) return &it->second;
    ViewTree* tree = STATE.tree;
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
    return STATE.current_view;
}
void set_current_view(std::optional<ViewId> view) {
    STATE.current_view = view;
}

bool in_layout_phase() {
    return STATE.in_layout_phase;
}
void set_in_layout_phase(bool in_layout) {
    STATE.in_layout_phase = in_layout;
}

const base::SharedCell<LayoutDependencyRegistry>& layout_registry() {
    return STATE.layout_registry;
}

const base::SharedCell<ViewSignalRegistry>& view_signal_registry() {
    return STATE.view_signal_registry;
}

// ---- Start-up and tree ----

void initialize_reactive_bridge() {
    log::info("Initializing reactive view bridge hooks");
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
    STATE.tree = tree;
}

ViewTree* view_tree_ref() {
    return STATE.tree;
}

void clear_view_tree(const ViewTree* tree) {
    if (STATE.tree == tree) STATE.tree = nullptr;
}

void reset_bridge_state() {
    base::check(!STATE.layout_registry.is_borrowed() && !STATE.view_signal_registry.is_borrowed(),
                "reset_bridge_state() while a dependency registry is in use");
    STATE = BridgeState{};
    reset_transactions();
    clear_menu_shortcuts();
    register_click_outside_dismiss_callback(nullptr);
    clear_deferred_structural_commands();
}

// ---- Dependency tracking ----

void track_signal_read(reactive::SignalId signal) {
    if (!STATE.current_view) return;
    const ViewId view = *STATE.current_view;
    if (STATE.in_layout_phase) {
        const auto& cell = layout_registry();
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
        auto registry = view_signal_registry().borrow();
        if (const auto* views = registry->views_for(signal)) {
            std::uint64_t added = 0;
            for (ViewId view : *views) {
                if (STATE.view_update_queue.try_emplace(view, txn).second) ++added;
            }
            if (added > 0 && txn) increment_pending_updates(*txn, added);
        }
    }
    auto registry = layout_registry().borrow();
    if (const auto* views = registry->views_for(signal); views && !views->empty()) {
        for (ViewId view : *views) STATE.layout_invalidation_queue.try_emplace(view, txn);
        if (txn) mark_transaction_pending_layout(*txn);
    }
}

void forget_view_in_bridge(ViewId view) {
    view_signal_registry().borrow_mut()->remove_view(view);
    layout_registry().borrow_mut()->remove_view(view);
    if (auto queued = STATE.view_update_queue.find(view); queued != STATE.view_update_queue.end()) {
        // The update will never run: its transaction must not wait for it.
        if (queued->second) decrement_pending_updates(*queued->second);
        STATE.view_update_queue.erase(queued);
    }
    STATE.layout_invalidation_queue.erase(view);
    STATE.paint_invalidation_queue.erase(view);
    STATE.theme_overrides.erase(view);
    STATE.locale_overrides.erase(view);
}

// ---- Queues ----

void queue_layout_invalidation(ViewId view) {
    const std::optional<std::uint64_t> txn = attributed_transaction();
    STATE.layout_invalidation_queue.try_emplace(view, txn);
    if (txn) mark_transaction_pending_layout(*txn);
}

void queue_paint_invalidation(ViewId view) {
    STATE.paint_invalidation_queue.insert(view);
}

bool dispatch_command(CommandId id) {
    if (!STATE.tree) {
        log::warn("[dispatch_command] VIEW_TREE_REF is None, cannot queue command: {}",
                  display(id));
        return false;
    }
    STATE.command_dispatch_queue.push_back(id);
    return true;
}

void request_global_repaint() {
    base::request_global_repaint();
}

std::size_t pending_view_update_count() {
    return STATE.view_update_queue.size();
}
std::size_t pending_layout_invalidation_count() {
    return STATE.layout_invalidation_queue.size();
}
std::size_t pending_paint_invalidation_count() {
    return STATE.paint_invalidation_queue.size();
}
std::size_t pending_command_count() {
    return STATE.command_dispatch_queue.size();
}

std::optional<std::optional<std::uint64_t>> queued_update_transaction(ViewId view) {
    auto it = STATE.view_update_queue.find(view);
    if (it == STATE.view_update_queue.end()) return std::nullopt;
    return it->second;
}

// ---- Drains ----

void process_pending_view_updates() {
    if (STATE.view_update_queue.empty()) return;
    // Taken whole first: updates may queue more work, which waits for the next drain.
    std::vector<std::pair<ViewId, std::optional<std::uint64_t>>> entries(
        STATE.view_update_queue.begin(), STATE.view_update_queue.end());
    STATE.view_update_queue.clear();
    if (!STATE.tree) {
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
        set_current_transaction(txn);
        // The tree may be destroyed by an update; look it up again for every entry.
        if (ViewTree* tree = STATE.tree) tree->update_view(view);
        set_current_transaction(std::nullopt);
        if (txn) decrement_pending_updates(*txn);
    }
}

void process_layout_invalidation_queue() {
    if (STATE.layout_invalidation_queue.empty()) return;
    std::vector<ViewId> views;
    views.reserve(STATE.layout_invalidation_queue.size());
    for (const auto& entry : STATE.layout_invalidation_queue) views.push_back(entry.first);
    STATE.layout_invalidation_queue.clear();
    if (!STATE.tree) {
        base::stop(fmt::format(
            "BUG: VIEW_TREE_REF is None but we have {} queued layout invalidations! These "
            "invalidations have been LOST because the queue was already drained. This indicates "
            "process_layout_invalidation_queue() was called outside the ViewTree lifecycle.",
            views.size()));
    }
    for (ViewId view : views) STATE.tree->mark_needs_layout(view);
}

void process_paint_invalidation_queue() {
    if (STATE.paint_invalidation_queue.empty()) return;
    std::vector<ViewId> views(STATE.paint_invalidation_queue.begin(),
                              STATE.paint_invalidation_queue.end());
    STATE.paint_invalidation_queue.clear();
    if (!STATE.tree) {
        log::warn(
            "[process_paint_invalidation_queue] VIEW_TREE_REF is None but {} paint invalidations "
            "were queued. These are lost.",
            views.size());
        return;
    }
    for (ViewId view : views) STATE.tree->mark_needs_paint(view);
}

void process_global_repaint_flag() {
    if (!base::take_global_repaint_request()) return;
    if (!STATE.tree) {
        log::warn("[process_global_repaint_flag] VIEW_TREE_REF is None - global repaint lost");
        return;
    }
    STATE.tree->mark_all_needs_paint();
    STATE.tree->mark_all_needs_layout();
}

void process_command_dispatch_queue() {
    if (STATE.command_dispatch_queue.empty()) return;
    std::vector<CommandId> commands = std::move(STATE.command_dispatch_queue);
    STATE.command_dispatch_queue.clear();
    if (!STATE.tree) {
        log::warn("[process_command_dispatch_queue] VIEW_TREE_REF is None, {} commands lost",
                  commands.size());
        return;
    }
    for (CommandId id : commands) {
        if (ViewTree* tree = STATE.tree) (void)tree->dispatch_command(id);
    }
}

// ---- Theme and locale ----

void set_theme_override(ViewId view, std::optional<ThemeContext> theme) {
    if (theme) {
        STATE.theme_overrides.insert_or_assign(view, std::move(*theme));
    } else {
        STATE.theme_overrides.erase(view);
    }
}

void set_locale_override(ViewId view, std::optional<std::string> locale) {
    if (locale) {
        STATE.locale_overrides.insert_or_assign(view, std::move(*locale));
    } else {
        STATE.locale_overrides.erase(view);
    }
}

bool has_theme_overrides() {
    return !STATE.theme_overrides.empty();
}

ThemeContext get_effective_theme_for_view(ViewId view) {
    if (const ThemeContext* theme = find_override(STATE.theme_overrides, view)) return *theme;
    return view_tree::theme::view_tree_theme_or_init().get();
}

std::string get_effective_locale_for_view(ViewId view) {
    if (const std::string* locale = find_override(STATE.locale_overrides, view)) return *locale;
    if (STATE.view_tree_locale) return STATE.view_tree_locale->get_untracked();
    return i18n::current_locale_tag();
}

void set_current_paint_theme(std::optional<ThemeContext> theme) {
    STATE.owned_paint_theme = std::move(theme);
    STATE.current_paint_theme = STATE.owned_paint_theme ? &*STATE.owned_paint_theme : nullptr;
}

void set_current_paint_theme_ref(const ThemeContext* theme) {
    STATE.owned_paint_theme.reset();
    STATE.current_paint_theme = theme;
}

std::optional<ThemeContext> get_current_paint_theme() {
    if (!STATE.current_paint_theme) return std::nullopt;
    return *STATE.current_paint_theme;
}

void with_effective_locale(std::string locale, const std::function<void()>& f) {
    std::optional<std::string> previous =
        std::exchange(STATE.current_effective_locale, std::move(locale));
    struct Restore {
        std::optional<std::string>& slot;
        std::optional<std::string>& previous;
        ~Restore() { slot = std::move(previous); }
    } restore{STATE.current_effective_locale, previous};
    f();
}

std::optional<std::string> current_effective_locale() {
    return STATE.current_effective_locale;
}

void set_view_tree_locale(std::optional<reactive::RwSignal<std::string>> locale) {
    STATE.view_tree_locale = std::move(locale);
}

std::optional<reactive::RwSignal<std::string>> view_tree_locale() {
    return STATE.view_tree_locale;
}

}  // namespace zelkor::canvas
