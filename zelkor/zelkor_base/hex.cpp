/*
 * Converts two bytes of hex text into one channel value, the high digit times 16 plus the low.
 */
#include "zelkor/zelkor_base/hex.h"

namespace zelkor::base {
namespace {

std::optional<unsigned> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

std::optional<unsigned> read_hex_pair(std::string_view pair) {
    // With a '+' the second byte alone is the value, so "+F" gives 15 and "+G" gives nothing.
    if (pair[0] == '+') return hex_digit(pair[1]);
    auto high = hex_digit(pair[0]);
    auto low = hex_digit(pair[1]);
    if (!high || !low) return std::nullopt;
    return *high * 16 + *low;
}

}  // namespace zelkor::base
