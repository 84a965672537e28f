#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// How a popup opened by a parent surface (the menu bar) reports the keyboard leaving it and its
// own wish to close, instead of acting alone.
namespace zelkor::menu {

struct MenuBoundaryEvent {
    enum class Kind : std::uint8_t { PreviousMenu = 0, NextMenu = 1, Close = 6 };
    // Why a popup closes itself.
    enum class CloseFlag : std::uint8_t { Escape = 0, ItemActivated = 1 };

    Kind kind = Kind::Close;
    CloseFlag flag = CloseFlag::Escape;  // Close only

    static MenuBoundaryEvent previous_menu() { return {Kind::PreviousMenu, CloseFlag::Escape}; }
    static MenuBoundaryEvent next_menu() { return {Kind::NextMenu, CloseFlag::Escape}; }
    static MenuBoundaryEvent close(CloseFlag flag) { return {Kind::Close, flag}; }
    friend bool operator==(const MenuBoundaryEvent&, const MenuBoundaryEvent&) = default;
};

struct MenuBoundaryHandler {
    canvas::ViewId parent;
    std::shared_ptr<std::function<void(MenuBoundaryEvent)>> on_boundary;
};

}  // namespace zelkor::menu
