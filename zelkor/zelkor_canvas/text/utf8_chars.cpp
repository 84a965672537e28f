#include "zelkor/zelkor_canvas/text/utf8_chars.h"

namespace zelkor::canvas::detail {

std::vector<Utf8Char> utf8_chars(std::string_view text) {
    std::vector<Utf8Char> chars;
    chars.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        unsigned char first = byte(at);
        std::size_t length = first < 0x80   ? 1
                             : first < 0xC2 ? 0
                             : first < 0xE0 ? 2
                             : first < 0xF0 ? 3
                             : first < 0xF5 ? 4
                                            : 0;
        char32_t value = 0xFFFD;
        bool ok = length > 0 && at + length <= text.size();
        if (ok) {
            value = length == 1 ? first : first & (0x7F >> length);
            for (std::size_t i = 1; i < length && ok; ++i) {
                ok = (byte(at + i) & 0xC0) == 0x80;
                value = (value << 6) | (byte(at + i) & 0x3F);
            }
        }
        if (!ok) {
            chars.push_back({0xFFFD, at, 1});
            ++at;
            continue;
        }
        chars.push_back({value, at, length});
        at += length;
    }
    return chars;
}

}  // namespace zelkor::canvas::detail
