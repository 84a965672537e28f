/*
 * Tests mesh helpers. cylinder_mesh is checked for its vertex and index layout, outward winding
 * and its minimum segment count. skin_vertex_position is checked for blending joint matrices by
 * weight. The wireframe extractors are checked for turning triangle lists into unique edges as
 * line-vertex pairs, posed through joint matrices for skinned meshes. One death test shows
 * extraction stopping on an index past the vertices.
 */
#include "zelkor/zelkor_scene3d/mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "zelkor/zelkor_scene3d/tests/test_support.h"

namespace zelkor::scene3d {
namespace {

using testing::expect_near;

TEST(CylinderMeshTest, HexagonalPrismLayout) {
    const Mesh mesh = cylinder_mesh(1.0f, 1.0f, 6);
    // With 6 segments the side has 7 columns (the seam column repeats angle 0 so u reaches 1) of 2
    // vertices, 14 in all. Each cap has a centre plus a closed rim of 7 vertices, 8 in all: 14 + 8
    // + 8 = 30.
    ASSERT_EQ(mesh.vertices.size(), 30u);
    // The side has 6 quads of 6 indices and each cap has 6 triangles of 3: 36 + 18 + 18 = 72.
    ASSERT_EQ(mesh.indices.size(), 72u);
    // Column 0 bottom sits at angle 0: (radius, -height / 2, 0).
    expect_near(mesh.vertices[0].position, {1.0f, -0.5f, 0.0f});
    // Column 6 closes the ring at angle 2 pi with u = 1.
    expect_near(mesh.vertices[12].position, {1.0f, -0.5f, 0.0f});
    EXPECT_EQ(mesh.vertices[12].tex_coords, (Vec2{1.0f, 0.0f}));
    EXPECT_EQ(mesh.vertices[13].tex_coords, (Vec2{1.0f, 1.0f}));
    // Cap centres: top after the 14 side vertices, bottom after the top rim.
    expect_near(mesh.vertices[14].position, {0, 0.5f, 0});
    EXPECT_EQ(mesh.vertices[14].normal, (Vec3{0, 1, 0}));
    expect_near(mesh.vertices[22].position, {0, -0.5f, 0});
    EXPECT_EQ(mesh.vertices[22].normal, (Vec3{0, -1, 0}));
    // Every index must fall inside the vertex array.
    for (const std::uint32_t i : mesh.indices) EXPECT_LT(i, mesh.vertices.size());
    for (const Vertex3D& v : mesh.vertices) EXPECT_EQ(v.color, (Rgba{1, 1, 1, 1}));
}

TEST(CylinderMeshTest, SideFacesWindOutwards) {
    const Mesh mesh = cylinder_mesh(2.0f, 3.0f, 8);
    // The first 8 * 6 indices are the side; each triangle's geometric normal points away from
    // the axis.
    for (std::size_t t = 0; t < 8 * 6; t += 3) {
        const Vec3 a = mesh.vertices[mesh.indices[t]].position;
        const Vec3 b = mesh.vertices[mesh.indices[t + 1]].position;
        const Vec3 c = mesh.vertices[mesh.indices[t + 2]].position;
        const Vec3 n = cross(b - a, c - a);
        const Vec3 centre = (a + b + c) / 3.0f;
        // The centroid's horizontal part points away from the axis, so a positive dot product
        // means the triangle faces outward.
        EXPECT_GT(dot(n, Vec3{centre.x, 0, centre.z}), 0.0f) << "triangle " << t / 3;
    }
}

TEST(CylinderMeshTest, FewerThanThreeSegmentsMakeATriangularPrism) {
    const Mesh three = cylinder_mesh(0.5f, 2.0f, 3);
    // Segment counts below 3 are raised to 3, giving identical indices and positions.
    for (const std::uint32_t segments : {0u, 1u, 2u}) {
        const Mesh m = cylinder_mesh(0.5f, 2.0f, segments);
        EXPECT_EQ(m.indices, three.indices);
        ASSERT_EQ(m.vertices.size(), three.vertices.size());
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            EXPECT_EQ(m.vertices[i].position, three.vertices[i].position);
        }
    }
    const Mesh square = cylinder_mesh(1.0f, 1.0f, 4);
    // 4 segments: 5 columns of 2 side vertices plus two caps of 1 + 5 vertices: 10 + 12 = 22.
    EXPECT_EQ(square.vertices.size(), 22u);
    // Vertex 2 is column 1 bottom, a quarter turn from +x, which lands on +z; the ring therefore
    // turns from +x toward +z.
    expect_near(square.vertices[2].position, {0, -0.5f, 1});
}

TEST(SkinningTest, BlendsJointMatricesByWeight) {
    const std::vector<Mat4> joints{Mat4::identity(), Mat4::translation({2, 0, 0}), Mat4::identity(),
                                   Mat4::identity()};
    SkinnedVertex3D v;
    v.position = {1, 1, 1};
    v.joints = {0, 1, 0, 0};
    v.weights = {0.5f, 0.5f, 0, 0};
    // Half of (1, 1, 1) unmoved plus half moved by 2 along x: x = 0.5 * 1 + 0.5 * 3 = 2.
    expect_near(skin_vertex_position(v, joints), {2, 1, 1});

    v.joints = {7, 0, 0, 0};
    v.weights = {1, 0, 0, 0};
    // A joint index past the joint list adds nothing, so with all weight on it the position falls
    // to the origin.
    expect_near(skin_vertex_position(v, joints), {0, 0, 0});
}

TEST(WireframeTest, UniqueEdgesAsLinePairs) {
    Mesh mesh;
    for (int i = 0; i < 4; ++i) {
        Vertex3D v;
        v.position = {float(i), 0, 0};
        mesh.vertices.push_back(v);
    }
    struct Case {
        std::vector<std::uint32_t> indices;
        std::size_t edges;
    };
    // Each case gives an index list and its number of distinct edges. An empty list has none. A
    // trailing index that does not complete a triangle is ignored (3). Two triangles sharing edge
    // 1-2 give 5. The same triangle with reversed winding still gives 3, because edges are
    // unordered.
    const Case cases[] = {{{}, 0},
                          {{0, 1, 2}, 3},
                          {{0, 1, 2, 3}, 3},
                          {{0, 1, 2, 2, 1, 3}, 5},
                          {{0, 1, 2, 2, 1, 0}, 3}};
    for (const Case& c : cases) {
        mesh.indices = c.indices;
        const auto lines = extract_wireframe_edges(mesh);
        ASSERT_EQ(lines.size(), 2 * c.edges);
        for (const LineVertex3D& v : lines) EXPECT_EQ(v.color, (Rgba{0.6f, 0.6f, 0.6f, 1.0f}));
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            // The four vertices have distinct positions, so no emitted line may have zero length.
            EXPECT_NE(lines[i].position, lines[i + 1].position);
        }
    }
}

TEST(WireframeTest, SkinnedEdgesArePosed) {
    SkinnedMesh mesh;
    for (int i = 0; i < 3; ++i) {
        SkinnedVertex3D v;
        v.position = {float(i), 0, 0};
        v.weights = {1, 0, 0, 0};
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2};
    const std::vector<Mat4> joints{Mat4::translation({0, 5, 0})};
    // Every vertex is fully weighted to joint 0, which lifts it by 5 in y. Three edges give six
    // line vertices.
    const auto lines = extract_skinned_wireframe_edges_posed(mesh, joints);
    ASSERT_EQ(lines.size(), 6u);
    for (const LineVertex3D& v : lines) EXPECT_EQ(v.position.y, 5.0f);
}

TEST(WireframeDeathTest, IndexPastTheVerticesStops) {
    Mesh mesh;
    mesh.vertices.resize(2);
    mesh.indices = {0, 1, 5};
    // Index 5 points past the two vertices, so extraction stops the process with this message.
    EXPECT_DEATH(extract_wireframe_edges(mesh), "wireframe edge index out of range");
}

}  // namespace
}  // namespace zelkor::scene3d
