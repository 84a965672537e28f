// Event dispatch, hit testing and mouse capture.
#include <algorithm>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

namespace {

namespace ev = view_event;

// Whether the view's configuration lets this kind of event through.
bool passes(const EventConfig& config, const ViewEvent& event) {
    return std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ev::MouseEnter> || std::is_same_v<E, ev::MouseLeave>) {
                return config.mask.hover;
            } else if constexpr (std::is_same_v<E, ev::KeyDown> || std::is_same_v<E, ev::KeyUp> ||
                                 std::is_same_v<E, ev::CharacterInput> ||
                                 std::is_same_v<E, ev::Command>) {
                return config.mask.keyboard;
            } else if constexpr (std::is_same_v<E, ev::Focus> || std::is_same_v<E, ev::Blur> ||
                                 std::is_same_v<E, ev::BackgroundFocus> ||
                                 std::is_same_v<E, ev::RestoreFocus>) {
                return config.mask.focus;
            } else if constexpr (std::is_same_v<E, ev::AppSuspended> ||
                                 std::is_same_v<E, ev::AppResumed>) {
                return true;
            } else {
                return config.mask.mouse;
            }
        },
        event);
}

// Where a pointer event happened, for the events routed to the view under that position; the
// wheel goes to the view under the last known pointer position instead, and entering or leaving
// a view is never hit-tested.
std::optional<Point> hit_tested_position(const ViewEvent& event) {
    return std::visit(
        [](const auto& e) -> std::optional<Point> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ev::MouseMove> ||
                          std::is_base_of_v<ev::MouseButtonEvent, E>) {
                return Point{e.x, e.y};
            } else {
                return std::nullopt;
            }
        },
        event);
}

std::string_view type_name_of(const View* view) {
    return view ? view->type_name() : std::string_view("NOT FOUND");
}

}  // namespace

// Returns NotHandled without running any handler when the view is gone or its mask rejects the
// event. The result starts as NotHandled, so that is also what comes back if the lent-state
// callback never runs.
EventResult ViewTree::dispatch_event_to_view(ViewId id, const ViewEvent& event) {
    const View* view = get_view(id);
    if (!view) return EventResult::NotHandled;
    if (!passes(view->event_config(), event)) return EventResult::NotHandled;
    EventResult result = EventResult::NotHandled;
    with_state_lent(id, [&](ViewState& state, ViewContext& ctx) {
        // Reads in handlers subscribe nothing; effects and passes still run.
        reactive::TrackingScope scope(reactive::TrackingMode::WriteOnly);
        result = state.on_event(event, ctx);
    });
    return result;
}

