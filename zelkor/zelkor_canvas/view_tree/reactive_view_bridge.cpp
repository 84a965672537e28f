#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

#include <utility>
#include <vector>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_i18n/locale_context.h"
#include "zelkor/zelkor_reactive/tracking.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {

namespace {

using TxnMap = std::unordered_map<ViewId, std::optional<std::uint64_t>>;

thread_local std::optional<ViewId> CURRENT_VIEW;
thread_local bool IN_LAYOUT_PHASE = false;
thread_local ViewTree* VIEW_TREE_REF = nullptr;
thread_local TxnMap VIEW_UPDATE_QUEUE;
thread_local TxnMap LAYOUT_INVALIDATION_QUEUE;
thread_local std::unordered_set<ViewId> PAINT_INVALIDATION_QUEUE;
thread_local std::vector<CommandId> COMMAND_DISPATCH_QUEUE;
thread_local std::unordered_map<ViewId, ThemeContext> THEME_OVERRIDES;
thread_local std::unordered_map<ViewId, std::string> LOCALE_OVERRIDES;
thread_local std::optional<ThemeContext> OWNED_PAINT_THEME;
thread_local const ThemeContext* CURRENT_PAINT_THEME = nullptr;
thread_local std::optional<reactive::RwSignal<std::string>> VIEW_TREE_LOCALE;
thread_local std::optional<std::string> CURRENT_EFFECTIVE_LOCALE;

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
    ViewTree* tree = VIEW_TREE_REF;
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

void ViewSignalRegistry::register_dependency(reactive::SignalId signal, ViewId view) {
    views_by_signal_[signal].insert(view);
    signals_by_view_[view].insert(signal);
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
    return CURRENT_VIEW;
}
void set_current_view(std::optional<ViewId> view) {
    CURRENT_VIEW = view;
}

bool in_layout_phase() {
    return IN_LAYOUT_PHASE;
}
void set_in_layout_phase(bool in_layout) {
    IN_LAYOUT_PHASE = in_layout;
}

const base::SharedCell<LayoutDependencyRegistry>& layout_registry() {
    thread_local base::SharedCell<LayoutDependencyRegistry> registry;
    return registry;
}

const base::SharedCell<ViewSignalRegistry>& view_signal_registry() {
    thread_local base::SharedCell<ViewSignalRegistry> registry;
    return registry;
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
    VIEW_TREE_REF = tree;
}

ViewTree* view_tree_ref() {
    return VIEW_TREE_REF;
}

void clear_view_tree(const ViewTree* tree) {
    if (VIEW_TREE_REF == tree) VIEW_TREE_REF = nullptr;
}

// ---- Dependency tracking ----

void track_signal_read(reactive::SignalId signal) {
    if (!CURRENT_VIEW) return;
    const ViewId view = *CURRENT_VIEW;
    if (IN_LAYOUT_PHASE) {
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
                if (VIEW_UPDATE_QUEUE.try_emplace(view, txn).second) ++added;
            }
            if (added > 0 && txn) increment_pending_updates(*txn, added);
        }
    }
    auto registry = layout_registry().borrow();
    if (const auto* views = registry->views_for(signal); views && !views->empty()) {
        for (ViewId view : *views) LAYOUT_INVALIDATION_QUEUE.try_emplace(view, txn);
        if (txn) mark_transaction_pending_layout(*txn);
    }
}

// ---- Queues ----

void queue_layout_invalidation(ViewId view) {
    const std::optional<std::uint64_t> txn = attributed_transaction();
    LAYOUT_INVALIDATION_QUEUE.try_emplace(view, txn);
    if (txn) mark_transaction_pending_layout(*txn);
}

void queue_paint_invalidation(ViewId view) {
    PAINT_INVALIDATION_QUEUE.insert(view);
}

bool dispatch_command(CommandId id) {
    if (!VIEW_TREE_REF) {
        log::warn("[dispatch_command] VIEW_TREE_REF is None, cannot queue command: {}",
                  display(id));
        return false;
    }
    COMMAND_DISPATCH_QUEUE.push_back(id);
    return true;
}

void request_global_repaint() {
    base::request_global_repaint();
}

std::size_t pending_view_update_count() {
    return VIEW_UPDATE_QUEUE.size();
}
std::size_t pending_layout_invalidation_count() {
    return LAYOUT_INVALIDATION_QUEUE.size();
}
std::size_t pending_paint_invalidation_count() {
    return PAINT_INVALIDATION_QUEUE.size();
}
std::size_t pending_command_count() {
    return COMMAND_DISPATCH_QUEUE.size();
}

std::optional<std::optional<std::uint64_t>> queued_update_transaction(ViewId view) {
    auto it = VIEW_UPDATE_QUEUE.find(view);
    if (it == VIEW_UPDATE_QUEUE.end()) return std::nullopt;
    return it->second;
}

// ---- Drains ----

void process_pending_view_updates() {
    if (VIEW_UPDATE_QUEUE.empty()) return;
    // Taken whole first: updates may queue more work, which waits for the next drain.
    std::vector<std::pair<ViewId, std::optional<std::uint64_t>>> entries(VIEW_UPDATE_QUEUE.begin(),
                                                                         VIEW_UPDATE_QUEUE.end());
    VIEW_UPDATE_QUEUE.clear();
    if (!VIEW_TREE_REF) {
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
        if (ViewTree* tree = VIEW_TREE_REF) tree->update_view(view);
        set_current_transaction(std::nullopt);
        if (txn) decrement_pending_updates(*txn);
    }
}

