#include <gtest/gtest.h>

#include <variant>

#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "game/tessaglobe_app/content/tutorial_actions.h"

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

// The same board before the play: "ENOTS" along the chain, to be reversed into STONE; two
// Tactical tiles and a Fortune tile that complete a Magic Swap and an ATM (groups whose token
// draws nothing at random); a tile that owes one play. The records move with the reversal.
void lay_out_stone(const TessaglobeContent& content, const Path& chain) {
    {
        auto world = content.world.borrow_mut();
        const std::u32string_view letters = U"ENOTS";
        for (std::size_t i = 0; i < chain.size(); ++i) {
            TileRecord record = world->tile(chain[i]);
            record.payload = TilePayload::letter(letters[i]);
            record.token_group = std::nullopt;
            if (i <= 1) record.token_group = TokenGroup::Tactical;
            if (i == 4) record.token_group = TokenGroup::Fortune;
            if (i == 2) {
                record.extra_plays = 1;
                record.height = -PLAY_HEIGHT_STEP;
            }
            world->set_tile(chain[i], record);
        }
    }
    auto tracker = content.token_tracker.borrow_mut();
    tracker->progress[TokenGroup::Tactical] = 3;
    tracker->progress[TokenGroup::Fortune] = 4;
}

// A player's play (a drag, the R key, a click on Play, all through the view tree) and a
// lesson's play (its actions as the capture's frame tick performs them) of the same path on
// the same board end alike: the same score and coins, the same tiles locked or still owing,
// the same tokens earned and the same panels in the score scroll. They differ only where the
// lesson's play is meant to: no log entry for its demo action, no played path, no connectors.
TEST_F(PlayWordTest, APlayersPlayAndALessonsPlayOfOnePathEndAlike) {
    const Path chain = visible_chain(5);
    ASSERT_EQ(chain.size(), 5u);

    TessaglobeContent lesson =
        TessaglobeContent::create(level_, zelkor::base::Random::from_seed(seed_));
    const HighlightMaterials highlights = HighlightMaterials::create();
    const UiSignals lesson_ui = UiSignals::create(lesson.key_bindings);
    lay_out_stone(content(), chain);
    lay_out_stone(lesson, chain);

    drag(chain);
    key(zelkor::canvas::KeyCode::KeyR);
    const auto outer = tree.children(root_)[0];
    click_view(tree.children(tree.children(outer).back())[9]);  // Play

    perform_tutorial_actions(
        {pedagogy_action::SetSelection{chain}, pedagogy_action::WordAction{WordActionKind::Reverse},
         pedagogy_action::PlayWord{}},
        TutorialActionTarget{lesson, highlights, lesson_ui});

    const TessaglobeContent& player = content();
    {
        const auto a = player.game.borrow();
        const auto b = lesson.game.borrow();
        EXPECT_EQ(a->words_played, 1u);
        EXPECT_GT(a->score, 0u);
        EXPECT_EQ(a->score, b->score);
        EXPECT_EQ(a->words_played, b->words_played);
        EXPECT_EQ(a->coins, 500u - 10u);
        EXPECT_EQ(a->coins, b->coins);
        EXPECT_EQ(a->property_counts, b->property_counts);
    }
    {
        const auto a = player.world.borrow();
        const auto b = lesson.world.borrow();
        EXPECT_EQ(current_word(*a, chain), "STONE");
        std::size_t locked = 0;
        for (std::size_t cell = 0; cell < a->cell_count(); ++cell) {
            SCOPED_TRACE(cell);
            locked += a->is_locked(cell);
            EXPECT_EQ(a->is_locked(cell), b->is_locked(cell));
            EXPECT_EQ(a->extra_plays(cell), b->extra_plays(cell));
            EXPECT_FLOAT_EQ(a->height(cell), b->height(cell));
        }
        // The tile that owed a play rose instead of locking.
        EXPECT_EQ(locked, 4u);
        EXPECT_EQ(a->played_paths().size(), 1u);
        EXPECT_TRUE(b->played_paths().empty());
    }
    for (TokenKind kind :
         {TokenKind::MagicSwap, TokenKind::DoublePlay, TokenKind::TriplePlay, TokenKind::Atm}) {
        EXPECT_EQ(player.tokens.borrow()->count(kind), lesson.tokens.borrow()->count(kind));
    }
    EXPECT_EQ(player.tokens.borrow()->count(TokenKind::MagicSwap), 3u);
    EXPECT_EQ(player.tokens.borrow()->count(TokenKind::Atm), 2u);
    EXPECT_EQ(player.token_tracker.borrow()->progress, lesson.token_tracker.borrow()->progress);

    // Newest first: the two tokens' messages, then the word's panel.
    std::vector<std::string> lesson_texts;
    for (const auto& entry : *lesson.score_scroll.borrow()->entries.borrow()) {
        lesson_texts.push_back(entry.text);
    }
    const std::vector<std::string> player_texts = scroll_texts();
    ASSERT_GE(player_texts.size(), 3u);
    ASSERT_EQ(lesson_texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(player_texts.begin(), player_texts.begin() + 3),
              lesson_texts);
    EXPECT_EQ(lesson_texts[0], "Token earned: Magic Swap!");
    EXPECT_EQ(lesson_texts[1], "Token earned: ATM!");

    // The player's log holds the reversal too; the word and the tokens are the same.
    const auto word_and_tokens = [](const GameLog& log) {
        std::vector<std::string> out;
        for (const auto& entry : log.entries) {
            if (const auto* word = std::get_if<WordEvent>(&entry.event)) {
                out.push_back(word->word + " " + std::to_string(word->points) + " " +
                              std::to_string(word->action_cost));
            } else if (const auto* earned = std::get_if<TokenEarnedEvent>(&entry.event)) {
                out.emplace_back(display_name(earned->kind));
            }
        }
        return out;
    };
    EXPECT_EQ(player.game_log.borrow()->entries.size(), 4u);
    EXPECT_EQ(lesson.game_log.borrow()->entries.size(), 3u);
    EXPECT_EQ(word_and_tokens(*player.game_log.borrow()),
              word_and_tokens(*lesson.game_log.borrow()));

    EXPECT_EQ(player.played_connectors.borrow()->size(), 4u);
    EXPECT_TRUE(lesson.played_connectors.borrow()->empty());
    EXPECT_TRUE(player.selection.borrow()->path.empty());
    EXPECT_TRUE(lesson.selection.borrow()->path.empty());
}

}  // namespace
}  // namespace tessaglobe::app::testing
