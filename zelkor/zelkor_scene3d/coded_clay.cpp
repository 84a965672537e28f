/*
 * Colours each node by its role for the coded-clay debug view. tint picks at most one colour per
 * node from its content kind and metadata flags, and apply_coded_clay_colors rebuilds the scene's
 * override map from those picks.
 */
#include "zelkor/zelkor_scene3d/coded_clay.h"

#include <optional>
#include <utility>
#include <vector>

namespace zelkor::scene3d {

namespace {

constexpr Rgba SKINNED{0.3f, 0.5f, 0.85f, 1.0f};
constexpr Rgba LIGHT{0.9f, 0.8f, 0.2f, 1.0f};
constexpr Rgba LADDER{0.2f, 0.7f, 0.3f, 1.0f};
constexpr Rgba STAIRCASE{0.2f, 0.65f, 0.7f, 1.0f};
constexpr Rgba NOT_RENDERED{0.8f, 0.2f, 0.7f, 1.0f};
constexpr Rgba NOT_COLLIDABLE{0.75f, 0.72f, 0.68f, 1.0f};

// First matching rule wins; the metadata rules are checked before the content kinds, except
// that a skinned mesh outranks the collidable flag.
std::optional<Rgba> tint(const SceneNode& node) {
    const bool skinned = std::holds_alternative<node_content::Skinned>(node.content);
    const bool light = std::holds_alternative<node_content::Light>(node.content);
    // Without metadata only the content kind decides.
    if (!node.metadata) {
        if (skinned) return SKINNED;
        if (light) return LIGHT;
        return std::nullopt;
    }
    if (metadata_flag(node, META_LADDER) == true) return LADDER;
    if (metadata_flag(node, META_STAIRCASE) == true) return STAIRCASE;
    // Example: a skinned node with its rendered flag false is tinted magenta, because this rule
    // comes before the skinned check.
    if (metadata_flag(node, META_RENDERED) == false) return NOT_RENDERED;
    if (skinned) return SKINNED;
    if (metadata_flag(node, META_COLLIDABLE) == false) return NOT_COLLIDABLE;
    if (light) return LIGHT;
    return std::nullopt;
}

}  // namespace

void apply_coded_clay_colors(SceneGraph& scene) {
    // Cleared first so that a node that no longer matches any rule loses the override it had from
    // the last paint.
    scene.color_overrides.clear();
    std::vector<std::pair<NodeId, Rgba>> tints;
    for (const SceneNode& node : scene.nodes()) {
        if (const auto colour = tint(node)) tints.emplace_back(node.id, *colour);
    }
    scene.color_overrides.insert(tints.begin(), tints.end());
}

}  // namespace zelkor::scene3d
