#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Text reaches the word model as bytes that claim to be UTF-8: the embedded word list, and
// words spelled from tiles or typed by scripts. These helpers decode it strictly (no overlong
// forms, no surrogates, nothing above U+10FFFF) and never read past the end of the text.
namespace tessaglobe::words::utf8 {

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

// Unicode White_Space: the characters that trimming removes from both ends of a line.
bool is_white_space(char32_t c);

// The full upper-case mapping of `c` when that mapping consists of the letters A to Z only
// ("a" → "A", "ß" → "SS", "ﬃ" → "FFI"); empty for every other character. A word that holds
// a character with any other upper-case form cannot be in the word list, so these are all
// the mappings a lookup needs (checked against every code point of Unicode 14).
std::string_view upper_case_letters(char32_t c);

}  // namespace tessaglobe::words::utf8
