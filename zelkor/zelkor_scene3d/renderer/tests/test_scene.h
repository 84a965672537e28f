#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// The renderer tests' scene: a plane, a cube standing on it, a sphere, an ambient light and a
// directional light that casts the cube's shadow towards -x, seen by the default orbit camera.
namespace zelkor::scene3d::testing {

inline Vertex3D vertex(Vec3 p, Vec3 n, Vec2 uv = {}) {
    Vertex3D v;
    v.position = p;
    v.normal = n;
    v.tex_coords = uv;
    return v;
}

// A square of side `size` in the y = 0 plane facing +y.
inline Mesh plane_mesh(float size) {
    const float h = size / 2.0f;
    Mesh mesh;
    const Vec3 up{0.0f, 1.0f, 0.0f};
    mesh.vertices = {vertex({-h, 0, -h}, up, {0, 0}), vertex({-h, 0, h}, up, {0, 1}),
                     vertex({h, 0, h}, up, {1, 1}), vertex({h, 0, -h}, up, {1, 0})};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// An axis-aligned cube of side `size` centred on the origin, four vertices per face.
inline Mesh cube_mesh(float size) {
    const float h = size / 2.0f;
    Mesh mesh;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3 n : normals) {
        // Two axes spanning the face, ordered so that the face winds counter-clockwise seen
        // from outside.
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 v = cross(n, u);
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        const Vec3 c = n * h;
        mesh.vertices.push_back(vertex(c - u * h - v * h, n));
        mesh.vertices.push_back(vertex(c + u * h - v * h, n));
        mesh.vertices.push_back(vertex(c + u * h + v * h, n));
        mesh.vertices.push_back(vertex(c - u * h + v * h, n));
        mesh.indices.insert(mesh.indices.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

inline Mesh sphere_mesh(float radius, std::uint32_t rings, std::uint32_t segments) {
    Mesh mesh;
    constexpr float PI = std::numbers::pi_v<float>;
    for (std::uint32_t r = 0; r <= rings; ++r) {
        const float theta = PI * static_cast<float>(r) / static_cast<float>(rings);
        for (std::uint32_t s = 0; s <= segments; ++s) {
            const float phi = 2.0f * PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                         std::sin(theta) * std::sin(phi)};
            mesh.vertices.push_back(vertex(n * radius, n));
        }
    }
    const std::uint32_t row = segments + 1;
    for (std::uint32_t r = 0; r < rings; ++r) {
        for (std::uint32_t s = 0; s < segments; ++s) {
            const std::uint32_t a = r * row + s;
            const std::uint32_t b = a + row;
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    return mesh;
}

inline Material colored(Rgba color) {
    Material m;
    m.base_color = color;
    return m;
}

struct TestScene {
    SceneGraph scene;
    NodeId plane = 0;
    NodeId cube = 0;
    NodeId sphere = 0;
    NodeId sun = 0;
    NodeId ambient = 0;
};

// The light shines along (-0.54, -0.84, 0): the cube's shadow falls on the plane at -x.
inline TestScene make_test_scene() {
    TestScene t;
    t.plane = t.scene.add_mesh_with_material(plane_mesh(4.0f), colored({0.8f, 0.8f, 0.8f, 1.0f}));
    t.cube = t.scene.add_mesh_with_material(cube_mesh(1.0f), colored({0.8f, 0.3f, 0.2f, 1.0f}));
    t.scene.node(t.cube).position = {0.0f, 0.5f, 0.0f};
    t.sphere = t.scene.add_mesh_with_material(sphere_mesh(0.5f, 16, 24),
                                              colored({0.2f, 0.4f, 0.8f, 1.0f}));
    t.scene.node(t.sphere).position = {1.3f, 0.5f, -1.0f};
    Light sun;
    sun.kind = LightKind::Directional;
    sun.intensity = 3.0f;
    sun.casts_shadow = true;
    t.sun = t.scene.add_light(sun);
    t.scene.node(t.sun).rotation = {-1.0f, std::numbers::pi_v<float> / 2.0f, 0.0f};
    Light ambient;
    ambient.kind = LightKind::Ambient;
    ambient.intensity = 0.15f;
    t.ambient = t.scene.add_light(ambient);
    return t;
}

}  // namespace zelkor::scene3d::testing
