#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "zelkor/zelkor_base/utf8.h"

// Text reaches the word model as bytes that claim to be UTF-8: the embedded word list, and
// words spelled from tiles or typed by scripts. It is decoded strictly (zelkor/zelkor_base/utf8.h);
// these helpers add what the word model needs on top.
namespace tessaglobe::words::utf8 {

using zelkor::base::utf8::decode_at;
using zelkor::base::utf8::Decoded;
using zelkor::base::utf8::first_invalid;
using zelkor::base::utf8::REPLACEMENT;

// Unicode White_Space: the characters that trimming removes from both ends of a line.
bool is_white_space(char32_t c);

// The full upper-case mapping of `c` when that mapping consists of the letters A to Z only
// ("a" → "A", "ß" → "SS", "ﬃ" → "FFI"); empty for every other character. A word that holds
// a character with any other upper-case form cannot be in the word list, so these are all
// the mappings a lookup needs (checked against every code point of Unicode 14).
std::string_view upper_case_letters(char32_t c);

}  // namespace tessaglobe::words::utf8
