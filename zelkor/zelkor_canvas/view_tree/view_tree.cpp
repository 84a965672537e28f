#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

#include <algorithm>
#include <string_view>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

namespace {

const std::vector<ViewId> NO_CHILDREN;

// Logs what embedded content needs and the view's own configuration lacks; creation goes on,
// but events will not reach that content.
void check_embedded_requirements(const View& view) {
    std::optional<EventConfig> embedded = view.embedded_content_event_config();
    if (!embedded) return;
    const EventConfig own = view.event_config();
    const std::string_view name = view.type_name();
    if (embedded->mask.mouse && !own.mask.mouse) {
        log::error(
            "[EventConfig Protocol Violation] View '{}' declares embedded content requiring mouse "
            "events (embedded_content_event_config().mask.mouse=true), but "
            "event_config().mask.mouse=false. Mouse events will NOT reach embedded content! Fix: "
            "Implement event_config() to return the embedded content's requirements.",
            name);
    }
    if (embedded->mask.keyboard && !own.mask.keyboard) {
        log::error(
            "[EventConfig Protocol Violation] View '{}' declares embedded content requiring "
            "keyboard events, but event_config().mask.keyboard=false.",
            name);
    }
    if (embedded->mask.hover && !own.mask.hover) {
        log::error(
            "[EventConfig Protocol Violation] View '{}' declares embedded content requiring hover "
            "events, but event_config().mask.hover=false.",
            name);
    }
    if (embedded->focusable && !own.focusable) {
        log::error(
            "[EventConfig Protocol Violation] View '{}' declares focusable embedded content, but "
            "event_config().focusable=false.",
            name);
    }
}

// Clears the current view even when a hook unwinds.
struct CurrentViewScope {
    explicit CurrentViewScope(ViewId id) { set_current_view(id); }
    ~CurrentViewScope() { set_current_view(std::nullopt); }
    CurrentViewScope(const CurrentViewScope&) = delete;
    CurrentViewScope& operator=(const CurrentViewScope&) = delete;
};

}  // namespace

// ---- Store ----

namespace {

ThemeManager initial_themes() {
    view_tree::theme::ThemeContext test = view_tree::theme::create_minimal_test_theme();
    ThemeManager manager;
    manager.themes.emplace_back(test.name, std::move(test));
    return manager;
}

}  // namespace

ViewTree::ViewTree()
    : theme_manager_(initial_themes()),
      theme_(reactive::create_signal(theme_manager_.themes.front().second)) {}

ViewId ViewTree::create_view(std::unique_ptr<View> view) {
    base::check(view != nullptr, "create_view needs a view description");
    std::unique_ptr<ViewState> state = view->create_state();
    check_embedded_requirements(*view);
    const ViewId id = views_.insert(std::move(view));
    states_.borrow_mut()->insert(id, std::move(state));
    children_.insert(id, {});
    bounds_.insert(id, Rect{});
    needs_layout_.borrow_mut()->insert(id, true);
    needs_paint_.borrow_mut()->insert(id, true);
    lifecycle_.insert(id, ViewLifecycleState{ViewLifecycleState::Attached{}});
    // The tables that layout fills get their room now, so a first layout does not grow them.
    constraints_.reserve_slot(id);
    last_layout_size_.reserve_slot(id);
    layout_algorithms_.reserve_slot(id);
    measurement_cache_.reserve_slot(id);
    return id;
}

bool ViewTree::is_self_or_ancestor(ViewId candidate, ViewId of) const {
    // The walk ends: attaching refuses every edge that would close a cycle.
    std::optional<ViewId> at = of;
    while (at) {
        if (*at == candidate) return true;
        const ViewId* up = parents_.get(*at);
        at = up ? std::optional<ViewId>(*up) : std::nullopt;
    }
    return false;
}

