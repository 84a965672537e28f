#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Strict UTF-8 decoding for text that arrives from outside (files, scripts, operation texts):
// no overlong forms, no surrogates, nothing above U+10FFFF, and never a read past the end.
namespace zelkor::base::utf8 {

struct Decoded {
    char32_t code_point = 0;
    // Bytes consumed; at least 1, so a loop over a text always advances. For an invalid
    // sequence it is the length of its longest valid-looking start (one replacement
    // character per broken sequence, as Unicode recommends).
    std::uint8_t length = 1;
    bool valid = false;
};

inline constexpr char32_t REPLACEMENT = U'\uFFFD';

// Decodes the character that starts at `offset` (which must be below text.size()).
Decoded decode_at(std::string_view text, std::size_t offset);

// The offset of the first byte that does not belong to well-formed UTF-8, or none.
std::optional<std::size_t> first_invalid(std::string_view text);

inline bool is_valid(std::string_view text) {
    return !first_invalid(text).has_value();
}

// Appends the UTF-8 form of `c`; a surrogate or a value above U+10FFFF, which has none,
// appends the replacement character instead.
void append(std::string& out, char32_t c);

}  // namespace zelkor::base::utf8
