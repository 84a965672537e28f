#pragma once

#include <cstdint>
#include <string>

namespace zelkor::canvas {

// The font weight of a weight step: 300 + 100 × step, so 0 is 300, 1 is 400 and 4 is 700.
constexpr std::uint16_t weight_of_step(unsigned step) {
    return static_cast<std::uint16_t>(300 + 100 * step);
}

// The font settings of one text command. Sizes are logical pixels.
struct FontConfig {
    std::string family = "sans-serif";
    float size = 16.0f;
    // A ratio of the size: the line is size × line_height pixels tall.
    float line_height = 1.2f;
    // 0 upright, 1 italic.
    std::uint8_t font_style = 0;
    // A weight step: the weight used is weight_of_step(font_weight).
    std::uint8_t font_weight = 1;

    static FontConfig with_size(float size) {
        FontConfig config;
        config.size = size;
        return config;
    }

    friend bool operator==(const FontConfig&, const FontConfig&) = default;
};

}  // namespace zelkor::canvas
