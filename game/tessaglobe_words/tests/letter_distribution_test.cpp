/*
 * Tests the English letter table. It checks the letter order and the weights that sum to 85, and
 * point values where only ASCII a to z fold onto A to Z. It also checks word scores, the mapping
 * of a draw onto running sums of weights, whether many random draws follow the weights and repeat
 * under one seed, and the stop on a table with total weight 0.
 */
#include "game/tessaglobe_words/letter_distribution.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tessaglobe::words {
namespace {

TEST(LetterDistribution, EnglishTableIsInLetterOrderAndWeighs85) {
    const LetterDistribution table = LetterDistribution::english();
    EXPECT_EQ(table.total_weight, 85u);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 26; ++i) {
        EXPECT_EQ(table.weights[i].first, U'A' + i);
        EXPECT_EQ(table.values[i].first, U'A' + i);
        sum += table.weights[i].second;
    }
    EXPECT_EQ(sum, 85u);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Expected weights from A to Z; added up they give 85, the stored total_weight.
    const std::array<std::uint32_t, 26> weights = {6, 2, 2, 4, 8, 2, 3, 2, 6, 1, 1, 4, 2,
                                                   6, 5, 2, 1, 6, 4, 6, 4, 2, 2, 1, 2, 1};
    const std::array<std::uint32_t, 26> values = {1, 3, 3, 2,  1, 4, 2, 4, 1, 8, 5, 1, 3,
                                                  1, 1, 3, 10, 1, 1, 1, 1, 4, 4, 8, 4, 10};
    for (std::size_t i = 0; i < 26; ++i) {
        EXPECT_EQ(table.weights[i].second, weights[i]) << letters[i];
        // Looked up through letter_value rather than values[i], so the lookup by letter is tested
        // along with the table.
        EXPECT_EQ(table.letter_value(static_cast<char32_t>(letters[i])), values[i]) << letters[i];
    }
}

TEST(LetterDistribution, LetterValues) {
    const LetterDistribution table = LetterDistribution::english();
    struct Case {
        char32_t letter;
        std::uint32_t value;
    };
    // @ [ ` and { sit just outside A–Z and a–z, and é, É and ß are not ASCII letters, so each is
    // worth 0.
    const Case cases[] = {
        {U'Q', 10}, {U'q', 10}, {U'Z', 10}, {U'z', 10}, {U'E', 1}, {U'e', 1},     {U'S', 1},
        {U'J', 8},  {U'k', 5},  {U'é', 0},  {U'É', 0},  {U'1', 0}, {U' ', 0},     {U'@', 0},
        {U'[', 0},  {U'`', 0},  {U'{', 0},  {0, 0},     {U'ß', 0}, {0x10FFFF, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.letter_value(c.letter), c.value) << static_cast<std::uint32_t>(c.letter);
    }
}

TEST(LetterDistribution, WordScores) {
    const LetterDistribution table = LetterDistribution::english();
    struct Case {
        std::string word;
        std::uint32_t score;
    };
    // QUIZ is 10+1+1+10 = 22. In "Q-Z 1" the hyphen, space and digit add nothing, leaving 10+10 =
    // 20. BOOKKEEPER is 3+1+1+5+5+1+1+3+1+1 = 22.
    const Case cases[] = {
        {"QUIZ", 22},
        {"quiz", 22},
        {"", 0},
        {"JAZZ", 29},
        {"OXYPHENBUTAZONE", 41},
        {"BOOKKEEPER", 22},
        {"Q-Z 1", 20},
        {"caf\xC3\xA9", 8},  // é is worth nothing
        {std::string("Q\0Z", 3), 20},
        {"Q\xFF\xC3Z", 20},  // bytes that are not UTF-8 are worth nothing either
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.word_score(c.word), c.score) << c.word;
    }
}

TEST(LetterDistribution, DrawsMapOntoRunningSumsOfWeights) {
    const LetterDistribution table = LetterDistribution::english();
    struct Case {
        std::uint32_t r;
        char32_t letter;
    };
    // Running sums: A (6) covers 0–5, B (2) 6–7, C (2) 8–9, D (4) 10–13 and E (8) 14–21, so 22 is
    // the first F. Y (2) covers 82–83, and Z alone covers 84.
    const Case cases[] = {
        {0, U'A'},
        {5, U'A'},
        {6, U'B'},
        {7, U'B'},
        {8, U'C'},
        {14, U'E'},
        {21, U'E'},
        {22, U'F'},
        {83, U'Y'},
        {84, U'Z'},
        // Only a table whose stored total exceeds its weights can ask past the end.
        {85, U'Z'},
        {1000, U'Z'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.letter_for_draw(c.r), c.letter) << c.r;
    }
}

TEST(LetterDistribution, RandomLettersFollowTheWeights) {
    const LetterDistribution table = LetterDistribution::english();
    auto generator = zelkor::base::Random::from_seed(20261214);
    // 850,000 is 85 × 10,000, so each letter is expected a whole number of times.
    constexpr int DRAWS = 850'000;
    std::array<int, 26> seen{};
    for (int i = 0; i < DRAWS; ++i) {
        const char32_t letter = table.random_letter(generator);
        // ASSERT rather than EXPECT: a letter outside A to Z would index seen out of bounds on the
        // next line.
        ASSERT_GE(letter, U'A');
        ASSERT_LE(letter, U'Z');
        ++seen[letter - U'A'];
    }
    // Expected count: weight × 10,000. Five standard deviations of a binomial at most
    // 8/85 is under 1,500 draws, so this bound fails only on a real bias.
    for (std::size_t i = 0; i < 26; ++i) {
        const double expected = table.weights[i].second * 10'000.0;
        // For E, p = 8/85 and n = 850,000, so the variance is n·p·(1−p) ≈ 72,470 and the standard
        // deviation is about 269. Five of them come to about 1,346, inside the 1,500 allowed.
        EXPECT_NEAR(seen[i], expected, 1'500.0) << static_cast<char>('A' + i);
    }
    // The same seed deals the same letters.
    auto again = zelkor::base::Random::from_seed(7);
    // Two generators from one seed, drawn in lockstep; their letters must match draw by draw.
    auto other = zelkor::base::Random::from_seed(7);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(table.random_letter(again), table.random_letter(other));
    }
}

TEST(LetterDistributionDeathTest, EmptyTableCannotDraw) {
    // Default construction leaves total_weight at 0 with zeroed entries, so there is nothing to
    // draw.
    const LetterDistribution empty;
    auto generator = zelkor::base::Random::from_seed(1);
    EXPECT_DEATH(empty.random_letter(generator), "positive total weight");
}

}  // namespace
}  // namespace tessaglobe::words
