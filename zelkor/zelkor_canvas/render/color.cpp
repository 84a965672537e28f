#include "zelkor/zelkor_canvas/render/color.h"

#include <optional>

namespace zelkor::canvas {
namespace {

std::optional<unsigned> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// Reads two bytes as an unsigned base-16 number the way a standard unsigned parse does: one
// leading '+' is accepted ("+F" is 15), a '-' or any byte that is not an ASCII hex digit is not.
std::optional<unsigned> read_pair(std::string_view pair) {
    if (pair[0] == '+') {
        return hex_digit(pair[1]);
    }
    auto high = hex_digit(pair[0]);
    auto low = hex_digit(pair[1]);
    if (!high || !low) return std::nullopt;
    return *high * 16 + *low;
}

float channel(std::string_view text, std::size_t at, unsigned unreadable) {
    return static_cast<float>(read_pair(text.substr(at, 2)).value_or(unreadable)) / 255.0f;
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
