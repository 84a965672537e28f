/*
 * Decodes a PNG from memory with libpng's simplified API. begin_read parses the header, the output
 * format is then requested, and finish_read converts the pixels into a buffer sized by
 * PNG_IMAGE_SIZE.
 */
#include "zelkor/zelkor_scene3d/png_texture.h"

#include <png.h>

#include <cstring>

namespace zelkor::scene3d {

std::optional<TextureData> decode_png_texture(std::span<const std::uint8_t> png_bytes) {
    if (png_bytes.empty()) return std::nullopt;
    png_image image;
    // The simplified API needs a zeroed struct with only version set before begin_read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png_bytes.data(), png_bytes.size())) {
        return std::nullopt;
    }
    // Set after begin_read, which fills in the file's own format; this asks for 8-bit RGBA output,
    // 4 bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    TextureData texture;
    texture.width = image.width;
    texture.height = image.height;
    texture.pixels.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 packs rows tightly at width * 4 bytes; no background colour or colour map is
    // passed.
    if (!png_image_finish_read(&image, nullptr, texture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return texture;
}

}  // namespace zelkor::scene3d
