#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "zelkor/zelkor_scene3d/scene_graph.h"

namespace zelkor::scene3d {

// A PNG file's pixels as 8-bit RGBA texture data, whatever the file's own colour type and
// depth; none when the bytes are not a readable PNG.
std::optional<TextureData> decode_png_texture(std::span<const std::uint8_t> png_bytes);

}  // namespace zelkor::scene3d
