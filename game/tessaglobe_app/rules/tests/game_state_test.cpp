/*
 * Checks the game record's starting values and how record_scored_play folds a scored word into it.
 * Score and word count grow, each property hit bumps its count, the spending resets and the play
 * time moves. The last test feeds the record into real scoring, so a second QUIZ sees its property
 * once and scores more than the first.
 */
#include "game/tessaglobe_app/rules/game_state.h"

#include <gtest/gtest.h>

#include "game/tessaglobe_words/letter_distribution.h"

namespace tessaglobe::app {
namespace {

using namespace std::chrono_literals;
using words::WordProperty;

// Builds a hit with only the property and bonus set; the other fields keep their defaults.
words::PropertyHit hit(WordProperty property, std::uint32_t bonus) {
    words::PropertyHit h;
    h.property = property;
    h.bonus = bonus;
    return h;
}

TEST(GameState, StartsWithFiveHundredCoinsAndOneInstant) {
    const GameState game;
    EXPECT_EQ(game.coins, 500u);
    EXPECT_EQ(game.score, 0u);
    EXPECT_EQ(game.words_played, 0u);
    EXPECT_EQ(game.spent_since_last_play, 0u);
    EXPECT_TRUE(game.property_counts.empty());
    // A fresh record has no play yet, so its last play time equals its start.
    EXPECT_EQ(game.started_at, game.last_play_at);
}

TEST(GameState, BookingAWordCountsItsPropertiesAndResetsTheSpending) {
    GameState game;
    game.spent_since_last_play = 9;
    words::ScoreBreakdown breakdown;
    breakdown.word = "JAZZ";
    breakdown.hits = {hit(WordProperty::HighValue, 3), hit(WordProperty::DoubleUp, 3)};
    // The total is set by hand; the score below shows the record adds the breakdown's total as
    // given rather than summing the hits.
    breakdown.total = 12;
    game.record_scored_play(breakdown);
    EXPECT_EQ(game.score, 12u);
    EXPECT_EQ(game.words_played, 1u);
    EXPECT_EQ(game.property_counts.at(WordProperty::HighValue), 1u);
    EXPECT_EQ(game.property_counts.at(WordProperty::DoubleUp), 1u);
    EXPECT_FALSE(game.property_counts.contains(WordProperty::AllVowel));
    EXPECT_EQ(game.spent_since_last_play, 0u);
    // Without an explicit time, the play is stamped with an instant at or after the start.
    EXPECT_GE(game.last_play_at, game.started_at);

    // A word without hits still counts and still resets the spending.
    game.spent_since_last_play = 4;
    words::ScoreBreakdown plain;
    plain.word = "CAT";
    plain.total = 5;
    const Instant later = game.started_at + 3s;
    // A given time is stored exactly. The score becomes 12 + 5 = 17, and the earlier counts stay
    // because this word has no hits.
    game.record_scored_play(plain, later);
    EXPECT_EQ(game.score, 17u);
    EXPECT_EQ(game.words_played, 2u);
    EXPECT_EQ(game.spent_since_last_play, 0u);
    EXPECT_EQ(game.last_play_at, later);
    EXPECT_EQ(game.property_counts.at(WordProperty::HighValue), 1u);
}

TEST(GameState, CountsFeedTheNextWordsRepeatMultiplier) {
    GameState game;
    const auto letters = words::LetterDistribution::english();
    const auto score = [&](std::string_view word) {
        const auto properties =
            words::detect_properties(word, [&](char32_t c) { return letters.letter_value(c); });
        // The game's current counts go into the score, which is how an earlier play changes a
        // later one.
        return words::compute_score(word, letters.word_score(word), properties,
                                    game.property_counts);
    };
    const auto first = score("QUIZ");
    EXPECT_EQ(first.total, 31u);
    game.record_scored_play(first);
    const auto second = score("QUIZ");
    // The first play's recorded count makes the second QUIZ report its property as seen once.
    EXPECT_EQ(second.hits.at(0).times_seen, 1u);
    EXPECT_GT(second.total, first.total);
}

}  // namespace
}  // namespace tessaglobe::app
