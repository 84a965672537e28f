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

TEST_F(GameMenuBar, ASizeChosenWithTheMouseStartsThatGameAtTheNextFrame) {
    click(titles()[1]);
    ASSERT_EQ(popups().size(), 1u);
    // New Game's sizes open from the keyboard (a click on a submenu row closes the menus).
    key(zelkor::canvas::KeyCode::ArrowRight);
    ASSERT_EQ(popups().size(), 2u) << "New Game did not open its sizes";
    click(tree.children(popups()[1])[0]);
    EXPECT_TRUE(popups().empty());
    frame();
    EXPECT_EQ(content().board.borrow()->cells.size(), 252u);
}

}  // namespace
}  // namespace tessaglobe::app::testing
