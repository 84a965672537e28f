#pragma once

#include <cstdint>
#include <vector>

#include "zelkor/zelkor_canvas/gpu/device.h"

namespace zelkor::canvas::gpu {

// A texture's pixels as read back: rows top-down, tightly packed, bytes in the texture's own
// order (B, G, R, A for bgra8unorm).
struct ReadbackImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TextureFormat format = TextureFormat::Rgba8Unorm;
    std::vector<std::uint8_t> bytes;

    // The bytes of one texel.
    const std::uint8_t* texel(std::uint32_t x, std::uint32_t y) const {
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * bytes_per_texel(format);
    }
};

// Copies the texture (mip 0) into a buffer with rows padded to 256 bytes, maps it and strips
// the padding. Synchronous: waits for everything issued before it.
ReadbackImage read_texture(const Device& device, const Texture& texture);

}  // namespace zelkor::canvas::gpu
