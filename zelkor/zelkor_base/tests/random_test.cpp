#include "zelkor/zelkor_base/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace zelkor::base {
namespace {

TEST(Random, SameSeedSameSequenceAndEntropySeedsDiffer) {
    auto a = Random::from_seed(42);
    auto b = Random::from_seed(42);
    auto c = Random::from_seed(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const std::uint64_t x = a.next_u64();
        EXPECT_EQ(x, b.next_u64());
        differs = differs || x != c.next_u64();
    }
    EXPECT_TRUE(differs);
    // The seeded sequence is the standard 64-bit Mersenne Twister's, which the C++ standard
    // pins down: its 10,000th value from the default seed is 9981545732273789042.
    auto standard = Random::from_seed(5489);
    for (int i = 0; i < 9'999; ++i) standard.next_u64();
    EXPECT_EQ(standard.next_u64(), 9981545732273789042ull);

    auto first = Random::from_entropy();
    auto second = Random::from_entropy();
    EXPECT_NE(first.next_u64(), second.next_u64());
}

TEST(Random, BelowStaysInRangeAndHitsEveryValueEvenly) {
    auto random = Random::from_seed(1);
    for (const std::uint64_t bound : {1ull, 2ull, 3ull, 85ull, 1ull << 63, ~0ull}) {
        for (int i = 0; i < 1'000; ++i) {
            ASSERT_LT(random.below(bound), bound) << bound;
        }
    }
    // A bound just above 2^63 is where folding a draw with a modulo would be most biased:
    // values below 2^64 mod bound would come up twice as often. Rejection keeps the lower
    // and upper halves of the range equally likely.
    const std::uint64_t bound = (1ull << 63) + (1ull << 62);
    int low = 0;
    constexpr int DRAWS = 100'000;
    for (int i = 0; i < DRAWS; ++i) {
        low += random.below(bound) < bound / 2 ? 1 : 0;
    }
    EXPECT_NEAR(low, DRAWS / 2, 1'000);

    std::array<int, 7> seen{};
    for (int i = 0; i < 70'000; ++i) ++seen[random.below(7)];
    for (const int count : seen) EXPECT_NEAR(count, 10'000, 500);
}

TEST(Random, BetweenIncludesBothEnds) {
    auto random = Random::from_seed(2);
    std::vector<int> seen(51, 0);
    for (int i = 0; i < 51'000; ++i) {
        const std::int64_t amount = random.between(25, 75);
        ASSERT_GE(amount, 25);
        ASSERT_LE(amount, 75);
        ++seen[static_cast<std::size_t>(amount - 25)];
    }
    EXPECT_GT(*std::min_element(seen.begin(), seen.end()), 800);
    EXPECT_EQ(random.between(-3, -3), -3);
    // The full 64-bit range has 2^64 values, one more than below() can take as a bound.
    const std::int64_t any = random.between(INT64_MIN, INT64_MAX);
    (void)any;
}

TEST(Random, BernoulliUsesOneDrawAgainstATwoToTheSixtyFourThreshold) {
    // 0.6 × 2^64 splits the 64-bit draws; the same draws decide the same way.
    auto random = Random::from_seed(3);
    auto mirror = Random::from_seed(3);
    int yes = 0;
    for (int i = 0; i < 100'000; ++i) {
        const bool decided = random.bernoulli(0.6);
        EXPECT_EQ(decided, mirror.next_u64() < 11068046444225730560ull);
        yes += decided ? 1 : 0;
    }
    EXPECT_NEAR(yes, 60'000, 800);
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(random.bernoulli(0.0));
        EXPECT_FALSE(random.bernoulli(-1.0));
        EXPECT_TRUE(random.bernoulli(1.0));
        EXPECT_TRUE(random.bernoulli(2.0));
    }
}

TEST(Random, WorksWithStandardAlgorithms) {
    auto random = Random::from_seed(4);
    std::vector<int> values(20);
    std::iota(values.begin(), values.end(), 0);
    std::shuffle(values.begin(), values.end(), random);
    EXPECT_TRUE(std::is_permutation(
        values.begin(), values.end(),
        std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}
            .begin()));
}

TEST(RandomDeathTest, EmptyRangesStop) {
    auto random = Random::from_seed(5);
    EXPECT_DEATH(random.below(0), "positive bound");
    EXPECT_DEATH(random.between(2, 1), "low <= high");
}

}  // namespace
}  // namespace zelkor::base
