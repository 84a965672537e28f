#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/command_history.h"
#include "game/tessaglobe_app/rules/game_log.h"
#include "game/tessaglobe_app/rules/key_bindings.h"
#include "game/tessaglobe_app/rules/token_commands.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "zelkor/zelkor_canvas/commands/key_code.h"

// Everything the game knows about each tile action and each token use, one row per kind: its
// names, key, cost, tutorial code, which cells it touches and how its command is built. The
// buttons, the keys, the tutorials, the log and the captions all read these rows, so a kind is
// described once. `perform_tile_action` and `use_token` are the one road of an action and a
// token use: they run the command and answer what happened, and their callers only turn the
// answer into letters, meshes and messages.
namespace tessaglobe::app {

// What the player did, as the buttons report it to the interactive tutorial.
enum class PlayerActionCode : std::uint8_t {
    PlayWord = 0,
    Reverse = 1,
    SwapEnds = 2,
    CycleForward = 3,
    CycleBackward = 4,
};

// The cells whose letters a change moves: the chain's two ends, its first cell, every cell of
// the chain, or none.
enum class TouchedCells : std::uint8_t { Ends, First, Chain, None };

// Whether whole tiles change (their height, lock or group: the board meshes must follow), or
// only the letters on them.
enum class TileChange : std::uint8_t { Tiles, LettersOnly };

// The records a tile action's command works on.
struct TileActionRecords {
    SharedWorld world;
    SharedGame game;
    SharedRandom rng;
    std::shared_ptr<const words::LetterDistribution> letters;
};

struct TileActionEntry {
    WordActionKind kind;
    // "SwapEnds": the game log's name.
    std::string_view type_name;
    // "Cycle Forward": command descriptions, tutorial steps, keyboard-event labels.
    std::string_view label;
    // "Cycle Fwd": button captions and action messages.
    std::string_view caption;
    // The keyboard action and the key it has in a new game; Randomize has neither.
    std::optional<GameAction> key_action;
    std::optional<zelkor::canvas::KeyCode> default_key;
    // The code the interactive tutorial waits for; Randomize has none and is never gated.
    std::optional<PlayerActionCode> tutorial_code;
    // Coins for a chain of n tiles; beyond 32 bits they saturate.
    std::uint32_t (*cost)(std::size_t n);
    // For chain moves, the position whose record lands at position k of an n-tile chain;
    // Randomize deals letters instead and has none.
    std::size_t (*source)(std::size_t k, std::size_t n);
    TouchedCells touched;
    TileChange change;
    std::unique_ptr<TileActionCommand> (*make)(const TileActionRecords& records,
                                               std::vector<std::size_t> chain);
};

// Every tile action, in WordActionKind order.
std::span<const TileActionEntry> tile_actions();
const TileActionEntry& tile_action(WordActionKind kind);
const TileActionEntry& tile_action(GameAction action);

// The cells of `chain` that `touched` names, in chain order.
std::vector<std::size_t> touched_cells(TouchedCells touched, std::span<const std::size_t> chain);

// Whether a tile action or token use is written to the game log. The player's are; a
// tutorial's demo actions are not.
enum class LogEntry : std::uint8_t { Recorded, Unrecorded };

struct TileActionOutcome {
    WordActionKind kind = WordActionKind::SwapEnds;
    std::uint32_t cost = 0;
    // The cells whose letters changed, in chain order.
    std::vector<std::size_t> touched;
    TileChange change = TileChange::Tiles;
    // "Swap Ends — 3C".
    std::string message;
};

// Runs the action on a chain of two tiles or more through the history (so it is charged and
// can be undone), and with `LogEntry::Recorded` logs it. Nothing when the chain is shorter or
// the command refuses (too few coins, a locked tile); the history logs a refusal.
std::optional<TileActionOutcome> perform_tile_action(const TileActionRecords& records,
                                                     CommandHistory& history, GameLog& log,
                                                     LogEntry entry, WordActionKind kind,
                                                     std::vector<std::size_t> chain);

// The records a token command works on.
struct TokenUseRecords {
    SharedWorld world;
    SharedGame game;
    SharedInventory tokens;
    SharedRandom rng;
};

struct TokenCommand {
    std::unique_ptr<zelkor::canvas::UndoableCommand> command;
    // The coins an ATM pays out; nothing for the other kinds.
    std::optional<std::uint32_t> amount;
};

struct TokenUseEntry {
    TokenKind kind;
    // The selected tiles a use needs at least.
    std::size_t needed_cells;
    TouchedCells touched;
    TileChange change;
    TokenCommand (*make)(const TokenUseRecords& records, std::span<const std::size_t> chain);
};

// Every token use, in TokenKind order.
std::span<const TokenUseEntry> token_uses();
const TokenUseEntry& token_use(TokenKind kind);

struct TokenUseOutcome {
    TokenKind kind = TokenKind::MagicSwap;
    std::optional<std::uint32_t> amount;
    std::vector<std::size_t> touched;
    TileChange change = TileChange::LettersOnly;
    // "Magic Swap", "ATM — +40C".
    std::string message;
};

// Spends a held token of the kind on the chain: runs its command through the history, logs
// the use and takes the token from the inventory. Nothing when none is held, the chain is too
// short or the command refuses.
std::optional<TokenUseOutcome> use_token(const TokenUseRecords& records, CommandHistory& history,
                                         GameLog& log, TokenKind kind,
                                         std::span<const std::size_t> chain);

}  // namespace tessaglobe::app
