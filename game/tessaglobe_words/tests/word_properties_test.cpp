/*
 * Checks property detection and scoring against the English letter values, using hand-worked words
 * whose base scores, bonuses, multipliers and totals are written out case by case. Detection goes
 * through a LetterValue callable, so spies can record which characters reach it and in what order.
 * Scoring is checked apart from detection, since compute_score accepts any property list and award
 * counts.
 */
#include "game/tessaglobe_words/word_properties.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/tessaglobe_words/letter_distribution.h"

namespace tessaglobe::words {
namespace {

using enum WordProperty;

// The init-capture keeps its own copy of the English distribution inside the closure, so the
// returned callable stays usable after this function returns.
LetterValue english_values() {
    return [table = LetterDistribution::english()](char32_t c) { return table.letter_value(c); };
}

// Each property's numeric value must be its index in ALL_WORD_PROPERTIES, and its name and base
// bonus must line up with that index.
TEST(WordProperty, NamesAndBaseBonusesInValueOrder) {
    const char* names[] = {"HighValue",   "LongWord",     "DoubleUp", "RareDouble",
                           "TripleVowel", "DoubleDouble", "AllVowel"};
    const std::uint32_t bonuses[] = {3, 4, 3, 6, 8, 10, 15};
    for (std::size_t i = 0; i < ALL_WORD_PROPERTIES.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(ALL_WORD_PROPERTIES[i]), i);
        EXPECT_EQ(name(ALL_WORD_PROPERTIES[i]), names[i]);
        EXPECT_EQ(base_bonus(ALL_WORD_PROPERTIES[i]), bonuses[i]);
    }
    static_assert(sizeof(WordProperty) == 1);
}

TEST(WordProperties, ScoredWords) {
    struct Case {
        std::string word;
        std::vector<WordProperty> properties;
        std::uint32_t base;
        std::uint32_t bonus_total;
        double length_multiplier;
        std::uint32_t total;
        const char* summary;
    };
    // Each total is floor((base + bonus_total) × length_multiplier). For example, BOOKKEEPER gives
    // (22 + 23) × 2.75 = 123.75, stored as 123, and EEEE gives (4 + 26) × 1.25 = 37.5, stored as
    // 37.
    const Case cases[] = {
        {"QUIZ", {HighValue}, 22, 3, 1.25, 31, "QUIZ — 31pts"},
        {"quiz", {HighValue}, 22, 3, 1.25, 31, "QUIZ — 31pts"},
        {"EAU", {TripleVowel, AllVowel}, 3, 23, 1.0, 26, "EAU — 26pts"},
        {"JAZZ", {HighValue, DoubleUp, RareDouble}, 29, 12, 1.25, 51, "JAZZ — 51pts"},
        {"BOOKKEEPER",
         {LongWord, DoubleUp, RareDouble, DoubleDouble},
         22,
         23,
         2.75,
         123,
         "BOOKKEEPER — 123pts"},
        // DoubleDouble is listed before TripleVowel; OO and EE are worth 1, so not rare.
        {"COOEEING",
         {LongWord, DoubleUp, DoubleDouble, TripleVowel},
         11,
         25,
         2.25,
         81,
         "COOEEING — 81pts"},
        {"ZZZ", {HighValue, DoubleUp, RareDouble}, 30, 12, 1.0, 42, "ZZZ — 42pts"},
        {"OXYPHENBUTAZONE", {HighValue, LongWord}, 41, 7, 5.25, 252, "OXYPHENBUTAZONE — 252pts"},
        {"A", {AllVowel}, 1, 15, 1.0, 16, "A — 16pts"},
        {"AA", {DoubleUp, AllVowel}, 2, 18, 1.0, 20, "AA — 20pts"},
        {"", {}, 0, 0, 1.0, 0, " — 0pts"},
        // Four equal letters make two pairs of one letter: no DoubleDouble.
        {"EEEE", {DoubleUp, TripleVowel, AllVowel}, 4, 26, 1.25, 37, "EEEE — 37pts"},
        // Y is no vowel; a vowel run broken by a consonant starts again.
        {"YAY", {}, 9, 0, 1.0, 9, "YAY — 9pts"},
        {"AEBIOU", {TripleVowel}, 8, 8, 1.75, 28, "AEBIOU — 28pts"},
        {"MUMMY", {DoubleUp, RareDouble}, 14, 9, 1.5, 34, "MUMMY — 34pts"},
    };
    const auto values = english_values();
    const LetterDistribution table = LetterDistribution::english();
    for (const auto& c : cases) {
        EXPECT_EQ(table.word_score(c.word), c.base) << c.word;
        const std::vector<WordProperty> found = detect_properties(c.word, values);
        EXPECT_EQ(found, c.properties) << c.word;
        // Empty counts give every hit a repeat multiplier of 1.0, so bonus_total is just the sum
        // of base bonuses, e.g. JAZZ: 3 + 3 + 6 = 12.
        const ScoreBreakdown b = compute_score(c.word, c.base, found, {});
        EXPECT_EQ(b.hits.size(), found.size()) << c.word;
        EXPECT_EQ(b.base_score, c.base) << c.word;
        EXPECT_EQ(b.bonus_total, c.bonus_total) << c.word;
        EXPECT_DOUBLE_EQ(b.length_multiplier, c.length_multiplier) << c.word;
        EXPECT_EQ(b.total, c.total) << c.word;
        EXPECT_EQ(b.toast_summary(), c.summary) << c.word;
    }
}

TEST(WordProperties, OnlyUpperCaseCharactersReachTheValueFunction) {
    std::vector<char32_t> asked;
    const LetterValue spy = [&](char32_t c) {
        asked.push_back(c);
        return 1u;
    };
    // "aBbé" upper-cases to A, B, B, é: the é is not ASCII and passes unchanged, and the vowel
    // checks never call the value function.
    detect_properties("aBbé", spy);
    // Every character for HighValue (none is worth more than 7), then the BB pair.
    EXPECT_EQ(asked, (std::vector<char32_t>{U'A', U'B', U'B', U'é', U'B'}));

    // HighValue stops asking at the first letter worth more than 7.
    asked.clear();
    const LetterValue high_first = [&](char32_t c) {
        asked.push_back(c);
        return c == U'Q' ? 10u : 1u;
    };
    // With Q worth 10 the first letter settles HighValue, and QAT has no pair, so the value
    // function is asked nothing more.
    EXPECT_EQ(detect_properties("QAT", high_first), std::vector<WordProperty>{HighValue});
    EXPECT_EQ(asked, std::vector<char32_t>{U'Q'});
}

TEST(WordProperties, CharactersAreCountedNotBytes) {
    // ééééééé: seven characters (fourteen bytes), worth 0, no vowels of the list.
    std::string seven;
    for (int i = 0; i < 7; ++i) seven += "\xC3\xA9";
    // Seven characters reach the LongWord threshold, and the seven é form three non-overlapping
    // pairs of one letter worth 0: DoubleUp only, neither RareDouble nor DoubleDouble.
    EXPECT_EQ(detect_properties(seven, english_values()),
              (std::vector<WordProperty>{LongWord, DoubleUp}));
    // Malformed bytes become one replacement character each, never a letter.
    EXPECT_EQ(detect_properties("\xFF", english_values()), std::vector<WordProperty>{});
    // The embedded NUL is a character of its own that splits the two A's, so there is no pair and
    // the word is not all vowels.
    EXPECT_EQ(detect_properties(std::string("A\0A", 3), english_values()),
              std::vector<WordProperty>{});
}

TEST(ScoreBreakdown, RepeatMultipliersGrowWithEarlierAwardsUpToThree) {
    struct Case {
        std::uint32_t times_seen;
        double multiplier;
        std::uint32_t quiz_bonus;
        std::uint32_t quiz_total;
    };
    // With one earlier award, HighValue's 3 becomes 3 × 1.5 = 4.5, floored to 4, and QUIZ totals
    // (22 + 4) × 1.25 = 32.5, stored as 32. From four awards on, the multiplier stays at 3.0.
    const Case cases[] = {
        {0, 1.0, 3, 31},
        {1, 1.5, 4, 32},
        {2, 2.0, 6, 35},
        {3, 2.5, 7, 36},
        {4, 3.0, 9, 38},
        {5, 3.0, 9, 38},
        {std::numeric_limits<std::uint32_t>::max(), 3.0, 9, 38},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(repeat_multiplier(c.times_seen), c.multiplier) << c.times_seen;
        // The AllVowel count shows that counts for properties absent from the list have no effect.
        const PropertyCounts counts = {{HighValue, c.times_seen}, {AllVowel, 9}};
        const std::vector<WordProperty> properties = {HighValue};
        const ScoreBreakdown b = compute_score("QUIZ", 22, properties, counts);
        ASSERT_EQ(b.hits.size(), 1u);
        const PropertyHit expected{HighValue, c.times_seen, c.multiplier, 3, c.quiz_bonus};
        EXPECT_EQ(b.hits[0], expected) << c.times_seen;
        EXPECT_EQ(b.total, c.quiz_total) << c.times_seen;
    }
}

TEST(ScoreBreakdown, LengthMultipliers) {
    struct Case {
        std::size_t length;
        double multiplier;
    };
    // Up to three the multiplier is 1.0. It then rises by 0.25 per extra unit until 10 (2.75) and
    // by 0.5 per unit after that, so 15 gives 2.75 + 5 × 0.5 = 5.25.
    const Case cases[] = {
        {0, 1.0},   {1, 1.0},   {3, 1.0},   {4, 1.25},  {5, 1.5},   {7, 2.0},
        {10, 2.75}, {11, 3.25}, {12, 3.75}, {15, 5.25}, {20, 7.75},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(length_multiplier(c.length), c.multiplier) << c.length;
    }
    // The length is counted in bytes: ß is two.
    EXPECT_DOUBLE_EQ(compute_score("gro\xC3\x9F", 5, {}, {}).length_multiplier, 1.5);
}

TEST(ScoreBreakdown, HitsFollowTheGivenOrderAndRepeats) {
    const std::vector<WordProperty> properties = {AllVowel, HighValue, AllVowel};
    const PropertyCounts counts = {{AllVowel, 1}};
    // compute_score does no detection of its own: HighValue is scored for AEIOU though no letter
    // is high-valued, and the repeated AllVowel earns its bonus twice.
    const ScoreBreakdown b = compute_score("aeiou", 5, properties, counts);
    EXPECT_EQ(b.word, "AEIOU");
    ASSERT_EQ(b.hits.size(), 3u);
    // 15 × 1.5 = 22.5, floored to 22; the bonuses add to 22 + 3 + 22 = 47.
    EXPECT_EQ(b.hits[0], (PropertyHit{AllVowel, 1, 1.5, 15, 22}));
    EXPECT_EQ(b.hits[1], (PropertyHit{HighValue, 0, 1.0, 3, 3}));
    EXPECT_EQ(b.hits[2], (PropertyHit{AllVowel, 1, 1.5, 15, 22}));
    EXPECT_EQ(b.bonus_total, 47u);
    EXPECT_EQ(b.total, 78u);  // ⌊52 × 1.5⌋
    // Only ASCII letters are upper-cased in the breakdown's word.
    EXPECT_EQ(compute_score("stra\xC3\x9F"
                            "e",
                            0, {}, {})
                  .word,
              "STRA\xC3\x9F"
              "E");
}

TEST(ScoreBreakdown, TotalsSaturateInsteadOfWrapping) {
    const std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    const std::vector<WordProperty> properties = {AllVowel};
    // (max + 15) × 5.25 lies far above the 32-bit range, so the total is clamped to max rather
    // than wrapping.
    const ScoreBreakdown b = compute_score("OXYPHENBUTAZONE", max, properties, {});
    EXPECT_EQ(b.bonus_total, 15u);
    EXPECT_EQ(b.total, max);
    EXPECT_EQ(compute_score("A", max - 15, properties, {}).total, max);
}

}  // namespace
}  // namespace tessaglobe::words
