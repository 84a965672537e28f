/*
 * Reads a texture's first mip back into CPU memory. A texture-to-buffer copy with 256-byte-aligned
 * rows is submitted into a mappable buffer, which is then mapped and stripped of its row padding.
 * read_texture builds a fresh TextureReader for each call, so it allocates a new buffer every
 * time.
 */
#include "zelkor/zelkor_canvas/gpu/readback.h"

#include <cstring>

#include "zelkor/zelkor_canvas/gpu/command_encoder.h"

namespace zelkor::canvas::gpu {

ReadbackImage read_texture(const Device& device, const Texture& texture) {
    TextureReader reader;
    return reader.read(device, texture);
}

ReadbackImage TextureReader::read(const Device& device, const Texture& texture) {
    ReadbackImage image;
    image.width = texture.width();
    image.height = texture.height();
    image.format = texture.format();
    const std::uint32_t row = image.width * bytes_per_texel(image.format);
    const std::uint32_t padded = padded_bytes_per_row(row);
    const std::uint64_t size = static_cast<std::uint64_t>(padded) * image.height;
    // The buffer is kept only when its byte size matches exactly. A 3-texel rgba row is 12 bytes,
    // padded to 256; 2 rows need 512.
    if (!buffer_ || buffer_->size() != size) {
        buffer_.reset();
        buffer_ = device.create_buffer({
            .label = "Readback Buffer",
            .size = size,
            .usage = BufferUsage::MAP_READ | BufferUsage::COPY_DST,
        });
    }
    auto encoder = device.create_command_encoder("Readback Encoder");
    encoder.copy_texture_to_buffer(texture, {}, *buffer_, 0, padded,
                                   {image.width, image.height, 1});
    device.queue().submit(encoder);
    auto mapped = buffer_->map_read();
    // A mapping shorter than expected yields an image with its size and format set but no bytes.
    if (mapped.size() < size) return image;
    image.bytes.resize(static_cast<std::size_t>(row) * image.height);
    // Rows whose size is already a multiple of 256 (64 rgba texels = 256 bytes) leave no padding,
    // so one copy suffices.
    if (padded == row) {
        std::memcpy(image.bytes.data(), mapped.data(), image.bytes.size());
    } else {
        for (std::uint32_t y = 0; y < image.height; ++y) {
            std::memcpy(image.bytes.data() + static_cast<std::size_t>(y) * row,
                        mapped.data() + static_cast<std::size_t>(y) * padded, row);
        }
    }
    buffer_->unmap();
    return image;
}

}  // namespace zelkor::canvas::gpu
