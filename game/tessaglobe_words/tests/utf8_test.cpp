/*
 * Tests the UTF-8 helpers. decode_at is checked on well-formed sequences and on malformed ones,
 * including how many bytes one rejected sequence stands for. The tests also cover the offsets
 * first_invalid reports, the Unicode White_Space set, and upper_case_letters. That last helper
 * gives a character's upper case only when it is spelled wholly in A to Z, and an empty string
 * otherwise.
 */
#include "game/tessaglobe_words/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaglobe::words::utf8 {
namespace {

TEST(Utf8, DecodesWellFormedSequences) {
    struct Case {
        std::string bytes;
        char32_t code_point;
        int length;
    };
    // Each case sits at a length boundary: the lowest and highest code point of each encoded
    // length, either side of the surrogate block (D7FF, E000) and the top at U+10FFFF.
    const Case cases[] = {
        {"A", U'A', 1},
        {std::string(1, '\0'), 0, 1},
        {"\x7F", 0x7F, 1},
        {"\xC2\x80", 0x80, 2},
        {"\xC3\x9F", U'ß', 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xED\x9F\xBF", 0xD7FF, 3},
        {"\xEE\x80\x80", 0xE000, 3},
        {"\xEF\xAC\x83", 0xFB03, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    };
    for (const auto& c : cases) {
        const Decoded d = decode_at(c.bytes, 0);
        EXPECT_TRUE(d.valid) << std::hex << static_cast<std::uint32_t>(c.code_point);
        EXPECT_EQ(d.code_point, c.code_point);
        EXPECT_EQ(d.length, c.length);
    }
}

TEST(Utf8, RejectsMalformedSequencesWithoutReadingPastTheEnd) {
    struct Case {
        const char* what;
        std::string bytes;
        int length;  // bytes one replacement character stands for
    };
    // A bad lead, or a second byte that makes the sequence overlong, a surrogate or above
    // U+10FFFF, stands for one byte. A truncated or interrupted sequence stands for its
    // well-formed prefix. For example, F0 9F then C3 gives 2, so decoding resumes at C3 and reads
    // ß.
    const Case cases[] = {
        {"stray continuation", "\x80", 1},
        {"overlong two-byte", "\xC0\x80", 1},
        {"overlong two-byte C1", "\xC1\xBF", 1},
        {"overlong three-byte", "\xE0\x80\x80", 1},
        {"overlong four-byte", "\xF0\x80\x80\x80", 1},
        {"surrogate", "\xED\xA0\x80", 1},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 1},
        {"F5 lead", "\xF5\x80\x80\x80", 1},
        {"FF", "\xFF", 1},
        {"truncated two-byte", "\xC3", 1},
        {"truncated three-byte", "\xE2\x82", 2},
        {"truncated four-byte", "\xF0\x9F\x98", 3},
        {"broken by ASCII", "\xE2\x82Z", 2},
        {"broken by a new lead", "\xF0\x9F\xC3\x9F", 2},
    };
    for (const auto& c : cases) {
        // Copy into an exactly sized buffer so the sanitizer sees any read past the end.
        const auto buffer = std::make_unique<char[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), buffer.get());
        // Decoded from offset 0 of the exactly sized copy, not of the std::string, which would
        // have a terminator after it.
        const Decoded d = decode_at(std::string_view(buffer.get(), c.bytes.size()), 0);
        EXPECT_FALSE(d.valid) << c.what;
        EXPECT_EQ(d.code_point, REPLACEMENT) << c.what;
        EXPECT_EQ(d.length, c.length) << c.what;
    }
}

TEST(Utf8, FirstInvalidGivesTheOffsetOfTheFirstBadByte) {
    EXPECT_EQ(first_invalid(""), std::nullopt);
    EXPECT_EQ(first_invalid("plain ASCII text that is longer than eight bytes\r\n"), std::nullopt);
    EXPECT_EQ(first_invalid("gro\xC3\x9F und \xEF\xAC\x81ne \xF0\x9F\x98\x80"), std::nullopt);
    EXPECT_EQ(first_invalid("\xFF"), 0u);
    // Sixteen ASCII bytes occupy offsets 0 to 15, so the stray continuation is at 16.
    EXPECT_EQ(first_invalid("ABCDEFGHIJKLMNOP\x80"), 16u);
    // ABC is at 0–2 and ß at 3–4, so the lone C3 lead that follows is reported at 5.
    EXPECT_EQ(first_invalid("ABC\xC3\x9F\xC3"), 5u);
    // The encoded surrogate is reported at its lead byte, 7, not at a later byte.
    EXPECT_EQ(first_invalid("ABCDEFG\xED\xA0\x80XYZ"), 7u);
}

TEST(Utf8, WhiteSpaceIsTheUnicodeWhiteSpaceProperty) {
    // Covers the controls 09–0D, NEL (85), no-break space (A0), the ends and middle of the
    // 2000–200A run, the line and paragraph separators, and the ideographic space.
    for (const char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005,
                             0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
        EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<std::uint32_t>(c);
    }
    // Separators that are not white space, and the zero-width space.
    for (const char32_t c : {0x00, 0x1C, 0x1F, 0x41, 0x180E, 0x200B, 0x2060, 0xFEFF}) {
        EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<std::uint32_t>(c);
    }
}

TEST(Utf8, UpperCaseLettersCoverEveryMappingOntoAToZ) {
    struct Case {
        char32_t c;
        const char* upper;
    };
    // Expansions count: ß gives SS and the FB03 ligature gives FFI. ẞ, İ and the Kelvin sign keep
    // themselves when upper-cased, and fullwidth q becomes fullwidth Q, so each gives an empty
    // string.
    const Case cases[] = {
        {U'a', "A"},
        {U'z', "Z"},
        {U'Q', "Q"},
        {U'ß', "SS"},
        {U'ı', "I"},
        {U'ſ', "S"},
        {U'\uFB00', "FF"},
        {U'\uFB01', "FI"},
        {U'\uFB02', "FL"},
        {U'\uFB03', "FFI"},
        {U'\uFB04', "FFL"},
        {U'\uFB05', "ST"},
        {U'\uFB06', "ST"},
        // Characters whose upper case is something other than A to Z.
        {U'é', ""},
        {U'ẞ', ""},
        {U'İ', ""},
        {U'\u212A', ""},  // Kelvin
        {U'ｑ', ""},
        {U'1', ""},
        {U' ', ""},
        {U'@', ""},
        {U'[', ""},
        {U'`', ""},
        {U'{', ""},
        {0, ""},
    };
    for (const auto& c : cases) {
        // The code point is printed in hex so a failing case can be found in the table.
        EXPECT_EQ(upper_case_letters(c.c), c.upper) << std::hex << static_cast<std::uint32_t>(c.c);
    }
}

}  // namespace
}  // namespace tessaglobe::words::utf8
