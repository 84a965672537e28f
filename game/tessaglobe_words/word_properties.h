#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The seven bonuses a played word can earn and the breakdown of its score. Nothing here keeps
// state: how often each property was awarded before belongs to the game.
namespace tessaglobe::words {

// The values are stable: the game log's property columns and the game's counts use them.
enum class WordProperty : std::uint8_t {
    HighValue = 0,     // some letter is worth more than 7 points
    LongWord = 1,      // at least 7 letters
    DoubleUp = 2,      // a doubled letter
    RareDouble = 3,    // a doubled letter worth 3 points or more
    TripleVowel = 4,   // three vowels in a row
    DoubleDouble = 5,  // two different letters doubled
    AllVowel = 6,      // every letter a vowel
};

// Every property in value order (the order of the game log's columns).
inline constexpr std::array<WordProperty, 7> ALL_WORD_PROPERTIES = {
    WordProperty::HighValue,  WordProperty::LongWord,    WordProperty::DoubleUp,
    WordProperty::RareDouble, WordProperty::TripleVowel, WordProperty::DoubleDouble,
    WordProperty::AllVowel,
};

// The display name, the same as the enumerator's ("HighValue", "DoubleDouble").
std::string_view name(WordProperty property);

// The bonus before the repeat multiplier: 3, 4, 3, 6, 8, 10 and 15 in value order.
std::uint32_t base_bonus(WordProperty property);

// How often each property has been awarded so far in a game; a missing key counts 0.
using PropertyCounts = std::unordered_map<WordProperty, std::uint32_t>;

// The point value of an (upper-case) letter, such as LetterDistribution::letter_value.
using LetterValue = std::function<std::uint32_t(char32_t)>;

struct PropertyHit {
    WordProperty property = WordProperty::HighValue;
    // How often the property had been awarded before this word.
    std::uint32_t times_seen = 0;
    double repeat_multiplier = 1.0;
    std::uint32_t base_bonus = 0;
    // ⌊base_bonus × repeat_multiplier⌋
    std::uint32_t bonus = 0;

    bool operator==(const PropertyHit&) const = default;
};

struct ScoreBreakdown {
    // The word with a to z upper-cased.
    std::string word;
    // One per property passed to compute_score, in the same order.
    std::vector<PropertyHit> hits;
    double length_multiplier = 1.0;
    // The sum of the letter values, as the caller computed it.
    std::uint32_t base_score = 0;
    std::uint32_t bonus_total = 0;
    // ⌊(base_score + bonus_total) × length_multiplier⌋
    std::uint32_t total = 0;

    // The one-line summary shown when a word scores: "QUIZ — 31pts".
    std::string toast_summary() const;

    bool operator==(const ScoreBreakdown&) const = default;
};

// The properties the word shows, in this order: HighValue, LongWord, DoubleUp, RareDouble,
// DoubleDouble, TripleVowel, AllVowel (DoubleDouble comes before TripleVowel). Letters a to z
// count as A to Z; the vowels are A, E, I, O and U. `value` is asked about upper-case
// characters only.
std::vector<WordProperty> detect_properties(std::string_view word, const LetterValue& value);

// min(1 + 0.5 × times_seen, 3): 1, 1.5, 2, 2.5, then 3 from the fourth repeat on.
double repeat_multiplier(std::uint32_t times_seen);

// By length in bytes L: 1 up to 3, then 0.25 more per letter up to 2.75 at 10, then 0.5 more
// per letter (15 letters give 5.25).
double length_multiplier(std::size_t length);

// Scores a word from its base score and its properties, repeat multipliers taken from
// `counts` as they stood before this word. Results that would not fit 32 bits saturate.
ScoreBreakdown compute_score(std::string_view word, std::uint32_t base_score,
                             std::span<const WordProperty> properties,
                             const PropertyCounts& counts);

}  // namespace tessaglobe::words
