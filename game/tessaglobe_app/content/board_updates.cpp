/*
 * Connects the shared content records to the board3d update functions. Each function takes shared
 * borrows of the board and world, exclusive borrows of the scene and the affected node list for
 * one update, and releases them on return. `show_tile_change` rebuilds the meshes only for a tile
 * change and always updates the touched cells' symbols. The two record helpers copy handles, so
 * the rules they are given act on the same records as the content.
 */
#include "game/tessaglobe_app/content/board_updates.h"

#include "game/tessaglobe_app/board3d/board_meshes.h"
#include "game/tessaglobe_app/board3d/letter_nodes.h"

namespace tessaglobe::app {

void rebuild_board_meshes(const TessaglobeContent& content) {
    // The glow strength and the node ids are copied out before any borrow is taken.
    const float glow = content.glow_strength.get();
    const BoardNodes nodes = content.board_nodes.get();
    const auto board = content.board.borrow();
    const auto world = content.world.borrow();
    auto scene = content.scene.borrow_mut();
    auto groups = content.token_group_nodes.borrow_mut();
    rebuild_hex_meshes(*board, *world, *scene, nodes, *groups, glow);
}

void update_symbols(const TessaglobeContent& content, std::span<const std::size_t> cells) {
    const auto board = content.board.borrow();
    const auto world = content.world.borrow();
    auto scene = content.scene.borrow_mut();
    auto letters = content.letter_nodes.borrow_mut();
    // An empty span updates nothing, but the borrows are still taken.
    for (std::size_t cell : cells) {
        update_cell_symbol(*scene, *letters, *content.symbol_atlas, content.letter_material, *world,
                           *board, cell);
    }
}

void rebuild_symbols(const TessaglobeContent& content) {
    const auto board = content.board.borrow();
    const auto world = content.world.borrow();
    auto scene = content.scene.borrow_mut();
    auto letters = content.letter_nodes.borrow_mut();
    rebuild_all_symbols(*scene, *board, *world, *letters, *content.symbol_atlas,
                        content.letter_material);
}

void show_tile_change(const TessaglobeContent& content, std::span<const std::size_t> touched,
                      TileChange change) {
    if (change == TileChange::Tiles) rebuild_board_meshes(content);
    update_symbols(content, touched);
}

// The handles are copied, not the records, so the tile actions change the content's own world,
// game and generator.
TileActionRecords tile_action_records(const TessaglobeContent& content) {
    return {.world = content.world,
            .game = content.game,
            .rng = content.rng,
            .letters = content.letter_distribution};
}

TokenUseRecords token_use_records(const TessaglobeContent& content) {
    return {
        .world = content.world, .game = content.game, .tokens = content.tokens, .rng = content.rng};
}

}  // namespace tessaglobe::app