void ViewTree::attach(ViewId parent, ViewId child, std::optional<std::size_t> index) {
    std::vector<ViewId>* list = children_.get(parent);
    // A stale or unknown child (such as the null id a deferred creation answers) would leave an
    // entry that names nothing in the parent's list.
    if (!list || !views_.contains(child)) return;
    if (is_self_or_ancestor(child, parent)) {
        log::warn(
            "[ViewTree] Refusing to attach {} under {}: it is that view or one of its "
            "ancestors, which would make a cycle",
            child, parent);
        return;
    }
    if (index) {
        list->insert(list->begin() + static_cast<std::ptrdiff_t>(std::min(*index, list->size())),
                     child);
    } else {
        list->push_back(child);
    }
    parents_.insert(child, parent);
    mark_ancestors(*needs_layout_.borrow_mut(), parent);
    lifecycle_.insert(child, ViewLifecycleState{ViewLifecycleState::Attached{parent}});
}

void ViewTree::add_child(ViewId parent, ViewId child) {
    attach(parent, child, std::nullopt);
}

void ViewTree::insert_child_at(ViewId parent, ViewId child, std::size_t index) {
    attach(parent, child, index);
}

void ViewTree::remove_child(ViewId child) {
    std::optional<ViewId> parent = parents_.remove(child);
    if (!parent) return;
    if (std::vector<ViewId>* list = children_.get(*parent)) {
        std::erase(*list, child);
    }
    mark_ancestors(*needs_layout_.borrow_mut(), *parent);
}

void ViewTree::mount_suspending_effect(ViewId id) {
    // Signals read by the mount hooks must not subscribe an effect that happens to be running
    // (a structural effect creating this child, for example).
    reactive::SuspendEffectGuard guard;
    mount(id);
}

ViewId ViewTree::create_child_view(ViewId parent, std::unique_ptr<View> view) {
    const ViewId id = create_view(std::move(view));
    add_child(parent, id);
    mount_suspending_effect(id);
    return id;
}

ViewId ViewTree::create_child_view_at(ViewId parent, std::unique_ptr<View> view,
                                      std::size_t index) {
    const ViewId id = create_view(std::move(view));
    insert_child_at(parent, id, index);
    mount_suspending_effect(id);
    return id;
}

ViewId ViewTree::create_child_view_with_bounds(ViewId parent, std::unique_ptr<View> view,
                                               Rect bounds) {
    const ViewId id = create_view(std::move(view));
    add_child(parent, id);
    set_view_bounds(id, bounds);
    mount_suspending_effect(id);
    return id;
}

void ViewTree::set_view_bounds(ViewId id, Rect bounds) {
    // The per-view tables grow to the id's slot: the null id (what a deferred creation
    // answers) would ask for the largest table there is.
    if (id.is_null()) return;
    const Constraints tight = Constraints::tight(bounds.width, bounds.height);
    if (measure_depth_ > 0) {
        measurement_bounds_.insert(id, bounds);
        measurement_constraints_.insert(id, tight);
    } else {
        bounds_.insert(id, bounds);
        constraints_.insert(id, tight);
    }
}

void ViewTree::mount(ViewId id) {
    if (!root_) root_ = id;
    {
        CurrentViewScope scope(id);
        with_state(id, [](ViewState& state, ViewContext& ctx) { state.on_mount(ctx); });
    }
    // A copy: mount hooks may change the child lists.
    const std::vector<ViewId> kids = children(id);
    for (ViewId child : kids) mount(child);
}

void ViewTree::mount_all() {
    if (!root_) {
        log::warn("[ViewTree::mount_all] No root view set, nothing to mount");
        return;
    }
    mount(*root_);
}

void ViewTree::update_view(ViewId id) {
    bool found;
    {
        CurrentViewScope scope(id);
        found = with_state(id, [](ViewState& state, ViewContext& ctx) { state.on_update(ctx); });
    }
    if (!found) {
        log::warn("[update_view] ViewId({}v{}) NOT FOUND in states!", id.index, id.version);
    }
}

ViewTree::~ViewTree() {
    // What the bridge keeps (queued views, transactions, menu shortcuts) was made for this
    // tree and must not reach the next one.
    if (view_tree_ref() == this) reset_bridge_state();
    // The edit flags mirror the focused provider; one of this tree's views must not keep them.
    focus_command_registry().clear_provider_of(this);
}

