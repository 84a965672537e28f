/*
 * Scene nodes live in a slot vector indexed by NodeId, where an empty optional marks a freed slot
 * whose id waits in free_ids_ for reuse. The constructor fills the first slot with the root and
 * adds one default camera. Nodes are added under an existing parent, removed with their whole
 * subtree, and looked up by id through find_node (null when absent) or node (checked). Textures
 * sit in a separate vector of shared pointers addressed by index; releasing one clears the pointer
 * but keeps its slot, so indices stored in materials stay valid. Camera queries go through the
 * active camera index and may resolve a look target through a node's world transform.
 */
#include "zelkor/zelkor_scene3d/scene_graph.h"

#include <algorithm>

#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::scene3d {

// Only a real boolean under the key gives a value; missing or non-object metadata, a missing key
// or a non-boolean value all give nullopt.
std::optional<bool> metadata_flag(const SceneNode& node, std::string_view key) {
    if (!node.metadata || !node.metadata->is_object()) return std::nullopt;
    const auto it = node.metadata->find(key);
    if (it == node.metadata->end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

SceneGraph::SceneGraph() {
    SceneNode root;
    root.id = ROOT_NODE;
    nodes_.emplace_back(std::move(root));
    cameras.emplace_back(Camera{});
}

NodeId SceneGraph::add_node(NodeId parent, NodeContent content) {
    base::check(parent < nodes_.size(), "parent node id out of range");
    base::check(nodes_[parent].has_value(), "parent node must exist");
    NodeId id;
    // Freed ids are reused last in, first out: after removing 5 and then 7, the next added node
    // gets id 7.
    if (!free_ids_.empty()) {
        id = free_ids_.back();
        free_ids_.pop_back();
    } else {
        id = static_cast<NodeId>(nodes_.size());
        // The new slot starts empty and is filled only once the node is fully built.
        nodes_.emplace_back();
    }
    SceneNode node;
    node.content = std::move(content);
    node.parent = parent;
    node.id = id;
    // The parent is looked up again: growing the slot list may have moved it.
    nodes_[parent]->children.push_back(id);
    nodes_[id] = std::move(node);
    return id;
}

NodeId SceneGraph::add_mesh_with_material(Mesh mesh, Material material) {
    return add_shared_mesh_with_material(std::make_shared<const Mesh>(std::move(mesh)),
                                         std::move(material));
}

NodeId SceneGraph::add_shared_mesh_with_material(SharedMesh mesh, Material material) {
    // Mesh nodes always hang off the root. The material is set afterwards because add_node takes
    // only the content.
    const NodeId id = add_node(ROOT_NODE, node_content::Mesh{std::move(mesh)});
    nodes_[id]->material = std::move(material);
    return id;
}

NodeId SceneGraph::add_light(Light light) {
    return add_node(ROOT_NODE, node_content::Light{light});
}

void SceneGraph::remove_node(NodeId id) {
    if (id == ROOT_NODE) return;
    base::check(id < nodes_.size(), "removed node id out of range");
    if (!nodes_[id]) return;

    // The subtree is gathered breadth first by index while the vector grows, since insert may
    // reallocate and invalidate iterators. For A with children B and C, where B has child D, this
    // collects A, B, C, D.
    std::vector<NodeId> collected{id};
    for (std::size_t i = 0; i < collected.size(); ++i) {
        const NodeId current = collected[i];
        base::check(current < nodes_.size(), "child node id out of range");
        if (const auto& slot = nodes_[current]) {
            collected.insert(collected.end(), slot->children.begin(), slot->children.end());
        }
    }

    // Only the top removed node is unlinked from its parent; descendants need no unlinking because
    // their slots are cleared too.
    if (const auto parent = nodes_[id]->parent) {
        if (auto& p = nodes_[*parent]) std::erase(p->children, id);
    }
    for (const NodeId removed : collected) {
        // An id listed twice (a broken child list) is freed once only.
        if (!nodes_[removed]) continue;
        nodes_[removed].reset();
        free_ids_.push_back(removed);
    }
}

Mat4 SceneGraph::world_transform(NodeId id) const {
    std::vector<const SceneNode*> chain;
    std::optional<NodeId> current = id;
    // The walk stops at a missing or out-of-range id, so a freed node yields an empty chain and
    // the identity matrix.
    while (current && *current < nodes_.size() && nodes_[*current]) {
        const SceneNode& node = *nodes_[*current];
        chain.push_back(&node);
        // A parent chain that loops back would never end; the tree's invariants forbid it.
        if (chain.size() > nodes_.size()) break;
        current = node.parent;
    }
    Mat4 world = Mat4::identity();
    // The chain is applied root first, giving root local times each descendant's local, down to
    // the node itself.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        world = Mat4::mul(world, (*it)->local_matrix());
    }
    return world;
}

SceneNode* SceneGraph::find_node(NodeId id) {
    // Out-of-range and freed ids both give null.
    return id < nodes_.size() && nodes_[id] ? &*nodes_[id] : nullptr;
}

const SceneNode* SceneGraph::find_node(NodeId id) const {
    return id < nodes_.size() && nodes_[id] ? &*nodes_[id] : nullptr;
}

SceneNode& SceneGraph::node(NodeId id) {
    SceneNode* found = find_node(id);
    base::check(found != nullptr, "node must exist");
    return *found;
}

const SceneNode& SceneGraph::node(NodeId id) const {
    const SceneNode* found = find_node(id);
    base::check(found != nullptr, "node must exist");
    return *found;
}

std::uint32_t SceneGraph::add_texture(TextureData data) {
    return add_shared_texture(std::make_shared<const TextureData>(std::move(data)));
}

std::uint32_t SceneGraph::add_shared_texture(std::shared_ptr<const TextureData> data) {
    textures_.push_back(std::move(data));
    // A texture's index is its position in the vector. Slots are never removed, so indices never
    // shift.
    return static_cast<std::uint32_t>(textures_.size() - 1);
}

std::optional<std::uint32_t> SceneGraph::find_texture(const TextureData* data) const {
    // The search compares pointer identity, not content. A released slot holds null, and null
    // input returns early, so a released slot never matches.
    if (data == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < textures_.size(); ++i) {
        if (textures_[i].get() == data) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

const TextureData* SceneGraph::texture(std::uint32_t index) const {
    return index < textures_.size() ? textures_[index].get() : nullptr;
}

std::size_t SceneGraph::release_unused_textures() {
    // A texture counts as used if any of the five texture slots of any node's material refers to
    // it; out-of-range indices are ignored.
    std::vector<bool> used(textures_.size(), false);
    auto mark = [&](const std::optional<std::uint32_t>& index) {
        if (index && *index < used.size()) used[*index] = true;
    };
    for (const SceneNode& node : nodes()) {
        if (!node.material) continue;
        mark(node.material->base_color_texture);
        mark(node.material->normal_texture);
        mark(node.material->metallic_roughness_texture);
        mark(node.material->occlusion_texture);
        mark(node.material->emissive_texture);
    }
    std::size_t released = 0;
    for (std::size_t i = 0; i < textures_.size(); ++i) {
        // Slots that are already released are skipped, so the count covers only textures freed by
        // this call.
        if (!used[i] && textures_[i]) {
            textures_[i].reset();
            ++released;
        }
    }
    return released;
}

const Camera& SceneGraph::camera() const {
    base::check(active_camera < cameras.size() && cameras[active_camera].has_value(),
                "active camera must exist");
    return *cameras[active_camera];
}

Camera& SceneGraph::camera_mut() {
    base::check(active_camera < cameras.size() && cameras[active_camera].has_value(),
                "active camera must exist");
    return *cameras[active_camera];
}

Vec3 SceneGraph::resolve_camera_look_target() const {
    const Camera& cam = camera();
    // A fixed point wins first, then the target node's world translation; any other target falls
    // back to the camera's default look point.
    if (const auto* p = std::get_if<look_target::Position>(&cam.look_target)) return p->point;
    if (const auto* n = std::get_if<look_target::Node>(&cam.look_target)) {
        return world_transform(n->node).translation_part();
    }
    return cam.default_look_point();
}

Mat4 SceneGraph::camera_view_matrix() const {
    return camera().view_matrix_looking_at(resolve_camera_look_target());
}

Mat4 SceneGraph::camera_projection_matrix(float aspect) const {
    return camera().projection_matrix(aspect);
}

}  // namespace zelkor::scene3d
