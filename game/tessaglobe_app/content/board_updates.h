#pragma once

#include <cstddef>
#include <span>

#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/rules/action_table.h"

// What a change of the rule records asks of the board in the scene, the same for the player's
// handlers and the tutorial's actions; and the content's records as the rule book's actions
// take them. Each record is borrowed for the one call that needs it.
namespace tessaglobe::app {

// The tile meshes, with the resting glow strength of the content.
void rebuild_board_meshes(const TessaglobeContent& content);
// The letter nodes of the given cells.
void update_symbols(const TessaglobeContent& content, std::span<const std::size_t> cells);
// Every letter node.
void rebuild_symbols(const TessaglobeContent& content);
// The letters of the touched cells, and the meshes as well when whole tiles changed.
void show_tile_change(const TessaglobeContent& content, std::span<const std::size_t> touched,
                      TileChange change);

TileActionRecords tile_action_records(const TessaglobeContent& content);
TokenUseRecords token_use_records(const TessaglobeContent& content);

}  // namespace tessaglobe::app
