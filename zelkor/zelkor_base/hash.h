#pragma once

#include <cstddef>
#include <cstdint>

namespace zelkor::base {

// Folds one more value into a running hash. Cache keys built from several fields use it so
// that fields in a different order give a different hash.
inline void hash_mix(std::size_t& seed, std::uint64_t value) {
    seed ^= static_cast<std::size_t>(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace zelkor::base