void process_layout_invalidation_queue() {
    if (LAYOUT_INVALIDATION_QUEUE.empty()) return;
    std::vector<ViewId> views;
    views.reserve(LAYOUT_INVALIDATION_QUEUE.size());
    for (const auto& entry : LAYOUT_INVALIDATION_QUEUE) views.push_back(entry.first);
    LAYOUT_INVALIDATION_QUEUE.clear();
    if (!VIEW_TREE_REF) {
        base::stop(fmt::format(
            "BUG: VIEW_TREE_REF is None but we have {} queued layout invalidations! These "
            "invalidations have been LOST because the queue was already drained. This indicates "
            "process_layout_invalidation_queue() was called outside the ViewTree lifecycle.",
            views.size()));
    }
    for (ViewId view : views) VIEW_TREE_REF->mark_needs_layout(view);
}

void process_paint_invalidation_queue() {
    if (PAINT_INVALIDATION_QUEUE.empty()) return;
    std::vector<ViewId> views(PAINT_INVALIDATION_QUEUE.begin(), PAINT_INVALIDATION_QUEUE.end());
    PAINT_INVALIDATION_QUEUE.clear();
    if (!VIEW_TREE_REF) {
        log::warn(
            "[process_paint_invalidation_queue] VIEW_TREE_REF is None but {} paint invalidations "
            "were queued. These are lost.",
            views.size());
        return;
    }
    for (ViewId view : views) VIEW_TREE_REF->mark_needs_paint(view);
}

void process_global_repaint_flag() {
    if (!base::take_global_repaint_request()) return;
    if (!VIEW_TREE_REF) {
        log::warn("[process_global_repaint_flag] VIEW_TREE_REF is None - global repaint lost");
        return;
    }
    VIEW_TREE_REF->mark_all_needs_paint();
    VIEW_TREE_REF->mark_all_needs_layout();
}

void process_command_dispatch_queue() {
    if (COMMAND_DISPATCH_QUEUE.empty()) return;
    std::vector<CommandId> commands = std::move(COMMAND_DISPATCH_QUEUE);
    COMMAND_DISPATCH_QUEUE.clear();
    if (!VIEW_TREE_REF) {
        log::warn("[process_command_dispatch_queue] VIEW_TREE_REF is None, {} commands lost",
                  commands.size());
        return;
    }
    for (CommandId id : commands) {
        if (ViewTree* tree = VIEW_TREE_REF) (void)tree->dispatch_command(id);
    }
}

// ---- Theme and locale ----

void set_theme_override(ViewId view, std::optional<ThemeContext> theme) {
    if (theme) {
        THEME_OVERRIDES.insert_or_assign(view, std::move(*theme));
    } else {
        THEME_OVERRIDES.erase(view);
    }
}

void set_locale_override(ViewId view, std::optional<std::string> locale) {
    if (locale) {
        LOCALE_OVERRIDES.insert_or_assign(view, std::move(*locale));
    } else {
        LOCALE_OVERRIDES.erase(view);
    }
}

bool has_theme_overrides() {
    return !THEME_OVERRIDES.empty();
}

ThemeContext get_effective_theme_for_view(ViewId view) {
    if (const ThemeContext* theme = find_override(THEME_OVERRIDES, view)) return *theme;
    return view_tree::theme::view_tree_theme_or_init().get();
}

std::string get_effective_locale_for_view(ViewId view) {
    if (const std::string* locale = find_override(LOCALE_OVERRIDES, view)) return *locale;
    if (VIEW_TREE_LOCALE) return VIEW_TREE_LOCALE->get_untracked();
    return i18n::current_locale_tag();
}

void set_current_paint_theme(std::optional<ThemeContext> theme) {
    OWNED_PAINT_THEME = std::move(theme);
    CURRENT_PAINT_THEME = OWNED_PAINT_THEME ? &*OWNED_PAINT_THEME : nullptr;
}

void set_current_paint_theme_ref(const ThemeContext* theme) {
    OWNED_PAINT_THEME.reset();
    CURRENT_PAINT_THEME = theme;
}

std::optional<ThemeContext> get_current_paint_theme() {
    if (!CURRENT_PAINT_THEME) return std::nullopt;
    return *CURRENT_PAINT_THEME;
}

void with_effective_locale(std::string locale, const std::function<void()>& f) {
    std::optional<std::string> previous =
        std::exchange(CURRENT_EFFECTIVE_LOCALE, std::move(locale));
    struct Restore {
        std::optional<std::string>& slot;
        std::optional<std::string>& previous;
        ~Restore() { slot = std::move(previous); }
    } restore{CURRENT_EFFECTIVE_LOCALE, previous};
    f();
}

std::optional<std::string> current_effective_locale() {
    return CURRENT_EFFECTIVE_LOCALE;
}

void set_view_tree_locale(std::optional<reactive::RwSignal<std::string>> locale) {
    VIEW_TREE_LOCALE = std::move(locale);
}

std::optional<reactive::RwSignal<std::string>> view_tree_locale() {
    return VIEW_TREE_LOCALE;
}

}  // namespace zelkor::canvas
