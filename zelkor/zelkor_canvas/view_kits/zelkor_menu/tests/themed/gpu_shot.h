#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/draw/render_command.h"

// Draws recorded commands on the GPU headless and writes the frame as a PNG. Kept apart from
// the view tree's headers, whose overlay `Layer` and the renderer's `Layer` share a namespace.
namespace zelkor::menu::testing {

struct Shot {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // row by row, top down
    std::string error;               // empty on success
    std::size_t gpu_errors = 0;

    const std::uint8_t* at(float x, float y) const {
        return rgba.data() +
               (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
    }
};

Shot render_shot(std::vector<canvas::RenderCommand> commands, std::uint32_t width,
                 std::uint32_t height, const std::filesystem::path& png);

}  // namespace zelkor::menu::testing
