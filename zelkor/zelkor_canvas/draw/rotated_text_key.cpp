/*
 * Builds and hashes the rotated-text cache key. make keeps the font size, line height and display
 * scale as exact bit patterns, so the defaulted equality compares them bit for bit and 0.0 and
 * -0.0 make different keys. It also maps the weight step through weight_of_step and turns each
 * colour channel into a byte. The hash starts from the text's string hash and mixes in every field
 * that equality compares, so equal keys always hash equally.
 */
#include "zelkor/zelkor_canvas/draw/rotated_text_key.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "zelkor/zelkor_base/hash.h"
#include "zelkor/zelkor_canvas/text/font_config.h"

namespace zelkor::canvas {
namespace {

// Scales to 0..255, clamps, and truncates in the cast: 0.5 gives 127, 1.2 gives 255 and -0.1 gives
// 0.
std::uint8_t channel_byte(float value) {
    return static_cast<std::uint8_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

}  // namespace

RotatedTextKey RotatedTextKey::make(const std::string& text, float font_size, float line_height,
                                    std::uint8_t weight_step, std::uint8_t font_style,
                                    const std::string& family, Color color, TextRotation rotation,
                                    float display_scale) {
    RotatedTextKey key;
    key.text = text;
    key.font_size_bits = std::bit_cast<std::uint32_t>(font_size);
    key.line_height_bits = std::bit_cast<std::uint32_t>(line_height);
    key.weight = weight_of_step(weight_step);
    key.font_style = font_style;
    key.family = family;
    key.red = channel_byte(color.r);
    key.green = channel_byte(color.g);
    key.blue = channel_byte(color.b);
    key.alpha = channel_byte(color.a);
    key.rotation = rotation;
    key.scale_bits = std::bit_cast<std::uint32_t>(display_scale);
    return key;
}

std::size_t RotatedTextKeyHash::operator()(const RotatedTextKey& key) const {
    std::size_t seed = std::hash<std::string>{}(key.text);
    zelkor::base::hash_mix(seed, key.font_size_bits);
    zelkor::base::hash_mix(seed, key.line_height_bits);
    zelkor::base::hash_mix(seed, key.weight);
    zelkor::base::hash_mix(seed, key.font_style);
    zelkor::base::hash_mix(seed, std::hash<std::string>{}(key.family));
    // Packs the four channel bytes into one value, with red highest, so one mix covers the whole
    // colour.
    zelkor::base::hash_mix(seed, (std::size_t{key.red} << 24) | (std::size_t{key.green} << 16) |
                                     (std::size_t{key.blue} << 8) | key.alpha);
    zelkor::base::hash_mix(seed, static_cast<std::size_t>(key.rotation));
    zelkor::base::hash_mix(seed, key.scale_bits);
    return seed;
}

}  // namespace zelkor::canvas
