#pragma once

#include <fmt/core.h>

#include <compare>
#include <cstdint>
#include <functional>
#include <string>

// Process-unique identities of signals and effects. Both are drawn from process-wide counters
// that start at 0, so a signal and an effect may carry the same number; the distinct types
// keep them apart.
namespace zelkor::reactive {

struct SignalId {
    std::uint64_t value = 0;
    friend bool operator==(SignalId, SignalId) = default;
    friend auto operator<=>(SignalId, SignalId) = default;
};

struct EffectId {
    std::uint64_t value = 0;
    friend bool operator==(EffectId, EffectId) = default;
    friend auto operator<=>(EffectId, EffectId) = default;
};

// Debug forms: "SignalId(7)", "EffectId(7)".
std::string debug(SignalId id);
std::string debug(EffectId id);

}  // namespace zelkor::reactive

template <>
struct std::hash<zelkor::reactive::SignalId> {
    std::size_t operator()(zelkor::reactive::SignalId id) const noexcept {
        return std::hash<std::uint64_t>{}(id.value);
    }
};

template <>
struct std::hash<zelkor::reactive::EffectId> {
    std::size_t operator()(zelkor::reactive::EffectId id) const noexcept {
        return std::hash<std::uint64_t>{}(id.value);
    }
};

// fmt prints the debug form, so "{}" of an id reads SignalId(7).
template <>
struct fmt::formatter<zelkor::reactive::SignalId> : fmt::formatter<std::string> {
    auto format(zelkor::reactive::SignalId id, fmt::format_context& ctx) const {
        return fmt::formatter<std::string>::format(zelkor::reactive::debug(id), ctx);
    }
};

template <>
struct fmt::formatter<zelkor::reactive::EffectId> : fmt::formatter<std::string> {
    auto format(zelkor::reactive::EffectId id, fmt::format_context& ctx) const {
        return fmt::formatter<std::string>::format(zelkor::reactive::debug(id), ctx);
    }
};
