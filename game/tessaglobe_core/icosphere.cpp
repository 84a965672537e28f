#include "game/tessaglobe_core/icosphere.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::core::detail {
namespace {

// The cell numbering is a contract with the game and its tutorials (they address cells by
// index), so the base solid, its edge directions and the order in which face interiors hand
// out indices are fixed tables and rules rather than whatever a generic subdivider produces.

// Single-precision roundings of the exact vertices: the poles and two rings of five at
// heights +-1/sqrt(5), at multiples of 72 degrees around y.
constexpr std::array<Vec3, 12> BASE_VERTICES = {{
    {0.0f, 1.0f, 0.0f},
    {0.8944272f, 0.4472136f, 0.0f},
    {0.2763932f, 0.4472136f, 0.8506508f},
    {-0.7236068f, 0.4472136f, 0.5257311f},
    {-0.7236068f, 0.4472136f, -0.5257311f},
    {0.2763932f, 0.4472136f, -0.8506508f},
    {0.7236068f, -0.4472136f, -0.5257311f},
    {0.7236068f, -0.4472136f, 0.5257311f},
    {-0.2763932f, -0.4472136f, 0.8506508f},
    {-0.8944272f, -0.4472136f, 0.0f},
    {-0.2763932f, -0.4472136f, -0.8506508f},
    {0.0f, -1.0f, 0.0f},
}};

struct Face {
    std::size_t a, b, c;     // corners
    std::size_t ab, bc, ca;  // edges of the sides a-b, b-c, c-a
};

constexpr std::array<Face, 20> FACES = {{
    {0, 2, 1, 0, 5, 4},     {0, 3, 2, 1, 6, 0},     {0, 4, 3, 2, 7, 1},     {0, 5, 4, 3, 8, 2},
    {0, 1, 5, 4, 9, 3},     {5, 1, 6, 9, 10, 15},   {1, 2, 7, 5, 11, 16},   {2, 3, 8, 6, 12, 17},
    {3, 4, 9, 7, 13, 18},   {4, 5, 10, 8, 14, 19},  {5, 6, 10, 15, 20, 14}, {1, 7, 6, 16, 21, 10},
    {2, 8, 7, 17, 22, 11},  {3, 9, 8, 18, 23, 12},  {4, 10, 9, 19, 24, 13}, {10, 6, 11, 20, 26, 25},
    {6, 7, 11, 21, 27, 26}, {7, 8, 11, 22, 28, 27}, {8, 9, 11, 23, 29, 28}, {9, 10, 11, 24, 25, 29},
}};

// Each edge runs the way the first face containing it reads it.
struct Edge {
    std::size_t start, end;
};

constexpr std::array<Edge, 30> EDGES = {{
    {0, 2},  {0, 3}, {0, 4}, {0, 5}, {1, 0},  {2, 1},   {3, 2},  {4, 3},  {5, 4},  {1, 5},
    {1, 6},  {2, 7}, {3, 8}, {4, 9}, {5, 10}, {6, 5},   {7, 1},  {8, 2},  {9, 3},  {10, 4},
    {6, 10}, {7, 6}, {8, 7}, {9, 8}, {10, 9}, {11, 10}, {6, 11}, {7, 11}, {8, 11}, {9, 11},
}};

using Indices = std::vector<std::size_t>;

// The normalised midpoint of two unit vectors.
Vec3 mid(Vec3 p, Vec3 q) {
    return (p + q) * (1.0f / std::sqrt(2.0f * (1.0f + dot(p, q))));
}

// Places the listed vertices evenly on the great arc from p to q, ends excluded.
void spread(Vec3 p, Vec3 q, const Indices& list, std::vector<Vec3>& positions) {
    const float theta = std::acos(dot(p, q));
    const float inv_sin = 1.0f / std::sin(theta);
    const float steps = static_cast<float>(list.size() + 1);
    for (std::size_t k = 1; k <= list.size(); ++k) {
        const float t = static_cast<float>(k) / steps;
        positions[list[k - 1]] =
            q * (inv_sin * std::sin(t * theta)) + p * (inv_sin * std::sin((1.0f - t) * theta));
    }
}

// Integer weights of a lattice point on its face's corners a, b, c; they sum to n + 1.
using Weights = std::array<std::int64_t, 3>;

Weights operator+(Weights p, Weights q) {
    return {p[0] + q[0], p[1] + q[1], p[2] + q[2]};
}
Weights operator-(Weights p, Weights q) {
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}
Weights operator*(Weights p, std::int64_t s) {
    return {p[0] * s, p[1] * s, p[2] * s};
}
Weights operator/(Weights p, std::int64_t s) {
    return {p[0] / s, p[1] / s, p[2] / s};
}

// A face interior grows like an onion: each step adds a ring of three new side points around
// the previous interior and grows that interior by one step. It is held flat, outermost layer
// first; only the innermost layer is ever something other than a ring.
enum class LayerKind { Empty, Single, Triple, Six, Ring };

struct Layer {
    LayerKind kind = LayerKind::Empty;
    // Single: x. Triple: a, b, c. Six: a, b, c, ab, bc, ca. Ring: the corners a, b, c.
    Indices ids;
    // Ring only: side points in the order they were handed out; cut into thirds at the end.
    Indices side;
};

// One growth step; `next` supplies fresh indices. Step i takes exactly i indices.
void grow(std::vector<Layer>& layers, std::size_t& next) {
    for (std::size_t d = 0; d < layers.size(); ++d) {
        Layer& layer = layers[d];
        switch (layer.kind) {
            case LayerKind::Ring:
                for (int i = 0; i < 3; ++i) layer.side.push_back(next++);
                continue;  // then the interior grows
            case LayerKind::Empty:
                layer.ids = {next++};
                layer.kind = LayerKind::Single;
                return;
            case LayerKind::Single:
                layer.ids.push_back(next++);
                layer.ids.push_back(next++);
                layer.kind = LayerKind::Triple;
                return;
            case LayerKind::Triple:
                for (int i = 0; i < 3; ++i) layer.ids.push_back(next++);
                layer.kind = LayerKind::Six;
                return;
            case LayerKind::Six: {
                layer.side = {layer.ids[3], layer.ids[4], layer.ids[5], next, next + 1, next + 2};
                next += 3;
                layer.ids.resize(3);
                layer.kind = LayerKind::Ring;
                // The new interior is grown once from empty, after the three side points.
                layers.push_back(Layer{LayerKind::Single, {next++}, {}});
                return;
            }
        }
    }
    zelkor::base::stop("subdivide_icosahedron: a face interior has no innermost layer");
}

// Maps a face's lattice weights to vertex indices; the third weight is implied.
class FaceGrid {
public:
    explicit FaceGrid(std::size_t subdivisions)
        : side_(static_cast<std::int64_t>(subdivisions) + 1),
          ids_((subdivisions + 2) * (subdivisions + 2), UNSET) {}

