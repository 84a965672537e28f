#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/tessaglobe_app/content/game_menu.h"
#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace tessaglobe::app::testing {
namespace {

using Path = std::vector<std::size_t>;

class NewGameTest : public GameFixture {
protected:
    std::size_t cells() const { return content().board.borrow()->cells.size(); }
};

TEST_F(NewGameTest, TheNextFrameStartsTheLastRequestedSize) {
    // Play something first, so there is a game to throw away.
    const Path chain = visible_chain(3);
    spell(chain, U"CAT");
    drag(chain);
    handlers->play_word();
    drag(visible_chain(5));
    ui().game_over.set(true);

    content().pending_new_game.set(4u);
    content().pending_new_game.set(5u);
    EXPECT_EQ(cells(), 162u);
    frame();

    EXPECT_EQ(cells(), 362u);
    EXPECT_FALSE(content().pending_new_game.get());
    // The played game was saved first, and the player is told so after the new game's line.
    const auto texts = scroll_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "New Game \u2014 362 cells");
    EXPECT_TRUE(texts[0].starts_with("Game log saved: game_")) << texts[0];
    EXPECT_EQ(content().game.borrow()->coins, 500u);
    EXPECT_EQ(content().game.borrow()->score, 0u);
    EXPECT_TRUE(content().selection.borrow()->path.empty());
    EXPECT_FALSE(content().history.borrow()->can_undo());
    EXPECT_TRUE(content().game_log.borrow()->entries.empty());
    EXPECT_TRUE(content().played_connectors.borrow()->empty());
    EXPECT_TRUE(content().selection_connectors.borrow()->empty());
    EXPECT_TRUE(content().world.borrow()->played_paths().empty());
    EXPECT_EQ(content().pentagon_cells.borrow()->size(), 12u);
    EXPECT_EQ(content().tokens.get().counts, TokenInventory::new_for_lock_down().counts);
    EXPECT_FALSE(ui().game_over.get());
    EXPECT_EQ(ui().word.get(), "");

    // Every node of the old game left the scene: as many as a fresh start of this size has,
    // plus the connectors' and lights' own.
    const TessaglobeContent fresh =
        TessaglobeContent::create(5, zelkor::base::Random::from_seed(seed_));
    EXPECT_EQ(content().scene.borrow()->node_count(), fresh.scene.borrow()->node_count());

    // The board takes selections again.
    drag(visible_chain(2));
    EXPECT_EQ(content().selection.borrow()->path.size(), 2u);
    key(zelkor::canvas::KeyCode::KeyZ, false, true);
    key(zelkor::canvas::KeyCode::KeyZ, false, true);
    EXPECT_TRUE(content().selection.borrow()->path.empty());
}

TEST_F(NewGameTest, SizesFromFourToTenGiveTheirCellCounts) {
    for (const auto& [level, count] : {std::pair{4u, 252u}, std::pair{10u, 1212u}}) {
        handlers->reset_game(level);
        EXPECT_EQ(cells(), count);
        EXPECT_EQ(content().world.borrow()->cell_count(), count);
        EXPECT_EQ(content().letter_nodes.borrow()->size(), count);
        EXPECT_EQ(content().cell_overlay_nodes.borrow()->size(), count);
    }
}

// A pulse lights the token tiles above rest; once it is over they are back at rest exactly,
// not at whatever the last pulsing frame left.
TEST_F(NewGameTest, TokenTilesGlowWhileAPulseRunsAndThenRest) {
    const auto strength = [&](TokenGroup group) {
        const auto scene = content().scene.borrow();
        for (const auto& [g, id] : *content().token_group_nodes.borrow()) {
            if (g == group) return scene->node(id).material->emissive_strength;
        }
        return -1.0f;
    };
    const TokenGroup group = content().token_group_nodes.borrow()->front().first;
    content().glow.borrow_mut()->trigger(group);
    frame();
    EXPECT_GT(strength(group), RESTING_GLOW_STRENGTH * 1.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    frame();
    const float fading = strength(group);
    EXPECT_GT(fading, RESTING_GLOW_STRENGTH);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    frame();
    EXPECT_FLOAT_EQ(strength(group), RESTING_GLOW_STRENGTH);

    // A new game drops a running pulse; its tiles start at rest.
    content().glow.borrow_mut()->trigger(group);
    handlers->reset_game(level_);
    EXPECT_TRUE(content().glow.borrow()->pulses.empty());
    for (const auto& [g, id] : *content().token_group_nodes.borrow()) {
        EXPECT_FLOAT_EQ(strength(g), RESTING_GLOW_STRENGTH);
    }
}

// New games chosen from the Game menu over and over leave nothing behind: as many views and
// effects live after the fiftieth as after the tenth.
TEST_F(NewGameTest, FiftyNewGamesLeaveAsManyViewsAndEffectsAsTen) {
    const zelkor::menu::MenuItems sizes = game_menu_items(content()).at(0).submenu_source->items();
    std::size_t views = 0;
    std::size_t effects = 0;
    for (int game = 1; game <= 50; ++game) {
        sizes.at(0).command->execute();
        frame();
        frame();
        ASSERT_EQ(cells(), 252u);
        if (game == 10) {
            views = tree.view_count();
            effects = zelkor::reactive::effect_count();
        }
    }
    EXPECT_EQ(tree.view_count(), views);
    EXPECT_EQ(zelkor::reactive::effect_count(), effects);
}

}  // namespace
}  // namespace tessaglobe::app::testing
