/*
 * Keeps the menu bar's one session as three signals (the open index, the open title button, and
 * whether a session is active), next to per-title bounds, anchors and button ids kept in shared
 * cells. The bar registers each title button by index, and buttons then report bounds and ask for
 * sessions by ViewId, which button_index maps back to an index. show and end_session write only
 * the signals whose value changes, while move_to writes both of its signals each time.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_session.h"

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::menu {

using canvas::Point;
using canvas::Rect;
using canvas::ViewId;

MenuBarCoordinator::MenuBarCoordinator(ViewId bar_id, std::size_t menu_count)
    : bar_id_(bar_id),
      menu_count_(menu_count),
      button_bounds_(std::vector<Rect>(menu_count)),
      anchors_(std::vector<Point>(menu_count)),
      buttons_(std::vector<std::optional<ViewId>>(menu_count)) {}

void MenuBarCoordinator::register_button(std::size_t index, ViewId button) {
    // An index out of range is dropped; registering the same button again maps it to the new
    // index.
    if (index >= menu_count_) return;
    button_indices_.borrow_mut()->insert_or_assign(button, index);
    (*buttons_.borrow_mut())[index] = button;
}

std::optional<std::size_t> MenuBarCoordinator::button_index(ViewId button) const {
    const auto map = button_indices_.borrow();
    if (map->empty()) return std::nullopt;
    const auto it = map->find(button);
    if (it == map->end()) return std::nullopt;
    return it->second;
}

void MenuBarCoordinator::set_button_bounds(std::size_t index, Rect rect) {
    auto bounds = button_bounds_.borrow_mut();
    if (index >= bounds->size()) return;
    (*bounds)[index] = rect;
    (*anchors_.borrow_mut())[index] = Point{rect.x, rect.y + rect.height};
}

void MenuBarCoordinator::move_to(std::size_t index) {
    // Writes both signals even when they are unchanged and leaves session_active alone; an index
    // out of range clears active_button.
    state_.active_button.set(button(index));
    state_.active_index.set(index);
}

void MenuBarCoordinator::show(std::size_t index) {
    // Each signal is written only when its value differs, so repeating show with the same index
    // writes nothing.
    if (state_.active_index.get_untracked() != index) state_.active_index.set(index);
    if (!state_.session_active.get_untracked()) state_.session_active.set(true);
    const std::optional<ViewId> shown = button(index);
    if (state_.active_button.get_untracked() != shown) state_.active_button.set(shown);
}

void MenuBarCoordinator::request_session(ViewId button) {
    const auto index = button_index(button);
    if (!index) {
        log::warn("MenuBarCoordinator: session requested by unknown button {}", button);
        return;
    }
    // Asking for the index that is already open returns before any write or flush.
    if (state_.active_index.get_untracked() == index) return;
    state_.active_index.set(index);
    state_.session_active.set(true);
    state_.active_button.set(button);
    // Unlike show, this flushes the three writes synchronously before returning.
    reactive::flush_sync();
}

void MenuBarCoordinator::end_session() {
    if (state_.active_index.get_untracked()) state_.active_index.set(std::nullopt);
    if (state_.session_active.get_untracked()) state_.session_active.set(false);
    if (state_.active_button.get_untracked()) state_.active_button.set(std::nullopt);
}

bool MenuBarCoordinator::is_session_active() const {
    return state_.session_active.get();
}

std::optional<ViewId> MenuBarCoordinator::active_button() const {
    return state_.active_button.get();
}

void MenuBarCoordinator::report_button_bounds(ViewId button, Rect rect) {
    if (const auto index = button_index(button)) set_button_bounds(*index, rect);
}

std::optional<Point> MenuBarCoordinator::dropdown_anchor(ViewId button) const {
    const auto index = button_index(button);
    // An unknown button gives no anchor; a registered title whose bounds were never reported gets
    // the anchors vector's default point.
    return index ? anchor(*index) : std::nullopt;
}

std::optional<Point> MenuBarCoordinator::anchor(std::size_t index) const {
    const auto anchors = anchors_.borrow();
    if (index >= anchors->size()) return std::nullopt;
    return (*anchors)[index];
}

std::optional<Rect> MenuBarCoordinator::button_bounds(std::size_t index) const {
    const auto bounds = button_bounds_.borrow();
    if (index >= bounds->size()) return std::nullopt;
    return (*bounds)[index];
}

// A registered slot holds its ViewId; an unregistered one holds none.
std::optional<ViewId> MenuBarCoordinator::button(std::size_t index) const {
    const auto buttons = buttons_.borrow();
    if (index >= buttons->size()) return std::nullopt;
    return (*buttons)[index];
}

}  // namespace zelkor::menu