void ViewTree::remove_view_subtree(ViewId id) {
    if (!views_.contains(id)) return;
    // The hook runs first, with the subtree still in place, as when a view is destroyed.
    with_state(id, [](ViewState& state, ViewContext& ctx) { state.on_unmount(ctx); });
    const std::vector<ViewId> kids = children(id);
    for (ViewId child : kids) remove_view_subtree(child);
    if (!views_.contains(id)) return;  // the hook or a child's removal took it already
    remove_child(id);
    std::unique_ptr<View> view = std::move(*views_.remove(id));
    std::unique_ptr<ViewState> state;
    if (auto removed = states_.borrow_mut()->remove(id)) state = std::move(*removed);
    children_.remove(id);
    parents_.remove(id);
    bounds_.remove(id);
    constraints_.remove(id);
    needs_layout_.borrow_mut()->remove(id);
    needs_paint_.borrow_mut()->remove(id);
    last_layout_size_.remove(id);
    layout_algorithms_.remove(id);
    measurement_cache_.remove(id);
    if (ViewLifecycleState* life = lifecycle_.get(id))
        life->state = ViewLifecycleState::Destroyed{};
    forget_view(id);
    // The state and description are dropped here, after the tables no longer name them.
}

void ViewTree::forget_view(ViewId id) {
    if (hovered_ == id) hovered_.reset();
    if (pressed_ == id) pressed_.reset();
    if (mouse_capture_ == id) mouse_capture_.reset();
    if (command_target_ == id) command_target_.reset();
    if (home_view_ == id) home_view_.reset();
    if (menu_bar_ == id) menu_bar_.reset();
    floating_.erase(id);
    mouse_transparent_.remove(id);
    // What the bridge keeps names views of the tree it serves (another tree's ids may be
    // equal): a signal the view once read must not queue it for an update after it is gone.
    if (view_tree_ref() == this || view_tree_ref() == nullptr) forget_view_in_bridge(id);
    FocusCommandRegistry& commands = focus_command_registry();
    if (focused_ == id) {
        focused_.reset();
        if (commands.provider_view() == id) commands.clear_provider();
    } else if (commands.provider_view() == id) {
        commands.clear_provider();
    }
    // A frame anchored at a view that is gone would keep Tab, Escape and commands inside a
    // subtree that no longer exists: close it, which gives the focus back to the frame below.
    bool anchored = false;
    for (const FocusFrame& frame : focus_stack_.borrow()->frames) anchored |= frame.anchor == id;
    if (anchored) {
        while (pop_focus_frame(id)) {
        }
    }
}

// ---- Lifecycle ----

TransitionResult ViewTree::suspend_view(ViewId id) {
    using Kind = StateTransitionError::Kind;
    ViewLifecycleState* life = lifecycle_.get(id);
    if (!life) return std::unexpected(StateTransitionError::simple(Kind::ViewNotFound, id));
    if (life->is<ViewLifecycleState::Suspended>()) {
        return std::unexpected(StateTransitionError::simple(Kind::AlreadySuspended, id));
    }
    if (life->is<ViewLifecycleState::Destroyed>()) {
        return std::unexpected(StateTransitionError::simple(Kind::ViewDestroyed, id));
    }
    auto previous = std::make_unique<ViewLifecycleState>(std::move(*life));
    life->state = ViewLifecycleState::Suspended{std::move(previous), 1};
    reactive::flush_sync();
    return {};
}

TransitionResult ViewTree::resume_view(ViewId id) {
    using Kind = StateTransitionError::Kind;
    ViewLifecycleState* life = lifecycle_.get(id);
    if (!life) return std::unexpected(StateTransitionError::simple(Kind::ViewNotFound, id));
    if (life->is<ViewLifecycleState::Destroyed>()) {
        return std::unexpected(StateTransitionError::simple(Kind::ViewDestroyed, id));
    }
    auto* suspended = life->get<ViewLifecycleState::Suspended>();
    if (!suspended) return std::unexpected(StateTransitionError::simple(Kind::NotSuspended, id));
    std::unique_ptr<ViewLifecycleState> previous = std::move(suspended->previous);
    if (previous) {
        *life = std::move(*previous);
    } else {
        life->state = ViewLifecycleState::Attached{parent(id)};
    }
    mark_subtree_needs_layout(id);
    reactive::flush_sync();
    return {};
}

