// The board's selection gestures: which kind a press starts, how a drag grows or trims the
// chain, and the one undo step a finished gesture leaves.

#include <algorithm>
#include <unordered_set>
#include <variant>

#include "game/tessaglobe_app/board3d/cell_picking.h"
#include "game/tessaglobe_app/content/game_handlers.h"
#include "game/tessaglobe_app/content/refresh_ui.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

namespace tessaglobe::app {

namespace {

using zelkor::scene3d::MouseResponse;
namespace scene_mouse = zelkor::scene3d::scene_mouse;

// Modifier priority: Shift+Ctrl gives GreatCircle (Alt is ignored), then Shift+Alt or Alt alone
// gives Halo. Shift alone gives Delete on a selected cell or Paint elsewhere. Ctrl on an
// unselected cell gives Paint; on a selected cell it gives Prepend at the front, Append at the
// back (only if the path has two or more cells), and Splice elsewhere. For a one-cell path, Ctrl
// on that cell gives Prepend, because the front is checked first. `path.front()` is reached only
// when `in_selection` is true, so the path is non-empty there.
GestureKind choose_kind(bool shift, bool ctrl, bool alt, const std::vector<std::size_t>& path,
                        std::size_t cell, bool in_selection) {
    if (shift && ctrl) return GestureKind::GreatCircle;
    if (shift && alt) return GestureKind::Halo;
    if (shift) return in_selection ? GestureKind::Delete : GestureKind::Paint;
    if (alt) return GestureKind::Halo;
    if (ctrl) {
        if (!in_selection) return GestureKind::Paint;
        if (cell == path.front()) return GestureKind::Prepend;
        if (path.size() >= 2 && cell == path.back()) return GestureKind::Append;
        return GestureKind::Splice;
    }
    return GestureKind::Paint;
}

// Searches only `a`'s neighbour list.
bool is_neighbour(const core::Tessaglobe& board, std::size_t a, std::size_t b) {
    const auto& n = board.cells[a].neighbors;
    return std::find(n.begin(), n.end(), b) != n.end();
}

bool contains(const std::vector<std::size_t>& cells, std::size_t cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

}  // namespace

// Only a press can be declined; moves and releases always report Taken, even when no gesture is
// running.
MouseResponse GameHandlers::on_mouse(const zelkor::scene3d::MouseEvent& event) {
    // A loaded tutorial owns the board; a finished game leaves it to the camera.
    if (content_.tutorial_engine->borrow()->definition) return MouseResponse::Declined;
    // Read untracked so this handler does not subscribe to the signal.
    if (ui_.game_over.get_untracked()) return MouseResponse::Declined;
    if (const auto* press = std::get_if<scene_mouse::Press>(&event)) return on_press(*press);
    if (const auto* move = std::get_if<scene_mouse::Move>(&event)) {
        on_move(*move);
    } else {
        on_release();
    }
    return MouseResponse::Taken;
}

MouseResponse GameHandlers::on_press(const scene_mouse::Press& press) {
    const auto cell = pick_cell(*content_.scene.borrow(), *content_.board.borrow(), press.x,
                                press.y, press.width, press.height);
    if (!cell) return MouseResponse::Declined;

    // The path before the gesture is copied now, so the release can compare against it for the
    // undo step.
    const std::vector<std::size_t> before = content_.selection.borrow()->path;
    const bool in_selection = contains(before, *cell);
    const GestureKind kind =
        choose_kind(press.shift, press.ctrl, press.alt, before, *cell, in_selection);

    const bool selectable = content_.world.borrow()->is_selectable(*cell);
    // Paint, GreatCircle and Halo replace the selection at once with just the pressed cell. A
    // press of one of these kinds on an unselectable cell is declined. The edit kinds (Delete,
    // Prepend, Append, Splice) arise only on selected cells and leave the selection alone until a
    // drag.
    const bool starts_fresh =
        kind == GestureKind::Paint || kind == GestureKind::GreatCircle || kind == GestureKind::Halo;
    if (!selectable && starts_fresh) return MouseResponse::Declined;
    if (selectable && starts_fresh) {
        content_.selection.borrow_mut()->set_selection_ordered({*cell});
        refresh();
    }
    // The gesture's cell list starts with the pressed cell; for the edit kinds it is the anchor,
    // which the trail below leaves out.
    gesture_ = SelectionGesture{
        .cells = {*cell}, .before = before, .start = *cell, .blocked = false, .kind = kind};
    zelkor::canvas::request_global_repaint();
    return MouseResponse::Taken;
}

void GameHandlers::on_move(const scene_mouse::Move& move) {
    // Once a gesture is blocked, every later move is ignored until release.
    if (!gesture_ || gesture_->blocked) return;
    const auto picked = pick_cell(*content_.scene.borrow(), *content_.board.borrow(), move.x,
                                  move.y, move.width, move.height);
    if (!picked) return;
    const std::size_t cell = *picked;
    SelectionGesture& g = *gesture_;
    const bool selectable = content_.world.borrow()->is_selectable(cell);
    const auto board = content_.board.borrow();

    std::optional<std::vector<std::size_t>> ordered;
    std::optional<std::unordered_set<std::size_t>> unordered;
    switch (g.kind) {
        // Paint grows only by an unvisited neighbour of the last cell; dragging back over the
        // chain does not trim it. Touching an unselectable cell blocks the gesture.
        case GestureKind::Paint:
            if (!selectable) {
                g.blocked = true;
            } else if (is_neighbour(*board, g.cells.back(), cell) && !contains(g.cells, cell)) {
                g.cells.push_back(cell);
                ordered = g.cells;
            }
            break;
        case GestureKind::Prepend:
        case GestureKind::Append:
        case GestureKind::Splice: {
            if (!selectable) {
                g.blocked = true;
                break;
            }
            if (!is_neighbour(*board, g.cells.back(), cell) ||
                content_.selection.borrow()->is_selected(cell) || contains(g.cells, cell)) {
                break;
            }
            // The trail is the dragged cells after the anchor plus the new cell. With `before`
            // [4,7,9], dragging through 2 and then 5 gives a trail of [2,5]: Prepend from 4 gives
            // [5,2,4,7,9], Append from 9 gives [4,7,9,2,5], and Splice from 7 gives [4,7,2,5,9].
            std::vector<std::size_t> trail(g.cells.begin() + 1, g.cells.end());
            trail.push_back(cell);
            std::vector<std::size_t> candidate;
            if (g.kind == GestureKind::Prepend) {
                candidate.assign(trail.rbegin(), trail.rend());
                candidate.insert(candidate.end(), g.before.begin(), g.before.end());
            } else if (g.kind == GestureKind::Append) {
                candidate = g.before;
                candidate.insert(candidate.end(), trail.begin(), trail.end());
            } else {
                const auto at = std::find(g.before.begin(), g.before.end(), g.start);
                if (at == g.before.end()) break;
                candidate.assign(g.before.begin(), at + 1);
                candidate.insert(candidate.end(), trail.begin(), trail.end());
                candidate.insert(candidate.end(), at + 1, g.before.end());
            }
            // If the candidate is rejected, `g.cells` is unchanged, so that cell can be tried
            // again on a later move.
            if (is_valid_selection(candidate, board->cells)) {
                g.cells.push_back(cell);
                ordered = std::move(candidate);
            }
            break;
        }
        case GestureKind::Delete: {
            // Each dragged-over selected cell other than the pressed one is removed, but only if
            // the remaining path stays valid. The pressed cell itself is removed at release.
            if (cell == g.start || !content_.selection.borrow()->is_selected(cell)) break;
            std::vector<std::size_t> path = content_.selection.borrow()->path;
            path.erase(std::remove(path.begin(), path.end(), cell), path.end());
            if (is_valid_selection(path, board->cells)) ordered = std::move(path);
            break;
        }
        case GestureKind::GreatCircle: {
            if (!selectable || cell == g.start) break;
            // The arc is recomputed from the start cell on every move and replaces the selection
            // whole, but only if every cell on it is selectable.
            std::vector<std::size_t> arc = board->great_circle(g.start, cell);
            const auto world = content_.world.borrow();
            if (std::all_of(arc.begin(), arc.end(),
                            [&](std::size_t c) { return world->is_selectable(c); })) {
                ordered = std::move(arc);
            }
            break;
        }
        case GestureKind::Halo: {
            // A distance of 0 (the start cell) or an unreachable cell changes nothing.
            // Unselectable ring cells are dropped instead of rejecting the ring.
            const auto d = board->bfs_distance(g.start, cell);
            if (!d || *d < 1) break;
            const auto world = content_.world.borrow();
            std::unordered_set<std::size_t> ring;
            for (std::size_t c : board->halo(g.start, *d)) {
                if (world->is_selectable(c)) ring.insert(c);
            }
            unordered = std::move(ring);
            break;
        }
    }
    // A move that changed nothing causes no refresh.
    if (!ordered && !unordered) return;
    {
        auto selection = content_.selection.borrow_mut();
        if (ordered) {
            selection->set_selection_ordered(std::move(*ordered));
        } else {
            selection->set_selection_unordered(std::move(*unordered));
        }
    }
    finish_selection_change();
}

void GameHandlers::on_release() {
    if (!gesture_) return;
    // The gesture is moved out and cleared first, so calls made during the rest of the release see
    // no gesture.
    const SelectionGesture g = std::move(*gesture_);
    gesture_.reset();

    // The pressed cell is removed only if the path without it is still valid; otherwise it stays
    // selected.
    if (g.kind == GestureKind::Delete) {
        std::vector<std::size_t> path = content_.selection.borrow()->path;
        const auto at = std::find(path.begin(), path.end(), g.start);
        if (at != path.end()) {
            path.erase(at);
            if (is_valid_selection(path, content_.board.borrow()->cells)) {
                content_.selection.borrow_mut()->set_selection_ordered(std::move(path));
                refresh();
            }
        }
    }

    // Each gesture leaves at most one undo step. If the final path equals the path from before the
    // press, no entry is pushed. The selection is already applied, so the command records the new
    // path and `before`.
    std::vector<std::size_t> now = content_.selection.borrow()->path;
    if (now == g.before) return;
    content_.history.borrow_mut()->push_already_executed(
        std::make_unique<SelectionCommand>(std::move(now), g.before, content_.selection));
    refresh_history_flags(content_, ui_);
}

}  // namespace tessaglobe::app
