#include "zelkor/zelkor_canvas/text/utf8_chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkor::canvas::detail {
namespace {

struct Expected {
    char32_t value;
    std::size_t offset;
    std::size_t length;
};

// The shaper itemizes with utf8_char_at and HarfBuzz reports clusters by the same rules, so a
// malformed byte must stand alone: overlong lead bytes, stray continuation bytes, cut-off
// sequences and lead bytes past U+10FFFF.
TEST(Utf8Chars, WellFormedSequencesAndMalformedBytesOneByOne) {
    struct Case {
        std::string text;
        std::vector<Expected> chars;
    };
    const Case cases[] = {
        {"a\xC3\xA9", {{U'a', 0, 1}, {U'\u00E9', 1, 2}}},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", {{U'\u20AC', 0, 3}, {U'\U0001F600', 3, 4}}},
        {"\xC0\x80", {{0xFFFD, 0, 1}, {0xFFFD, 1, 1}}},
        {"\xC1\xBF", {{0xFFFD, 0, 1}, {0xFFFD, 1, 1}}},
        {"\x80z", {{0xFFFD, 0, 1}, {U'z', 1, 1}}},
        {"\xE2\x82", {{0xFFFD, 0, 1}, {0xFFFD, 1, 1}}},
        {"\xE2x", {{0xFFFD, 0, 1}, {U'x', 1, 1}}},
        {"\xF5\x80", {{0xFFFD, 0, 1}, {0xFFFD, 1, 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<Utf8Char> chars = utf8_chars(c.text);
        ASSERT_EQ(chars.size(), c.chars.size()) << c.text;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            EXPECT_EQ(chars[i].value, c.chars[i].value) << c.text << " #" << i;
            EXPECT_EQ(chars[i].offset, c.chars[i].offset) << c.text << " #" << i;
            EXPECT_EQ(chars[i].length, c.chars[i].length) << c.text << " #" << i;
            const Utf8Char one = utf8_char_at(c.text, c.chars[i].offset);
            EXPECT_EQ(one.value, c.chars[i].value) << c.text << " #" << i;
            EXPECT_EQ(one.length, c.chars[i].length) << c.text << " #" << i;
        }
    }
}

}  // namespace
}  // namespace zelkor::canvas::detail