TransitionResult ViewTree::destroy_view(ViewId id) {
    using Kind = StateTransitionError::Kind;
    ViewLifecycleState* life = lifecycle_.get(id);
    if (!life) return std::unexpected(StateTransitionError::simple(Kind::ViewNotFound, id));
    if (life->is<ViewLifecycleState::Destroyed>()) {
        return std::unexpected(StateTransitionError::invalid_transition(
            id, "Destroyed", "Destroyed (already destroyed)"));
    }
    with_state(id, [](ViewState& state, ViewContext& ctx) { state.on_unmount(ctx); });

    // The hook may have changed the tables: look the entry up again.
    life = lifecycle_.get(id);
    if (auto* attached = life->get<ViewLifecycleState::Attached>(); attached && attached->parent) {
        const ViewId parent = *attached->parent;
        if (std::vector<ViewId>* list = children_.get(parent)) std::erase(*list, id);
        parents_.remove(id);
        // The parent lays its remaining children out again.
        if (views_.contains(parent)) mark_needs_layout(parent);
    } else if (life->is<ViewLifecycleState::Floating>()) {
        floating_.erase(id);
    }
    life->state = ViewLifecycleState::Destroyed{};
    views_.remove(id);
    std::unique_ptr<ViewState> state;
    if (auto removed = states_.borrow_mut()->remove(id)) state = std::move(*removed);

    std::vector<ViewId> kids = children_.remove(id).value_or(std::vector<ViewId>{});
    for (ViewId child : kids) {
        (void)destroy_view(child);  // a child's failure does not stop the parent's destruction
    }
    forget_view(id);
    reactive::flush_sync();
    return {};
}

// ---- Queries ----

const View* ViewTree::get_view(ViewId id) const {
    const std::unique_ptr<View>* view = views_.get(id);
    return view ? view->get() : nullptr;
}

std::optional<Rect> ViewTree::get_bounds(ViewId id) const {
    // Layout data of a destroyed view stays in the tables until its slot is reused; a query
    // through its stale id answers none all the same.
    if (!views_.contains(id)) return std::nullopt;
    if (measure_depth_ > 0 && !measurement_bounds_.empty()) {
        if (const Rect* r = measurement_bounds_.get(id)) return *r;
    }
    if (const Rect* r = bounds_.get(id)) return *r;
    return std::nullopt;
}

std::optional<Constraints> ViewTree::get_constraints(ViewId id) const {
    if (!views_.contains(id)) return std::nullopt;
    if (const Constraints* c = constraints_.get(id)) return *c;
    return std::nullopt;
}

const std::vector<ViewId>& ViewTree::children(ViewId id) const {
    const std::vector<ViewId>* list = children_.get(id);
    return list ? *list : NO_CHILDREN;
}

std::optional<ViewId> ViewTree::parent(ViewId id) const {
    const ViewId* p = parents_.get(id);
    return p ? std::optional<ViewId>(*p) : std::nullopt;
}

const ViewLifecycleState* ViewTree::lifecycle(ViewId id) const {
    return lifecycle_.get(id);
}

bool ViewTree::is_suspended(ViewId id) const {
    const ViewLifecycleState* life = lifecycle_.get(id);
    return life && life->is<ViewLifecycleState::Suspended>();
}

bool ViewTree::has_state(ViewId id) const {
    auto states = states_.borrow();
    const std::unique_ptr<ViewState>* state = states->get(id);
    return state && *state;
}

// ---- Paint marks ----

void ViewTree::mark_needs_paint(ViewId id) {
    if (id.is_null()) return;  // see set_view_bounds
    needs_paint_.borrow_mut()->insert(id, true);
}

void ViewTree::mark_all_needs_paint() {
    auto marks = needs_paint_.borrow_mut();
    states_.borrow()->for_each([&](ViewId id, const std::unique_ptr<ViewState>& state) {
        if (state && views_.contains(id)) marks->insert(id, true);
    });
}

bool ViewTree::needs_paint(ViewId id) const {
    if (!views_.contains(id)) return false;
    const bool* mark = needs_paint_.borrow()->get(id);
    return mark && *mark;
}

}  // namespace zelkor::canvas
