#include <gtest/gtest.h>

#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "game/tessaglobe_app/content/tutorial_sidebar.h"
#include "zelkor/zelkor_base/log.h"

namespace tessaglobe::app::testing {
namespace {

using Path = std::vector<std::size_t>;

class GameScreenTest : public GameFixture {
protected:
    // The views of the Actions column, top to bottom, as (id, type name).
    std::vector<std::pair<zelkor::canvas::ViewId, std::string>> actions_column() const {
        const auto outer = tree.children(root_)[0];
        const auto column = tree.children(outer).back();
        std::vector<std::pair<zelkor::canvas::ViewId, std::string>> out;
        for (auto id : tree.children(column)) {
            out.emplace_back(id, std::string(tree.get_view(id)->type_name()));
        }
        return out;
    }
    zelkor::canvas::Rect bounds(zelkor::canvas::ViewId id) const {
        const auto info = tree.get_absolute_view_info(id);
        return {info->x, info->y, info->width, info->height};
    }
};

TEST_F(GameScreenTest, BoardTakesTheRoomBesideA200WideActionsColumn) {
    const auto outer = tree.children(root_)[0];
    const auto board_column = tree.children(outer)[0];
    const auto column = tree.children(outer).back();
    EXPECT_EQ(bounds(column), (zelkor::canvas::Rect{WINDOW_W - 200, 0, 200, WINDOW_H}));

    const auto board = tree.children(board_column)[0];
    EXPECT_EQ(tree.get_view(board)->type_name(), "SceneGraphView");
    EXPECT_EQ(content().viewport->get(), bounds(board));
    EXPECT_EQ(bounds(board).width, WINDOW_W - 200);
    const auto word_row = tree.children(board_column)[1];
    // The word row sits under the board with its 4 / 12 padding around the 50 px word.
    EXPECT_EQ(bounds(board).y + bounds(board).height, bounds(word_row).y);
    EXPECT_EQ(bounds(word_row).y + bounds(word_row).height, WINDOW_H);
    // One 50 px line at the label's 1.5 line height with its padding, whether or not a word
    // shows: the board never jumps.
    EXPECT_EQ(bounds(word_row).height, 4.0f + 75.0f + 12.0f);
    drag(visible_chain(3));
    EXPECT_NE(ui().word.get(), "");
    EXPECT_EQ(bounds(word_row).height, 4.0f + 75.0f + 12.0f);

    // Label, five actions, the spacer, Done, Screenshot, Play; the last three at the bottom.
    const auto items = actions_column();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0].second, "LabelView");
    for (std::size_t i : {1, 2, 3, 4, 5, 7, 8, 9}) {
        EXPECT_NE(items[i].second.find("ButtonView"), std::string::npos) << i;
    }
    EXPECT_EQ(items[6].second, "DUDContainer");
    const auto play = bounds(items[9].first);
    EXPECT_NEAR(play.y + play.height, WINDOW_H - 8, 0.5f);
    EXPECT_GT(bounds(items[7].first).y, WINDOW_H / 2);

    // A narrower window keeps the column's width.
    driver.set_viewport(700, 500);
    driver.request_layout();
    frame();
    EXPECT_EQ(bounds(column), (zelkor::canvas::Rect{500, 0, 200, 500}));
    EXPECT_EQ(content().viewport->get().width, 500.0f);
}

TEST_F(GameScreenTest, TheCurrentWordShowsWholeAndSelectingLogsNoLayoutWarning) {
    const auto board_column = tree.children(tree.children(root_)[0])[0];
    const auto word_row = tree.children(board_column)[1];
    const auto label = tree.children(word_row)[0];
    const auto chain = visible_chain(4);
    ASSERT_EQ(chain.size(), 4u);
    zelkor::log::Capture log;
    // Four letters, one, three and four again: every selection change lays the row out anew.
    struct Case {
        std::size_t length;
        std::u32string_view letters;
    };
    for (const Case& c : {Case{4, U"LION"}, Case{1, U"E"}, Case{3, U"QUG"}, Case{4, U"LION"}}) {
        const std::vector<std::size_t> cells(chain.begin(), chain.begin() + c.length);
        spell(cells, c.letters);
        drag(cells);
        frame();
        EXPECT_EQ(ui().word.get().size(), c.length);
        // The label gets the whole height it measures: nothing of the 50 px letters is cut.
        const auto* view = tree.get_view(label);
        ASSERT_NE(view, nullptr);
        const float wanted = view->intrinsic_height().get_untracked();
        EXPECT_GE(bounds(label).height + 0.01f, wanted) << ui().word.get();
        EXPECT_GE(bounds(label).y, bounds(word_row).y);
        EXPECT_LE(bounds(label).y + bounds(label).height,
                  bounds(word_row).y + bounds(word_row).height + 0.01f);
    }
    EXPECT_FALSE(log.contains("[LabelLayout]"));
    EXPECT_FALSE(log.contains(zelkor::log::Level::Warn, ""));
}

