// Keyboard focus: focus moves, Tab traversal and focus frames.
#include <algorithm>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas {

namespace ev = view_event;

void ViewTree::send_focus_event(std::optional<ViewId> id, const ViewEvent& event) {
    // Does nothing for an empty id, so callers can pass focused_ directly.
    if (id) dispatch_event_to_view(*id, event);
}

// Returns false, leaving the registry untouched, when the view's state provides no focus commands.
bool ViewTree::register_provider_of(ViewId id) {
    FocusCommandRegistry& registry = focus_command_registry();
    // The state is lent for the call: registering runs the mirroring effects at once.
    bool registered = false;
    with_state_lent(id, [&](ViewState& state, ViewContext&) {
        if (const FocusCommandProvider* provider = state.as_focus_command_provider()) {
            registry.register_provider(*provider, id, this);
            registered = true;
        }
    });
    return registered;
}

// Provider precedence is the target's own provider first. Next comes the home view, if it differs
// from the target, is still in the tree and no frame is active. Otherwise the registry is cleared.
void ViewTree::update_command_provider(std::optional<ViewId> target) {
    if (target && register_provider_of(*target)) return;
    FocusCommandRegistry& registry = focus_command_registry();
    if (home_view_ && home_view_ != target && contains(*home_view_) && !focus_frame_active()) {
        // Already mirrored: nothing to redo (and its state may be lent out right now).
        if (registry.provider_view() == home_view_) return;
        if (register_provider_of(*home_view_)) return;
    }
    registry.clear_provider();
}

bool ViewTree::in_floating_overlay(ViewId id) const {
    for (std::optional<ViewId> at = id; at; at = parent(*at)) {
        // Checks the view itself and every ancestor against floating_.
        if (floating_.contains(*at)) return true;
    }
    return false;
}

bool ViewTree::settle_focus() {
    // Home focus is applied only when nothing is focused, the home view exists, is not suspended
    // and no frame is active. The result is that of set_focus.
    if (focused_ || !home_view_ || !contains(*home_view_) || is_suspended(*home_view_) ||
        focus_frame_active()) {
        return false;
    }
    return set_focus(*home_view_);
}

bool ViewTree::set_focus(std::optional<ViewId> target) {
    // Refocusing the current view reports no change. An empty target blurs the current view first,
    // then clears focus, command target and provider.
    if (target == focused_) return false;
    if (!target) {
        send_focus_event(focused_, ev::Blur{});
        focused_.reset();
        command_target_.reset();
        update_command_provider(std::nullopt);
        return true;
    }
    const View* view = get_view(*target);
    if (!view) {
        log::warn("[Focus] Attempted to focus non-existent view {}", *target);
        return false;
    }
    const EventConfig config = view->event_config();
    if (!config.focusable) return false;
    // A view without the focus protocol becomes focused with no Blur, Focus, frame or
    // command-target changes.
    if (!config.focus_protocol) {
        focused_ = target;
        return true;
    }

    const auto new_frame = find_ancestor_with_frame_config(*target);
    const std::optional<ViewId> previous = focused_;
    if (focused_) {
        const auto old_frame = find_ancestor_with_frame_config(*focused_);
        // BackgroundFocus replaces Blur only when the old focus lies in a frame configured for
        // background focus and the new target also lies in a frame.
        const bool background = old_frame && old_frame->second.background_focus && new_frame;
        if (background) {
            send_focus_event(focused_, ev::BackgroundFocus{});
        } else {
            send_focus_event(focused_, ev::Blur{});
        }
    }
    // The blur's handler may have removed the target (a field whose blur closes the popup
    // that was clicked): the focus then rests nowhere, as when it is cleared.
    if (!contains(*target)) {
        // Focus is abandoned only if the blur handler did not already move it elsewhere.
        if (focused_ == previous) abandon_focus();
        return true;
    }
    focused_ = target;
    if (new_frame) {
        bool found = false;
        {
            auto stack = focus_stack_.borrow_mut();
            for (std::size_t i = 0; i < stack->frames.size(); ++i) {
                if (stack->frames[i].anchor == new_frame->first) {
                    stack->active = i;
                    stack->frames[i].focused = *target;
                    found = true;
                    break;
                }
            }
        }
        if (!found) push_focus_frame(new_frame->first, *target, new_frame->second);
    }
    send_focus_event(target, ev::Focus{});
    // The target's own Focus handler may have removed it.
    if (!contains(*target)) {
        // If a Focus handler set focus elsewhere, that choice is kept.
        if (!focused_) abandon_focus();
        return true;
    }
    // The command target and provider change only once the target has survived its Focus handler.
    command_target_ = target;
    update_command_provider(*target);
    return true;
}

void ViewTree::abandon_focus() {
    focused_.reset();
    command_target_.reset();
    update_command_provider(std::nullopt);
}

std::optional<std::pair<ViewId, FocusFrameConfig>> ViewTree::find_ancestor_with_frame_config(
    ViewId id) const {
    std::optional<ViewId> at = id;
    // Returns the view itself or its nearest ancestor that has a frame config. It gives up after
    // 51 views.
    for (int examined = 1; at; ++examined) {
        if (const View* view = get_view(*at)) {
            if (auto config = view->focus_frame_config()) return std::pair{*at, *config};
        }
        if (examined == 51) {
            log::warn("[Focus] Exceeded max depth 50 in ancestor chain, breaking");
            return std::nullopt;
        }
        at = parent(*at);
    }
    return std::nullopt;
}

