#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "zelkor/zelkor_scene3d/scene_math.h"

// The CPU-side geometry that scene nodes hold and the renderer uploads unchanged: the byte
// layouts below are the GPU vertex layouts, pinned with static_assert. Meshes are never
// changed after they are built; nodes share them through `SharedMesh` handles, and a mesh is
// freed with its last holder.
namespace zelkor::scene3d {

struct Vertex3D {
    Vec3 position;
    Vec3 normal;
    Vec2 tex_coords;
    // Used when the material's base colour has alpha 0.
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    // Tangent xyz and the bitangent sign (+-1) in w.
    Vec4 tangent{1.0f, 0.0f, 0.0f, 1.0f};
};
static_assert(sizeof(Vertex3D) == 64);
static_assert(offsetof(Vertex3D, normal) == 12);
static_assert(offsetof(Vertex3D, tex_coords) == 24);
static_assert(offsetof(Vertex3D, color) == 32);
static_assert(offsetof(Vertex3D, tangent) == 48);

// Three indices per triangle, counter-clockwise front faces. With no indices the vertices are
// drawn as a plain triangle list.
struct Mesh {
    std::vector<Vertex3D> vertices;
    std::vector<std::uint32_t> indices;
};

using SharedMesh = std::shared_ptr<const Mesh>;

struct SkinnedVertex3D {
    Vec3 position;
    Vec3 normal;
    Vec2 tex_coords;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 tangent{1.0f, 0.0f, 0.0f, 1.0f};
    std::array<std::uint32_t, 4> joints{};
    // Expected to sum to 1.
    std::array<float, 4> weights{};
};
static_assert(sizeof(SkinnedVertex3D) == 96);
static_assert(offsetof(SkinnedVertex3D, tangent) == 48);
static_assert(offsetof(SkinnedVertex3D, joints) == 64);
static_assert(offsetof(SkinnedVertex3D, weights) == 80);

struct SkinnedMesh {
    std::vector<SkinnedVertex3D> vertices;
    std::vector<std::uint32_t> indices;
};

struct LineVertex3D {
    Vec3 position;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
};
static_assert(sizeof(LineVertex3D) == 28);
static_assert(offsetof(LineVertex3D, color) == 12);

// Drawn as one connected strip; fewer than two vertices draw nothing.
struct LineStrip3D {
    std::vector<LineVertex3D> vertices;
};

// A closed prism of max(segments, 3) sides around the y axis, centred on the origin: 4n + 6
// vertices, 12n indices, every vertex white. The side faces wind counter-clockwise seen from
// outside; the caps as built wind against their stored normals, so the prism is meant for a
// double-sided material.
Mesh cylinder_mesh(float radius, float height, std::uint32_t segments);

// The posed position: the weighted blend of the named joint matrices applied to the position.
// A slot with weight 0 or a joint index past the list is skipped, so a vertex with no usable
// weight lands on the origin.
Vec3 skin_vertex_position(const SkinnedVertex3D& vertex, std::span<const Mat4> joint_matrices);

// The mesh's unique undirected edges as a line list (two vertices per edge), grey. The order
// of the edges is unspecified. An index past the vertex list stops the program.
std::vector<LineVertex3D> extract_wireframe_edges(const Mesh& mesh);
std::vector<LineVertex3D> extract_skinned_wireframe_edges_posed(
    const SkinnedMesh& mesh, std::span<const Mat4> joint_matrices);

}  // namespace zelkor::scene3d
