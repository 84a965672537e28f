#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "zelkor/zelkor_base/slot_map.h"

namespace zelkor::canvas {

// The name of one view in a view tree: a generational key into the tree's view store. The
// version is odd while the slot holds a view and moves on when the view goes, so an id kept
// after its view was destroyed never names the view that later takes the same slot.
struct ViewId {
    std::uint32_t index = 0;
    std::uint32_t version = 0;

    // The id that never names a view; deferred tree changes answer it instead of a new id.
    static constexpr ViewId null() { return base::null_slot_key<ViewId>(); }
    constexpr bool is_null() const { return index == std::numeric_limits<std::uint32_t>::max(); }

    friend bool operator==(const ViewId&, const ViewId&) = default;
};

// "ViewId(3v1)"; the null id prints as "ViewId(null)".
std::string debug(ViewId id);

}  // namespace zelkor::canvas

template <>
struct std::hash<zelkor::canvas::ViewId> {
    std::size_t operator()(const zelkor::canvas::ViewId& id) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{id.version} << 32) | id.index);
    }
};

// Log lines print ids in their debug form.
template <>
struct fmt::formatter<zelkor::canvas::ViewId> : fmt::formatter<std::string> {
    auto format(const zelkor::canvas::ViewId& id, format_context& ctx) const {
        return fmt::formatter<std::string>::format(zelkor::canvas::debug(id), ctx);
    }
};
