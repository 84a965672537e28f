#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zelkor::canvas::detail {

struct Utf8Char {
    char32_t value;
    std::size_t offset;  // byte offset in the text
    std::size_t length;  // bytes
};

// The character that starts at byte `at` (below text.size()). A malformed byte, an overlong
// lead byte (C0, C1) included, reads alone as U+FFFD, as it does for the shaper, so that
// offsets found here agree with the clusters it reports.
Utf8Char utf8_char_at(std::string_view text, std::size_t at);

// The characters of UTF-8 text; a malformed byte stands alone as U+FFFD so that nothing is
// ever split inside a well-formed sequence.
std::vector<Utf8Char> utf8_chars(std::string_view text);

}  // namespace zelkor::canvas::detail
