#pragma once

#include <cstddef>
#include <expected>
#include <span>

#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/rules/play_rules.h"

// A play on the running game, the same for the Play button and a lesson's play: the rule
// book's play_path on the content's records, then its outcome shown on the board.
namespace tessaglobe::app {

// Plays the path (play_path, with the content's records borrowed for its span). A played word
// goes to the score scroll with its earned tokens' messages, wakes the token dock and the glow
// of the groups that paid out, rebuilds the board meshes and the played cells' letters, and
// empties the selection. A failure shows nothing and changes nothing.
std::expected<PlayOutcome, PlayFailure> play_on_board(const TessaglobeContent& content,
                                                      std::span<const std::size_t> path,
                                                      const PlayOptions& options);

}  // namespace tessaglobe::app