    void set(Weights w, std::size_t id) {
        check_weights(w);
        ids_[slot(w)] = id;
    }

    std::size_t at(Weights w) const {
        check_weights(w);
        const std::size_t id = ids_[slot(w)];
        zelkor::base::check(id != UNSET, "subdivide_icosahedron: a lattice point has no vertex");
        return id;
    }

private:
    static constexpr std::size_t UNSET = std::numeric_limits<std::size_t>::max();

    void check_weights(Weights w) const {
        zelkor::base::check(w[0] >= 0 && w[1] >= 0 && w[2] >= 0 && w[0] + w[1] + w[2] == side_,
                            "subdivide_icosahedron: lattice weights off the face");
    }
    std::size_t slot(Weights w) const {
        return static_cast<std::size_t>(w[0] * (side_ + 1) + w[1]);
    }

    std::int64_t side_;
    Indices ids_;
};

// Positions a face's interior from the edge points of its three sides (each listed from its
// first corner towards the next) and records each point's lattice weights. The interior fills
// the inset triangle A, B, C with m points per side; side lists have m + 1 points.
void place_interior(const std::vector<Layer>& layers, Indices ab, Indices bc, Indices ca, Weights A,
                    Weights B, Weights C, std::int64_t m, std::vector<Vec3>& positions,
                    FaceGrid& grid) {
    auto at = [&](std::size_t id) { return positions[id]; };
    for (const Layer& layer : layers) {
        const std::size_t len = ab.size();
        switch (layer.kind) {
            case LayerKind::Empty:
                return;
            case LayerKind::Single: {
                zelkor::base::check(len == 2, "subdivide_icosahedron: single needs sides of 2");
                const std::size_t x = layer.ids[0];
                positions[x] = mid(at(ab[0]), at(bc[1]));
                grid.set(A, x);
                return;
            }
            case LayerKind::Triple: {
                zelkor::base::check(len == 3, "subdivide_icosahedron: triple needs sides of 3");
                const std::size_t a = layer.ids[0], b = layer.ids[1], c = layer.ids[2];
                positions[a] = mid(at(ab[1]), at(ca[1]));
                positions[b] = mid(at(bc[1]), at(ab[1]));
                positions[c] = mid(at(ca[1]), at(bc[1]));
                grid.set(A, a);
                grid.set(B, b);
                grid.set(C, c);
                return;
            }
            case LayerKind::Six: {
                zelkor::base::check(len == 4, "subdivide_icosahedron: six needs sides of 4");
                const auto& ids = layer.ids;
                positions[ids[0]] = mid(at(ab[1]), at(ca[2]));
                positions[ids[1]] = mid(at(ab[2]), at(bc[1]));
                positions[ids[2]] = mid(at(bc[2]), at(ca[1]));
                positions[ids[3]] = mid(at(ids[0]), at(ids[1]));
                positions[ids[4]] = mid(at(ids[1]), at(ids[2]));
                positions[ids[5]] = mid(at(ids[2]), at(ids[0]));
                grid.set(A, ids[0]);
                grid.set(B, ids[1]);
                grid.set(C, ids[2]);
                grid.set((A + B) / 2, ids[3]);
                grid.set((B + C) / 2, ids[4]);
                grid.set((C + A) / 2, ids[5]);
                return;
            }
            case LayerKind::Ring: {
                zelkor::base::check(len >= 5, "subdivide_icosahedron: ring needs sides of 5");
                const std::size_t a = layer.ids[0], b = layer.ids[1], c = layer.ids[2];
                positions[a] = mid(at(ab[1]), at(ca[len - 2]));
                positions[b] = mid(at(ab[len - 2]), at(bc[1]));
                positions[c] = mid(at(bc[len - 2]), at(ca[1]));
                const std::size_t third = layer.side.size() / 3;
                zelkor::base::check(third + 3 == len && layer.side.size() == 3 * third,
                                    "subdivide_icosahedron: ring sides do not match its frame");
                const auto first = layer.side.begin();
                Indices t1(first, first + third);
                Indices t2(first + third, first + 2 * third);
                Indices t3(first + 2 * third, layer.side.end());
                spread(at(a), at(b), t1, positions);
                spread(at(b), at(c), t2, positions);
                spread(at(c), at(a), t3, positions);

                grid.set(A, a);
                grid.set(B, b);
                grid.set(C, c);
                // The inset steps are whole lattice steps: B - A is always a multiple of m - 1.
                const Weights step_ab = (B - A) / (m - 1);
                const Weights step_bc = (C - B) / (m - 1);
                const Weights step_ca = (A - C) / (m - 1);
                for (std::size_t k = 0; k < third; ++k) {
                    const auto steps = static_cast<std::int64_t>(k + 1);
                    grid.set(A + step_ab * steps, t1[k]);
                    grid.set(B + step_bc * steps, t2[k]);
                    grid.set(C + step_ca * steps, t3[k]);
                }
                const Weights inner_a = A + step_ab - step_ca;
                const Weights inner_b = B + step_bc - step_ab;
                const Weights inner_c = C + step_ca - step_bc;
                A = inner_a;
                B = inner_b;
                C = inner_c;
                m -= 3;
                ab = std::move(t1);
                bc = std::move(t2);
                ca = std::move(t3);
                continue;
            }
        }
    }
}

}  // namespace

