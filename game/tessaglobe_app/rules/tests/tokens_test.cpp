/*
 * Unit tests for the token rules: each kind's name and group, the starting inventory, how
 * granting, spending and restoring move counts but never slots, the five-tile earning counter per
 * group, the seeded draw of the earned kind, and the glow pulse curve and when it is forgotten.
 * Each test builds its own values, so none depends on another running first.
 */
#include "game/tessaglobe_app/rules/tokens.h"

#include <gtest/gtest.h>

#include "zelkor/zelkor_base/random.h"

namespace tessaglobe::app {
namespace {

using namespace std::chrono_literals;

// Checks both ways a kind is shown: its display text and the group whose tiles earn it. Double and
// Triple Play share Endurance.
TEST(TokenVocabulary, NamesAndGroupsOfEveryKind) {
    struct Case {
        TokenKind kind;
        std::string_view name;
        TokenGroup group;
    };
    const Case cases[] = {
        {TokenKind::MagicSwap, "Magic Swap", TokenGroup::Tactical},
        {TokenKind::DoublePlay, "Double Play", TokenGroup::Endurance},
        {TokenKind::TriplePlay, "Triple Play", TokenGroup::Endurance},
        {TokenKind::Atm, "ATM", TokenGroup::Fortune},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_name(c.kind), c.name);
        EXPECT_EQ(group_of(c.kind), c.group);
    }
    EXPECT_EQ(group_name(TokenGroup::Tactical), "Tactical");
    EXPECT_EQ(group_name(TokenGroup::Endurance), "Endurance");
    EXPECT_EQ(group_name(TokenGroup::Fortune), "Fortune");
}

TEST(TokenInventory, StartsWithFourKindsInTheFirstFourSlots) {
    const auto inventory = TokenInventory::new_for_lock_down();
    EXPECT_EQ(inventory.count(TokenKind::MagicSwap), 2u);
    EXPECT_EQ(inventory.count(TokenKind::DoublePlay), 2u);
    EXPECT_EQ(inventory.count(TokenKind::TriplePlay), 1u);
    EXPECT_EQ(inventory.count(TokenKind::Atm), 1u);
    EXPECT_EQ(inventory.slots[0], TokenKind::MagicSwap);
    EXPECT_EQ(inventory.slots[1], TokenKind::DoublePlay);
    EXPECT_EQ(inventory.slots[2], TokenKind::TriplePlay);
    EXPECT_EQ(inventory.slots[3], TokenKind::Atm);
    // The remaining six slots start empty; the streamed index names the slot that fails.
    for (std::size_t i = 4; i < TOKEN_SLOT_COUNT; ++i) EXPECT_FALSE(inventory.slots[i]) << i;
}

TEST(TokenInventory, GrantKeepsOneSlotPerKindAndSpentSlotsKeepTheirKind) {
    auto inventory = TokenInventory::new_for_lock_down();
    // Snapshot of the slots. Every later grant, spend and restore must leave them equal to it,
    // because a kind keeps its slot for the whole game.
    const auto slots_before = inventory.slots;
    inventory.grant_token(TokenKind::Atm);
    EXPECT_EQ(inventory.count(TokenKind::Atm), 2u);
    EXPECT_EQ(inventory.slots, slots_before);

    inventory.spend_token(TokenKind::Atm);
    inventory.spend_token(TokenKind::Atm);
    // A third spend against a count of two stays at 0 rather than wrapping the unsigned count.
    inventory.spend_token(TokenKind::Atm);  // never below 0
    EXPECT_EQ(inventory.count(TokenKind::Atm), 0u);
    // ATM keeps slot 3 at count 0, so the grant below only raises the count.
    EXPECT_EQ(inventory.slots[3], TokenKind::Atm);
    inventory.grant_token(TokenKind::Atm);
    EXPECT_EQ(inventory.count(TokenKind::Atm), 1u);
    EXPECT_EQ(inventory.slots, slots_before);

    inventory.restore_token(TokenKind::MagicSwap);
    EXPECT_EQ(inventory.count(TokenKind::MagicSwap), 3u);
    EXPECT_EQ(inventory.slots, slots_before);
}

TEST(TokenInventory, GrantFillsTheFirstEmptySlotAndCountsEvenWhenAllAreTaken) {
    TokenInventory inventory;
    inventory.slots[0] = TokenKind::MagicSwap;
    inventory.grant_token(TokenKind::Atm);
    EXPECT_EQ(inventory.slots[1], TokenKind::Atm);

    TokenInventory full;
    // Every slot holds one kind, so a kind without a slot finds no empty one, yet its count still
    // becomes 1.
    full.slots.fill(TokenKind::MagicSwap);
    full.grant_token(TokenKind::TriplePlay);
    EXPECT_EQ(full.count(TokenKind::TriplePlay), 1u);
    for (const auto& slot : full.slots) EXPECT_EQ(slot, TokenKind::MagicSwap);
}

TEST(TokenBitTracker, EveryFifthTileOfAGroupEarnsAndCountersAreKeptApart) {
    TokenBitTracker tracker;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(tracker.accumulate(TokenGroup::Fortune));
    // A Tactical tile in between must not disturb Fortune's count of four.
    EXPECT_FALSE(tracker.accumulate(TokenGroup::Tactical));
    // The fifth Fortune tile, collected by a later word: earns, and the counter restarts.
    EXPECT_EQ(tracker.accumulate(TokenGroup::Fortune), TokenGroup::Fortune);
    EXPECT_EQ(tracker.progress[TokenGroup::Fortune], 0u);
    EXPECT_EQ(tracker.progress[TokenGroup::Tactical], 1u);

    int earned = 0;
    // Ten Endurance tiles counted from zero earn on the fifth and the tenth, so two tokens.
    for (int i = 0; i < 10; ++i) earned += tracker.accumulate(TokenGroup::Endurance) ? 1 : 0;
    EXPECT_EQ(earned, 2);
}

TEST(TokenEarning, KindFollowsTheGroupAndEnduranceIsDoublePlaySixTimesInTen) {
    // A fixed seed keeps the draws repeatable. Tactical and Fortune each map to one kind without
    // drawing.
    auto rng = zelkor::base::Random::from_seed(11);
    EXPECT_EQ(token_kind_for(TokenGroup::Tactical, rng), TokenKind::MagicSwap);
    EXPECT_EQ(token_kind_for(TokenGroup::Fortune, rng), TokenKind::Atm);
    int doubles = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const auto kind = token_kind_for(TokenGroup::Endurance, rng);
        ASSERT_TRUE(kind == TokenKind::DoublePlay || kind == TokenKind::TriplePlay);
        doubles += kind == TokenKind::DoublePlay ? 1 : 0;
    }
    // Over 20,000 draws the Double Play share has a standard deviation near 0.0035, so the 0.02
    // band is almost six of them.
    EXPECT_NEAR(static_cast<double>(doubles) / draws, 0.6, 0.02);
}

