#pragma once

#include <cstdint>

namespace zelkor::scene3d {

// Index of a node slot in a scene graph. Id 0 is the scene's root, which always exists, so 0
// never means "no node": where a node may be missing, the type says so (std::optional).
using NodeId = std::uint32_t;

inline constexpr NodeId ROOT_NODE = 0;

}  // namespace zelkor::scene3d
