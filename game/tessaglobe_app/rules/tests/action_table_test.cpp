/*
 * Tests the action tables and the two entry points built on them. The tables are the five
 * tile-action rows and the four token-use rows, with their names, keys and tutorial codes. The
 * entry points are perform_tile_action and use_token, which charge or spend, push onto the command
 * history and, when asked, log. Each test builds a RulesFixture, spells letters onto a chain of
 * neighbouring cells, calls an entry point and reads back tiles, coins, log entries and undo
 * depth. A refused call must return an empty result and leave all four as they were.
 */
#include "game/tessaglobe_app/rules/action_table.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "game/tessaglobe_app/rules/tests/rules_fixture.h"

namespace tessaglobe::app::testing {
namespace {

using Chain = std::vector<std::size_t>;
using zelkor::canvas::KeyCode;

// Rows are looked up by casting the kind to an index, so each row must sit at its own kind's
// position. There are five tile actions and four token uses.
TEST(ActionTableTest, EveryKindHasItsRowInKindOrder) {
    ASSERT_EQ(tile_actions().size(), 5u);
    for (std::size_t i = 0; i < tile_actions().size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(tile_actions()[i].kind), i);
    }
    ASSERT_EQ(token_uses().size(), 4u);
    for (std::size_t i = 0; i < token_uses().size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(token_uses()[i].kind), i);
    }
}

TEST(ActionTableTest, RowsNameKeyAndGateEachAction) {
    struct Row {
        WordActionKind kind;
        std::string_view type_name, label, caption;
        std::optional<KeyCode> key;
        std::optional<PlayerActionCode> code;
    };
    // Randomize is the only row with neither a default key nor a tutorial code.
    const Row rows[] = {
        {WordActionKind::SwapEnds, "SwapEnds", "Swap Ends", "Swap Ends", KeyCode::KeyS,
         PlayerActionCode::SwapEnds},
        {WordActionKind::Reverse, "Reverse", "Reverse", "Reverse", KeyCode::KeyR,
         PlayerActionCode::Reverse},
        {WordActionKind::CycleForward, "CycleForward", "Cycle Forward", "Cycle Fwd", KeyCode::KeyW,
         PlayerActionCode::CycleForward},
        {WordActionKind::CycleBackward, "CycleBackward", "Cycle Backward", "Cycle Bwd",
         KeyCode::KeyQ, PlayerActionCode::CycleBackward},
        {WordActionKind::Randomize, "Randomize", "Randomize", "Randomize", std::nullopt,
         std::nullopt},
    };
    // A default-constructed KeyBindings stands for the bindings a new game starts with.
    const KeyBindings bindings;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type_name);
        const TileActionEntry& entry = tile_action(row.kind);
        EXPECT_EQ(entry.type_name, row.type_name);
        EXPECT_EQ(action_type_name(row.kind), row.type_name);
        EXPECT_EQ(entry.label, row.label);
        EXPECT_EQ(action_label(row.kind), row.label);
        EXPECT_EQ(entry.caption, row.caption);
        EXPECT_EQ(entry.default_key, row.key);
        EXPECT_EQ(entry.tutorial_code, row.code);
        if (entry.key_action) {
            // A new game binds the row's key, and the keyboard action finds the row again.
            EXPECT_EQ(bindings.key_for(*entry.key_action), row.key);
            // The caption is the shorter on-screen name; for example, the label "Cycle Forward"
            // has the caption "Cycle Fwd".
            EXPECT_EQ(caption_name(*entry.key_action), row.caption);
            EXPECT_EQ(tile_action(*entry.key_action).kind, row.kind);
        }
    }
}

