#include <gtest/gtest.h>

#include "game/tessaglobe_app/content/tests/shell/shell_game.h"

namespace tessaglobe::app::testing {
namespace {

using zelkor::menu::MenuBarViewState;

class GameMenuBar : public ShellGame {
protected:
    std::vector<zelkor::canvas::ViewId> titles() {
        const auto bar = first_view_named("MenuBarView");
        EXPECT_TRUE(bar);
        return state<MenuBarViewState>(*bar)->title_ids();
    }
};

// Presses and releases go through the frame driver as the shell's event loop hands them on.
TEST_F(GameMenuBar, ClickingNewGameOpensItsSizesAndASizeStartsThatGameAtTheNextFrame) {
    const auto driver_click = [this](zelkor::canvas::ViewId id) {
        const auto b = bounds(id);
        const float x = b.x + b.width / 2;
        const float y = b.y + b.height / 2;
        namespace ev = zelkor::canvas::view_event;
        const auto left = zelkor::canvas::MouseButton::left();
        driver.route_event(ev::MouseMove{x, y});
        driver.route_event(ev::MouseDown{{left, x, y}});
        driver.route_event(ev::MouseUp{{left, x, y}});
        frame();
    };
    driver_click(titles()[1]);
    ASSERT_EQ(popups().size(), 1u);
    const auto new_game_row = tree.children(popups()[0])[0];
    driver_click(new_game_row);
    frame();
    ASSERT_EQ(popups().size(), 2u) << "a click on New Game did not open its sizes";
    EXPECT_EQ(tree.children(popups()[1]).size(), 7u);
    // A second click on the row keeps the sizes open, with nothing started.
    driver_click(new_game_row);
    frame();
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_FALSE(content().pending_new_game.borrow()->has_value());

    driver_click(tree.children(popups()[1])[0]);
    EXPECT_TRUE(popups().empty());
    frame();
    EXPECT_EQ(content().board.borrow()->cells.size(), 252u);
}

}  // namespace
}  // namespace tessaglobe::app::testing
