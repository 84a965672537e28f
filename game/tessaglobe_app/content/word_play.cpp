/*
 * Plays a path on the running game through play_path with all the game records borrowed together,
 * then shows a successful play on the board and in the score scroll.
 */
#include "game/tessaglobe_app/content/word_play.h"

#include "game/tessaglobe_app/content/board_updates.h"

namespace tessaglobe::app {

std::expected<PlayOutcome, PlayFailure> play_on_board(const TessaglobeContent& content,
                                                      std::span<const std::size_t> path,
                                                      const PlayOptions& options) {
    std::expected<PlayOutcome, PlayFailure> played;
    {
        auto world = content.world.borrow_mut();
        auto game = content.game.borrow_mut();
        auto history = content.history.borrow_mut();
        auto log = content.game_log.borrow_mut();
        auto tracker = content.token_tracker.borrow_mut();
        auto tokens = content.tokens.borrow_mut();
        played = play_path(PlayRecords{.world = *world,
                                       .game = *game,
                                       .history = *history,
                                       .log = *log,
                                       .tracker = *tracker,
                                       .tokens = *tokens,
                                       .dictionary = *content.dictionary,
                                       .letters = *content.letter_distribution},
                           path, options);
    }
    // A failure returns here, before any display step runs.
    if (!played) return played;

    {
        auto scroll = content.score_scroll.borrow_mut();
        scroll->push_breakdown(played->breakdown, played->coins_spent, played->at);
        for (const std::string& message : played->messages) scroll->push_message(message);
    }
    // The dock is invalidated once however many tokens were earned. The glow is triggered once per
    // token, so a group that paid twice is triggered twice.
    if (!played->tokens.empty()) content.token_dock.borrow()->invalidate();
    for (const EarnedToken& earned : played->tokens)
        content.glow.borrow_mut()->trigger(earned.group);
    rebuild_board_meshes(content);
    // Only the played path's cells get their letters redrawn.
    update_symbols(content, played->path);
    // The selection is cleared last, after the board already shows the play.
    content.selection.borrow_mut()->clear();
    return played;
}

}  // namespace tessaglobe::app
