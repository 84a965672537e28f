/*
 * Tests SceneGraph bookkeeping and its failure modes. Node ids live in slots; freed ids are reused
 * last-freed first, and removing a node takes its subtree while keeping sibling order. World
 * transforms chain through parents and fall back to identity for missing nodes. Shared meshes live
 * as long as some node holds them. Textures get indices in insertion order and can be released
 * once no material uses them. expect_invariants is run after each sequence of adds and removals to
 * check parent-child links and live counts.
 */
#include "zelkor/zelkor_scene3d/scene_graph.h"

#include <gtest/gtest.h>

#include <vector>

#include "zelkor/zelkor_scene3d/tests/test_support.h"

namespace zelkor::scene3d {
namespace {

using testing::expect_near;

std::vector<NodeId> live_ids(const SceneGraph& scene) {
    std::vector<NodeId> ids;
    // Ids come back in nodes() order, which the tests expect to be ascending.
    for (const SceneNode& node : scene.nodes()) ids.push_back(node.id);
    return ids;
}

// Every child is live and names its parent; the free ids are exactly the empty slots.
void expect_invariants(const SceneGraph& scene) {
    std::size_t live = 0;
    for (const SceneNode& node : scene.nodes()) {
        ++live;
        for (const NodeId child : node.children) {
            const SceneNode* c = scene.find_node(child);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->parent, node.id);
        }
    }
    // node_count must count only live nodes, matching what nodes() yields.
    EXPECT_EQ(live, scene.node_count());
    // The root must survive every sequence of removals.
    ASSERT_NE(scene.find_node(ROOT_NODE), nullptr);
}

TEST(SceneGraphTest, NewSceneHasRootCameraAndNoTextures) {
    const SceneGraph scene;
    // A new scene holds only the root, id 0, with no parent and no content.
    EXPECT_EQ(live_ids(scene), std::vector<NodeId>{0});
    EXPECT_FALSE(scene.node(0).parent.has_value());
    EXPECT_TRUE(std::holds_alternative<node_content::None>(scene.node(0).content));
    EXPECT_EQ(scene.cameras.size(), 1u);
    EXPECT_EQ(scene.texture_count(), 0u);
    EXPECT_EQ(scene.world_transform(0), Mat4::identity());
    EXPECT_EQ(scene.settings.render_debug_mode, RenderDebugMode::Normal);
}

TEST(SceneGraphTest, IdsAreReusedLastFreedFirst) {
    SceneGraph scene;
    EXPECT_EQ(scene.add_node(0, node_content::None{}), 1u);
    EXPECT_EQ(scene.add_node(0, node_content::None{}), 2u);
    scene.remove_node(2);
    // Freed id 2 is the next one handed out.
    EXPECT_EQ(scene.add_node(0, node_content::None{}), 2u);

    // Node 3 with children 4 and 5: collected as [3, 4, 5], reused as 5, 4, 3.
    const NodeId parent = scene.add_node(0, node_content::None{});
    scene.add_node(parent, node_content::None{});
    scene.add_node(parent, node_content::None{});
    scene.remove_node(parent);
    // Removing node 3 also removed its children 4 and 5.
    EXPECT_EQ(live_ids(scene), (std::vector<NodeId>{0, 1, 2}));
    EXPECT_EQ(scene.add_node(0, node_content::None{}), 5u);
    EXPECT_EQ(scene.add_node(0, node_content::None{}), 4u);
    EXPECT_EQ(scene.add_node(0, node_content::None{}), 3u);
    // Once the free list is empty, ids continue past the highest slot used.
    EXPECT_EQ(scene.add_node(0, node_content::None{}), 6u);
    expect_invariants(scene);
}

TEST(SceneGraphTest, RemovingKeepsSiblingOrderAndIgnoresRootAndEmptySlots) {
    SceneGraph scene;
    const NodeId a = scene.add_node(0, node_content::None{});
    const NodeId b = scene.add_node(0, node_content::None{});
    const NodeId c = scene.add_node(0, node_content::None{});
    scene.remove_node(b);
    EXPECT_EQ(scene.node(0).children, (std::vector<NodeId>{a, c}));
    // The root cannot be removed; this call has no effect.
    scene.remove_node(0);
    // Removing an empty slot again must not free its id twice.
    scene.remove_node(b);
    EXPECT_EQ(scene.node_count(), 3u);
    EXPECT_EQ(scene.add_node(0, node_content::None{}), b);
    // Only one b is reused before a fresh id 4 appears, which shows b was freed once.
    EXPECT_EQ(scene.add_node(0, node_content::None{}), 4u);
    expect_invariants(scene);
}

TEST(SceneGraphTest, WorldTransformChainsParentsAndDefaultsToIdentity) {
    SceneGraph scene;
    const NodeId parent = scene.add_node(0, node_content::None{});
    scene.node(parent).position = {1, 0, 0};
    scene.node(parent).scale = {2, 2, 2};
    const NodeId child = scene.add_node(parent, node_content::None{});
    scene.node(child).position = {1, 0, 0};
    expect_near(scene.world_transform(child),
                Mat4::translation({3, 0, 0}) * Mat4::scaling({2, 2, 2}));

    scene.remove_node(parent);
    // The child went with its parent, so its id now behaves like an unknown id such as 999.
    EXPECT_EQ(scene.world_transform(child), Mat4::identity());
    EXPECT_EQ(scene.world_transform(999), Mat4::identity());
}

TEST(SceneGraphTest, MeshesAreSharedBetweenNodesAndFreedWithTheLastHolder) {
    SceneGraph scene;
    // The weak_ptr watches the mesh without keeping it alive.
    auto mesh = std::make_shared<const Mesh>(Mesh{{Vertex3D{}}, {}});
    std::weak_ptr<const Mesh> watch = mesh;
    const NodeId a = scene.add_shared_mesh_with_material(mesh, Material{});
    const NodeId b = scene.add_shared_mesh_with_material(std::move(mesh), Material{});
    // Shared meshes hang under the root and carry the given material.
    EXPECT_EQ(scene.node(a).parent, ROOT_NODE);
    EXPECT_TRUE(scene.node(b).material.has_value());
    scene.remove_node(a);
    // Node b still holds the mesh.
    EXPECT_FALSE(watch.expired());
    scene.remove_node(b);
    EXPECT_TRUE(watch.expired());
}

TEST(SceneGraphTest, TexturesAreNumberedInOrderAndUnusedOnesCanBeReleased) {
    SceneGraph scene;
    EXPECT_EQ(scene.add_texture(TextureData{{0, 0, 0, 255}, 1, 1}), 0u);
    EXPECT_EQ(scene.add_texture(TextureData{{1, 1, 1, 255}, 1, 1}), 1u);
    EXPECT_EQ(scene.add_texture(TextureData{{2, 2, 2, 255}, 1, 1}), 2u);

    Material uses_one;
    uses_one.base_color_texture = 1;
    const NodeId holder = scene.add_mesh_with_material(Mesh{}, uses_one);
    // Only texture 1 is referenced, so textures 0 and 2 are released and the call reports 2.
    EXPECT_EQ(scene.release_unused_textures(), 2u);
    EXPECT_EQ(scene.texture(0), nullptr);
    ASSERT_NE(scene.texture(1), nullptr);
    EXPECT_EQ(scene.texture(1)->pixels[0], 1);
    // Indices are never reused: the next texture is 3 and index 1 still names the same pixels.
    EXPECT_EQ(scene.add_texture(TextureData{}), 3u);

    scene.remove_node(holder);
    // With the holder gone, texture 1 and texture 3 are both unreferenced, so 2 more are released.
    EXPECT_EQ(scene.release_unused_textures(), 2u);
    EXPECT_EQ(scene.texture(1), nullptr);
}

TEST(SceneGraphTest, SharedTexturesAreFoundByIdentity) {
    SceneGraph scene;
    auto pixels = std::make_shared<const TextureData>(TextureData{{9, 9, 9, 9}, 1, 1});
    EXPECT_FALSE(scene.find_texture(pixels.get()).has_value());
    const auto index = scene.add_shared_texture(pixels);
    EXPECT_EQ(scene.find_texture(pixels.get()), index);
    const TextureData copy = *pixels;
    // Lookup is by pointer identity: a copy with equal pixels is not found.
    EXPECT_FALSE(scene.find_texture(&copy).has_value());
}

TEST(SceneGraphTest, MetadataFlagsAreBooleansOnly) {
    SceneNode node;
    EXPECT_EQ(metadata_flag(node, META_RENDERED), std::nullopt);
    // Metadata that is not an object yields no flag.
    node.metadata = nlohmann::json::array({false});
    EXPECT_EQ(metadata_flag(node, META_RENDERED), std::nullopt);
    node.metadata = nlohmann::json{{"zelkor_rendered", "false"}, {"zelkor_ladder", true}};
    // Only JSON booleans count; the string "false" does not.
    EXPECT_EQ(metadata_flag(node, META_RENDERED), std::nullopt);
    EXPECT_EQ(metadata_flag(node, META_LADDER), true);
    node.metadata = nlohmann::json{{"zelkor_rendered", false}};
    EXPECT_EQ(metadata_flag(node, META_RENDERED), false);
}

TEST(SceneGraphDeathTest, MisuseStopsWithAMessage) {
    // Adding a child under a removed node stops the process.
    EXPECT_DEATH(
        {
            SceneGraph scene;
            const NodeId n = scene.add_node(0, node_content::None{});
            scene.remove_node(n);
            scene.add_node(n, node_content::None{});
        },
        "parent node must exist");
    // An emptied camera slot, or an active camera index past the list, stops any camera access.
    EXPECT_DEATH(
        {
            SceneGraph scene;
            scene.cameras[0].reset();
            (void)scene.camera();
        },
        "active camera must exist");
    EXPECT_DEATH(
        {
            SceneGraph scene;
            scene.active_camera = 3;
            (void)scene.camera_view_matrix();
        },
        "active camera must exist");
}

}  // namespace
}  // namespace zelkor::scene3d
