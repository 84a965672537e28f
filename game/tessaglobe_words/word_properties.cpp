/*
 * Detects scoring properties of a word and turns them into a score breakdown. detect_properties
 * decodes the UTF-8 word into characters and folds ASCII lower case. It then tests for high-value
 * letters, length, non-overlapping doubled letters, vowel runs and all-vowel words, appending each
 * property found in a fixed order. compute_score takes any property list plus per-property award
 * counts and multiplies each base bonus by a repeat factor. It then scales base plus bonuses by a
 * length factor measured in bytes, flooring and saturating at 32 bits.
 */
#include "game/tessaglobe_words/word_properties.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/tessaglobe_words/utf8.h"
#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::words {

namespace {

struct PropertyInfo {
    std::string_view name;
    std::uint32_t base_bonus;
};

// Indexed by the enum's numeric value, so its order must match WordProperty's.
constexpr PropertyInfo PROPERTY_INFO[] = {
    {"HighValue", 3},   {"LongWord", 4},      {"DoubleUp", 3},  {"RareDouble", 6},
    {"TripleVowel", 8}, {"DoubleDouble", 10}, {"AllVowel", 15},
};

const PropertyInfo& info(WordProperty property) {
    const auto index = static_cast<std::size_t>(property);
    zelkor::base::check(index < std::size(PROPERTY_INFO), "WordProperty value out of range");
    return PROPERTY_INFO[index];
}

bool is_vowel(char32_t c) {
    return c == U'A' || c == U'E' || c == U'I' || c == U'O' || c == U'U';
}

// Only ASCII a to z are folded; other characters pass as decoded. Characters never outnumber
// bytes, so the reserve is enough.
std::vector<char32_t> upper_characters(std::string_view word) {
    std::vector<char32_t> characters;
    characters.reserve(word.size());
    for (std::size_t offset = 0; offset < word.size();) {
        const utf8::Decoded d = utf8::decode_at(word, offset);
        char32_t c = d.code_point;
        if (c >= U'a' && c <= U'z') {
            c = c - U'a' + U'A';
        }
        characters.push_back(c);
        offset += d.length;
    }
    return characters;
}

// Floors a non-negative product into 32 bits, saturating instead of overflowing.
std::uint32_t floor_to_u32(double value) {
    constexpr double MAX = std::numeric_limits<std::uint32_t>::max();
    // The negated test also sends NaN to 0.
    if (!(value > 0.0)) {
        return 0;
    }
    return value >= MAX ? std::numeric_limits<std::uint32_t>::max()
                        : static_cast<std::uint32_t>(std::floor(value));
}

}  // namespace

std::string_view name(WordProperty property) {
    return info(property).name;
}

std::uint32_t base_bonus(WordProperty property) {
    return info(property).base_bonus;
}

std::vector<WordProperty> detect_properties(std::string_view word, const LetterValue& value) {
    std::vector<WordProperty> found;
    const std::vector<char32_t> letters = upper_characters(word);
    const std::size_t n = letters.size();
    if (n == 0) {
        return found;
    }

    // any_of stops at the first letter worth more than 7, so later letters are not asked.
    if (std::any_of(letters.begin(), letters.end(), [&](char32_t c) { return value(c) > 7; })) {
        found.push_back(WordProperty::HighValue);
    }
    if (n >= 7) {
        found.push_back(WordProperty::LongWord);
    }

    if (n >= 2) {
        // Pairs never overlap: AAA holds one pair, AAAA two.
        bool any_pair = false;
        bool rare_pair = false;
        bool two_letters = false;
        char32_t first_pair = 0;
        // A match skips both letters, so the next comparison starts after the pair. EEEE yields
        // pairs at 0 and 2, both E, so two_letters stays false.
        for (std::size_t i = 0; i + 1 < n;) {
            if (letters[i] != letters[i + 1]) {
                ++i;
                continue;
            }
            if (value(letters[i]) >= 3) {
                rare_pair = true;
            }
            if (!any_pair) {
                first_pair = letters[i];
                any_pair = true;
            } else if (letters[i] != first_pair) {
                two_letters = true;
            }
            i += 2;
        }
        if (any_pair) {
            found.push_back(WordProperty::DoubleUp);
        }
        if (rare_pair) {
            found.push_back(WordProperty::RareDouble);
        }
        if (two_letters) {
            found.push_back(WordProperty::DoubleDouble);
        }
    }

    if (n >= 3) {
        std::size_t run = 0;
        for (const char32_t c : letters) {
            // A non-vowel resets the run: AEBIOU counts 1, 2, 0, then 1, 2, 3 at U.
            run = is_vowel(c) ? run + 1 : 0;
            if (run == 3) {
                found.push_back(WordProperty::TripleVowel);
                break;
            }
        }
    }

    if (std::all_of(letters.begin(), letters.end(), is_vowel)) {
        found.push_back(WordProperty::AllVowel);
    }
    return found;
}

double repeat_multiplier(std::uint32_t times_seen) {
    // Half a point per earlier award, capped at 3.0 from four awards: 1 → 1.5, 3 → 2.5.
    return std::min(static_cast<double>(times_seen) * 0.5 + 1.0, 3.0);
}

double length_multiplier(std::size_t length) {
    const auto l = static_cast<double>(length);
    if (length <= 3) {
        return 1.0;
    }
    if (length <= 10) {
        // 4 → 1.25 and 10 → 2.75; above ten the slope doubles, so 11 → 3.25.
        return 1.0 + (l - 3.0) * 0.25;
    }
    return 2.75 + (l - 10.0) * 0.5;
}

ScoreBreakdown compute_score(std::string_view word, std::uint32_t base_score,
                             std::span<const WordProperty> properties,
                             const PropertyCounts& counts) {
    ScoreBreakdown breakdown;
    breakdown.word.assign(word);
    for (char& c : breakdown.word) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // Measured in bytes, not characters: groß is 5 bytes and gets 1.5.
    breakdown.length_multiplier = length_multiplier(word.size());
    breakdown.base_score = base_score;

    // Summed in 64 bits so that many large bonuses cannot wrap before the final clamp.
    std::uint64_t bonus_total = 0;
    breakdown.hits.reserve(properties.size());
    for (const WordProperty property : properties) {
        PropertyHit hit;
        hit.property = property;
        const auto seen = counts.find(property);
        hit.times_seen = seen != counts.end() ? seen->second : 0;
        hit.repeat_multiplier = repeat_multiplier(hit.times_seen);
        hit.base_bonus = base_bonus(property);
        // Floored per hit: 15 × 1.5 = 22.5 gives 22.
        hit.bonus = floor_to_u32(static_cast<double>(hit.base_bonus) * hit.repeat_multiplier);
        bonus_total += hit.bonus;
        breakdown.hits.push_back(hit);
    }
    breakdown.bonus_total = floor_to_u32(static_cast<double>(bonus_total));
    // Computed in double so base plus bonus cannot overflow 32 bits; floor_to_u32 then clamps the
    // result, e.g. (22 + 3) × 1.25 = 31.25 → 31.
    breakdown.total = floor_to_u32(
        (static_cast<double>(base_score) + static_cast<double>(breakdown.bonus_total)) *
        breakdown.length_multiplier);
    return breakdown;
}

std::string ScoreBreakdown::toast_summary() const {
    return fmt::format("{} \u2014 {}pts", word, total);
}

}  // namespace tessaglobe::words
