/*
 * Tests for turning font glyphs into extruded 3D meshes, in three stages. OutlineCollector
 * flattens move, line, quadratic and cubic outline commands into point contours. wall_polygons
 * removes repeated points from those contours. glyph_mesh builds a slab of a given depth from a
 * character in font bytes, or gives nothing. The tests check that missing glyphs and bad font data
 * are rejected, that every capital letter is watertight and consistently wound inside a unit box,
 * and that the back face mirrors the front.
 */
#include "zelkor/zelkor_scene3d/glyph_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "zelkor/zelkor_assets/embedded_assets.h"

namespace zelkor::scene3d {
namespace {

// Slab thickness used by every glyph test; the front and back faces sit at plus and minus half of
// it.
constexpr float DEPTH = 0.15f;

// Font bytes come from the embedded asset table, looked up again on each call.
std::span<const std::uint8_t> letter_font() {
    return zelkor::assets::require("fonts/Roboto-Black.ttf");
}

TEST(OutlineCollectorTest, CurvesAddTheirStepsButNeverTheirStartPoint) {
    OutlineCollector c;
    c.move_to(0, 0);
    c.quad_to(1, 2, 2, 0);
    // move_to stores one point, and the quadratic then adds 8 steps at t = 1/8 through 1, so its
    // start is not stored twice: 1 + 8 = 9.
    ASSERT_EQ(c.current.size(), 9u);
    EXPECT_EQ(c.current[1].x, 0.25f);  // t = 1/8: 2 (7/8)(1/8) + 2 (1/64)
    EXPECT_EQ(c.current.back(), (Vec2{2, 0}));
    c.curve_to(3, 1, 4, 1, 5, 0);
    // The cubic adds another 8 steps, starting from the quadratic's end point: 9 + 8 = 17.
    EXPECT_EQ(c.current.size(), 17u);
    EXPECT_EQ(c.last, (Vec2{5, 0}));

    c.move_to(10, 10);  // finishes the first contour
    c.line_to(11, 10);
    c.close();
    c.close();  // nothing left to close
    ASSERT_EQ(c.contours.size(), 2u);
    // The second contour holds only its move and line points; close does not append a copy of the
    // start.
    EXPECT_EQ(c.contours[1], (std::vector<Vec2>{{10, 10}, {11, 10}}));

    OutlineCollector flat;
    // With zero steps a curve adds no points, yet last still moves to the curve's end, so the next
    // segment starts from there.
    flat.steps = 0;
    flat.move_to(0, 0);
    flat.quad_to(1, 1, 2, 2);
    EXPECT_EQ(flat.current.size(), 1u);
    EXPECT_EQ(flat.last, (Vec2{2, 2}));
}

TEST(WallPolygonsTest, RepeatedStartAndDuplicatePointsGiveNoZeroLengthEdge) {
    const std::vector<std::vector<Vec2>> contours{
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 0}},  // closing repeat and an inner duplicate
        {{5, 5}, {5, 5}},                          // collapses to one point: dropped
        {{2, 2}, {3, 3}},
    };
    // The first contour loses its inner duplicate (1, 0) and the trailing (0, 0) that repeats its
    // start. The second collapses to one point and is dropped, so the third becomes polygon 1.
    const auto polygons = wall_polygons(contours);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0], (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(polygons[1], (std::vector<Vec2>{{2, 2}, {3, 3}}));
}

TEST(GlyphMeshTest, MissingGlyphsAndBadFontsGiveNothing) {
    // A space has no outline, so it has no walls or faces to build.
    EXPECT_FALSE(glyph_mesh(letter_font(), U' ', DEPTH, 0.02f).has_value());
    EXPECT_FALSE(glyph_mesh(letter_font(), U'\U0010FFFD', DEPTH, 0.02f).has_value());
    // These bytes do not parse as a font, and neither does an empty span.
    const std::vector<std::uint8_t> garbage(4096, 0xAB);
    EXPECT_FALSE(glyph_mesh(garbage, U'A', DEPTH, 0.02f).has_value());
    EXPECT_FALSE(glyph_mesh({}, U'A', DEPTH, 0.02f).has_value());
    const auto font = letter_font();
    // The first third of valid font data must also give nothing rather than a partial mesh.
    EXPECT_FALSE(glyph_mesh(font.first(font.size() / 3), U'A', DEPTH, 0.02f).has_value());
}

using Key = std::tuple<float, float, float>;
// Turns a position into a tuple so std::map can order and match positions exactly, with no
// tolerance.
Key key(Vec3 p) {
    return {p.x, p.y, p.z};
}