void ViewTree::dispatch_event(const ViewEvent& event) {
    // Tab, Enter and Escape key presses are resolved here before normal routing. Enter and Escape
    // fall through to routing when none of their special cases apply.
    if (const auto* key = std::get_if<ev::KeyDown>(&event)) {
        if (key->key == KeyCode::Tab) {
            // The focused view gets the first chance at Tab, so a view can consume it. Focus moves
            // only when that view declines or nothing is focused.
            if (focused_ && dispatch_event_to_view(*focused_, event) == EventResult::Handled) {
                return;
            }
            if (key->shift) {
                focus_previous();
            } else {
                focus_next();
            }
            return;
        }
        std::optional<FocusFrame> active;
        // The frame is copied out of the borrow, which ends with this statement. Handlers
        // dispatched below can then push or pop frames.
        if (const FocusFrame* frame = focus_stack_.borrow()->active_frame()) active = *frame;
        if (key->key == KeyCode::Enter || key->key == KeyCode::NumpadEnter) {
            if (active && active->config.enter_to_anchor) {
                dispatch_event_to_view(active->anchor, event);
                return;
            }
        } else if (key->key == KeyCode::Escape) {
            // Escape is tried in a fixed order: the active frame's anchor, then the view holding
            // mouse capture, then dismissing overlays. If none of these applies, it is routed like
            // any other key.
            if (active && active->config.escape_to_anchor) {
                dispatch_event_to_view(active->anchor, event);
                return;
            }
            if (mouse_capture_) {
                dispatch_event_to_view(*mouse_capture_, event);
                return;
            }
            const std::vector<ViewId> overlays = get_escape_dismissable_overlays();
            if (!overlays.empty()) {
                // Only the first overlay in the list is destroyed, so each Escape press dismisses
                // at most one.
                destroy_overlays({overlays.front()});
                return;
            }
        }
    }

    std::optional<ViewId> target;
    if (const std::optional<Point> at = hit_tested_position(event)) {
        target = hit_test(at->x, at->y);
        // A positioned event over no view is dropped entirely rather than sent to the root.
        if (!target) return;
        // On a press, this logs only: the hit view, plus the local and absolute bounds of every
        // view whose type name contains one of these text-area substrings. Routing is unaffected.
        if (std::holds_alternative<ev::MouseDown>(event)) {
            log::info("[CLICK DIAG] Click at ({}, {}) hit {} ({})", at->x, at->y, *target,
                      type_name_of(get_view(*target)));
            views_.for_each([&](ViewId id, const std::unique_ptr<View>& view) {
                const std::string_view name = view->type_name();
                if (name.find("TextArea") == std::string_view::npos &&
                    name.find("MultiLineTextCore") == std::string_view::npos &&
                    name.find("PlainTextArea") == std::string_view::npos) {
                    return;
                }
                const auto bounds = get_bounds(id);
                const auto info = get_absolute_view_info(id);
                if (!bounds || !info) {
                    log::info("[CLICK DIAG]   {} {}: NO BOUNDS!", name, id);
                    return;
                }
                log::info("[CLICK DIAG]   {} {}: local ({}, {}) absolute ({}, {}) size {}x{}", name,
                          id, bounds->x, bounds->y, info->x, info->y, info->width, info->height);
            });
        }
    } else if (std::holds_alternative<ev::MouseWheel>(event)) {
        // The wheel uses the position last stored by handle_mouse_move or handle_mouse_input, and
        // falls back to the root when nothing is under it.
        target = hit_test(mouse_position_.x, mouse_position_.y);
        if (!target) target = root_;
    } else if (std::holds_alternative<ev::KeyDown>(event) ||
               std::holds_alternative<ev::KeyUp>(event) ||
               std::holds_alternative<ev::CharacterInput>(event)) {
        log::warn("[KEYBOARD DIAG] Event {} -> focused_view={} ({})", debug(event),
                  focused_ ? fmt::format("Some({})", *focused_) : std::string("None"),
                  focused_ ? type_name_of(get_view(*focused_)) : std::string_view("NOT FOUND"));
        target = focused_ ? focused_ : root_;
    } else {
        // Every remaining event type, such as focus and app suspend or resume events, starts at
        // the root.
        target = root_;
    }

    // Bubble until a view consumes the event.
    const bool keyboard = std::holds_alternative<ev::KeyDown>(event) ||
                          std::holds_alternative<ev::KeyUp>(event) ||
                          std::holds_alternative<ev::CharacterInput>(event);
    std::vector<ViewId> offered;
    // Bubbling passes the event unchanged, so every ancestor sees the same coordinates. For a
    // target C under B under root A, C, then B, then A are tried until one returns Handled.
    for (std::optional<ViewId> at = target; at;) {
        if (dispatch_event_to_view(*at, event) == EventResult::Handled) return;
        // Records the keyboard views that already refused, so offer_unused_key does not send the
        // key to them a second time.
        if (keyboard) offered.push_back(*at);
        at = parent(*at);
    }
    if (keyboard) offer_unused_key(event, offered);
}

void ViewTree::offer_unused_key(const ViewEvent& event, const std::vector<ViewId>& offered) {
    // No fallback is offered while a focus frame is active or focus sits inside a floating
    // overlay, so keys do not leak out of those areas.
    if (focus_frame_active() || (focused_ && in_floating_overlay(*focused_))) return;
    const auto offer = [&](std::optional<ViewId> to) {
        if (!to || !contains(*to)) return false;
        if (std::find(offered.begin(), offered.end(), *to) != offered.end()) return false;
        return dispatch_event_to_view(*to, event) == EventResult::Handled;
    };
    // The home view is tried first. The menu bar gets only an Alt key press without Cmd, and only
    // when the home view did not handle it. Views already offered or no longer in the tree are
    // skipped.
    if (offer(home_view_)) return;
    if (const auto* key = std::get_if<ev::KeyDown>(&event); key && key->alt && !key->cmd) {
        offer(menu_bar_);
    }
}

