#include "zelkor/zelkor_canvas/draw/color.h"

#include "zelkor/zelkor_base/hex.h"

namespace zelkor::canvas {
namespace {

float channel(std::string_view text, std::size_t at, unsigned unreadable) {
    return static_cast<float>(base::read_hex_pair(text.substr(at, 2)).value_or(unreadable)) /
           255.0f;
}

}  // namespace

Color Color::from_hex(std::string_view text) {
    while (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    // Lengths are counted in bytes, so non-ASCII text of the right length is read pair by pair
    // and its unreadable pairs fall back like any other bad pair.
    if (text.size() == 6) {
        return {channel(text, 0, 0), channel(text, 2, 0), channel(text, 4, 0), 1.0f};
    }
    if (text.size() == 8) {
        return {channel(text, 0, 0), channel(text, 2, 0), channel(text, 4, 0),
                channel(text, 6, 255)};
    }
    return MISSING_COLOR;
}

}  // namespace zelkor::canvas
