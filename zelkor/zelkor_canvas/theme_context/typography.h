#pragma once

#include <cstdint>
#include <string>

namespace zelkor::canvas::view_tree::theme {

// One entry of the view tree's type scale. font_style and font_weight use the encoding of the
// renderer's FontConfig (style 0 upright; weight 300 + 100 × step).
struct TextStyle {
    std::string family;
    float size = 14.0f;        // points
    float line_height = 1.5f;  // a factor of the size
    std::uint8_t font_style = 0;
    std::uint8_t font_weight = 1;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The default-constructed record is the default type scale.
struct Typography {
    TextStyle heading1{"system-ui", 32, 1.2f, 0, 4};
    TextStyle heading2{"system-ui", 24, 1.3f, 0, 4};
    TextStyle heading3{"system-ui", 20, 1.4f, 0, 4};
    TextStyle heading4{"system-ui", 16, 1.4f, 0, 4};
    TextStyle body{"system-ui", 14, 1.5f, 0, 1};
    TextStyle body_small{"system-ui", 12, 1.5f, 0, 1};
    TextStyle caption{"system-ui", 10, 1.4f, 0, 1};
    TextStyle button{"system-ui", 14, 1.0f, 0, 4};
    TextStyle label{"system-ui", 14, 1.5f, 0, 1};
    TextStyle code{"monospace", 13, 1.5f, 0, 1};

    friend bool operator==(const Typography&, const Typography&) = default;
};

}  // namespace zelkor::canvas::view_tree::theme