std::optional<ViewId> ViewTree::hit_test(float x, float y) const {
    const auto overlays = get_visible_floating_views();
    // Floating views are tested from the end of the list backwards, so the last listed wins, and
    // all before the main tree. Each starts at zero offset and scale 1, so its own bounds act as
    // window coordinates. A floating view without bounds is skipped without a warning.
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) {
        if (!bounds_.get(it->first)) continue;
        if (auto hit = hit_test_recursive(it->first, x, y, {0.0f, 0.0f}, 1.0f)) return hit;
    }
    if (root_) return hit_test_recursive(*root_, x, y, Point{}, 1.0f);
    return std::nullopt;
}

std::optional<ViewId> ViewTree::hit_test_recursive(ViewId id, float x, float y, Point offset,
                                                   float scale) const {
    const View* view = get_view(id);
    // A suspended or mouse-transparent view hides its whole subtree, children included.
    if (const ViewLifecycleState* life = lifecycle_.get(id);
        life && life->is<ViewLifecycleState::Suspended>()) {
        return std::nullopt;
    }
    if (const bool* transparent = mouse_transparent_.get(id); transparent && *transparent) {
        return std::nullopt;
    }
    const Rect* b = view ? bounds_.get(id) : nullptr;
    if (!b) {
        log::warn("[HitTest] SKIPPED {} ({}) - NO LAYOUT BOUNDS!", id,
                  view ? view->type_name() : std::string_view("Unknown"));
        return std::nullopt;
    }
    // Bounds are in the parent's space. With offset (0,0), scale 1 and bounds x=10, w=100, the
    // view covers x 10 to 110. Edges are inclusive, so x=110 still hits.
    const float left = offset.x + b->x * scale;
    const float top = offset.y + b->y * scale;
    const float width = b->width * scale;
    const float height = b->height * scale;
    if (left > x || x > left + width || top > y || y > top + height) return std::nullopt;

    // The view's own transform affects only its descendants. With translate (5,0) and transform
    // scale 2, children start at offset (15,20) with scale 2, so a child with bounds x=10 begins
    // at 35.
    const auto [tx, ty] = view->transform_translate();
    const Point child_offset{left + tx * scale, top + ty * scale};
    const float child_scale = scale * view->transform_scale();
    const std::vector<ViewId>& kids = children(id);
    // Later children are tried first, so among overlapping siblings the last listed wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (auto hit = hit_test_recursive(*it, x, y, child_offset, child_scale)) return hit;
    }
    const EventConfig config = view->event_config();
    // The deepest view that accepts mouse or hover events is returned. A view accepting neither
    // returns nothing, and its parent then tests itself.
    if (config.mask.mouse || config.mask.hover) return id;
    return std::nullopt;
}

std::optional<AbsoluteViewInfo> ViewTree::get_absolute_view_info(ViewId id) const {
    const auto own = get_bounds(id);
    if (!own) return std::nullopt;
    // The chain runs from the view up to the root. It is walked in reverse, root first,
    // accumulating offsets exactly as hit_test_recursive does, so local coordinates agree with hit
    // testing.
    std::vector<ViewId> chain;
    for (std::optional<ViewId> at = id; at; at = parent(*at)) chain.push_back(*at);
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // A view without bounds adds no offset, but its transform still applies.
        if (const auto b = get_bounds(*it)) {
            x += b->x * scale;
            y += b->y * scale;
        }
        // The view's own transform is skipped. For example, a parent at (10,20) with translate
        // (5,0) and transform scale 2, holding a child at (3,4) of size 8x6, gives x=21, y=28,
        // size 16x12 and scale 2.
        if (*it == id) break;
        const View* view = get_view(*it);
        if (!view) continue;
        const auto [tx, ty] = view->transform_translate();
        x += tx * scale;
        y += ty * scale;
        scale *= view->transform_scale();
    }
    return AbsoluteViewInfo{x, y, own->width * scale, own->height * scale, scale};
}

CursorShape ViewTree::cursor_over(std::optional<ViewId> hit) const {
    // The nearest view, starting at the hit and going up through its ancestors, that declares a
    // cursor decides the shape. With no hit or no declaration, the default shape is used.
    for (std::optional<ViewId> at = hit; at; at = parent(*at)) {
        if (const View* view = get_view(*at)) {
            if (auto shape = view->cursor()) return *shape;
        }
    }
    return CursorShape::Default;
}

