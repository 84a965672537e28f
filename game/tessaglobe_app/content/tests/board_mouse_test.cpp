/*
 * Drives the board with mouse presses, drags and modifier flags through `GameFixture`, then checks
 * the selection path, undo depth, camera yaw and cell highlights. Modifier flags go by position as
 * shift, control and alt. A press the game declines (empty space, a locked tile, a finished game)
 * orbits the camera instead of selecting. Each gesture that changes the selection adds exactly one
 * undo step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "zelkor/zelkor_scene3d/camera.h"

namespace tessaglobe::app::testing {
namespace {

using Path = std::vector<std::size_t>;

class BoardMouseTest : public GameFixture {
protected:
    Path path() const { return content().selection.borrow()->path; }
    std::size_t undo_depth() const { return content().history.borrow()->undo_depth(); }
    float yaw() const {
        return std::get<zelkor::scene3d::camera_mode::Orbit>(
                   content().scene.borrow()->camera().mode)
            .yaw;
    }
    // Locks a cell by playing it alone as a word; the test stops at once if `apply_play` refuses
    // it.
    void lock(std::size_t cell) {
        auto world = content().world.borrow_mut();
        const std::size_t one[] = {cell};
        ASSERT_TRUE(world->apply_play(one));
    }
    // Returns `nullopt` for a hidden overlay, so `has_value` counts the highlighted cells. The
    // cell's overlay node id must exist.
    std::optional<zelkor::scene3d::Material> overlay_material(std::size_t cell) const {
        const auto scene = content().scene.borrow();
        const auto& node = scene->node(*(*content().cell_overlay_nodes.borrow())[cell]);
        if (!node.visible) return std::nullopt;
        return node.material;
    }
};

TEST_F(BoardMouseTest, PaintDragSelectsTheTrailAndLeavesOneUndoStep) {
    const Path chain = visible_chain(6);
    ASSERT_EQ(chain.size(), 6u);
    const float yaw_before = yaw();
    // Back onto a tile already in the trail changes nothing.
    press(cell_point(chain[0]));
    for (std::size_t i = 1; i < chain.size(); ++i) move_to(cell_point(chain[i]));
    // Moving back onto `chain[4]`, already in the trail, must neither shorten nor reorder the
    // path.
    move_to(cell_point(chain[4]));
    release();
    frame();

    EXPECT_EQ(path(), chain);
    EXPECT_EQ(yaw(), yaw_before);
    // The whole drag, press to release, is a single undo step, not one per tile.
    EXPECT_EQ(undo_depth(), 1u);
    // Six tiles in a trail give five connectors.
    EXPECT_EQ(content().selection_connectors.borrow()->size(), 5u);
    EXPECT_EQ(ui().word.get(), current_word(*content().world.borrow(), chain));

    // Highlights: first, middle, last; everything else hidden.
    const HighlightMaterials h = HighlightMaterials::create();
    EXPECT_EQ(overlay_material(chain[0])->base_color, h.first.base_color);
    EXPECT_EQ(overlay_material(chain[2])->base_color, h.middle.base_color);
    EXPECT_EQ(overlay_material(chain[5])->base_color, h.last.base_color);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < content().board.borrow()->cells.size(); ++i) {
        shown += overlay_material(i).has_value();
    }
    // Only the six trail tiles are highlighted; every other overlay stays hidden.
    EXPECT_EQ(shown, 6u);

    // Undo restores the empty selection and hides every highlight.
    key(zelkor::canvas::KeyCode::KeyZ, false, true);
    EXPECT_TRUE(path().empty());
    EXPECT_FALSE(overlay_material(chain[0]));
    EXPECT_TRUE(content().selection_connectors.borrow()->empty());
}

TEST_F(BoardMouseTest, PressesTheGameDeclinesOrbitTheCamera) {
    const Path chain = visible_chain(3);
    const float yaw_before = yaw();
    // Empty space beside the sphere.
    press({5.0f, 5.0f});
    move_to({25.0f, 5.0f});
    release();
    EXPECT_NE(yaw(), yaw_before);
    EXPECT_TRUE(path().empty());

    // A locked tile without modifiers.
    lock(chain[0]);
    const float yaw_mid = yaw();
    press(cell_point(chain[0]));
    move_to({cell_point(chain[0]).x + 20.0f, cell_point(chain[0]).y});
    release();
    EXPECT_NE(yaw(), yaw_mid);
    EXPECT_TRUE(path().empty());
    // Neither declined press added an undo step.
    EXPECT_EQ(undo_depth(), 0u);
}

TEST_F(BoardMouseTest, ALockedTileFreezesThePaintForTheRestOfTheDrag) {
    const Path chain = visible_chain(5);
    // With `chain[2]` locked, the paint stops before it, and the free `chain[3]` and `chain[4]`
    // are never added even though the drag passes over them.
    lock(chain[2]);
    drag(chain);
    EXPECT_EQ(path(), (Path{chain[0], chain[1]}));
}

TEST_F(BoardMouseTest, ControlDragsGrowTheSelectionAtItsEnds) {
    const Path chain = visible_chain(7);
    ASSERT_EQ(chain.size(), 7u);
    select({chain[2], chain[3], chain[4]});

    // Append from the last tile.
    drag({chain[4], chain[5], chain[6]}, false, true);
    EXPECT_EQ(path(), (Path{chain[2], chain[3], chain[4], chain[5], chain[6]}));
    EXPECT_EQ(undo_depth(), 1u);

    // Prepend from the first tile: the nearest new tile ends next to the old first.
    drag({chain[2], chain[1], chain[0]}, false, true);
    EXPECT_EQ(path(), chain);

    // Undo takes back one whole gesture at a time.
    key(zelkor::canvas::KeyCode::KeyZ, false, true);
    EXPECT_EQ(path(), (Path{chain[2], chain[3], chain[4], chain[5], chain[6]}));
}

TEST_F(BoardMouseTest, ShiftClickTrimsOnlyTheEnds) {
    const Path chain = visible_chain(3);
    select(chain);
    // Shift on the middle tile leaves the path and undo depth unchanged. Trimming `chain[2]` and
    // then `chain[0]` leaves `{chain[1]}` and two undo steps.
    drag({chain[1]}, true);
    EXPECT_EQ(path(), chain);
    EXPECT_EQ(undo_depth(), 0u);
    drag({chain[2]}, true);
    EXPECT_EQ(path(), (Path{chain[0], chain[1]}));
    drag({chain[0]}, true);
    EXPECT_EQ(path(), (Path{chain[1]}));
    EXPECT_EQ(undo_depth(), 2u);
}

TEST_F(BoardMouseTest, AltDragSelectsTheRingAroundThePressedTile) {
    const Path chain = visible_chain(3);
    drag({chain[0], chain[2]}, false, false, true);
    const auto board = content().board.borrow();
    // The ring's radius is the BFS distance from the pressed tile to the release tile. The
    // selected members are exactly that halo, without the centre tile.
    const auto d = board->bfs_distance(chain[0], chain[2]);
    ASSERT_TRUE(d && *d >= 1);
    const auto ring = board->halo(chain[0], *d);
    const std::unordered_set<std::size_t> expected(ring.begin(), ring.end());
    EXPECT_EQ(content().selection.borrow()->members, expected);
    EXPECT_FALSE(content().selection.borrow()->is_selected(chain[0]));
}

TEST_F(BoardMouseTest, ShiftControlDragSelectsTheGreatCircleArcOnlyWhenItIsFree) {
    const Path chain = visible_chain(4);
    drag({chain[0], chain[3]}, true, true);
    const Path arc = content().board.borrow()->great_circle(chain[0], chain[3]);
    EXPECT_EQ(path(), arc);

    // Clears the selection directly, with no undo step, before the second attempt.
    content().selection.borrow_mut()->clear();
    lock(arc.back());
    // With the arc's last tile locked, the whole arc is refused and only the pressed tile stays
    // selected.
    drag({chain[0], chain[3]}, true, true);
    // The press selected the pressed tile; the arc with a locked tile was refused.
    EXPECT_EQ(path(), (Path{chain[0]}));
}

TEST_F(BoardMouseTest, AFinishedGameLeavesTheBoardToTheCamera) {
    const Path chain = visible_chain(2);
    // With the game over, the drag selects nothing and orbits the camera instead.
    ui().game_over.set(true);
    const float yaw_before = yaw();
    drag(chain);
    EXPECT_TRUE(path().empty());
    EXPECT_NE(yaw(), yaw_before);
}

TEST_F(BoardMouseTest, AnUnchangedSelectionAddsNoUndoStep) {
    const Path chain = visible_chain(1);
    select(chain);
    // Re-selecting the same single tile leaves the selection unchanged, so no undo step is added.
    drag(chain);
    EXPECT_EQ(path(), chain);
    EXPECT_EQ(undo_depth(), 0u);
}

}  // namespace
}  // namespace tessaglobe::app::testing
