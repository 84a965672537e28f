/*
 * Checks apply_coded_clay_colors, which fills SceneGraph::color_overrides from each node's content
 * and metadata flags: which tint each combination gets, which rule wins when several apply, and
 * that each run rebuilds the map from the live nodes alone.
 */
#include "zelkor/zelkor_scene3d/coded_clay.h"

#include <gtest/gtest.h>

namespace zelkor::scene3d {
namespace {

// add_node takes no metadata, so it is assigned after the node exists under the root.
NodeId add(SceneGraph& scene, NodeContent content, std::optional<nlohmann::json> metadata) {
    const NodeId id = scene.add_node(0, std::move(content));
    scene.node(id).metadata = std::move(metadata);
    return id;
}

TEST(CodedClayTest, TintTableFirstMatchingRuleWins) {
    using nlohmann::json;
    struct Case {
        const char* what;
        NodeContent content;
        std::optional<json> metadata;
        std::optional<Rgba> tint;
    };
    const Rgba skinned{0.3f, 0.5f, 0.85f, 1.0f}, light{0.9f, 0.8f, 0.2f, 1.0f},
        ladder{0.2f, 0.7f, 0.3f, 1.0f}, stairs{0.2f, 0.65f, 0.7f, 1.0f},
        hidden{0.8f, 0.2f, 0.7f, 1.0f}, ghost{0.75f, 0.72f, 0.68f, 1.0f};
    // Rule order read from the cases: ladder beats rendered = false, rendered = false beats
    // skinned, skinned beats collidable = false, and collidable = false beats light; plain meshes
    // and lines get no entry.
    const std::vector<Case> cases{
        {"plain mesh", node_content::Mesh{}, std::nullopt, std::nullopt},
        {"lines", node_content::Lines{}, std::nullopt, std::nullopt},
        {"skinned", node_content::Skinned{}, std::nullopt, skinned},
        {"light", node_content::Light{}, std::nullopt, light},
        {"light with empty object", node_content::Light{}, json::object(), light},
        {"light not collidable", node_content::Light{}, json{{"zelkor_collidable", false}}, ghost},
        {"skinned not collidable", node_content::Skinned{}, json{{"zelkor_collidable", false}},
         skinned},
        {"ladder before hidden", node_content::Mesh{},
         json{{"zelkor_ladder", true}, {"zelkor_rendered", false}}, ladder},
        {"staircase", node_content::Mesh{}, json{{"zelkor_staircase", true}}, stairs},
        {"hidden before skinned", node_content::Skinned{}, json{{"zelkor_rendered", false}},
         hidden},
        {"string is not a boolean", node_content::Mesh{}, json{{"zelkor_rendered", "false"}},
         std::nullopt},
        {"ladder false", node_content::Mesh{}, json{{"zelkor_ladder", false}}, std::nullopt},
        {"metadata not an object", node_content::Light{}, json::array({1}), light},
    };
    SceneGraph scene;
    std::vector<NodeId> ids;
    // All cases share one scene and one pass, so results are looked up by the id each case
    // received.
    for (const Case& c : cases) ids.push_back(add(scene, c.content, c.metadata));
    apply_coded_clay_colors(scene);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto it = scene.color_overrides.find(ids[i]);
        if (cases[i].tint) {
            // ASSERT stops the test before the end iterator would be dereferenced on the next
            // line.
            ASSERT_NE(it, scene.color_overrides.end()) << cases[i].what;
            EXPECT_EQ(it->second, *cases[i].tint) << cases[i].what;
        } else {
            // No tint means no entry at all, not a default colour.
            EXPECT_EQ(it, scene.color_overrides.end()) << cases[i].what;
        }
    }
}

TEST(CodedClayTest, RefillDropsRemovedNodesAndStaleEntries) {
    SceneGraph scene;
    const NodeId light = scene.add_light(Light{});
    scene.add_mesh_with_material(Mesh{}, Material{});
    // Id 77 names no node, so the refill must drop it rather than keep it.
    scene.color_overrides[77] = {1, 0, 0, 1};
    apply_coded_clay_colors(scene);
    // Only the light is tinted; the flagless mesh stays out.
    EXPECT_EQ(scene.color_overrides.size(), 1u);
    EXPECT_TRUE(scene.color_overrides.contains(light));

    scene.remove_node(light);
    // After removal the light's entry goes too, leaving the map empty.
    apply_coded_clay_colors(scene);
    EXPECT_TRUE(scene.color_overrides.empty());
}

}  // namespace
}  // namespace zelkor::scene3d