void ViewTree::follow_pointer_shape(std::optional<ViewId> hit) {
    const CursorShape shape = cursor_over(hit);
    // The platform is asked to change the cursor only when the shape differs from the last one
    // requested.
    if (shape == pointer_shape_) return;
    pointer_shape_ = shape;
    request_cursor(shape);
}

EventResult ViewTree::handle_mouse_move(float x, float y) {
    mouse_position_ = {x, y};
    const auto local = [&](const AbsoluteViewInfo& info) {
        // Converts to the view's local space. For a view at x=21 with scale 2, pointer x=31
        // becomes local 5.
        return Point{(x - info.x) / info.scale, (y - info.y) / info.scale};
    };
    // While captured, every move goes straight to the capturing view in its local space, with no
    // hit test, hover change or cursor change.
    if (mouse_capture_) {
        const auto info = get_absolute_view_info(*mouse_capture_);
        if (!info) return EventResult::NotHandled;
        const auto [lx, ly] = local(*info);
        return dispatch_event_to_view(*mouse_capture_, ev::MouseMove{lx, ly});
    }
    const std::optional<ViewId> hit = hit_test(x, y);
    // A drag keeps the shape it started with: only an uncaptured pointer follows the views.
    follow_pointer_shape(hit);
    if (!hit) {
        if (hovered_) {
            const ViewId left = *hovered_;
            // hovered_ is cleared before MouseLeave is sent, so the handler already sees no
            // hovered view.
            hovered_.reset();
            dispatch_event_to_view(left, ev::MouseLeave{});
        }
        return EventResult::NotHandled;
    }
    if (hit != hovered_) {
        if (hovered_) dispatch_event_to_view(*hovered_, ev::MouseLeave{});
        // If the entered view has no absolute info, MouseEnter is skipped but hovered_ is still
        // updated.
        if (const auto info = get_absolute_view_info(*hit)) {
            const auto [lx, ly] = local(*info);
            dispatch_event_to_view(*hit, ev::MouseEnter{lx, ly});
        }
        // Either handler may have removed the view entered.
        hovered_ = contains(*hit) ? hit : std::nullopt;
    }
    // Absolute info is fetched again after the Enter and Leave handlers have run. If the view no
    // longer has bounds, the move is not delivered.
    const auto info = get_absolute_view_info(*hit);
    if (!info) return EventResult::NotHandled;
    const auto [lx, ly] = local(*info);
    return dispatch_event_to_view(*hit, ev::MouseMove{lx, ly});
}

void ViewTree::destroy_overlays(const std::vector<ViewId>& overlays) {
    for (ViewId overlay : overlays) {
        // A failed destruction is logged and the remaining overlays are still attempted.
        if (auto result = destroy_view(overlay); !result) {
            log::warn("[ViewTree] Failed to destroy overlay {}: {}", overlay, result.error());
        }
    }
}

EventResult ViewTree::handle_mouse_input(bool pressed, MouseButton button, float x, float y,
                                         bool shift, bool ctrl, bool alt, bool cmd) {
    mouse_position_ = {x, y};
    std::optional<ViewId> hit = hit_test(x, y);
    // Fills the button, modifiers and local coordinates into a MouseDown, MouseUp or Click. It
    // yields nothing when the target has no absolute info.
    const auto local_event = [&](ViewId target, auto event) -> std::optional<ViewEvent> {
        const auto info = get_absolute_view_info(target);
        if (!info) return std::nullopt;
        event.button = button;
        event.x = (x - info->x) / info->scale;
        event.y = (y - info->y) / info->scale;
        event.shift = shift;
        event.ctrl = ctrl;
        event.alt = alt;
        event.cmd = cmd;
        return ViewEvent(event);
    };

    if (pressed) {
        const auto [dismissed, inside] = dismiss_floating_on_click_outside(hit);
        destroy_overlays(dismissed);
        // The click-outside callback runs only when something was dismissed and the second value
        // of the result is false.
        if (!dismissed.empty() && !inside) {
            if (ClickOutsideCallback callback = click_outside_dismiss_callback();
                callback && *callback) {
                (*callback)();
            }
        }
        if (hit && !contains(*hit)) hit.reset();  // removed by a dismissal's unmount hook
        if (!hit) return EventResult::NotHandled;
        // Remembers the pressed view so that a matching left release can produce a Click.
        pressed_ = hit;

        // Focus goes to the hit view or its nearest focusable ancestor before MouseDown is sent,
        // so Blur and Focus handlers run first. The walk gives up after 51 views, and if none is
        // focusable, focus is unchanged.
        std::optional<ViewId> at = hit;
        for (int examined = 1; at; ++examined) {
            const View* view = get_view(*at);
            if (view && view->event_config().focusable) {
                set_focus(*at);
                break;
            }
            if (examined == 51) {
                log::warn("[Focus] Exceeded max depth 50 in ancestor chain, breaking");
                break;
            }
            at = parent(*at);
        }

        const auto down = local_event(*hit, ev::MouseDown{});
        if (!down) return EventResult::NotHandled;
        // A press is delivered only to the hit view. Unlike dispatch_event, it does not bubble.
        return dispatch_event_to_view(*hit, *down);
    }

    // A release goes to the capturing view, if any, wherever the pointer is. A left press on A
    // released over B without capture sends MouseUp to B and no Click.
    const std::optional<ViewId> target = mouse_capture_ ? mouse_capture_ : hit;
    if (!target) return EventResult::NotHandled;
    const auto up = local_event(*target, ev::MouseUp{});
    if (!up) return EventResult::NotHandled;
    const EventResult result = dispatch_event_to_view(*target, *up);
    if (button == MouseButton::left() && pressed_ == target) {
        const auto click = local_event(*target, ev::Click{});
        if (click) dispatch_event_to_view(*target, *click);
    }
    // Cleared after every release, whichever button.
    pressed_.reset();
    return result;
}

