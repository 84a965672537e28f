/*
 * Two character tests for the word model: Unicode White_Space membership for trimming, and
 * upper-casing limited to characters whose full upper-case form is made only of A to Z.
 */
#include "game/tessaglobe_words/utf8.h"

namespace tessaglobe::words::utf8 {

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            // U+2000 to U+200A are a run of fixed-width spaces; every other listed code point is
            // matched singly above.
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view upper_case_letters(char32_t c) {
    static constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (c >= U'A' && c <= U'Z') {
        // U'C' - U'A' = 2 picks the one-letter view "C"; all returned views come from literals
        // with static storage, so they outlive the call.
        return LETTERS.substr(c - U'A', 1);
    }
    if (c >= U'a' && c <= U'z') {
        return LETTERS.substr(c - U'a', 1);
    }
    switch (c) {
        case U'\u00DF':
            return "SS";  // ß sharp s
        case U'\u0131':
            return "I";  // ı dotless i
        case U'\u017F':
            return "S";  // ſ long s
        case U'\uFB00':
            return "FF";  // ﬀ
        case U'\uFB01':
            return "FI";  // ﬁ
        case U'\uFB02':
            return "FL";  // ﬂ
        case U'\uFB03':
            return "FFI";  // ﬃ
        case U'\uFB04':
            return "FFL";  // ﬄ
        case U'\uFB05':
            return "ST";  // ﬅ long s t
        case U'\uFB06':
            return "ST";  // ﬆ
        default:
            return {};
    }
}

}  // namespace tessaglobe::words::utf8
