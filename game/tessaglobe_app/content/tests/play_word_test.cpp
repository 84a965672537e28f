#include <gtest/gtest.h>

#include <variant>

#include "game/tessaglobe_app/content/tests/game_fixture.h"

namespace tessaglobe::app::testing {
namespace {

using Path = std::vector<std::size_t>;

class PlayWordTest : public GameFixture {
protected:
    struct Snapshot {
        std::uint32_t score = 0;
        std::uint32_t coins = 0;
        std::size_t log = 0;
        std::size_t scroll = 0;
        Path selection;
        std::vector<bool> locked;
    };
    Snapshot snapshot() const {
        Snapshot s{content().game.borrow()->score,     coins(), log_size(), scroll_texts().size(),
                   content().selection.borrow()->path, {}};
        const auto world = content().world.borrow();
        for (std::size_t i = 0; i < world->cell_count(); ++i)
            s.locked.push_back(world->is_locked(i));
        return s;
    }
    static void expect_unchanged(const Snapshot& a, const Snapshot& b) {
        EXPECT_EQ(a.score, b.score);
        EXPECT_EQ(a.coins, b.coins);
        EXPECT_EQ(a.log, b.log);
        EXPECT_EQ(a.scroll, b.scroll);
        EXPECT_EQ(a.selection, b.selection);
        EXPECT_EQ(a.locked, b.locked);
    }
    // The first cell of the board with the given group that lies on the chain's neighbourhood
    // is hard to find; tests give tiles groups through the rule book's own records instead.
    void give_group(std::size_t cell, TokenGroup group) {
        auto world = content().world.borrow_mut();
        TileRecord record = world->tile(cell);
        record.token_group = group;
        world->set_tile(cell, record);
    }
};

TEST_F(PlayWordTest, SelectionsThatAreNoWordChangeNothing) {
    const Path chain = visible_chain(4);
    spell(chain, U"CATQ");
    struct Case {
        Path selection;
        const char* why;
    };
    const Case cases[] = {
        {{}, "empty"},
        {{chain[0]}, "one letter"},
        {{chain[0], chain[1]}, "shorter than the word list's minimum"},
        {chain, "not in the word list"},
    };
    for (const Case& c : cases) {
        select(c.selection);
        const Snapshot before = snapshot();
        handlers->play_word();
        frame();
        SCOPED_TRACE(c.why);
        expect_unchanged(before, snapshot());
    }
}

TEST_F(PlayWordTest, AWordScoresLocksItsTilesAndIsLogged) {
    const Path chain = visible_chain(4);
    spell(chain, U"WORD");
    drag(chain);
    handlers->play_word();
    frame();

    const auto game = content().game.borrow();
    const auto log = content().game_log.borrow();
    ASSERT_EQ(log->entries.size(), 1u);
    const auto& word = std::get<WordEvent>(log->entries[0].event);
    EXPECT_EQ(word.word, "WORD");
    EXPECT_EQ(game->score, word.points);
    EXPECT_GT(game->score, 0u);
    EXPECT_EQ(game->words_played, 1u);
    {
        const auto world = content().world.borrow();
        for (std::size_t cell : chain) {
            EXPECT_TRUE(world->is_locked(cell));
            EXPECT_FLOAT_EQ(world->height(cell), 0.025f);
        }
        ASSERT_EQ(world->played_paths().size(), 1u);
        EXPECT_EQ(world->played_paths()[0], chain);
    }
    EXPECT_EQ(latest_message(), fmt::format("WORD \u2014 {}pts", word.points));
    EXPECT_EQ(content().played_connectors.borrow()->size(), 3u);
    EXPECT_TRUE(content().selection.borrow()->path.empty());
    // A locked tile can no longer be selected.
    drag({chain[1]});
    EXPECT_TRUE(content().selection.borrow()->path.empty());
}

TEST_F(PlayWordTest, TilesThatOwePlaysRiseBeforeTheyLockAndPayOnlyThen) {
    const Path chain = visible_chain(3);
    spell(chain, U"CAT");
    {
        auto world = content().world.borrow_mut();
        for (std::size_t cell : chain) {
            world->set_extra_plays(cell, 2);
            world->set_height(cell, -0.05f);
        }
    }
    give_group(chain[1], TokenGroup::Fortune);
    const float expected[] = {-0.025f, 0.0f, 0.025f};
    for (int play = 0; play < 3; ++play) {
        select(chain);
        handlers->play_word();
        EXPECT_FLOAT_EQ(content().world.borrow()->height(chain[1]), expected[play]) << play;
        EXPECT_EQ(content().world.borrow()->is_locked(chain[1]), play == 2) << play;
        // The group is collected on the play that locks the tile.
        const auto tracker = content().token_tracker.get();
        const auto it = tracker.progress.find(TokenGroup::Fortune);
        EXPECT_EQ(it == tracker.progress.end() ? 0u : it->second, play == 2 ? 1u : 0u) << play;
    }
    EXPECT_EQ(content().game.borrow()->words_played, 3u);
}

// The log line counts the tiles the play locked, not the letters of the word.
TEST_F(PlayWordTest, TheLogLineCountsTheTilesActuallyLocked) {
    const Path chain = visible_chain(3);
    spell(chain, U"CAT");
    content().world.borrow_mut()->set_extra_plays(chain[1], 1);
    select(chain);
    ::testing::internal::CaptureStdout();
    handlers->play_word();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Played 'CAT' for"), std::string::npos) << out;
    EXPECT_NE(out.find("(locked 2 tiles)"), std::string::npos) << out;
}

TEST_F(PlayWordTest, AGroupThatCompletesItsCountEarnsOneToken) {
    const Path chain = visible_chain(3);
    spell(chain, U"CAT");
    give_group(chain[0], TokenGroup::Tactical);
    content().token_tracker.borrow_mut()->progress[TokenGroup::Tactical] = 4;
    const std::uint32_t before = content().tokens.borrow()->count(TokenKind::MagicSwap);
    drag(chain);
    handlers->play_word();
    frame();

    EXPECT_EQ(content().tokens.borrow()->count(TokenKind::MagicSwap), before + 1);
    const auto log = content().game_log.borrow();
    ASSERT_EQ(log->entries.size(), 2u);
    const auto& earned = std::get<TokenEarnedEvent>(log->entries[1].event);
    EXPECT_EQ(earned.group, TokenGroup::Tactical);
    EXPECT_EQ(earned.kind, TokenKind::MagicSwap);
    EXPECT_EQ(latest_message(), "Token earned: Magic Swap!");
    // The group's tiles glow.
    EXPECT_EQ(content().glow.borrow()->pulses.count(TokenGroup::Tactical), 1u);
}

// A play is permanent: afterwards nothing done before it can be undone or redone over the
// tiles it locked.
TEST_F(PlayWordTest, APlayClosesTheUndoHistory) {
    const Path chain = visible_chain(3);
    spell(chain, U"TAC");
    select(chain);
    handlers->run_tile_action(WordActionKind::Reverse);
    ASSERT_EQ(letters(chain), U"CAT");
    handlers->play_word();
    frame();
    EXPECT_FALSE(content().history.borrow()->can_undo());
    EXPECT_FALSE(content().history.borrow()->can_redo());
    key(zelkor::canvas::KeyCode::KeyZ, false, true);
    EXPECT_EQ(letters(chain), U"CAT");
    EXPECT_EQ(coins(), 497u);
}

// The play road scores only free lettered tiles, whatever the selection holds.
TEST_F(PlayWordTest, APathWithALockedOrEmptyTileScoresNothing) {
    struct Case {
        const char* why;
        std::u32string_view letters;
        std::size_t spoiled;
        bool lock;
    };
    // Either way the letters of the path still read CAT.
    const Case cases[] = {
        {"locked last tile", U"CAT", 2, true},
        {"empty third tile", U"CAXT", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        handlers->reset_game(level_);
        frame();
        const Path chain = visible_chain(c.letters.size());
        spell(chain, c.letters);
        {
            auto world = content().world.borrow_mut();
            if (c.lock) {
                const std::size_t one[] = {chain[c.spoiled]};
                ASSERT_TRUE(world->apply_play(one));
            } else {
                world->set_letter(chain[c.spoiled], TilePayload::empty());
            }
        }
        select(chain);
        ASSERT_EQ(current_word(*content().world.borrow(), chain), "CAT");
        const Snapshot before = snapshot();
        handlers->play_word();
        expect_unchanged(before, snapshot());
    }
}

}  // namespace
}  // namespace tessaglobe::app::testing