TEST(GlowAnimator, PulseHoldsThenFallsAndIsForgottenAfterHalfASecond) {
    GlowAnimator glow;
    const Instant start{};
    EXPECT_FLOAT_EQ(glow.multiplier(TokenGroup::Fortune, start), 1.0f);
    glow.trigger(TokenGroup::Fortune, start);
    struct Case {
        std::chrono::nanoseconds at;
        float multiplier;
    };
    // At 375 ms the falling half gives ((0.375 - 0.25) · -4 + 1) · 1.5 + 1 = 1.75. At 500 ms and
    // later the multiplier is back at 1.0.
    const Case cases[] = {
        {0ns, 2.5f}, {249ms, 2.5f}, {250ms, 2.5f}, {375ms, 1.75f}, {500ms, 1.0f}, {2s, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(glow.multiplier(TokenGroup::Fortune, start + c.at), c.multiplier, 1e-5f)
            << c.at.count();
    }
    EXPECT_FLOAT_EQ(glow.multiplier(TokenGroup::Tactical, start), 1.0f);

    // tick forgets a pulse at exactly 500 ms elapsed, but not one millisecond before.
    glow.tick(start + 499ms);
    EXPECT_TRUE(glow.pulses.contains(TokenGroup::Fortune));
    glow.tick(start + 500ms);
    EXPECT_FALSE(glow.pulses.contains(TokenGroup::Fortune));
}

TEST(GlowAnimator, TriggerDuringAPulseRestartsIt) {
    GlowAnimator glow;
    const Instant start{};
    glow.trigger(TokenGroup::Endurance, start);
    // The second trigger moves the start to 400 ms. At 600 ms only 200 ms have passed, so the
    // pulse is still in its flat 2.5 phase and survives the tick.
    glow.trigger(TokenGroup::Endurance, start + 400ms);
    EXPECT_FLOAT_EQ(glow.multiplier(TokenGroup::Endurance, start + 600ms), 2.5f);
    glow.tick(start + 600ms);
    EXPECT_TRUE(glow.pulses.contains(TokenGroup::Endurance));
}

}  // namespace
}  // namespace tessaglobe::app