// The source positions move the chain exactly as the command moves the tiles.
TEST(ActionTableTest, ChainMovesFollowTheirRowsSourcePositions) {
    // Each case gives the letters after the action on SHARTE. For CycleForward the result is
    // ESHART, so source(0, 6) is 5 and source(k, 6) is k − 1 for every other k: each result
    // position names the position it takes its letter from.
    const struct {
        WordActionKind kind;
        std::u32string after;
    } cases[] = {
        {WordActionKind::SwapEnds, U"EHARTS"},
        {WordActionKind::Reverse, U"ETRAHS"},
        {WordActionKind::CycleForward, U"ESHART"},
        {WordActionKind::CycleBackward, U"HARTES"},
    };
    for (const auto& c : cases) {
        RulesFixture f;
        // A fresh fixture per case restores 500 coins and unchanged letters; six neighbouring
        // cells give every action a chain it accepts.
        const Chain chain = neighbour_chain(f.board, 6);
        f.spell(chain, U"SHARTE");
        CommandHistory history;
        GameLog log;
        ASSERT_TRUE(perform_tile_action({f.world, f.game, f.rng, f.letters}, history, log,
                                        LogEntry::Recorded, c.kind, chain));
        const auto source = tile_action(c.kind).source;
        std::u32string moved(6, U' ');
        const std::u32string before = U"SHARTE";
        // Rebuilds the result from the row's source function alone, so the table and the command
        // must agree on every position.
        for (std::size_t k = 0; k < 6; ++k) moved[k] = before[source(k, 6)];
        EXPECT_EQ(f.read(chain), c.after);
        EXPECT_EQ(moved, c.after);
    }
}

TEST(ActionTableTest, AnActionIsChargedLoggedWhenAskedAndNamesTheCellsItTouched) {
    RulesFixture f;
    const Chain chain = neighbour_chain(f.board, 5);
    f.spell(chain, U"ABCDE");
    CommandHistory history;
    GameLog log;
    const auto swapped = perform_tile_action({f.world, f.game, f.rng, f.letters}, history, log,
                                             LogEntry::Recorded, WordActionKind::SwapEnds, chain);
    ASSERT_TRUE(swapped);
    // Swap Ends costs 1, 3, 5 and 7 for two to five cells, so five cells cost 7.
    EXPECT_EQ(swapped->cost, 7u);
    EXPECT_EQ(swapped->message, "Swap Ends \u2014 7C");
    // Only the two swapped ends count as touched; the middle cells keep their tiles.
    EXPECT_EQ(swapped->touched, (Chain{chain.front(), chain.back()}));
    EXPECT_EQ(swapped->change, TileChange::Tiles);
    ASSERT_EQ(log.entries.size(), 1u);
    const auto& event = std::get<ActionEvent>(log.entries[0].event);
    EXPECT_EQ(event.action, WordActionKind::SwapEnds);
    EXPECT_EQ(event.selection_len, 5u);
    EXPECT_EQ(event.coin_cost, 7u);

    // Unrecorded still charges and still pushes onto the history, but writes no log entry, so the
    // log keeps its single entry.
    const auto dealt = perform_tile_action({f.world, f.game, f.rng, f.letters}, history, log,
                                           LogEntry::Unrecorded, WordActionKind::Randomize, chain);
    ASSERT_TRUE(dealt);
    EXPECT_EQ(dealt->touched, chain);
    EXPECT_EQ(dealt->change, TileChange::LettersOnly);
    EXPECT_EQ(log.entries.size(), 1u);
    // The 500 starting coins, less 7 for Swap Ends and less 15 for Randomize of five cells at 3
    // per cell.
    EXPECT_EQ(f.coins(), 500u - 7u - 15u);
    EXPECT_EQ(history.undo_depth(), 2u);
}

TEST(ActionTableTest, ARefusedOrTooShortActionChangesNothing) {
    RulesFixture f;
    const Chain chain = neighbour_chain(f.board, 4);
    f.spell(chain, U"ABCD");
    CommandHistory history;
    GameLog log;
    const TileActionRecords records{f.world, f.game, f.rng, f.letters};
    // A one-cell chain is refused for Reverse even with 500 coins in hand.
    EXPECT_FALSE(perform_tile_action(records, history, log, LogEntry::Recorded,
                                     WordActionKind::Reverse, {chain.front()}));
    f.set_coins(5);  // Reverse of four costs 6
    EXPECT_FALSE(perform_tile_action(records, history, log, LogEntry::Recorded,
                                     WordActionKind::Reverse, chain));
    // Neither refusal changed letters, coins, log or history.
    EXPECT_EQ(f.read(chain), U"ABCD");
    EXPECT_EQ(f.coins(), 5u);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(history.undo_depth(), 0u);
}