EventResult ViewTree::dispatch_command(CommandId id) {
    // A view lists the command when its state provides focus commands that include it.
    const auto lists = [&](ViewId view) {
        // Commands are matched by their text, not by identity.
        auto states = states_.borrow();
        const std::unique_ptr<ViewState>* state = states->get(view);
        if (!state || !*state) return false;
        const FocusCommandProvider* provider = (*state)->as_focus_command_provider();
        if (!provider) return false;
        for (CommandId supported : provider->supported_commands()) {
            if (supported.text() == id.text()) return true;
        }
        return false;
    };
    // A copy of the stack, so handlers may change focus_stack_ while the frames are walked.
    const FocusStack stack = focus_stack_.get();
    if (stack.active && *stack.active < stack.frames.size()) {
        // Visits frames from the active one down to the bottom. With active index 2, i takes the
        // values 2, 1, 0.
        for (std::size_t i = *stack.active + 1; i-- > 0;) {
            const FocusFrame& frame = stack.frames[i];
            const View* view = get_view(frame.focused);
            if (view && lists(frame.focused)) {
                if (view->event_config().mask.keyboard &&
                    dispatch_event_to_view(frame.focused, ev::Command{id}) ==
                        EventResult::Handled) {
                    return EventResult::Handled;
                }
                // A non-active frame whose view lists the command but does not handle it never
                // stops the walk. A frame whose view does not list it stops the walk unless it
                // falls through.
                if (i == *stack.active && !frame.config.commands_fall_through) break;
            } else if (!frame.config.commands_fall_through) {
                break;
            }
        }
    }
    EventResult result = EventResult::NotHandled;
    // The command target is tried whenever no frame handled the command, even while a frame is
    // active.
    if (command_target_) {
        const View* view = get_view(*command_target_);
        if (view && view->event_config().mask.keyboard) {
            result = dispatch_event_to_view(*command_target_, ev::Command{id});
        }
    }
    // What the command target (a button, an open menu) leaves goes to the home view, whose
    // provider the edit flags show meanwhile.
    if (result == EventResult::NotHandled && home_view_ && home_view_ != command_target_ &&
        !focus_frame_active()) {
        const View* view = get_view(*home_view_);
        if (view && view->event_config().mask.keyboard) {
            result = dispatch_event_to_view(*home_view_, ev::Command{id});
        }
    }
    return result;
}

void ViewTree::set_mouse_transparent(ViewId id, bool transparent) {
    // A null id is ignored.
    if (id.is_null()) return;  // see set_view_bounds
    if (transparent) {
        // Only true entries are stored; clearing removes the entry, so the map holds transparent
        // views only.
        mouse_transparent_.insert(id, true);
    } else {
        mouse_transparent_.remove(id);
    }
}

bool ViewTree::is_mouse_transparent(ViewId id) const {
    const bool* transparent = mouse_transparent_.get(id);
    // A view with no entry counts as not transparent.
    return transparent && *transparent;
}

}  // namespace zelkor::canvas
