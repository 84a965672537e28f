#pragma once

#include "zelkor/zelkor_scene3d/scene_graph.h"

namespace zelkor::scene3d {

// Refills the scene's colour overrides with the coded-clay tints, so that in the coded-clay
// debug mode a node's role shows at a glance: skinned meshes blue, lights yellow, and from
// the metadata flags ladders green, staircases teal, unrendered nodes magenta and
// non-collidable nodes grey. Everything else is left to the renderer's plain clay. Changes
// nothing but the overrides; the scene view runs it on every paint in that mode.
void apply_coded_clay_colors(SceneGraph& scene);

}  // namespace zelkor::scene3d
