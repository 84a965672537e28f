#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_words/word_properties.h"

// What happened in one game: every scored word with its breakdown, every tile action with its
// cost, every token used and earned, numbered and stamped with the time since the game began.
// Exported as 23-column CSV for the clipboard, the game menu and the end-of-game auto-save.
namespace tessaglobe::app {

struct WordEvent {
    std::string word;
    std::vector<words::PropertyHit> hits;
    double length_mult = 1.0;
    std::uint32_t base_score = 0;
    std::uint32_t bonus_total = 0;
    std::uint32_t points = 0;
    // Since the previous scored word, or since the game began.
    std::chrono::nanoseconds word_time{0};
    // Coins spent on tile actions since the previous scored word.
    std::uint32_t action_cost = 0;

    static WordEvent from_breakdown(const words::ScoreBreakdown& breakdown,
                                    std::chrono::nanoseconds word_time, std::uint32_t action_cost);
};

struct ActionEvent {
    std::size_t selection_len = 0;
    std::uint32_t coin_cost = 0;
    WordActionKind action = WordActionKind::SwapEnds;
};

struct TokenUseEvent {
    TokenKind kind = TokenKind::MagicSwap;
    // The coins paid out; ATM only.
    std::optional<std::uint32_t> amount;
};

struct TokenEarnedEvent {
    TokenGroup group = TokenGroup::Tactical;
    TokenKind kind = TokenKind::MagicSwap;
};

using GameEvent = std::variant<WordEvent, ActionEvent, TokenUseEvent, TokenEarnedEvent>;

struct GameLogEntry {
    GameEvent event;
    // Since the log's start instant when the event was recorded.
    std::chrono::nanoseconds elapsed{0};
    std::uint32_t seq = 0;
};

inline constexpr std::string_view GAME_LOG_CSV_HEADER =
    "Seq,Time,Type,Word,Points,BaseScore,LengthMult,HighValue,LongWord,DoubleUp,RareDouble,"
    "TripleVowel,DoubleDouble,AllVowel,BonusTotal,ActionCost,WordTime,ActionType,SelectionLen,"
    "CoinCost,TokenKind,AtmAmount,TokenGroup";

struct GameLog {
    // Recorded events, oldest first.
    std::vector<GameLogEntry> entries;
    // Entries taken back by undo, most recent last; never exported.
    std::vector<GameLogEntry> undone;
    Instant started_at;
    std::uint32_t next_seq = 1;
    // The files this game's log was saved to. A later save within the same second replaces
    // one of these, and never a file of another game.
    std::vector<std::filesystem::path> saved_files;
    // The CSV text last saved, none before the first save.
    std::optional<std::string> saved_text;

    GameLog() : GameLog(std::chrono::steady_clock::now()) {}
    explicit GameLog(Instant now) : started_at(now) {}

    // Appends the event with the next sequence number and answers that number. A new event
    // makes the undone entries unreachable, so they are discarded.
    std::uint32_t record(GameEvent event, Instant now = std::chrono::steady_clock::now());

    // A new game: no entries, numbering from 1 again and times from `now`.
    void clear(Instant now);

    // Keeps the log in step with an undo of a tile action or token use: moves the newest Action
    // or TokenUse entry to the undone list. Entries of a play (Word, TokenEarn) are permanent,
    // so the search stops at them. Answers whether an entry moved.
    bool move_to_undone();
    // The mirror for a redo: moves the most recently undone entry back to the end of the
    // entries, with its sequence number unchanged.
    bool move_from_undone();

    // Whether throwing the log away now would lose something: it holds an entry and its CSV is
    // not what was last saved (a log saved by Done and not changed since is not saved twice).
    bool needs_saving() const;

    // The entries as CSV: the header line, then one 23-cell line per entry, each line ended by
    // a line feed.
    std::string to_csv() const;

    // Writes to_csv to HOME/Documents/Lexorb/game_<UTC date>_<UTC time>.csv and answers the
    // path. HOME must be an absolute path to an existing folder (otherwise: not found); only
    // Documents/Lexorb is created beneath it. The text goes to a temporary file that is then
    // renamed, so a crash never leaves half a log. A second save of this game within the same
    // second replaces its own file; a file of another game is never replaced: the name gets a
    // "_2", "_3", ... suffix instead.
    std::expected<std::filesystem::path, std::error_code> save_to_file();
    std::expected<std::filesystem::path, std::error_code> save_to_file(
        std::chrono::system_clock::time_point now);
};

// The "{:04}-{:02}-{:02}_{:02}-{:02}-{:02}" stamp of a UTC instant; instants before 1970
// count as 1970-01-01 00:00:00.
std::string log_file_stamp(std::chrono::system_clock::time_point now);

// The name the player is shown for a saved log: the file name part of the path, or
// "game_log.csv" when the path has none or it is not valid UTF-8.
std::string shown_log_file_name(const std::filesystem::path& path);

// A CSV cell: the text unchanged, or quoted with inner quotes doubled when it holds a comma,
// a double quote, a carriage return or a line feed.
std::string csv_cell(std::string_view text);

}  // namespace tessaglobe::app
