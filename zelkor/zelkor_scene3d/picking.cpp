/*
 * Turns pointer positions into rays, tests them against node bounding boxes, and measures the
 * world box of the drawn geometry. pick builds the camera's view-projection and inverts it for
 * screen_to_ray. It then brings the ray into each mesh node's local space and slab-tests it
 * against the box of that node's vertices, keeping the smallest distance. compute_scene_aabb
 * instead carries each node's local box out to world space through its eight corners. Both walk
 * scene.nodes() and read each node's own visible flag.
 */
#include "zelkor/zelkor_scene3d/picking.h"

#include <algorithm>
#include <cmath>

namespace zelkor::scene3d {

namespace {

// min and max that answer the other operand when one is NaN, so an infinite slab bound times
// zero does not poison the whole test.
float nan_min(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}
float nan_max(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}

// An empty span leaves the box inverted, min above max.
template <typename Vertex>
Aabb box_of(std::span<const Vertex> vertices) {
    Aabb box;
    for (const auto& v : vertices) box.grow(v.position);
    return box;
}

void grow_by_corners(Aabb& scene_box, const Aabb& local, const Mat4& world) {
    // Bits 0, 1 and 2 of the corner number pick max or min on x, y and z, covering all eight
    // corners. The result bounds the transformed box, which under rotation can exceed the tight
    // box of the transformed vertices.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{(corner & 1) ? local.max.x : local.min.x,
                     (corner & 2) ? local.max.y : local.min.y,
                     (corner & 4) ? local.max.z : local.min.z};
        scene_box.grow(Mat4::transform_point(world, p));
    }
}

float component(Vec3 v, int axis) {
    // Any axis other than 0 or 1 reads z.
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

}  // namespace

Aabb Aabb::from_mesh(std::span<const Vertex3D> vertices) {
    return box_of(vertices);
}

void Aabb::grow(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

std::optional<Ray> screen_to_ray(const Mat4& inverse_view_projection, float x, float y, float width,
                                 float height) {
    // Maps pixels to normalised device coordinates with y flipped: in an 800 by 600 view, (400, 0)
    // gives (0, 1), the top centre.
    const float nx = 2.0f * x / width - 1.0f;
    const float ny = 1.0f - 2.0f * y / height;
    // Depths 0 and 1 are taken as the near and far planes.
    const Vec4 pn = Mat4::transform(inverse_view_projection, {nx, ny, 0.0f, 1.0f});
    const Vec4 pf = Mat4::transform(inverse_view_projection, {nx, ny, 1.0f, 1.0f});
    // Written as a negated >= so that a NaN w also fails.
    if (!(std::fabs(pn.w) >= 1e-10f)) return std::nullopt;
    if (!(std::fabs(pf.w) >= 1e-10f)) return std::nullopt;
    const Vec3 origin{pn.x / pn.w, pn.y / pn.w, pn.z / pn.w};
    const Vec3 far_point{pf.x / pf.w, pf.y / pf.w, pf.z / pf.w};
    const Vec3 d = normalize_or(far_point - origin, Vec3{}, 1e-10f);
    // normalize_or answers the zero vector when the two points coincide, and that is rejected
    // here.
    if (!(length(d) >= 1e-6f)) return std::nullopt;
    return Ray{origin, d};
}

Aabb compute_scene_aabb(const SceneGraph& scene) {
    Aabb box;
    bool found = false;
    for (const SceneNode& node : scene.nodes()) {
        if (!node.visible) continue;
        Aabb local;
        if (const auto* m = std::get_if<node_content::Mesh>(&node.content)) {
            if (!m->mesh || m->mesh->vertices.empty()) continue;
            local = box_of<Vertex3D>(m->mesh->vertices);
        } else if (const auto* s = std::get_if<node_content::Skinned>(&node.content)) {
            if (!s->mesh || s->mesh->vertices.empty()) continue;
            local = box_of<SkinnedVertex3D>(s->mesh->vertices);
        } else {
            continue;
        }
        grow_by_corners(box, local, scene.world_transform(node.id));
        found = true;
    }
    // With no drawn mesh, a fixed box around the origin is returned instead of the inverted empty
    // box.
    if (!found) return Aabb{{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
    return box;
}

std::optional<PickHit> pick(const SceneGraph& scene, float x, float y, float width, float height) {
    // Height is floored at 1 so that a zero-height view does not divide by zero in the aspect.
    const float aspect = width / std::max(height, 1.0f);
    const Mat4 vp = scene.camera_projection_matrix(aspect) * scene.camera_view_matrix();
    const auto inverse_vp = Mat4::inverse(vp);
    if (!inverse_vp) return std::nullopt;
    const auto ray = screen_to_ray(*inverse_vp, x, y, width, height);
    if (!ray) return std::nullopt;

    std::optional<PickHit> best;
    for (const SceneNode& node : scene.nodes()) {
        if (!node.visible) continue;
        const auto* content = std::get_if<node_content::Mesh>(&node.content);
        if (!content || !content->mesh || content->mesh->vertices.empty()) continue;
        // A node whose world matrix cannot be inverted is skipped, never hit.
        const auto world_inverse = Mat4::inverse(scene.world_transform(node.id));
        if (!world_inverse) continue;

        const Vec3 o = Mat4::transform_point(*world_inverse, ray->origin);
        const Vec3 d =
            normalize_or(Mat4::transform_direction(*world_inverse, ray->direction), Vec3{}, 1e-10f);
        const Aabb box = Aabb::from_mesh(content->mesh->vertices);

        float t_near = -F32_MAX;
        float t_far = F32_MAX;
        for (int axis = 0; axis < 3; ++axis) {
            const float da = component(d, axis);
            // A direction parallel to this axis gets a huge inverse carrying the direction's sign.
            // The slab bounds then become near-infinite, and this axis stops limiting the interval
            // unless the origin lies outside the slab.
            const float inv = std::fabs(da) > 1e-10f ? 1.0f / da : std::copysign(F32_MAX, da);
            const float t1 = (component(box.min, axis) - component(o, axis)) * inv;
            const float t2 = (component(box.max, axis) - component(o, axis)) * inv;
            // Axis 0 seeds the interval and later axes narrow it. Example: local origin (0, 0, 5),
            // direction (0, 0, -1), box -1..1. The x and y slabs give about -F32_MAX..F32_MAX and
            // the z slab gives 4..6, so the interval is 4..6 and t = 4.
            t_near = axis == 0 ? nan_min(t1, t2) : nan_max(t_near, nan_min(t1, t2));
            t_far = axis == 0 ? nan_max(t1, t2) : nan_min(t_far, nan_max(t1, t2));
        }
        // Either the interval is empty or the box lies wholly behind the origin.
        if (!(t_near <= t_far && t_far >= 0.0f)) continue;
        // With the origin inside the box t_near is negative, so the exit distance is reported
        // instead.
        const float t = t_near >= 0.0f ? t_near : t_far;
        // The strict comparison keeps the node scanned first when t is equal.
        if (!best || t < best->t) best = PickHit{node.id, t};
    }
    return best;
}

}  // namespace zelkor::scene3d
