#include <gtest/gtest.h>

#include <array>

#include "game/tessaglobe_app/content/tests/shell/shell_game.h"

namespace tessaglobe::app::testing {
namespace {

using zelkor::menu::MenuBarViewState;

// The running game's window drawn for real on Mesa's software rasteriser: the menu row with
// the game's bar, the board and the Actions column.
class GameMenuShot : public ShellGame {
protected:
    void SetUp() override {
        ShellGame::SetUp();
        gl.create(WIDTH, HEIGHT);
    }

    zelkor::canvas::RgbaImage gpu_frame() { return gl.frame(driver); }
    static std::array<int, 3> pixel(const zelkor::canvas::RgbaImage& image, float x, float y) {
        return GlFrames::pixel(image, {x, y});
    }
    static void keep(const zelkor::canvas::RgbaImage& image, const std::string& name) {
        GlFrames::keep(image, name);
    }

    GlFrames gl;
};

TEST_F(GameMenuShot, TheGameMenuOpensOverTheBoardFromTheMenuRow) {
    const auto bar_id = first_view_named("MenuBarView");
    ASSERT_TRUE(bar_id);
    auto* bar = state<MenuBarViewState>(*bar_id);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->display_titles(), (std::vector<std::string>{"Lexorb", "Game", "Edit", "Theme"}));
    // The bar is the window's top row; the board lies below it.
    const auto bar_bounds = bounds(*bar_id);
    EXPECT_EQ(bar_bounds.y, 0.0f);
    EXPECT_GT(content().viewport->get().y, bar_bounds.y + bar_bounds.height);

    const auto closed = gpu_frame();
    // The Game title, pressed as the player presses it.
    const auto titles = bar->title_ids();
    ASSERT_EQ(titles.size(), 4u);
    click(titles[1]);
    ASSERT_EQ(bar->open_index(), std::optional<std::size_t>(1));
    ASSERT_EQ(popups().size(), 1u);
    const auto menu = bounds(popups()[0]);
    // The menu hangs from its title and holds its four rows.
    EXPECT_NEAR(menu.x, bounds(titles[1]).x, 1.0f);
    EXPECT_GE(menu.y, bar_bounds.y + bar_bounds.height - 1.0f);
    EXPECT_EQ(tree.children(popups()[0]).size(), 4u);

    const auto open = gpu_frame();
    // Right opens New Game's sizes beside the menu.
    key(zelkor::canvas::KeyCode::ArrowRight);
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(tree.children(popups()[1]).size(), 7u);
    EXPECT_GE(bounds(popups()[1]).x, menu.x + menu.width - 8.0f);
    const auto sizes = gpu_frame();
    keep(closed, "game_menu_closed.png");
    keep(open, "game_menu_open.png");
    keep(sizes, "game_menu_sizes.png");
    EXPECT_EQ(gl.device().error_count(), 0u);
    // Where the menu now lies, the picture changed from what the window showed before.
    const float x = menu.x + menu.width / 2;
    const float y = menu.y + menu.height / 2;
    EXPECT_NE(pixel(open, x, y), pixel(closed, x, y));
}

}  // namespace
}  // namespace tessaglobe::app::testing