std::size_t vertex_count(std::size_t subdivisions) {
    std::size_t side = 0;
    std::size_t squared = 0;
    std::size_t scaled = 0;
    std::size_t count = 0;
    if (__builtin_add_overflow(subdivisions, std::size_t{1}, &side) ||
        __builtin_mul_overflow(side, side, &squared) ||
        __builtin_mul_overflow(squared, std::size_t{10}, &scaled) ||
        __builtin_add_overflow(scaled, std::size_t{2}, &count)) {
        zelkor::base::stop(fmt::format(
            "Tessaglobe::generate: level {} has more cells than memory can address", subdivisions));
    }
    return count;
}

Icosphere subdivide_icosahedron(std::size_t n) {
    Icosphere sphere;
    sphere.vertices.resize(vertex_count(n));
    std::vector<Vec3>& positions = sphere.vertices;

    for (std::size_t v = 0; v < BASE_VERTICES.size(); ++v) {
        positions[v] = BASE_VERTICES[v];
    }

    // Edge e owns n consecutive indices from 12 + e*n, counted from its start.
    auto edge_points = [n](std::size_t e) {
        Indices ids(n);
        for (std::size_t k = 0; k < n; ++k) ids[k] = 12 + e * n + k;
        return ids;
    };
    for (std::size_t e = 0; e < EDGES.size(); ++e) {
        spread(positions[EDGES[e].start], positions[EDGES[e].end], edge_points(e), positions);
    }

    // A face side's edge points listed from the side's first corner.
    auto side_points = [&](std::size_t e, std::size_t from) {
        Indices ids = edge_points(e);
        if (EDGES[e].start != from) std::reverse(ids.begin(), ids.end());
        return ids;
    };

    const auto side = static_cast<std::int64_t>(n) + 1;
    const std::size_t interior_per_face = n == 0 ? 0 : n * (n - 1) / 2;
    sphere.triangles.reserve(20 * (n + 1) * (n + 1));
    for (std::size_t f = 0; f < FACES.size(); ++f) {
        const Face& face = FACES[f];
        const Indices ab = side_points(face.ab, face.a);
        const Indices bc = side_points(face.bc, face.b);
        const Indices ca = side_points(face.ca, face.c);

        FaceGrid grid(n);
        grid.set({side, 0, 0}, face.a);
        grid.set({0, side, 0}, face.b);
        grid.set({0, 0, side}, face.c);
        for (std::size_t k = 0; k < n; ++k) {
            const auto i = static_cast<std::int64_t>(k);
            grid.set({side - 1 - i, i + 1, 0}, ab[k]);
            grid.set({0, side - 1 - i, i + 1}, bc[k]);
            grid.set({i + 1, 0, side - 1 - i}, ca[k]);
        }

        if (n >= 2) {
            std::vector<Layer> layers(1);
            std::size_t next = 12 + 30 * n + f * interior_per_face;
            for (std::size_t step = 1; step < n; ++step) grow(layers, next);
            const auto m = static_cast<std::int64_t>(n) - 1;
            place_interior(layers, ab, bc, ca, {m, 1, 1}, {1, m, 1}, {1, 1, m}, m, positions, grid);
        }

        // Every unit triangle of the lattice: the upward ones (weights summing to n) and the
        // downward ones (summing to n - 1).
        const auto top = static_cast<std::int64_t>(n);
        for (std::int64_t i = 0; i <= top; ++i) {
            for (std::int64_t j = 0; i + j <= top; ++j) {
                const std::int64_t k = top - i - j;
                sphere.triangles.push_back(
                    {grid.at({i + 1, j, k}), grid.at({i, j + 1, k}), grid.at({i, j, k + 1})});
            }
        }
        for (std::int64_t i = 0; i <= top - 1; ++i) {
            for (std::int64_t j = 0; i + j <= top - 1; ++j) {
                const std::int64_t k = top - 1 - i - j;
                sphere.triangles.push_back({grid.at({i, j + 1, k + 1}), grid.at({i + 1, j, k + 1}),
                                            grid.at({i + 1, j + 1, k})});
            }
        }
    }
    return sphere;
}

}  // namespace tessaglobe::core::detail
