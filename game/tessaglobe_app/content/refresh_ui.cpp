#include "game/tessaglobe_app/content/refresh_ui.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/key_bindings.h"
#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::app {

namespace {

using zelkor::scene3d::Mat4;
using zelkor::scene3d::Quat;

zelkor::scene3d::Vec3 to_scene(core::Vec3 v) {
    return {v.x, v.y, v.z};
}

// The selection connector's end above a cell: at the height of the cell's highlight overlay,
// which floats over the flush tile top.
core::Vec3 overlay_point(const core::Cell& cell, float radius) {
    zelkor::base::check(!cell.corners.empty(), "a connected cell must have corners");
    const float d = core::length(cell.center - cell.corners[0]);
    return cell.center * (1.0f + cell.height + 0.2f * d / radius + 0.001f);
}

// The four tile actions that have keys, in caption order.
constexpr GameAction KEYED_ACTIONS[] = {GameAction::SwapEnds, GameAction::Reverse,
                                        GameAction::CycleForward, GameAction::CycleBackward};

WordActionKind kind_of(GameAction action) {
    return static_cast<WordActionKind>(static_cast<std::uint8_t>(action));
}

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
        if (n >= 1 && i == selection.path.front()) {
            node->material = highlights.first;
        } else if (n >= 2 && i == selection.path.back()) {
            node->material = highlights.last;
        } else {
            node->material = highlights.middle;
        }
    }
}

void update_action_signals(const UiSignals& ui, std::size_t n, std::uint32_t coins) {
    const auto bindings = ui.key_bindings.borrow();
    const zelkor::reactive::RwSignal<std::string>* labels[] = {
        &ui.swap_ends_label, &ui.reverse_label, &ui.cycle_forward_label, &ui.cycle_backward_label};
    const zelkor::reactive::RwSignal<bool>* flags[] = {&ui.swap_ends_enabled, &ui.reverse_enabled,
                                                       &ui.cycle_forward_enabled,
                                                       &ui.cycle_backward_enabled};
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
    if (n >= 2) {
        const std::uint32_t cost = action_cost(WordActionKind::Randomize, n);
        ui.randomize_label.set(fmt::format("Randomize ({}C)", cost));
        ui.randomize_enabled.set(coins >= cost);
    } else {
        ui.randomize_label.set("Randomize");
        ui.randomize_enabled.set(false);
    }
}

void rebuild_selection_connectors(const TessaglobeContent& content,
                                  std::span<const std::size_t> path) {
    auto connectors = content.selection_connectors.borrow_mut();
    auto scene = content.scene.borrow_mut();
    for (NodeId id : *connectors) {
        if (scene->contains(id)) scene->remove_node(id);
    }
    connectors->clear();
    if (path.size() < 2) return;
    const auto board = content.board.borrow();
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        zelkor::base::check(path[k] < board->cells.size() && path[k + 1] < board->cells.size(),
                            "selected cells must lie on the board");
        const core::Vec3 a = overlay_point(board->cells[path[k]], board->radius);
        const core::Vec3 b = overlay_point(board->cells[path[k + 1]], board->radius);
        if (auto id = add_connector(*scene, content.connector_mesh,
                                    content.selection_connector_material, a, b, board->radius)) {
            connectors->push_back(*id);
        }
    }
}

}  // namespace

std::optional<ConnectorTransform> connector_between(core::Vec3 a, core::Vec3 b,
                                                    float board_radius) {
    const zelkor::scene3d::Vec3 ea = to_scene(a);
    const zelkor::scene3d::Vec3 eb = to_scene(b);
    const zelkor::scene3d::Vec3 delta = eb - ea;
    const float length = zelkor::scene3d::length(delta);
    if (length < 0.000001f) return std::nullopt;
    const zelkor::scene3d::Vec3 dir = delta / length;
    const zelkor::scene3d::Vec3 reference =
        std::abs(dir.y) < 0.99f ? zelkor::scene3d::Vec3{0, 1, 0} : zelkor::scene3d::Vec3{1, 0, 0};
    const zelkor::scene3d::Vec3 x =
        zelkor::scene3d::normalize_or(cross(dir, reference), zelkor::scene3d::Vec3{}, 1e-10f);
    const zelkor::scene3d::Vec3 z = cross(x, dir);
    const Quat rotation = Quat::from_rotation_matrix(Mat4::from_columns(x, dir, z));
    const float thickness = 0.006f * board_radius;
    return ConnectorTransform{
        (ea + eb) * 0.5f, Quat::to_euler(rotation), {thickness, length, thickness}};
}

std::optional<NodeId> add_connector(SceneGraph& scene, const zelkor::scene3d::SharedMesh& mesh,
                                    const Material& material, core::Vec3 a, core::Vec3 b,
                                    float board_radius) {
    const auto transform = connector_between(a, b, board_radius);
    if (!transform) return std::nullopt;
    const NodeId id = scene.add_shared_mesh_with_material(mesh, material);
    auto& node = scene.node(id);
    node.position = transform->position;
    node.rotation = transform->rotation;
    node.scale = transform->scale;
    return id;
}

void refresh_ui(const TessaglobeContent& content, const HighlightMaterials& highlights,
                const UiSignals& ui) {
    const SelectionState selection = content.selection.get();
    apply_highlights(content, highlights, selection);

    std::string word = current_word(*content.world.borrow(), selection.path);
    ui.word_valid.set(content.dictionary->is_valid_word(word));
    ui.word.set(std::move(word));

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
