// The game's clock and the new game it starts: the board view calls tick once per painted
// frame, before the scene is rendered.

#include <fmt/format.h>

#include <chrono>

#include "game/tessaglobe_app/board3d/letter_nodes.h"
#include "game/tessaglobe_app/content/game_handlers.h"
#include "game/tessaglobe_app/content/refresh_ui.h"
#include "game/tessaglobe_app/content/tutorial_actions.h"
#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"

namespace tessaglobe::app {

void GameHandlers::tick() {
    // The word list is built before the second frame: the first one is shown without waiting
    // for it, and the first word the player spells does not wait either.
    if (ticked_first_frame_ && !content_.dictionary->is_loaded()) content_.dictionary->get();
    ticked_first_frame_ = true;
    content_.hud.borrow_mut()->tick();
    content_.score_scroll.borrow_mut()->tick();
    content_.token_dock.borrow_mut()->tick();
    content_.camera_toolbar.borrow_mut()->tick();
    tick_glow();
    tick_screenshot();
    if (const auto status = run_tutorial_capture_frame({content_, highlights_, ui_})) {
        // The run is over and its pages are written: the shell ends after the next frame, with
        // this status, so that a failed lesson shows in it.
        zelkor::canvas::queue_stable_action(
            zelkor::canvas::StableAction{zelkor::canvas::StableAction::Exit{*status}});
    }
    const std::optional<std::uint32_t> level = content_.pending_new_game.get();
    if (level) {
        content_.pending_new_game.set(std::nullopt);
        reset_game(*level);
        zelkor::canvas::request_global_repaint();
    }
}

void GameHandlers::tick_glow() {
    const auto now = std::chrono::steady_clock::now();
    bool pulsing = false;
    {
        auto glow = content_.glow.borrow_mut();
        glow->tick(now);
        for (const auto& [group, started] : glow->pulses) {
            if (std::chrono::duration<float>(now - started).count() < GlowAnimator::PULSE_SECONDS) {
                pulsing = true;
            }
        }
    }
    // A pulse changes the tiles on every frame while it lasts.
    if (pulsing) zelkor::base::request_animation_frame();
    // The last frame of a pulse is drawn a little above rest; once every pulse is over the
    // tiles are written back at their resting strength, so no group keeps a stale glow.
    if (!pulsing && !glow_active_) return;
    glow_active_ = pulsing;
    const float strength = content_.glow_strength.get();
    const auto glow = content_.glow.borrow();
    const auto groups = content_.token_group_nodes.borrow();
    auto scene = content_.scene.borrow_mut();
    for (const auto& [group, id] : *groups) {
        zelkor::scene3d::SceneNode* node = scene->find_node(id);
        if (!node) continue;
        const float multiplier = pulsing ? glow->multiplier(group, now) : 1.0f;
        node->material = token_group_material(group, multiplier * strength);
    }
}

void GameHandlers::reset_game(std::uint32_t level) {
    const std::size_t cells = 10 * (level + 1) * (level + 1) + 2;
    // The game being replaced is kept first; the player is told once the new one is shown.
    const auto saved = save_game_before_discard(content_, "a new game");
    zelkor::log::info("New game: subdivision {}, {} cells", level, cells);
    core::Tessaglobe board = core::Tessaglobe::generate(level, 1.0f, 1.0f);
    WorldState world(board.cells.size());
    world.populate_random_letters(board.cells, *content_.letter_distribution,
                                  *content_.rng.borrow_mut());

    BoardScene fresh;
    {
        auto scene = content_.scene.borrow_mut();
        BoardScene old{.nodes = content_.board_nodes.get(),
                       .token_group_nodes = content_.token_group_nodes.get(),
                       .letter_nodes = content_.letter_nodes.get(),
                       .cell_overlay_nodes = content_.cell_overlay_nodes.get()};
        remove_board_from_scene(*scene, old);
        for (const SharedNodeList* list :
             {&content_.selection_connectors, &content_.played_connectors}) {
            for (NodeId id : *list->borrow()) {
                if (scene->contains(id)) scene->remove_node(id);
            }
        }
        fresh = add_board_to_scene(*scene, board, world, *content_.symbol_atlas,
                                   content_.letter_material, content_.glow_strength.get());
    }
    std::vector<std::size_t> pentagons;
    for (const core::Cell& cell : board.cells) {
        if (!cell.is_hexagon) pentagons.push_back(cell.index);
    }

    content_.board.set(std::move(board));
    content_.cell_overlay_nodes.set(std::move(fresh.cell_overlay_nodes));
    content_.letter_nodes.set(std::move(fresh.letter_nodes));
    content_.world.set(std::move(world));
    content_.game.set(GameState());
    content_.game_log.borrow_mut()->clear(std::chrono::steady_clock::now());
    content_.selection.borrow_mut()->clear();
    content_.history.borrow_mut()->clear();
    content_.pentagon_cells.set(std::move(pentagons));
    content_.selection_connectors.borrow_mut()->clear();
    content_.played_connectors.borrow_mut()->clear();
    content_.board_nodes.set(fresh.nodes);
    content_.token_group_nodes.set(std::move(fresh.token_group_nodes));
    ui_.game_over.set(false);
    gesture_.reset();
    refresh();

    content_.score_scroll.borrow_mut()->clear();
    post_message(fmt::format("New Game \u2014 {} cells", cells));
    if (saved) post_message(*saved ? saved_log_message(**saved) : "Previous game's log not saved");

    content_.tokens.set(TokenInventory::new_for_lock_down());
    content_.token_tracker.set(TokenBitTracker{});
    content_.glow.set(GlowAnimator{});
    glow_active_ = false;
    content_.token_dock.borrow()->invalidate();
}

}  // namespace tessaglobe::app