TEST_F(GameScreenTest, TheTutorialSidebarNarrowsTheBoardOnlyWhileItIsShown) {
    const auto outer = tree.children(root_)[0];
    const auto slot = tree.children(outer)[1];
    const auto column = tree.children(outer).back();
    const auto& sidebar = *content().tutorial_sidebar;
    // Nothing shows it at start: an empty slot that takes no width from the board.
    EXPECT_TRUE(tree.children(slot).empty());
    EXPECT_EQ(content().viewport->get().width, WINDOW_W - 200);

    sidebar.title.set("Playing a Word");
    show_tutorial_sidebar(sidebar);
    frame();
    frame();
    ASSERT_EQ(tree.children(slot).size(), 1u);
    EXPECT_EQ(bounds(tree.children(slot)[0]),
              (zelkor::canvas::Rect{WINDOW_W - 480, 0, 280, WINDOW_H}));
    EXPECT_EQ(bounds(column), (zelkor::canvas::Rect{WINDOW_W - 200, 0, 200, WINDOW_H}));
    // The board and its overlays' bounds give way.
    EXPECT_EQ(content().viewport->get().width, WINDOW_W - 480);

    // Its Next button reports to the game.
    click_view(tree.children(tree.children(tree.children(slot)[0]).back()).back());
    EXPECT_EQ(take_tutorial_event(sidebar), TutorialEvent::NextPressed);

    hide_tutorial_sidebar(sidebar);
    frame();
    frame();
    EXPECT_TRUE(tree.children(slot).empty());
    EXPECT_EQ(content().viewport->get().width, WINDOW_W - 200);
    // Shown again, a fresh panel.
    show_tutorial_sidebar(sidebar);
    frame();
    frame();
    EXPECT_EQ(tree.children(slot).size(), 1u);
    EXPECT_EQ(content().viewport->get().width, WINDOW_W - 480);
}

TEST_F(GameScreenTest, CaptionsCostsAndPlayFollowTheSelection) {
    EXPECT_EQ(ui().word.get(), "");
    EXPECT_FALSE(ui().word_valid.get());
    EXPECT_EQ(ui().reverse_label.get(), "Reverse ('R')");
    EXPECT_FALSE(ui().reverse_enabled.get());

    const Path chain = visible_chain(3);
    spell(chain, U"CAT");
    drag({chain[0], chain[1]});
    EXPECT_EQ(ui().word.get(), "CA");
    EXPECT_FALSE(ui().word_valid.get());
    EXPECT_EQ(ui().swap_ends_label.get(), "Swap Ends ('S') \u2014 1C");
    EXPECT_EQ(ui().randomize_label.get(), "Randomize (6C)");
    EXPECT_TRUE(ui().swap_ends_enabled.get());

    drag(chain);
    EXPECT_EQ(ui().word.get(), "CAT");
    EXPECT_TRUE(ui().word_valid.get());
    EXPECT_EQ(ui().reverse_label.get(), "Reverse ('R') \u2014 3C");
    EXPECT_EQ(ui().cycle_forward_label.get(), "Cycle Fwd ('W') \u2014 2C");

    // Few coins: the dearer actions switch off.
    content().game.borrow_mut()->coins = 5;
    handlers->run_tile_action(WordActionKind::CycleForward);
    // Paid 2, 3 left: Swap Ends (3) and Reverse (3) stay, Randomize (9) does not.
    EXPECT_TRUE(ui().swap_ends_enabled.get());
    EXPECT_TRUE(ui().reverse_enabled.get());
    EXPECT_FALSE(ui().randomize_enabled.get());
}

TEST_F(GameScreenTest, ClickingPlayScoresTheWordLocksItsTilesAndClearsTheSelection) {
    const Path chain = visible_chain(3);
    spell(chain, U"CAT");
    drag(chain);
    ASSERT_TRUE(ui().word_valid.get());
    click_view(actions_column()[9].first);

    EXPECT_TRUE(content().selection.borrow()->path.empty());
    EXPECT_GT(content().game.borrow()->score, 0u);
    EXPECT_EQ(content().game.borrow()->words_played, 1u);
    for (std::size_t cell : chain) EXPECT_TRUE(content().world.borrow()->is_locked(cell));
    EXPECT_EQ(content().played_connectors.borrow()->size(), 2u);
    EXPECT_TRUE(content().selection_connectors.borrow()->empty());
    EXPECT_EQ(content().game_log.borrow()->entries.size(), 1u);
    EXPECT_FALSE(ui().word_valid.get());
    EXPECT_EQ(ui().word.get(), "");
}

}  // namespace
}  // namespace tessaglobe::app::testing
