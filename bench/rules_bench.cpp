// The rule book's hot paths: a tile action with its undo on the largest board, and the CSV
// export of a long game's log.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/command_history.h"
#include "game/tessaglobe_app/rules/game_log.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "game/tessaglobe_words/letter_distribution.h"
#include "zelkor/zelkor_base/random.h"

namespace {

using namespace tessaglobe;
using namespace tessaglobe::app;

// The world is sized to the board's cells; its letters come from seed 2, while rng, seeded 1, is
// used only by RandomizeCommand.
struct Board {
    core::Tessaglobe board = core::Tessaglobe::generate(10, 1.0f, 1.0f);  // 1,212 cells
    SharedWorld world{WorldState(board.cells.size())};
    SharedGame game{GameState()};
    SharedRandom rng{zelkor::base::Random::from_seed(1)};
    std::shared_ptr<const words::LetterDistribution> letters =
        std::make_shared<const words::LetterDistribution>(words::LetterDistribution::english());
    std::vector<std::size_t> chain;

    // The chain starts at cell 600 and grows by the first neighbour of its last cell that it does
    // not yet hold, without backtracking; each step needs such a neighbour to exist.
    explicit Board(std::size_t length) {
        auto seeded = zelkor::base::Random::from_seed(2);
        world.borrow_mut()->populate_random_letters(board.cells, *letters, seeded);
        chain.push_back(600);
        while (chain.size() < length) {
            for (std::size_t next : board.cells[chain.back()].neighbors) {
                if (std::find(chain.begin(), chain.end(), next) == chain.end()) {
                    chain.push_back(next);
                    break;
                }
            }
        }
    }
};

// Every command gets the same world, game and chain, and only Randomize also takes the rng and the
// letter distribution; a value outside the five kinds gives nullptr.
std::unique_ptr<TileActionCommand> make(WordActionKind kind, Board& b) {
    switch (kind) {
        case WordActionKind::SwapEnds:
            return std::make_unique<SwapEndsCommand>(b.world, b.game, b.chain);
        case WordActionKind::Reverse:
            return std::make_unique<ReverseCommand>(b.world, b.game, b.chain);
        case WordActionKind::CycleForward:
            return std::make_unique<CycleForwardCommand>(b.world, b.game, b.chain);
        case WordActionKind::CycleBackward:
            return std::make_unique<CycleBackwardCommand>(b.world, b.game, b.chain);
        case WordActionKind::Randomize:
            return std::make_unique<RandomizeCommand>(b.world, b.game, b.rng, b.letters, b.chain);
    }
    return nullptr;
}

// Build, execute through the history and undo: what one key press and one cmd+Z cost.
void BM_TileActionAndUndo(benchmark::State& state) {
    // The first argument is cast straight to WordActionKind, so 0 to 4 must map to the five kinds.
    const auto kind = static_cast<WordActionKind>(state.range(0));
    Board b(static_cast<std::size_t>(state.range(1)));
    CommandHistory history;
    for (auto _ : state) {
        // Both results feed one DoNotOptimize so that neither call can be optimised away.
        const bool done = history.execute(make(kind, b));
        const bool undone = history.undo();
        benchmark::DoNotOptimize(done && undone);
    }
    state.SetLabel(std::string(action_type_name(kind)));
}
// The product gives 10 cases: five kinds, each on a chain of 6 and of 20 cells.
BENCHMARK(BM_TileActionAndUndo)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {6, 20}})
    ->Unit(benchmark::kMicrosecond);

GameLog long_log(std::size_t events) {
    GameLog log(Instant{});
    words::ScoreBreakdown breakdown;
    breakdown.word = "BOOKKEEPER";
    // One breakdown is reused for every word event, so each word row has the same four hits and
    // totals.
    breakdown.hits = {{words::WordProperty::LongWord, 0, 1.0, 4, 4},
                      {words::WordProperty::DoubleUp, 1, 1.5, 3, 4},
                      {words::WordProperty::RareDouble, 0, 1.0, 6, 6},
                      {words::WordProperty::DoubleDouble, 0, 1.0, 10, 10}};
    breakdown.length_multiplier = 2.75;
    breakdown.base_score = 22;
    breakdown.bonus_total = 24;
    breakdown.total = 126;
    for (std::size_t i = 0; i < events; ++i) {
        // Events are 1.7 s apart, so event 3 is at 5,100 ms after the log's start.
        const Instant at = Instant{} + std::chrono::milliseconds(1'700 * i);
        // The kinds cycle by i % 4, so 1,000 events hold 250 of each.
        switch (i % 4) {
            case 0:
                log.record(
                    WordEvent::from_breakdown(breakdown, std::chrono::milliseconds(12'345), 7), at);
                break;
            case 1:
                log.record(ActionEvent{5, 10, WordActionKind::Reverse}, at);
                break;
            case 2:
                log.record(TokenUseEvent{TokenKind::Atm, 48}, at);
                break;
            default:
                log.record(TokenEarnedEvent{TokenGroup::Endurance, TokenKind::DoublePlay}, at);
                break;
        }
    }
    return log;
}

void BM_ToCsv(benchmark::State& state) {
    // The log is built before the timed loop, so only to_csv is measured.
    const GameLog log = long_log(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string csv = log.to_csv();
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    // The size of the last export is reported; with the log unchanged it is the same every
    // iteration.
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ToCsv)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
