#include "zelkor/zelkor_canvas/gpu/readback.h"

#include <cstring>

#include "zelkor/zelkor_canvas/gpu/command_encoder.h"

namespace zelkor::canvas::gpu {

ReadbackImage read_texture(const Device& device, const Texture& texture) {
    ReadbackImage image;
    image.width = texture.width();
    image.height = texture.height();
    image.format = texture.format();
    const std::uint32_t row = image.width * bytes_per_texel(image.format);
    const std::uint32_t padded = padded_bytes_per_row(row);
    auto buffer = device.create_buffer({
        .label = "Readback Buffer",
        .size = static_cast<std::uint64_t>(padded) * image.height,
        .usage = BufferUsage::MAP_READ | BufferUsage::COPY_DST,
    });
    auto encoder = device.create_command_encoder("Readback Encoder");
    encoder.copy_texture_to_buffer(texture, {}, *buffer, 0, padded, {image.width, image.height, 1});
    device.queue().submit(encoder);
    auto mapped = buffer->map_read();
    if (mapped.size() < static_cast<std::size_t>(padded) * image.height) return image;
    image.bytes.resize(static_cast<std::size_t>(row) * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::memcpy(image.bytes.data() + static_cast<std::size_t>(y) * row,
                    mapped.data() + static_cast<std::size_t>(y) * padded, row);
    }
    buffer->unmap();
    return image;
}

}  // namespace zelkor::canvas::gpu
