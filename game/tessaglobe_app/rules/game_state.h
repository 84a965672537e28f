#pragma once

#include <chrono>
#include <cstdint>

#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_words/word_properties.h"

// The scoreboard of the running game: coins, score, words, the coins spent since the last
// word, how often each word property has scored, and when the game and the last word began.
namespace tessaglobe::app {

inline constexpr std::uint32_t STARTING_COINS = 500;

struct GameState {
    Instant started_at;
    Instant last_play_at;
    // How many scored words hit each property so far; scoring reads the counts as they were
    // before the word, so a property's repeat multiplier grows only from the next word on.
    words::PropertyCounts property_counts;
    std::uint32_t coins = STARTING_COINS;
    std::uint32_t score = 0;
    std::uint32_t words_played = 0;
    // Coins paid for tile actions since the last scored word (the log's action cost).
    std::uint32_t spent_since_last_play = 0;

    // Both instants from one reading of the monotonic clock.
    GameState() : GameState(std::chrono::steady_clock::now()) {}
    explicit GameState(Instant now) : started_at(now), last_play_at(now) {}

    // Books a word that the dictionary accepted. The caller reads spent_since_last_play and
    // the time since last_play_at first: this resets both.
    void record_scored_play(const words::ScoreBreakdown& breakdown,
                            Instant now = std::chrono::steady_clock::now());
};

}  // namespace tessaglobe::app
