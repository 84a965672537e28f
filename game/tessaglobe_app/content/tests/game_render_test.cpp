#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "game/tessaglobe_app/content/tutorial_sidebar.h"

namespace tessaglobe::app::testing {
namespace {

// The game screen drawn for real: the board through the 3D renderer on Mesa's software
// rasteriser, the Actions column through the 2D renderer, read back as pixels.
class GameRenderTest : public GameFixture {
protected:
    GameRenderTest() : GameFixture(START_BOARD_LEVEL, 5) {}

    void SetUp() override {
        GameFixture::SetUp();
        gl.create(WINDOW_W, WINDOW_H);
    }

    zelkor::canvas::RgbaImage gpu_frame() { return gl.frame(driver); }
    static std::array<int, 3> pixel(const zelkor::canvas::RgbaImage& image,
                                    zelkor::canvas::Point p) {
        return GlFrames::pixel(image, p);
    }
    static void keep(const zelkor::canvas::RgbaImage& image, const std::string& name) {
        GlFrames::keep(image, name);
    }

    GlFrames gl;
};

TEST_F(GameRenderTest, SelectedTilesShowTheirHighlightsOnTheLitBoard) {
    const auto before = gpu_frame();
    keep(before, "game_start.png");
    const auto chain = visible_chain(4);
    ASSERT_EQ(chain.size(), 4u);
    drag(chain);
    const auto after = gpu_frame();
    keep(after, "game_selection.png");
    EXPECT_EQ(gl.device().error_count(), 0u);

    // The board is lit wood where nothing is selected: warm, brighter than the background.
    const auto corner = pixel(before, {5, 5});
    EXPECT_LT(corner[0], 40);
    // Wood is red over blue; the first tile turns purple (blue over green), the others green.
    const auto wood = pixel(before, cell_point(chain[0], 0.4f));
    EXPECT_GT(wood[0], wood[2] + 10);
    const auto first = pixel(after, cell_point(chain[0], 0.4f));
    EXPECT_GT(first[2], first[1] + 30);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const auto wood_tile = pixel(before, cell_point(chain[i], 0.4f));
        const auto tile = pixel(after, cell_point(chain[i], 0.4f));
        EXPECT_GT(tile[1] - tile[0], wood_tile[1] - wood_tile[0] + 20) << i;
        EXPECT_GT(tile[1], tile[2]) << i;
    }
}

// A tutorial's sidebar between the board and the Actions column, its dark panel with text.
TEST_F(GameRenderTest, TheTutorialSidebarStandsBesideTheBoard) {
    const auto& sidebar = *content().tutorial_sidebar;
    sidebar.title.set("Playing a Word");
    sidebar.body.set("Select tiles that spell a word, then press Play.");
    sidebar.step_text.set("Step 2 of 5");
    show_tutorial_sidebar(sidebar);
    frame();
    frame();
    const auto shot = gpu_frame();
    keep(shot, "game_tutorial_sidebar.png");
    EXPECT_EQ(gl.device().error_count(), 0u);
    EXPECT_EQ(content().viewport->get().width, WINDOW_W - 480);
    // The panel's fill below its text is dark and grey, unlike the lit board left of it.
    const auto fill = pixel(shot, {WINDOW_W - 300, WINDOW_H / 2});
    EXPECT_LT(fill[1], 70);
    EXPECT_NEAR(fill[0], fill[2], 12);
    // Its title and texts stand out from its fill (in whatever colour the theme gives them).
    int marked = 0;
    for (int y = 10; y < 100; ++y) {
        for (int x = static_cast<int>(WINDOW_W) - 470; x < static_cast<int>(WINDOW_W) - 210; ++x) {
            const int r = pixel(shot, {static_cast<float>(x), static_cast<float>(y)})[0];
            marked += std::abs(r - fill[0]) > 25;
        }
    }
    EXPECT_GT(marked, 200);
}

// The brightest red, green or blue in a window rectangle.
int brightest(const zelkor::canvas::RgbaImage& image, zelkor::canvas::Rect area) {
    int best = 0;
    for (float y = area.y; y < area.y + area.height; y += 1.0f) {
        for (float x = area.x; x < area.x + area.width; x += 1.0f) {
            for (int c : GlFrames::pixel(image, {x, y})) best = std::max(best, c);
        }
    }
    return best;
}

// The Done dialog's dimmed backdrop lies over every overlay of the board: the statistics'
// white figures, the token dock's keys and captions and the score scroll's panel all lose
// their brightness, and only the dialog's own panel stays bright.
TEST_F(GameRenderTest, TheDialogBackdropDimsEveryOverlay) {
    // The panel stays at full strength with the clock stopped: on a slow machine (the sanitizer
    // build draws a frame in seconds) a fading one could dim before the backdrop is measured.
    stop_clock();
    content().score_scroll.borrow_mut()->push_message("Screenshot saved");
    frame();
    const auto board = content().viewport->get();
    // The score figure of the statistics, the dock's first key, the score panel's headline.
    const zelkor::canvas::Rect score{board.x + 86, board.y + 70, 60, 34};
    const float dock_x = board.x + (board.width - 648.0f) / 2.0f;
    const float dock_y = board.y + board.height - 16.0f - 92.0f;
    const zelkor::canvas::Rect key{dock_x + 6, dock_y + 6, 60, 24};
    const zelkor::canvas::Rect headline{board.x + board.width - 266, board.y + 18, 120, 24};
    const auto before = gpu_frame();
    const int lit_score = brightest(before, score);
    const int lit_key = brightest(before, key);
    const int lit_headline = brightest(before, headline);
    ASSERT_GT(lit_score, 200);
    ASSERT_GT(lit_key, 120);
    ASSERT_GT(lit_headline, 200);

    const auto outer = tree.children(root_)[0];
    const auto done = tree.children(tree.children(outer).back())[7];
    click_view(done);
    frame();
    const auto shot = gpu_frame();
    keep(shot, "game_dialog_over_overlays.png");
    EXPECT_EQ(gl.device().error_count(), 0u);
    // The backdrop is black at half strength: whatever lies under it keeps about half its light.
    EXPECT_LT(brightest(shot, score), lit_score * 0.65);
    EXPECT_LT(brightest(shot, key), lit_key * 0.65);
    EXPECT_LT(brightest(shot, headline), lit_headline * 0.65);
    // The dialog's light panel in the middle of the window is not dimmed.
    EXPECT_GT(brightest(shot, {WINDOW_W / 2 - 20, WINDOW_H / 2 - 10, 40, 20}), 200);
}

}  // namespace
}  // namespace tessaglobe::app::testing
