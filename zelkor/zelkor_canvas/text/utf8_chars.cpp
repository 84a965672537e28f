/*
 * Splits UTF-8 into characters with their byte offsets; utf8_chars walks the text by calling
 * utf8_char_at repeatedly, and each step moves at least one byte.
 */
#include "zelkor/zelkor_canvas/text/utf8_chars.h"

namespace zelkor::canvas::detail {

Utf8Char utf8_char_at(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(at);
    std::size_t length = first < 0x80   ? 1
                         : first < 0xC2 ? 0
                         : first < 0xE0 ? 2
                         : first < 0xF0 ? 3
                         : first < 0xF5 ? 4
                                        : 0;
    // A sequence cut off by the end of the text also reads as a one-byte U+FFFD.
    if (length == 0 || at + length > text.size()) return {0xFFFD, at, 1};
    // The lead byte keeps 7 - length payload bits; for example, C3 A9 gives 0x03 << 6 | 0x29 =
    // 0xE9.
    char32_t value = length == 1 ? first : first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, at, 1};
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    return {value, at, length};
}

std::vector<Utf8Char> utf8_chars(std::string_view text) {
    std::vector<Utf8Char> chars;
    chars.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); at += chars.back().length) {
        chars.push_back(utf8_char_at(text, at));
    }
    return chars;
}

}  // namespace zelkor::canvas::detail
