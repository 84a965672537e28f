#pragma once

#include <optional>
#include <string_view>

namespace zelkor::base {

// Reads two bytes of hex colour text as one channel, the way a standard unsigned base-16 parse
// does: one leading '+' is accepted ("+F" is 15), a '-' or any byte that is not an ASCII hex
// digit is not. Both colour records read their hex text through it, so they agree on every
// pair. `pair` must hold two bytes.
std::optional<unsigned> read_hex_pair(std::string_view pair);

}  // namespace zelkor::base
