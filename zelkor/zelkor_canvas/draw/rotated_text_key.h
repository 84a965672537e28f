#pragma once

#include <cstdint>
#include <string>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/draw/render_command.h"

namespace zelkor::canvas {

// The key of the renderer's rotated-text texture cache. The font style and the line height
// shape the rasterised texture, so they are part of the key: without them an italic request
// would be served the upright texture made first.
struct RotatedTextKey {
    std::string text;
    std::uint32_t font_size_bits = 0;  // the f32's bit pattern
    std::uint32_t line_height_bits = 0;
    std::uint16_t weight = 400;  // weight_of_step of the weight step
    std::uint8_t font_style = 0;
    std::string family;
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;  // each channel × 255, clamped
    TextRotation rotation = TextRotation::Upright;
    std::uint32_t scale_bits = 0;  // the display scale factor's bit pattern

    static RotatedTextKey make(const std::string& text, float font_size, float line_height,
                               std::uint8_t weight_step, std::uint8_t font_style,
                               const std::string& family, Color color, TextRotation rotation,
                               float display_scale);

    friend bool operator==(const RotatedTextKey&, const RotatedTextKey&) = default;
};

struct RotatedTextKeyHash {
    std::size_t operator()(const RotatedTextKey& key) const;
};

}  // namespace zelkor::canvas
