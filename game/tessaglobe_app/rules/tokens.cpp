/*
 * Implements the token vocabulary, the inventory's count and slot rules, the five-tile earning
 * counter and the glow pulse curve. All state lives in the structs' public maps and arrays.
 */
#include "game/tessaglobe_app/rules/tokens.h"

namespace tessaglobe::app {

std::string_view display_name(TokenKind kind) {
    switch (kind) {
        case TokenKind::MagicSwap:
            return "Magic Swap";
        case TokenKind::DoublePlay:
            return "Double Play";
        case TokenKind::TriplePlay:
            return "Triple Play";
        case TokenKind::Atm:
            return "ATM";
    }
    return "?";
}

TokenGroup group_of(TokenKind kind) {
    switch (kind) {
        case TokenKind::MagicSwap:
            return TokenGroup::Tactical;
        case TokenKind::DoublePlay:
        case TokenKind::TriplePlay:
            return TokenGroup::Endurance;
        case TokenKind::Atm:
            return TokenGroup::Fortune;
    }
    return TokenGroup::Tactical;
}

std::string_view group_name(TokenGroup group) {
    switch (group) {
        case TokenGroup::Tactical:
            return "Tactical";
        case TokenGroup::Endurance:
            return "Endurance";
        case TokenGroup::Fortune:
            return "Fortune";
    }
    return "?";
}

TokenInventory TokenInventory::new_for_lock_down() {
    TokenInventory inventory;
    inventory.counts = {{TokenKind::MagicSwap, 2},
                        {TokenKind::DoublePlay, 2},
                        {TokenKind::TriplePlay, 1},
                        {TokenKind::Atm, 1}};
    inventory.slots[0] = TokenKind::MagicSwap;
    inventory.slots[1] = TokenKind::DoublePlay;
    inventory.slots[2] = TokenKind::TriplePlay;
    inventory.slots[3] = TokenKind::Atm;
    return inventory;
}

std::uint32_t TokenInventory::count(TokenKind kind) const {
    auto it = counts.find(kind);
    // Uses find rather than operator[], so asking about a kind never adds it to the map.
    return it == counts.end() ? 0 : it->second;
}

void TokenInventory::grant_token(TokenKind kind) {
    counts[kind] += 1;
    // A kind that already has a slot, even at count 0, keeps it and returns here.
    for (const auto& slot : slots) {
        if (slot == kind) return;
    }
    for (auto& slot : slots) {
        if (!slot) {
            slot = kind;
            return;
        }
    }
}

void TokenInventory::restore_token(TokenKind kind) {
    counts[kind] += 1;
}

void TokenInventory::spend_token(TokenKind kind) {
    auto it = counts.find(kind);
    // A missing kind or a zero count is left as is, so the unsigned count never wraps.
    if (it != counts.end() && it->second > 0) --it->second;
}

std::optional<TokenGroup> TokenBitTracker::accumulate(TokenGroup group) {
    // A reference, so operator[] creates a 0 entry for a new group and the update below writes
    // straight back.
    std::uint32_t& counter = progress[group];
    const std::uint32_t next = counter + 1;
    // Example: a counter of 4 gives next 5, which resets to 0 and reports the group. Counters of 0
    // to 3 just advance.
    if (next >= 5) {
        counter = 0;
        return group;
    }
    counter = next;
    return std::nullopt;
}

void GlowAnimator::trigger(TokenGroup group, Instant now) {
    pulses[group] = now;
}

float GlowAnimator::multiplier(TokenGroup group, Instant now) const {
    auto it = pulses.find(group);
    if (it == pulses.end()) return 1.0f;
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(now - it->second);
    // Whole seconds and the nanosecond remainder are converted separately, so the float keeps
    // sub-second precision however long ago the pulse began.
    const float t = static_cast<float>(since.count() / 1'000'000'000) +
                    static_cast<float>(since.count() % 1'000'000'000) / 1e9f;
    if (t < 0.25f) return 2.5f;
    // Linear fall: 2.5 at 0.25 s, 1.75 at 0.375 s, approaching 1.0 as t nears 0.5.
    if (t < PULSE_SECONDS) return ((t - 0.25f) * -4.0f + 1.0f) * 1.5f + 1.0f;
    return 1.0f;
}

void GlowAnimator::tick(Instant now) {
    std::erase_if(pulses, [&](const auto& pulse) {
        // The same cutoff as multiplier. A pulse at exactly 500 ms is removed, matching the 1.0 it
        // already gives there.
        return now - pulse.second >= std::chrono::milliseconds(500);
    });
}

}  // namespace tessaglobe::app
