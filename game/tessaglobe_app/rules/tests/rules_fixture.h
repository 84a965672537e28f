/*
 * Shared setup for the rules tests. neighbour_chain walks a board greedily to build a path of
 * distinct adjacent cells. RulesFixture holds a board with fresh world, game, seeded random and
 * English letter records that tests borrow and change. spell and read put letters on such a path
 * and read them back, and the coin helpers get or set the game's coins directly.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/game_state.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "game/tessaglobe_words/letter_distribution.h"
#include "zelkor/zelkor_base/random.h"

// A small real board (level 1, 42 cells) with the game's shared records, as the content owns
// them, and helpers to lay letters along a chain of neighbouring cells.
namespace tessaglobe::app::testing {

// Greedy walk: from the last cell it takes the first unused neighbour and never backtracks. If
// every neighbour is used it stops, so the chain can be shorter than asked and callers check its
// size. start must be a valid cell.
inline std::vector<std::size_t> neighbour_chain(const core::Tessaglobe& board, std::size_t length,
                                                std::size_t start = 0) {
    std::vector<std::size_t> chain{start};
    std::vector<bool> used(board.cells.size(), false);
    used[start] = true;
    while (chain.size() < length) {
        bool extended = false;
        for (std::size_t next : board.cells[chain.back()].neighbors) {
            if (!used[next]) {
                used[next] = true;
                chain.push_back(next);
                extended = true;
                break;
            }
        }
        if (!extended) break;
    }
    return chain;
}

struct RulesFixture {
    core::Tessaglobe board = core::Tessaglobe::generate(1, 1.0f, 1.0f);
    // The world is sized to the board, so every board cell index is valid in it.
    SharedWorld world{WorldState(board.cells.size())};
    SharedGame game{GameState()};
    // A fixed seed makes random draws repeat from run to run.
    SharedRandom rng{zelkor::base::Random::from_seed(7)};
    std::shared_ptr<const words::LetterDistribution> letters =
        std::make_shared<const words::LetterDistribution>(words::LetterDistribution::english());

    // Writes the word's letters along the chain, one per cell.
    void spell(const std::vector<std::size_t>& chain, std::u32string_view word) {
        auto w = world.borrow_mut();
        // Stops at the shorter of chain and word, so extra cells keep their letters and extra
        // letters are dropped.
        for (std::size_t i = 0; i < chain.size() && i < word.size(); ++i) {
            w->set_letter(chain[i], TilePayload::letter(word[i]));
        }
    }

    std::u32string read(const std::vector<std::size_t>& chain) const {
        auto w = world.borrow();
        std::u32string out;
        for (std::size_t cell : chain) {
            // Cells holding no letter are skipped, so the result can be shorter than the chain.
            if (auto c = w->letter(cell).as_letter()) out.push_back(*c);
        }
        return out;
    }

    void set_coins(std::uint32_t coins) { game.borrow_mut()->coins = coins; }
    std::uint32_t coins() const { return game.borrow()->coins; }
};

}  // namespace tessaglobe::app::testing
