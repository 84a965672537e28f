/*
 * Holds the fixed tables for the five tile actions and four token uses: their costs, index maps,
 * touched cells and command factories. tile_action and token_use index a table by enum value and
 * check that each row's kind matches, so each table's order must follow its enum.
 * perform_tile_action and use_token work out the outcome, run the built command through the
 * history, log it and return a message. A failure at any step returns nullopt before anything is
 * logged or spent.
 */
#include "game/tessaglobe_app/rules/action_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::app {

using zelkor::canvas::KeyCode;

namespace {

// Clamps a 64-bit cost to the 32-bit range instead of letting it wrap.
std::uint32_t saturate(std::uint64_t value) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

// ---- Tile actions ----

// Swap Ends max(0, 2n - 3); Reverse n(n - 1)/2; both Cycles n - 1 (0 for n = 0); Randomize 3n.
std::uint32_t swap_ends_cost(std::size_t n) {
    // The n < 2 guard keeps 2n − 3 from going below zero. For example, n = 5 costs 7.
    return n < 2 ? 0 : saturate(2 * std::uint64_t{n} - 3);
}
std::uint32_t reverse_cost(std::size_t n) {
    const std::uint64_t len = n;
    // For example, n = 4 costs 4 × 3 / 2 = 6. The 64-bit product avoids overflow before the clamp.
    return saturate(len * (len == 0 ? 0 : len - 1) / 2);
}
std::uint32_t cycle_cost(std::size_t n) {
    return n == 0 ? 0 : saturate(std::uint64_t{n} - 1);
}
std::uint32_t randomize_cost(std::size_t n) {
    // For example, n = 5 costs 15.
    return saturate(3 * std::uint64_t{n});
}

// Each source function returns the chain position whose tile ends up at position k. It assumes k <
// n.
std::size_t swap_ends_source(std::size_t k, std::size_t n) {
    // The first and last positions trade places, and every middle position keeps its own tile.
    if (k == 0) return n - 1;
    if (k == n - 1) return 0;
    return k;
}
std::size_t reverse_source(std::size_t k, std::size_t n) {
    // For example, with n = 4, position 0 takes the tile from position 3.
    return n - 1 - k;
}
std::size_t cycle_forward_source(std::size_t k, std::size_t n) {
    // Each position takes its predecessor's tile, and the first takes the last: with n = 4, k = 0
    // gives 3 and k = 2 gives 1. n must be non-zero for the modulo.
    return (k + n - 1) % n;
}
std::size_t cycle_backward_source(std::size_t k, std::size_t n) {
    // Each position takes its successor's tile, and the last takes the first: with n = 4, k = 3
    // gives 0.
    return (k + 1) % n;
}

template <typename Command>
std::unique_ptr<TileActionCommand> make_chain_move(const TileActionRecords& r,
                                                   std::vector<std::size_t> chain) {
    return std::make_unique<Command>(r.world, r.game, std::move(chain));
}

std::unique_ptr<TileActionCommand> make_randomize(const TileActionRecords& r,
                                                  std::vector<std::size_t> chain) {
    // Randomize alone also needs the random source and the letter supply.
    return std::make_unique<RandomizeCommand>(r.world, r.game, r.rng, r.letters, std::move(chain));
}

// Rows must stay in WordActionKind order, because tile_action(WordActionKind) indexes this array
// by the enum value. Randomize has no key, no tutorial code and no source map, and it changes only
// letters.
constexpr std::array<TileActionEntry, 5> TILE_ACTIONS{{
    {.kind = WordActionKind::SwapEnds,
     .type_name = "SwapEnds",
     .label = "Swap Ends",
     .caption = "Swap Ends",
     .key_action = GameAction::SwapEnds,
     .default_key = KeyCode::KeyS,
     .tutorial_code = PlayerActionCode::SwapEnds,
     .cost = swap_ends_cost,
     .source = swap_ends_source,
     .touched = TouchedCells::Ends,
     .change = TileChange::Tiles,
     .make = make_chain_move<SwapEndsCommand>},
    {.kind = WordActionKind::Reverse,
     .type_name = "Reverse",
     .label = "Reverse",
     .caption = "Reverse",
     .key_action = GameAction::Reverse,
     .default_key = KeyCode::KeyR,
     .tutorial_code = PlayerActionCode::Reverse,
     .cost = reverse_cost,
     .source = reverse_source,
     .touched = TouchedCells::Chain,
     .change = TileChange::Tiles,
     .make = make_chain_move<ReverseCommand>},
    {.kind = WordActionKind::CycleForward,
     .type_name = "CycleForward",
     .label = "Cycle Forward",
     .caption = "Cycle Fwd",
     .key_action = GameAction::CycleForward,
     .default_key = KeyCode::KeyW,
     .tutorial_code = PlayerActionCode::CycleForward,
     .cost = cycle_cost,
     .source = cycle_forward_source,
     .touched = TouchedCells::Chain,
     .change = TileChange::Tiles,
     .make = make_chain_move<CycleForwardCommand>},
    {.kind = WordActionKind::CycleBackward,
     .type_name = "CycleBackward",
     .label = "Cycle Backward",
     .caption = "Cycle Bwd",
     .key_action = GameAction::CycleBackward,
     .default_key = KeyCode::KeyQ,
     .tutorial_code = PlayerActionCode::CycleBackward,
     .cost = cycle_cost,
     .source = cycle_backward_source,
     .touched = TouchedCells::Chain,
     .change = TileChange::Tiles,
     .make = make_chain_move<CycleBackwardCommand>},
    {.kind = WordActionKind::Randomize,
     .type_name = "Randomize",
     .label = "Randomize",
     .caption = "Randomize",
     .key_action = std::nullopt,
     .default_key = std::nullopt,
     .tutorial_code = std::nullopt,
     .cost = randomize_cost,
     .source = nullptr,
     .touched = TouchedCells::Chain,
     .change = TileChange::LettersOnly,
     .make = make_randomize},
}};

// ---- Token uses ----

TokenCommand make_magic_swap(const TokenUseRecords& r, std::span<const std::size_t> chain) {
    // The span is copied into an owned vector because the command keeps the chain. Only ATM
    // reports an amount.
    return {std::make_unique<MagicSwapCommand>(
                r.world, r.tokens, std::vector<std::size_t>(chain.begin(), chain.end())),
            std::nullopt};
}

template <typename Command>
TokenCommand make_extra_play(const TokenUseRecords& r, std::span<const std::size_t> chain) {
    // Double and Triple Play use only the chain's first cell.
    return {std::make_unique<Command>(r.world, r.tokens, chain.front()), std::nullopt};
}

TokenCommand make_atm(const TokenUseRecords& r, std::span<const std::size_t> /*chain*/) {
    auto atm = std::make_unique<AtmCommand>(r.game, r.tokens, r.rng);
    // The amount is read from the command before it is handed to the history, and it is returned
    // alongside the command.
    const std::uint32_t amount = atm->amount();
    return {std::move(atm), amount};
}

// Rows must stay in TokenKind order for token_use. ATM ignores the chain, yet it still needs one
// cell before use_token will run it.
constexpr std::array<TokenUseEntry, 4> TOKEN_USES{{
    {.kind = TokenKind::MagicSwap,
     .needed_cells = 2,
     .touched = TouchedCells::Ends,
     .change = TileChange::LettersOnly,
     .make = make_magic_swap},
    {.kind = TokenKind::DoublePlay,
     .needed_cells = 1,
     .touched = TouchedCells::First,
     .change = TileChange::Tiles,
     .make = make_extra_play<DoublePlayCommand>},
    {.kind = TokenKind::TriplePlay,
     .needed_cells = 1,
     .touched = TouchedCells::First,
     .change = TileChange::Tiles,
     .make = make_extra_play<TriplePlayCommand>},
    {.kind = TokenKind::Atm,
     .needed_cells = 1,
     .touched = TouchedCells::None,
     .change = TileChange::LettersOnly,
     .make = make_atm},
}};

}  // namespace

