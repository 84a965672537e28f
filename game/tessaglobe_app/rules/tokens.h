#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

// The game's second currency. Tiles of a token group pay out when they lock; every fifth tile
// of one group earns a token, which waits in a ten-slot inventory until a number key spends it.
namespace tessaglobe::app {

enum class TokenKind : std::uint8_t { MagicSwap = 0, DoublePlay = 1, TriplePlay = 2, Atm = 3 };

enum class TokenGroup : std::uint8_t { Tactical = 0, Endurance = 1, Fortune = 2 };

// "Magic Swap", "Double Play", "Triple Play", "ATM": the text the log and messages show.
std::string_view display_name(TokenKind kind);

// The group whose tiles earn the kind (and whose glow the dock shows for it).
TokenGroup group_of(TokenKind kind);

// "Tactical", "Endurance", "Fortune".
std::string_view group_name(TokenGroup group);

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::size_t TOKEN_SLOT_COUNT = 10;

struct TokenInventory {
    // Tokens held per kind; a kind absent from the map holds none.
    std::map<TokenKind, std::uint32_t> counts;
    // The dock's slots: slot i is spent with number key i + 1, slot 9 with key 0. A kind holds
    // at most one slot and keeps it for the rest of the game, also once its count is 0, so the
    // player's muscle memory of which key spends what never changes mid-game.
    std::array<std::optional<TokenKind>, TOKEN_SLOT_COUNT> slots{};

    // The inventory every game starts with: two Magic Swaps, two Double Plays, one Triple Play
    // and one ATM in slots 0 to 3.
    static TokenInventory new_for_lock_down();

    std::uint32_t count(TokenKind kind) const;

    // A newly earned token: counts it and, when the kind has no slot yet, gives it the first
    // empty one (with all ten taken, the count still rises).
    void grant_token(TokenKind kind);

    // A token given back by undoing its use; the slots stay as they are.
    void restore_token(TokenKind kind);

    // A token used by a successful token command; never below 0, slots untouched.
    void spend_token(TokenKind kind);
};

// Tiles collected toward each group's next token.
struct TokenBitTracker {
    std::map<TokenGroup, std::uint32_t> progress;

    // Counts one collected tile of the group; answers the group when it completes a token
    // (every fifth tile), which also restarts the group's counter at 0.
    std::optional<TokenGroup> accumulate(TokenGroup group);
};

// Which token a completed group earns. Endurance gives Double Play with probability 0.6
// (one 64-bit draw below 0.6 · 2^64) and Triple Play otherwise; the other groups draw nothing.
template <typename Rng>
TokenKind token_kind_for(TokenGroup group, Rng& rng);

// The short glow that marks the group that just paid out.
struct GlowAnimator {
    std::map<TokenGroup, Instant> pulses;

    static constexpr float PULSE_SECONDS = 0.5f;

    // Starts or restarts the group's pulse.
    void trigger(TokenGroup group, Instant now = std::chrono::steady_clock::now());

    // 2.5 for the first quarter second of a pulse, then falling linearly to 1.0 at half a
    // second; 1.0 without a pulse.
    float multiplier(TokenGroup group, Instant now = std::chrono::steady_clock::now()) const;

    // Forgets every pulse that started half a second ago or earlier; once per frame.
    void tick(Instant now = std::chrono::steady_clock::now());
};

template <typename Rng>
TokenKind token_kind_for(TokenGroup group, Rng& rng) {
    switch (group) {
        case TokenGroup::Tactical:
            return TokenKind::MagicSwap;
        case TokenGroup::Fortune:
            return TokenKind::Atm;
        case TokenGroup::Endurance:
            break;
    }
    return rng.bernoulli(0.6) ? TokenKind::DoublePlay : TokenKind::TriplePlay;
}

}  // namespace tessaglobe::app
