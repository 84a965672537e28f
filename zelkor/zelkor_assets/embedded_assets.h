#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Everything under assets/ is compiled into the executable, so the program runs from any
// folder. Paths are relative to assets/ with forward slashes ("words/sowpods.txt").
namespace zelkor::assets {

using Bytes = std::span<const std::uint8_t>;

// The bytes of one embedded file, or none when no such file was embedded.
std::optional<Bytes> find(std::string_view path);

// The bytes of one embedded file; stops the program when it is missing, since a missing
// embedded file is a build fault, not an input error.
Bytes require(std::string_view path);

inline std::string_view as_text(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Every embedded path that starts with the prefix, sorted.
std::vector<std::string_view> list(std::string_view prefix);

namespace detail {
struct AssetEntry {
    const char* path;
    const unsigned char* begin;
    const unsigned char* end;
};
extern const AssetEntry ASSET_TABLE[];
}  // namespace detail

}  // namespace zelkor::assets
