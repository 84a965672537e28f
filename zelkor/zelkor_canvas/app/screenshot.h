#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/gpu/device.h"

// Saving the frame on its way to the screen as an image file.
namespace zelkor::canvas {

// 8-bit red, green, blue, alpha per pixel, rows from the top, tightly packed.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// Reads the texture back as RGBA: blue-first formats are turned red-first, others kept.
RgbaImage read_back_rgba(const gpu::Device& device, const gpu::Texture& texture);

// Writes the image in the format the path's extension selects (PNG for ".png", any case);
// creates missing parent folders. The file is written under a temporary name beside the target
// and renamed when complete, so a failed or interrupted write never leaves a partial file
// under the requested name. The error text names the file and the cause ("No space left on
// device", "File too large"), not only the encoder's "Write Error".
std::expected<void, std::string> save_image(const std::filesystem::path& path,
                                            const RgbaImage& image);

// Reads an 8-bit RGBA (or RGB, grey, palette: converted) PNG file. The file may come from
// anywhere: an image wider or higher than 32768 pixels, or larger than the file's bytes can
// inflate to, is refused before anything is allocated for it, rows are kept as they arrive, and
// every fault comes back as an error that begins with the path.
std::expected<RgbaImage, std::string> load_png(const std::filesystem::path& path);

// The whole screenshot: logs "[ViewTreeApp] Capturing screenshot to: {}", reads the frame back,
// saves it and reports the outcome ("Screenshot saved to: {}" on standard output, or "Failed
// to save screenshot: {}" on standard error). The error text when no file was written.
std::expected<void, std::string> capture_screenshot_to_path(const gpu::Device& device,
                                                            const gpu::Texture& frame,
                                                            const std::string& path);

}  // namespace zelkor::canvas
