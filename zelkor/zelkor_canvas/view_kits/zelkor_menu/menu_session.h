#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"
#include "zelkor/zelkor_reactive/signal.h"

// How the title buttons of a menu bar share one menu session: while one title's menu is open,
// pointing at another title moves the session there without a click. Title buttons know only
// this interface, so a dropdown button without one works on its own.
namespace zelkor::menu {

class MenuSessionCoordinator {
public:
    virtual ~MenuSessionCoordinator() = default;

    // Asks that this title button's menu become the session's menu.
    virtual void request_session(canvas::ViewId button) = 0;
    virtual void end_session() = 0;
    // Tracked read.
    virtual bool is_session_active() const = 0;
    // The title whose menu the session shows (tracked read).
    virtual std::optional<canvas::ViewId> active_button() const = 0;
    // Where the title button was last painted, in window coordinates.
    virtual void report_button_bounds(canvas::ViewId button, canvas::Rect rect) = 0;
    // The point under the title button where its menu opens.
    virtual std::optional<canvas::Point> dropdown_anchor(canvas::ViewId button) const = 0;
};

struct MenuBarCoordinatorState {
    reactive::RwSignal<std::optional<std::size_t>> active_index =
        reactive::create_signal(std::optional<std::size_t>{});
    reactive::RwSignal<bool> session_active = reactive::create_signal(false);
    reactive::RwSignal<std::optional<canvas::ViewId>> active_button =
        reactive::create_signal(std::optional<canvas::ViewId>{});
};

// The bar's coordinator, shared by the bar state and its title buttons. The session flags are
// signals so the bar can follow the session in an effect.
class MenuBarCoordinator final : public MenuSessionCoordinator {
public:
    MenuBarCoordinator(canvas::ViewId bar_id, std::size_t menu_count);

    // Maps the title button to its index; done once per title when the bar creates it.
    void register_button(std::size_t index, canvas::ViewId button);
    std::optional<std::size_t> button_index(canvas::ViewId button) const;
    // Stores the rectangle of the title and puts its anchor at the rectangle's bottom-left
    // corner; an index out of range is ignored.
    void set_button_bounds(std::size_t index, canvas::Rect rect);

    // The bar's own Left and Right: moves the shown title to `index` (none when out of range)
    // without starting or ending the session.
    void move_to(std::size_t index);
    // Makes `index` the session's menu and raises the session flag: how every road into a bar
    // menu (a click, pointing, the arrow keys, an access key, auto-open) starts or moves the
    // one session, so the pressed title is always the open one. No flush.
    void show(std::size_t index);

    void request_session(canvas::ViewId button) override;
    // Clears every session signal that is set, also an index the bar moved to with its arrow
    // keys while no session flag was raised, so no title stays pressed after the session.
    void end_session() override;
    bool is_session_active() const override;
    std::optional<canvas::ViewId> active_button() const override;
    void report_button_bounds(canvas::ViewId button, canvas::Rect rect) override;
    std::optional<canvas::Point> dropdown_anchor(canvas::ViewId button) const override;

    const MenuBarCoordinatorState& state() const { return state_; }
    canvas::ViewId bar_id() const { return bar_id_; }
    std::size_t menu_count() const { return menu_count_; }
    std::optional<canvas::Point> anchor(std::size_t index) const;
    std::optional<canvas::Rect> button_bounds(std::size_t index) const;
    std::optional<canvas::ViewId> button(std::size_t index) const;

private:
    MenuBarCoordinatorState state_;
    canvas::ViewId bar_id_;
    std::size_t menu_count_;
    base::SharedCell<std::vector<canvas::Rect>> button_bounds_;
    base::SharedCell<std::vector<canvas::Point>> anchors_;
    base::SharedCell<std::unordered_map<canvas::ViewId, std::size_t>> button_indices_;
    base::SharedCell<std::vector<std::optional<canvas::ViewId>>> buttons_;
};

}  // namespace zelkor::menu
