/*
 * Recomputes, in one pass, everything shown about the selection: the highlight overlays and their
 * materials, the current word and whether it is valid, the tile actions' captions, costs and
 * enabled flags, the connectors along the path, and the undo and redo flags. The selection is read
 * once by value. Each helper borrows the scene, board, world, game or history cells it needs only
 * for its own work.
 */
#include "game/tessaglobe_app/content/refresh_ui.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "game/tessaglobe_app/board3d/connectors.h"
#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/key_bindings.h"
#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::app {

namespace {

// The four tile actions that have keys, in caption order.
constexpr GameAction KEYED_ACTIONS[] = {GameAction::SwapEnds, GameAction::Reverse,
                                        GameAction::CycleForward, GameAction::CycleBackward};

// Maps one enum to the other by numeric value. The result is right only while each keyed
// GameAction has the same underlying value as the WordActionKind of the same name.
WordActionKind kind_of(GameAction action) {
    return static_cast<WordActionKind>(static_cast<std::uint8_t>(action));
}

// Each overlay slot that has a node ends up either hidden or shown with one of three materials.
// Slots without an id, and ids no longer in the scene, are skipped.
void apply_highlights(const TessaglobeContent& content, const HighlightMaterials& highlights,
                      const SelectionState& selection) {
    const std::size_t n = selection.path.size();
    auto scene = content.scene.borrow_mut();
    const auto overlays = content.cell_overlay_nodes.borrow();
    for (std::size_t i = 0; i < overlays->size(); ++i) {
        const auto id = (*overlays)[i];
        if (!id) continue;
        zelkor::scene3d::SceneNode* node = scene->find_node(*id);
        if (!node) continue;
        if (!selection.is_selected(i)) {
            node->visible = false;
            continue;
        }
        node->visible = true;
        // With one selected cell, front and back are the same cell; the n >= 2 guard on the next
        // branch leaves it with the first material. With three or more cells, the inner ones get
        // the middle material.
        if (n >= 1 && i == selection.path.front()) {
            node->material = highlights.first;
        } else if (n >= 2 && i == selection.path.back()) {
            node->material = highlights.last;
        } else {
            node->material = highlights.middle;
        }
    }
}

// A path shorter than two tiles hides every cost and disables all five actions. Otherwise each
// caption shows action_cost(kind, n), and the action is enabled only when the coins cover that
// cost. For example, a Reverse of four costs 6, so with 5 coins it stays disabled.
void update_action_signals(const UiSignals& ui, std::size_t n, std::uint32_t coins) {
    const auto bindings = ui.key_bindings.borrow();
    const zelkor::reactive::RwSignal<std::string>* labels[] = {
        &ui.swap_ends_label, &ui.reverse_label, &ui.cycle_forward_label, &ui.cycle_backward_label};
    const zelkor::reactive::RwSignal<bool>* flags[] = {&ui.swap_ends_enabled, &ui.reverse_enabled,
                                                       &ui.cycle_forward_enabled,
                                                       &ui.cycle_backward_enabled};
    // The labels and flags arrays are in KEYED_ACTIONS order, so the index k ties each action to
    // its own caption and flag.
    for (std::size_t k = 0; k < 4; ++k) {
        const GameAction action = KEYED_ACTIONS[k];
        if (n >= 2) {
            const std::uint32_t cost = action_cost(kind_of(action), n);
            labels[k]->set(bindings->action_label(action, KeyBindings::Cost::Shown, cost));
            flags[k]->set(coins >= cost);
        } else {
            labels[k]->set(bindings->action_label(action, KeyBindings::Cost::Hidden));
            flags[k]->set(false);
        }
    }
    // Randomize has no key, so its caption is formatted here rather than by the key bindings.
    if (n >= 2) {
        const std::uint32_t cost = action_cost(WordActionKind::Randomize, n);
        ui.randomize_label.set(fmt::format("Randomize ({}C)", cost));
        ui.randomize_enabled.set(coins >= cost);
    } else {
        ui.randomize_label.set("Randomize");
        ui.randomize_enabled.set(false);
    }
}

// Removes every connector node from the previous pass, skipping any the scene no longer holds,
// then replaces the stored id list with the nodes added for the current path.
void rebuild_selection_connectors(const TessaglobeContent& content,
                                  std::span<const std::size_t> path) {
    auto connectors = content.selection_connectors.borrow_mut();
    auto scene = content.scene.borrow_mut();
    for (NodeId id : *connectors) {
        if (scene->contains(id)) scene->remove_node(id);
    }
    *connectors = add_selection_connectors(*scene, content.connector_mesh,
                                           content.selection_connector_material,
                                           *content.board.borrow(), path);
}

}  // namespace

void refresh_ui(const TessaglobeContent& content, const HighlightMaterials& highlights,
                const UiSignals& ui) {
    // Copied by value so that the later borrows of other cells never overlap a borrow of the
    // selection.
    const SelectionState selection = content.selection.get();
    apply_highlights(content, highlights, selection);

    // The word is checked against the dictionary first and only then moved into its signal.
    std::string word = current_word(*content.world.borrow(), selection.path);
    ui.word_valid.set(content.dictionary->is_valid_word(word));
    ui.word.set(std::move(word));

    // Uses the coin count at this moment, so a refresh after a charge enables only the actions the
    // remaining coins cover.
    update_action_signals(ui, selection.path.size(), content.game.borrow()->coins);
    rebuild_selection_connectors(content, selection.path);
    refresh_history_flags(content, ui);
}

void refresh_history_flags(const TessaglobeContent& content, const UiSignals& ui) {
    const auto history = content.history.borrow();
    // Written only when they change: the Edit menu's rows repaint on every write.
    if (ui.can_undo.get_untracked() != history->can_undo()) ui.can_undo.set(history->can_undo());
    if (ui.can_redo.get_untracked() != history->can_redo()) ui.can_redo.set(history->can_redo());
}

}  // namespace tessaglobe::app
