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

// Reads textures back as read_texture does, through one pixel buffer kept from a read to the
// next while the size stays the same. Worth it for large images read again and again: a new
// buffer costs the system a fresh, zeroed allocation of the whole image each time.
class TextureReader {
public:
    ReadbackImage read(const Device& device, const Texture& texture);

private:
    std::shared_ptr<Buffer> buffer_;
};

}  // namespace zelkor::canvas::gpu