// The inventory starts as new_for_lock_down makes it; the tests below rely on it holding two Magic
// Swaps, one ATM and a Triple Play.
class TokenUseTest : public ::testing::Test {
protected:
    RulesFixture f;
    SharedInventory tokens{TokenInventory::new_for_lock_down()};
    CommandHistory history;
    GameLog log;
    // Built on each call from the fixture's world, game and random source and this test's
    // inventory.
    TokenUseRecords records() { return {f.world, f.game, tokens, f.rng}; }
};

TEST_F(TokenUseTest, AUseSpendsTheTokenLogsItAndNamesWhatItTouched) {
    const Chain chain = neighbour_chain(f.board, 3);
    f.spell(chain, U"ABC");
    // Magic Swap exchanges only the end letters, turning ABC into CBA. Its change is therefore
    // LettersOnly, while Swap Ends moves whole tiles.
    const auto swap = use_token(records(), history, log, TokenKind::MagicSwap, chain);
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->message, "Magic Swap");
    EXPECT_EQ(swap->touched, (Chain{chain.front(), chain.back()}));
    EXPECT_EQ(swap->change, TileChange::LettersOnly);
    EXPECT_EQ(f.read(chain), U"CBA");
    EXPECT_EQ(tokens.borrow()->count(TokenKind::MagicSwap), 1u);

    // Double Play gives the chain's first cell one extra play; that changes tile data, so the
    // change is Tiles.
    const auto extra = use_token(records(), history, log, TokenKind::DoublePlay, chain);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->touched, Chain{chain.front()});
    EXPECT_EQ(extra->change, TileChange::Tiles);
    EXPECT_EQ(f.world.borrow()->extra_plays(chain.front()), 1u);

    const std::uint32_t coins = f.coins();
    // The test does not fix the ATM amount, so the message and the coin check are built from
    // whatever amount comes back; no cell is touched.
    const auto atm = use_token(records(), history, log, TokenKind::Atm, chain);
    ASSERT_TRUE(atm);
    ASSERT_TRUE(atm->amount);
    EXPECT_EQ(atm->message, "ATM \u2014 +" + std::to_string(*atm->amount) + "C");
    EXPECT_TRUE(atm->touched.empty());
    EXPECT_EQ(f.coins(), coins + *atm->amount);
    EXPECT_EQ(tokens.borrow()->count(TokenKind::Atm), 0u);

    // All three uses are logged and undoable, and the third entry carries the ATM amount.
    ASSERT_EQ(log.entries.size(), 3u);
    const auto& paid = std::get<TokenUseEvent>(log.entries[2].event);
    EXPECT_EQ(paid.kind, TokenKind::Atm);
    EXPECT_EQ(paid.amount, atm->amount);
    EXPECT_EQ(history.undo_depth(), 3u);
}

TEST_F(TokenUseTest, NoTokenHeldOrTooFewTilesChangesNothing) {
    const Chain chain = neighbour_chain(f.board, 3);
    f.spell(chain, U"ABC");
    // Setting the count to zero makes Triple Play unavailable.
    tokens.borrow_mut()->counts[TokenKind::TriplePlay] = 0;
    EXPECT_FALSE(use_token(records(), history, log, TokenKind::TriplePlay, chain));
    // A one-cell Magic Swap and an empty Double Play are both refused as well.
    EXPECT_FALSE(use_token(records(), history, log, TokenKind::MagicSwap, Chain{chain.front()}));
    EXPECT_FALSE(use_token(records(), history, log, TokenKind::DoublePlay, {}));
    EXPECT_EQ(f.read(chain), U"ABC");
    // Magic Swap still counts its starting two, so no refusal spent a token.
    EXPECT_EQ(tokens.borrow()->count(TokenKind::MagicSwap), 2u);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(history.undo_depth(), 0u);
}

}  // namespace
}  // namespace tessaglobe::app::testing