std::span<const TileActionEntry> tile_actions() {
    return TILE_ACTIONS;
}

const TileActionEntry& tile_action(WordActionKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // Fails the check if the table is reordered or a kind is added without a matching row.
    zelkor::base::check(index < TILE_ACTIONS.size() && TILE_ACTIONS[index].kind == kind,
                        "the tile-action table has one row per kind, in kind order");
    return TILE_ACTIONS[index];
}

const TileActionEntry& tile_action(GameAction action) {
    for (const TileActionEntry& entry : TILE_ACTIONS) {
        // Randomize has no key action, so it is never returned here.
        if (entry.key_action == action) return entry;
    }
    zelkor::base::stop("every keyboard action has a row in the tile-action table");
}

std::vector<std::size_t> touched_cells(TouchedCells touched, std::span<const std::size_t> chain) {
    // An empty chain touches nothing for every variant. Ends on a one-cell chain lists the same
    // cell twice.
    if (chain.empty()) return {};
    switch (touched) {
        case TouchedCells::Ends:
            return {chain.front(), chain.back()};
        case TouchedCells::First:
            return {chain.front()};
        case TouchedCells::Chain:
            return {chain.begin(), chain.end()};
        case TouchedCells::None:
            break;
    }
    return {};
}

std::optional<TileActionOutcome> perform_tile_action(const TileActionRecords& records,
                                                     CommandHistory& history, GameLog& log,
                                                     LogEntry entry, WordActionKind kind,
                                                     std::vector<std::size_t> chain) {
    const std::size_t n = chain.size();
    // Chains shorter than two cells are refused before any cost is computed or anything is logged.
    if (n < 2) return std::nullopt;
    const TileActionEntry& action = tile_action(kind);
    // Cost and touched cells are taken from the chain before the chain is moved into the command.
    TileActionOutcome outcome{.kind = kind,
                              .cost = action.cost(n),
                              .touched = touched_cells(action.touched, chain),
                              .change = action.change,
                              .message = {}};
    // If the history rejects the command, nothing is logged.
    if (!history.execute(action.make(records, std::move(chain)))) return std::nullopt;
    // Only entries marked Recorded reach the game log.
    if (entry == LogEntry::Recorded) {
        log.record(ActionEvent{.selection_len = n, .coin_cost = outcome.cost, .action = kind});
    }
    // For example, a five-cell Swap Ends gives "Swap Ends — 7C".
    outcome.message = fmt::format("{} \u2014 {}C", action.caption, outcome.cost);
    return outcome;
}

