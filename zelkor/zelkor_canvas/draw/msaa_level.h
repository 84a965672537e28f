#pragma once

#include <cstdint>
#include <string_view>

namespace zelkor::canvas {

// The multisampling level of the renderer's targets. The renderer starts at X4.
enum class MsaaLevel : std::uint8_t { Off, X2, X4, X8 };

// "Off", "X2", "X4", "X8".
constexpr std::string_view to_string(MsaaLevel level) {
    switch (level) {
        case MsaaLevel::Off:
            return "Off";
        case MsaaLevel::X2:
            return "X2";
        case MsaaLevel::X4:
            return "X4";
        case MsaaLevel::X8:
            return "X8";
    }
    return "X4";
}

// Samples per pixel: 1 for Off.
constexpr std::uint32_t sample_count(MsaaLevel level) {
    switch (level) {
        case MsaaLevel::Off:
            return 1;
        case MsaaLevel::X2:
            return 2;
        case MsaaLevel::X4:
            return 4;
        case MsaaLevel::X8:
            return 8;
    }
    return 4;
}

}  // namespace zelkor::canvas
