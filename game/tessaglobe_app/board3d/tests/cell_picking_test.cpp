/*
 * Checks pick_cell, which maps a pixel in a WIDTH by HEIGHT viewport to a board cell, against
 * answers worked out on their own: either the cell whose centre lies nearest a point, or a cell
 * whose centre the scene's own view and projection matrices send to that pixel. All tests share
 * one board, generated once, and most use an orbit camera around the origin.
 */
#include "game/tessaglobe_app/board3d/cell_picking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zelkor/zelkor_base/random.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"

namespace tessaglobe::app {
namespace {

using zelkor::scene3d::Mat4;
using zelkor::scene3d::SceneGraph;
using zelkor::scene3d::Vec3;
using zelkor::scene3d::Vec4;

constexpr float WIDTH = 1500.0f, HEIGHT = 900.0f;

const core::Tessaglobe& board() {
    static const core::Tessaglobe b = core::Tessaglobe::generate(6, 1.0f, 1.0f);
    return b;
}

// The game's home view: yaw 0.6, pitch 0.4, distance 3 around the origin.
SceneGraph home_scene() {
    SceneGraph scene;
    scene.camera_mut().mode = zelkor::scene3d::camera_mode::Orbit{0.6f, 0.4f, 3.0f, {}};
    return scene;
}

// A brute-force search for the nearest centre by squared distance. Strict < keeps the lower
// cell.index when distances tie.
std::size_t nearest_cell(Vec3 p) {
    std::size_t best = 0;
    float best_distance = INFINITY;
    for (const core::Cell& cell : board().cells) {
        const Vec3 d = Vec3{cell.center.x, cell.center.y, cell.center.z} - p;
        if (dot(d, d) < best_distance) best_distance = dot(d, d), best = cell.index;
    }
    return best;
}

TEST(CellPickingTest, ScreenCentreOfTheHomeViewPicksTheCellFacingTheCamera) {
    const SceneGraph scene = home_scene();
    // On the unit board seen from outside, the ray through the screen centre reaches the surface
    // along the line toward the eye. The expected cell is therefore the one nearest the unit
    // vector toward the eye.
    const Vec3 toward_eye = zelkor::scene3d::normalize_or(scene.camera().eye(), {}, 0.0f);
    EXPECT_EQ(pick_cell(scene, board(), WIDTH / 2, HEIGHT / 2, WIDTH, HEIGHT),
              nearest_cell(toward_eye));
}

TEST(CellPickingTest, RandomVisibleCellCentresPickTheirOwnCell) {
    const SceneGraph scene = home_scene();
    const Mat4 vp = scene.camera_projection_matrix(WIDTH / HEIGHT) * scene.camera_view_matrix();
    const Vec3 eye = scene.camera().eye();
    auto rng = zelkor::base::Random::from_seed(2024);
    int checked = 0;
    while (checked < 200) {
        const core::Cell& cell = board().cells[rng.below(board().cells.size())];
        const Vec3 c{cell.center.x, cell.center.y, cell.center.z};
        // Visible: on the camera's side of the sphere, not grazing the silhouette.
        if (dot(zelkor::scene3d::normalize_or(eye - c, {}, 0.0f), c) < 0.3f) continue;
        // Projects the centre to a pixel. Dividing by w gives NDC in -1..1, and y is flipped
        // because pixel rows grow downward. For example, NDC (0, 0) lands on pixel (750, 450).
        const Vec4 clip = Mat4::transform(vp, {c.x, c.y, c.z, 1.0f});
        const float px = (clip.x / clip.w + 1.0f) * 0.5f * WIDTH;
        const float py = (1.0f - clip.y / clip.w) * 0.5f * HEIGHT;
        ASSERT_EQ(pick_cell(scene, board(), px, py, WIDTH, HEIGHT), cell.index)
            << "pixel " << px << ", " << py;
        ++checked;
    }
}

TEST(CellPickingTest, MissesAndDegenerateViewsGiveNoCell) {
    const SceneGraph scene = home_scene();
    // The corner pixel misses the sphere.
    EXPECT_FALSE(pick_cell(scene, board(), 0, 0, WIDTH, HEIGHT).has_value());
    // A viewport of zero height gives no cell.
    EXPECT_FALSE(pick_cell(scene, board(), 5, 5, WIDTH, 0).has_value());
    // A board with no cells also gives no cell.
    EXPECT_FALSE(pick_cell(scene, core::Tessaglobe{}, WIDTH / 2, HEIGHT / 2, WIDTH, HEIGHT));

    // Looking away from the board: the sphere lies behind the camera.
    SceneGraph away;
    away.camera_mut().mode = zelkor::scene3d::camera_mode::Free{{0, 0, 3}, 3.1415927f, 0.0f};
    EXPECT_FALSE(pick_cell(away, board(), WIDTH / 2, HEIGHT / 2, WIDTH, HEIGHT).has_value());
}

TEST(CellPickingTest, CameraInsideTheSphereUsesTheFarHit) {
    SceneGraph scene;
    scene.camera_mut().mode = zelkor::scene3d::camera_mode::Orbit{0.6f, 0.4f, 0.5f, {}};
    // At distance 0.5 the camera sits inside the unit sphere, so the hit is on the far side,
    // opposite the eye's direction.
    const Vec3 away_from_eye = -zelkor::scene3d::normalize_or(scene.camera().eye(), {}, 0.0f);
    EXPECT_EQ(pick_cell(scene, board(), WIDTH / 2, HEIGHT / 2, WIDTH, HEIGHT),
              nearest_cell(away_from_eye));
}

TEST(CellPickingTest, EquallyNearCentresGoToTheLowerIndex) {
    core::Tessaglobe twins;
    // Cells 1 and 2 share one centre. Expecting 1 means the tie must go to the lower index, with
    // the yaw 0, pitch 0 camera looking at that shared point.
    twins.cells.resize(3);
    twins.cells[0].center = {0, 1, 0};
    twins.cells[1].center = {0, 0, 1};
    twins.cells[2].center = {0, 0, 1};
    for (std::size_t i = 0; i < 3; ++i) twins.cells[i].index = i;
    SceneGraph scene;
    scene.camera_mut().mode = zelkor::scene3d::camera_mode::Orbit{0.0f, 0.0f, 3.0f, {}};
    EXPECT_EQ(pick_cell(scene, twins, WIDTH / 2, HEIGHT / 2, WIDTH, HEIGHT), 1u);
}

}  // namespace
}  // namespace tessaglobe::app