std::span<const TokenUseEntry> token_uses() {
    return TOKEN_USES;
}

const TokenUseEntry& token_use(TokenKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    zelkor::base::check(index < TOKEN_USES.size() && TOKEN_USES[index].kind == kind,
                        "the token-use table has one row per kind, in kind order");
    return TOKEN_USES[index];
}

std::optional<TokenUseOutcome> use_token(const TokenUseRecords& records, CommandHistory& history,
                                         GameLog& log, TokenKind kind,
                                         std::span<const std::size_t> chain) {
    // A kind with no tokens left is refused before any command is built.
    if (records.tokens.borrow()->count(kind) == 0) return std::nullopt;
    const TokenUseEntry& use = token_use(kind);
    if (chain.size() < use.needed_cells) return std::nullopt;
    TokenCommand made = use.make(records, chain);
    // A rejected command neither logs nor spends the token.
    if (!history.execute(std::move(made.command))) return std::nullopt;
    log.record(TokenUseEvent{.kind = kind, .amount = made.amount});
    // The token is spent only after its command has run and been logged.
    records.tokens.borrow_mut()->spend_token(kind);
    return TokenUseOutcome{.kind = kind,
                           .amount = made.amount,
                           .touched = touched_cells(use.touched, chain),
                           .change = use.change,
                           .message = made.amount ? fmt::format("ATM \u2014 +{}C", *made.amount)
                                                  : std::string(display_name(kind))};
}

}  // namespace tessaglobe::app
