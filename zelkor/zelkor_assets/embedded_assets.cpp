#include "zelkor/zelkor_assets/embedded_assets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelkor::assets {

std::optional<Bytes> find(std::string_view path) {
    for (const auto* e = detail::ASSET_TABLE; e->path != nullptr; ++e) {
        if (path == e->path) {
            return Bytes(e->begin, static_cast<std::size_t>(e->end - e->begin));
        }
    }
    return std::nullopt;
}

Bytes require(std::string_view path) {
    if (auto bytes = find(path)) {
        return *bytes;
    }
    // Logging lives above this module; a missing embedded file cannot be recovered from.
    std::fprintf(stderr, "embedded asset missing: %s\n", std::string(path).c_str());
    std::abort();
}

std::vector<std::string_view> list(std::string_view prefix) {
    std::vector<std::string_view> out;
    for (const auto* e = detail::ASSET_TABLE; e->path != nullptr; ++e) {
        std::string_view p = e->path;
        if (p.starts_with(prefix)) {
            out.push_back(p);
        }
    }
    return out;  // the table is generated sorted
}

}  // namespace zelkor::assets
