/*
 * Builds and inspects CPU meshes: a generated cylinder, the skinned position of one vertex, and
 * wireframe line lists. Both wireframe entry points share edges_to_lines. It gathers the distinct
 * undirected edges of the index list, then asks a caller-supplied function for each endpoint's
 * position. So the static mesh reads stored positions and the skinned one poses each endpoint on
 * demand. Nothing here alters a mesh it is given.
 */
#include "zelkor/zelkor_scene3d/mesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::scene3d {

namespace {

constexpr Rgba WIREFRAME_COLOR{0.6f, 0.6f, 0.6f, 1.0f};

// Undirected edges (low index, high index) packed into one key.
std::unordered_set<std::uint64_t> unique_edges(std::span<const std::uint32_t> indices) {
    std::unordered_set<std::uint64_t> edges;
    // Each full triangle adds at most three edges, so the index count bounds the set's size.
    edges.reserve(indices.size());
    auto add = [&](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t lo = std::min(a, b), hi = std::max(a, b);
        edges.insert((lo << 32) | hi);
    };
    for (std::size_t t = 0; t + 3 <= indices.size(); t += 3) {
        add(indices[t], indices[t + 1]);
        add(indices[t + 1], indices[t + 2]);
        add(indices[t + 2], indices[t]);
    }
    return edges;
}

template <typename PositionOf>
std::vector<LineVertex3D> edges_to_lines(std::span<const std::uint32_t> indices,
                                         std::size_t vertex_count, PositionOf position_of) {
    const auto edges = unique_edges(indices);
    std::vector<LineVertex3D> out;
    out.reserve(edges.size() * 2);
    for (const std::uint64_t key : edges) {
        const auto i = static_cast<std::uint32_t>(key >> 32);
        const auto j = static_cast<std::uint32_t>(key & 0xffffffffu);
        // Checked before position_of runs, since both callers' lambdas index the vertex list
        // directly.
        base::check(i < vertex_count && j < vertex_count, "wireframe edge index out of range");
        out.push_back({position_of(i), WIREFRAME_COLOR});
        out.push_back({position_of(j), WIREFRAME_COLOR});
    }
    return out;
}

}  // namespace

Mesh cylinder_mesh(float radius, float height, std::uint32_t segments) {
    // Fewer than three sides would not enclose a volume, so segments 0, 1 and 2 all give a
    // triangular prism.
    const std::uint32_t n = std::max(segments, 3u);
    const float half = height / 2.0f;
    constexpr float TAU = 6.2831855f;
    Mesh mesh;
    mesh.vertices.reserve(4 * n + 6);
    mesh.indices.reserve(12 * n);
    auto angle = [&](std::uint32_t i) {
        const float theta = (static_cast<float>(i) / static_cast<float>(n)) * TAU;
        return Vec2{std::cos(theta), std::sin(theta)};
    };

    // Runs to n inclusive: angle(n) lands on angle(0) again, duplicating the seam column so u
    // reaches 1.0 there instead of wrapping to 0. With n = 3 this makes 8 side vertices.
    for (std::uint32_t i = 0; i <= n; ++i) {
        const Vec2 cs = angle(i);
        const float u = static_cast<float>(i) / static_cast<float>(n);
        const Vec3 normal{cs.x, 0.0f, cs.y};
        const Vec4 tangent{-cs.y, 0.0f, cs.x, 1.0f};
        mesh.vertices.push_back(
            {{cs.x * radius, -half, cs.y * radius}, normal, {u, 0.0f}, {1, 1, 1, 1}, tangent});
        mesh.vertices.push_back(
            {{cs.x * radius, half, cs.y * radius}, normal, {u, 1.0f}, {1, 1, 1, 1}, tangent});
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        // Column k's bottom and top vertices are 2k and 2k + 1, so each quad joins columns k and k
        // + 1.
        mesh.indices.insert(mesh.indices.end(),
                            {2 * k, 2 * k + 1, 2 * k + 3, 2 * k, 2 * k + 3, 2 * k + 2});
    }

    auto cap = [&](float y, float ny) {
        // Index of the centre vertex; the rim follows at centre + 1 .. centre + n + 1, its last
        // vertex again duplicating its first.
        const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
        const Vec3 normal{0.0f, ny, 0.0f};
        mesh.vertices.push_back(
            {{0.0f, y, 0.0f}, normal, {0.5f, 0.5f}, {1, 1, 1, 1}, {1, 0, 0, 1}});
        for (std::uint32_t i = 0; i <= n; ++i) {
            const Vec2 cs = angle(i);
            mesh.vertices.push_back({{cs.x * radius, y, cs.y * radius},
                                     normal,
                                     {0.5f + 0.5f * cs.x, 0.5f + 0.5f * cs.y},
                                     {1, 1, 1, 1},
                                     {1, 0, 0, 1}});
        }
        return centre;
    };
    const std::uint32_t top = cap(half, 1.0f);
    for (std::uint32_t k = 0; k < n; ++k) {
        mesh.indices.insert(mesh.indices.end(), {top, top + 1 + k, top + 2 + k});
    }
    const std::uint32_t bottom = cap(-half, -1.0f);
    for (std::uint32_t k = 0; k < n; ++k) {
        mesh.indices.insert(mesh.indices.end(), {bottom, bottom + 2 + k, bottom + 1 + k});
    }
    return mesh;
}

Vec3 skin_vertex_position(const SkinnedVertex3D& vertex, std::span<const Mat4> joint_matrices) {
    // The joint matrices are blended first and applied once. Weights are used as given, never
    // renormalised.
    Mat4 blended = Mat4::zero();
    for (std::size_t k = 0; k < 4; ++k) {
        if (vertex.weights[k] > 0.0f && vertex.joints[k] < joint_matrices.size()) {
            blended =
                Mat4::add_scaled(blended, joint_matrices[vertex.joints[k]], vertex.weights[k]);
        }
    }
    return Mat4::transform_point(blended, vertex.position);
}

std::vector<LineVertex3D> extract_wireframe_edges(const Mesh& mesh) {
    // Endpoints read the stored positions, so the lines show the mesh as built.
    return edges_to_lines(mesh.indices, mesh.vertices.size(),
                          [&](std::uint32_t i) { return mesh.vertices[i].position; });
}

std::vector<LineVertex3D> extract_skinned_wireframe_edges_posed(
    const SkinnedMesh& mesh, std::span<const Mat4> joint_matrices) {
    // Every endpoint is skinned on each call; a vertex used by several edges is skinned once per
    // edge.
    return edges_to_lines(mesh.indices, mesh.vertices.size(), [&](std::uint32_t i) {
        return skin_vertex_position(mesh.vertices[i], joint_matrices);
    });
}

}  // namespace zelkor::scene3d
