#pragma once

#include <optional>
#include <span>

#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/node_id.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// From a pointer position to a world-space ray and the nearest mesh node it hits, and the
// world box of everything drawn as a mesh. Pointer coordinates are logical pixels from the
// view's top-left corner, x right, y down; width and height are the view's size in that unit.
namespace zelkor::scene3d {

inline constexpr float F32_MAX = 3.4028235e38f;

struct Aabb {
    // The box of nothing: inverted, so that growing it by any point gives that point.
    Vec3 min{F32_MAX, F32_MAX, F32_MAX};
    Vec3 max{-F32_MAX, -F32_MAX, -F32_MAX};

    static Aabb from_mesh(std::span<const Vertex3D> vertices);
    void grow(Vec3 p);

    friend bool operator==(const Aabb&, const Aabb&) = default;
};

struct Ray {
    Vec3 origin;
    // Unit length.
    Vec3 direction;
};

struct PickHit {
    NodeId node = 0;
    // Along the ray in the node's local space: a world distance only for unscaled nodes.
    float t = 0.0f;
};

// The ray through the pointer from the near plane to the far plane; `inverse_view_projection`
// is the inverse of projection * view. None when a plane point is at infinity or both
// coincide.
std::optional<Ray> screen_to_ray(const Mat4& inverse_view_projection, float x, float y, float width,
                                 float height);

// The world box of the visible mesh and skinned-mesh nodes (their own flag; ancestors are not
// consulted), skinned meshes in their bind pose; (-1, -1, -1)..(1, 1, 1) when there is none.
Aabb compute_scene_aabb(const SceneGraph& scene);

// The nearest visible mesh node whose local bounding box the pointer's ray hits, through the
// active camera; on equal distance the lower id wins. Meant for clicks: it inverts one matrix
// and scans every vertex of every candidate.
std::optional<PickHit> pick(const SceneGraph& scene, float x, float y, float width, float height);

}  // namespace zelkor::scene3d
