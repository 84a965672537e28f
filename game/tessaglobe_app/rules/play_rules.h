#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/tessaglobe_app/rules/command_history.h"
#include "game/tessaglobe_app/rules/game_log.h"
#include "game/tessaglobe_app/rules/game_state.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_words/lazy_dictionary.h"
#include "game/tessaglobe_words/letter_distribution.h"
#include "game/tessaglobe_words/word_properties.h"
#include "zelkor/zelkor_base/random.h"

// What a scored word does to the rule book's records. A play is permanent: its tiles lock (or
// use up an extra play) and nothing done before it may be undone or redone over them, so the
// play closes the command history. The player's play and a lesson's play both go through
// play_path; they differ only in its options.
namespace tessaglobe::app {

// The letters of the cells in the given order, as UTF-8; cells without a letter add nothing.
// A cell outside the world stops the program.
std::string current_word(const WorldState& world, std::span<const std::size_t> path);

// Refuses a path that holds a locked, empty or repeated cell (or nothing), changing nothing:
// such a path must never score. Otherwise applies the play to the tiles
// (WorldState::apply_play), clears the history and answers the collected token groups in play
// order. Call it before scoring the word, so that a refused path scores nothing.
std::expected<std::vector<TokenGroup>, PlayRefusal> commit_play(
    WorldState& world, CommandHistory& history, std::span<const std::size_t> path,
    PlayedPath played = PlayedPath::Recorded);

// The records a play changes or reads, borrowed by the caller for the play's span.
struct PlayRecords {
    WorldState& world;
    GameState& game;
    CommandHistory& history;
    GameLog& log;
    TokenBitTracker& tracker;
    TokenInventory& tokens;
    const words::LazyDictionary& dictionary;
    const words::LetterDistribution& letters;
};

// Whether a play writes its log lines ("Played '{}' for {}pts (locked {} tiles)", and the
// warning for a refused path). The player's do; a lesson's play is silent.
enum class PlayLogLine : std::uint8_t { Written, Silent };

// What differs between the player's play and a lesson's.
struct PlayOptions {
    // Draws the kind of an Endurance token: the game's own generator for the player, one of
    // the tutorials' own for a lesson, so a recording never shifts the game's letters.
    zelkor::base::Random& rng;
    PlayedPath played_path = PlayedPath::Recorded;
    PlayLogLine log_line = PlayLogLine::Written;
    Instant now = std::chrono::steady_clock::now();
};

struct EarnedToken {
    TokenGroup group = TokenGroup::Tactical;
    TokenKind kind = TokenKind::MagicSwap;
};

// What a play did.
struct PlayOutcome {
    // The points and what they are made of.
    words::ScoreBreakdown breakdown;
    // Coins spent on actions since the play before, which the score scroll shows beside it.
    std::uint32_t coins_spent = 0;
    // The played cells in order, and those of them that locked.
    std::vector<std::size_t> path;
    std::vector<std::size_t> locked;
    // Tokens earned, in the order of the collected groups, and their messages
    // ("Token earned: Magic Swap!") in the same order.
    std::vector<EarnedToken> tokens;
    std::vector<std::string> messages;
    Instant at;
};

// Why a path did not play: its word is not in the list (no refusal), or the board refused it.
struct PlayFailure {
    std::optional<PlayRefusal> refusal;
};

// Plays the path: checks its word against the dictionary, commits it on the board (refusing
// a locked, empty or repeated tile; the history closes), scores it, books it in the game state
// and the game log, and grants the tokens its collected groups earn. A failure changes nothing.
std::expected<PlayOutcome, PlayFailure> play_path(const PlayRecords& records,
                                                  std::span<const std::size_t> path,
                                                  const PlayOptions& options);

}  // namespace tessaglobe::app