// Every letter is a closed solid: each directed edge (by position) is matched by exactly one
// edge running the other way, every triangle faces the way its vertex normals say, and no
// wall has zero length.
TEST(GlyphMeshTest, EveryLetterIsAClosedConsistentlyWoundSlab) {
    for (char32_t ch = U'A'; ch <= U'Z'; ++ch) {
        const std::string name(1, static_cast<char>(ch));
        const auto mesh = glyph_mesh(letter_font(), ch, DEPTH, 0.02f);
        ASSERT_TRUE(mesh.has_value()) << name;
        // The result is a plain triangle list, so the index count must divide by 3.
        ASSERT_EQ(mesh->indices.size() % 3, 0u);

        // Each minimum starts at the upper limit and each maximum at the lower, so any vertex
        // inside the box moves them.
        float min_x = 1, max_x = -1, min_y = 1, max_y = -1;
        for (const Vertex3D& v : mesh->vertices) {
            EXPECT_TRUE(v.position.z == DEPTH / 2 || v.position.z == -DEPTH / 2) << name;
            min_x = std::min(min_x, v.position.x), max_x = std::max(max_x, v.position.x);
            min_y = std::min(min_y, v.position.y), max_y = std::max(max_y, v.position.y);
        }
        EXPECT_GE(min_x, -0.5f) << name;
        EXPECT_LE(max_x, 0.5f) << name;
        EXPECT_GE(min_y, -0.5f) << name;
        EXPECT_LE(max_y, 0.5f) << name;
        // The longer of the two extents is exactly 1, so the glyph is scaled to fill the unit box
        // along its larger side.
        EXPECT_NEAR(std::max(max_x - min_x, max_y - min_y), 1.0f, 1e-6f) << name;

        // Counts each directed edge, keyed by its end positions, across all triangles.
        std::map<std::pair<Key, Key>, int> directed;
        for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
            const Vertex3D& a = mesh->vertices[mesh->indices[t]];
            const Vertex3D& b = mesh->vertices[mesh->indices[t + 1]];
            const Vertex3D& c = mesh->vertices[mesh->indices[t + 2]];
            ++directed[{key(a.position), key(b.position)}];
            ++directed[{key(b.position), key(c.position)}];
            ++directed[{key(c.position), key(a.position)}];
            const Vec3 n = cross(b.position - a.position, c.position - a.position);
            // Near-zero-area triangles have no reliable facing, so only the others are checked
            // against their first vertex's normal.
            if (length(n) > 1e-9f) {
                EXPECT_GT(dot(n, a.normal), 0.0f) << name << " triangle " << t / 3;
            }
        }
        int unmatched = 0;
        for (const auto& [edge, count] : directed) {
            EXPECT_NE(edge.first, edge.second) << name;
            const auto reverse = directed.find({edge.second, edge.first});
            // A closed, consistently wound surface uses each directed edge once and its reverse
            // once. A count of 2 would mean two triangles run the same way along that edge.
            if (count != 1 || reverse == directed.end() || reverse->second != 1) ++unmatched;
        }
        EXPECT_EQ(unmatched, 0) << name;
    }
}

// Relies on the vertex layout: all front vertices (normal +z) come first, then their back copies
// in the same order.
TEST(GlyphMeshTest, BackFaceMirrorsTheFrontWithSwappedWinding) {
    const auto mesh = glyph_mesh(letter_font(), U'O', DEPTH, 0.02f);
    ASSERT_TRUE(mesh.has_value());
    std::size_t front = 0;
    while (front < mesh->vertices.size() && mesh->vertices[front].normal == Vec3{0, 0, 1}) ++front;
    ASSERT_GT(front, 0u);
    for (std::size_t i = 0; i < front; ++i) {
        const Vertex3D& f = mesh->vertices[i];
        const Vertex3D& b = mesh->vertices[front + i];
        EXPECT_EQ(b.normal, (Vec3{0, 0, -1}));
        // Only x is compared here, since z differs between the two faces by DEPTH.
        EXPECT_EQ(b.position.x, f.position.x);
        EXPECT_EQ(b.tex_coords, f.tex_coords);
        // The back tangent points along -x, so texture u still runs the way it does on the front.
        EXPECT_EQ(b.tangent, (Vec4{-1, 0, 0, 1}));
    }
    std::size_t front_indices = 0;
    // The front triangles are the leading run of indices that reference only front vertices.
    while (front_indices < mesh->indices.size() && mesh->indices[front_indices] < front) {
        ++front_indices;
    }
    for (std::size_t t = 0; t < front_indices; t += 3) {
        const auto base = static_cast<std::uint32_t>(front);
        // Each back triangle is the front triangle shifted by the front vertex count, with its
        // second and third indices swapped. With 40 front vertices, front (0, 1, 2) becomes back
        // (40, 42, 41), reversing the winding so it faces -z.
        EXPECT_EQ(mesh->indices[front_indices + t], mesh->indices[t] + base);
        EXPECT_EQ(mesh->indices[front_indices + t + 1], mesh->indices[t + 2] + base);
        EXPECT_EQ(mesh->indices[front_indices + t + 2], mesh->indices[t + 1] + base);
    }
}

TEST(GlyphMeshTest, ZeroDepthStillGivesAMesh) {
    const auto mesh = glyph_mesh(letter_font(), U'L', 0.0f, 0.02f);
    ASSERT_TRUE(mesh.has_value());
    // With zero depth both faces collapse onto z = 0, yet a mesh is still returned.
    for (const Vertex3D& v : mesh->vertices) EXPECT_EQ(v.position.z, 0.0f);
}

}  // namespace
}  // namespace zelkor::scene3d
