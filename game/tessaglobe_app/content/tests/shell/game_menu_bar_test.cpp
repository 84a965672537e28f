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
    route_click(titles()[1]);
    ASSERT_EQ(popups().size(), 1u);
    const auto new_game_row = tree.children(popups()[0])[0];
    route_click(new_game_row);
    frame();
    ASSERT_EQ(popups().size(), 2u) << "a click on New Game did not open its sizes";
    EXPECT_EQ(tree.children(popups()[1]).size(), 7u);
    // A second click on the row keeps the sizes open, with nothing started.
    route_click(new_game_row);
    frame();
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_FALSE(content().pending_new_game.borrow()->has_value());

    route_click(tree.children(popups()[1])[0]);
    EXPECT_TRUE(popups().empty());
    frame();
    EXPECT_EQ(content().board.borrow()->cells.size(), 252u);
}

}  // namespace
}  // namespace tessaglobe::app::testing