std::vector<ViewId> ViewTree::collect_focusable_views() const {
    std::optional<ViewId> start = root_;
    // Collection starts at the active frame's anchor when there is one, so Tab stays inside that
    // frame; otherwise it starts at the root.
    if (const FocusFrame* frame = focus_stack_.borrow()->active_frame()) start = frame->anchor;
    std::vector<ViewId> found;
    if (!start) return found;
    std::vector<ViewId> pending{*start};
    while (!pending.empty()) {
        const ViewId id = pending.back();
        pending.pop_back();
        const View* view = get_view(id);
        // A suspended view is skipped with its whole subtree. A view that is not a tab stop still
        // has its children searched.
        if (!view || is_suspended(id)) continue;
        if (view->event_config().tab_stop) found.push_back(id);
        const std::vector<ViewId>& kids = children(id);
        // Children are pushed in reverse, so they are popped in listed order, giving a pre-order
        // traversal.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) pending.push_back(*it);
    }
    return found;
}

namespace {

enum class Direction { Forward, Backward };

}  // namespace

// Shared by Tab and Shift+Tab.
static std::optional<ViewId> step(const std::vector<ViewId>& list, std::optional<ViewId> from,
                                  Direction direction) {
    if (list.empty()) return std::nullopt;
    auto it = from ? std::find(list.begin(), list.end(), *from) : list.end();
    // An absent or unlisted current view starts at the first entry going forward or the last going
    // backward. Stepping back from index 0 in a list of 3 gives (0+3-1)%3 = 2.
    if (it == list.end()) return direction == Direction::Forward ? list.front() : list.back();
    const auto index = static_cast<std::size_t>(it - list.begin());
    if (direction == Direction::Forward) return list[(index + 1) % list.size()];
    return list[(index + list.size() - 1) % list.size()];
}

void ViewTree::focus_next() {
    const auto next = step(collect_focusable_views(), focused_, Direction::Forward);
    if (!next) return;
    const std::optional<ViewId> from = focused_;
    // When the step lands on the current view (a single tab stop), there is no Blur, but Focus is
    // sent again.
    if (next != focused_) send_focus_event(focused_, ev::Blur{});
    if (!contains(*next)) {  // the blur's handler removed it
        // Focus is cleared only if the blur handler did not move it.
        if (focused_ == from) focused_.reset();
        return;
    }
    if (FocusFrame* frame = focus_stack_.borrow_mut()->active_frame()) frame->focused = *next;
    focused_ = next;
    send_focus_event(next, ev::Focus{});
    // Commands follow the focus, as they do when a click moves it.
    if (command_target_ != next && focused_ == next) {
        command_target_ = next;
        update_command_provider(*next);
    }
}

void ViewTree::focus_previous() {
    const auto previous = step(collect_focusable_views(), focused_, Direction::Backward);
    if (!previous) return;
    const std::optional<ViewId> from = focused_;
    // Mirrors focus_next, stepping backwards.
    if (previous != focused_) send_focus_event(focused_, ev::Blur{});
    if (!contains(*previous)) {  // the blur's handler removed it
        if (focused_ == from) focused_.reset();
        return;
    }
    if (FocusFrame* frame = focus_stack_.borrow_mut()->active_frame()) frame->focused = *previous;
    focused_ = previous;
    send_focus_event(previous, ev::Focus{});
    if (command_target_ != previous && focused_ == previous) {
        command_target_ = previous;
        update_command_provider(*previous);
    }
}

std::uint64_t ViewTree::push_focus_frame(ViewId anchor, ViewId target, FocusFrameConfig config) {
    std::optional<FocusFrame> previous;
    std::uint64_t id = 0;
    {
        auto stack = focus_stack_.borrow_mut();
        if (const FocusFrame* frame = stack->active_frame()) previous = *frame;
        // Frame ids come from a counter that only increases.
        id = stack->next_frame_id++;
        stack->frames.push_back(FocusFrame{anchor, target, id, config});
        stack->active = stack->frames.size() - 1;
    }
    // The previously active frame's anchor is notified only if that frame uses background focus.
    if (previous && previous->config.background_focus) {
        send_focus_event(previous->anchor, ev::BackgroundFocus{});
    }
    // Focus is recorded only for a view still in the tree, though Focus is sent either way.
    focused_ = contains(target) ? std::optional<ViewId>(target) : std::nullopt;
    send_focus_event(target, ev::Focus{});
    return id;
}

bool ViewTree::pop_focus_frame(ViewId anchor) {
    // Returns false when no frame has this anchor. Otherwise the removed frame's focused view is
    // blurred.
    std::optional<FocusFrame> removed = focus_stack_.borrow_mut()->pop_frame_by_anchor(anchor);
    if (!removed) return false;
    send_focus_event(removed->focused, ev::Blur{});
    std::optional<FocusFrame> now;
    if (const FocusFrame* frame = focus_stack_.borrow()->active_frame()) now = *frame;
    if (!now) {
        // With no frame left, focus is cleared, but the command target and provider are left as
        // they are.
        focused_.reset();
        return true;
    }
    // The newly active frame's anchor gets RestoreFocus only when that frame uses background
    // focus.
    if (now->config.background_focus) send_focus_event(now->anchor, ev::RestoreFocus{});
    // The frame below may name a view that has gone since; the focus then rests nowhere.
    focused_ = contains(now->focused) ? std::optional<ViewId>(now->focused) : std::nullopt;
    send_focus_event(now->focused, ev::Focus{});
    return true;
}

}  // namespace zelkor::canvas
