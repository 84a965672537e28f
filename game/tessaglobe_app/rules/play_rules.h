#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "game/tessaglobe_app/rules/command_history.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_app/rules/world_state.h"

// What a scored word does to the rule book's records. A play is permanent: its tiles lock (or
// use up an extra play) and nothing done before it may be undone or redone over them, so the
// play closes the command history. The play road and the tutorial's play both end here.
namespace tessaglobe::app {

// Refuses a path that holds a locked, empty or repeated cell (or nothing), changing nothing:
// such a path must never score. Otherwise applies the play to the tiles
// (WorldState::apply_play), clears the history and answers the collected token groups in play
// order. Call it before scoring the word, so that a refused path scores nothing.
std::expected<std::vector<TokenGroup>, PlayRefusal> commit_play(WorldState& world,
                                                                CommandHistory& history,
                                                                std::span<const std::size_t> path);

}  // namespace tessaglobe::app
