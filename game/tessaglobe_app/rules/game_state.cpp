/*
 * Books a word the dictionary accepted into the scoreboard: property tallies, score and word
 * count, then restarts the per-word clock and spend.
 */
#include "game/tessaglobe_app/rules/game_state.h"

namespace tessaglobe::app {

void GameState::record_scored_play(const words::ScoreBreakdown& breakdown, Instant now) {
    for (const words::PropertyHit& hit : breakdown.hits) {
        property_counts[hit.property] += 1;
    }
    score += breakdown.total;
    words_played += 1;
    last_play_at = now;
    spent_since_last_play = 0;
}

}  // namespace tessaglobe::app
