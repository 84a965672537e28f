/*
 * Builds the English letter table and uses it to draw weighted random letters and to score words.
 * random_letter draws a number below total_weight, and letter_for_draw walks the running sum of
 * weights to the letter whose band holds that number. word_score decodes the word one code point
 * at a time and sums letter_value for each, capping the total at the uint32 maximum.
 */
#include "game/tessaglobe_words/letter_distribution.h"

#include <limits>

#include "game/tessaglobe_words/utf8.h"
#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::words {

// The weights sum to 85. A covers draws 0 to 5, B covers 6 and 7, and so on up to Z, which covers
// 84.
LetterDistribution LetterDistribution::english() {
    // Weights follow English letter frequencies; values follow how hard a letter is to use.
    static constexpr std::uint32_t WEIGHTS[26] = {6, 2, 2, 4, 8, 2, 3, 2, 6, 1, 1, 4, 2,
                                                  6, 5, 2, 1, 6, 4, 6, 4, 2, 2, 1, 2, 1};
    static constexpr std::uint32_t VALUES[26] = {1, 3, 3, 2,  1, 4, 2, 4, 1, 8, 5, 1, 3,
                                                 1, 1, 3, 10, 1, 1, 1, 1, 4, 4, 8, 4, 10};
    LetterDistribution table;
    for (std::size_t i = 0; i < 26; ++i) {
        const auto letter = static_cast<char32_t>(U'A' + i);
        table.weights[i] = {letter, WEIGHTS[i]};
        table.values[i] = {letter, VALUES[i]};
        table.total_weight += WEIGHTS[i];
    }
    return table;
}

char32_t LetterDistribution::random_letter(zelkor::base::Random& generator) const {
    zelkor::base::check(total_weight > 0,
                        "LetterDistribution::random_letter needs a positive total weight");
    // The check above keeps below() from being asked for a number under zero.
    return letter_for_draw(static_cast<std::uint32_t>(generator.below(total_weight)));
}

// This scans the bands in table order. For example, a draw of 7 passes A, whose running sum is 6,
// and stops at B, whose running sum is 8, since 7 < 8.
char32_t LetterDistribution::letter_for_draw(std::uint32_t r) const {
    std::uint64_t running = 0;
    for (const auto& [letter, weight] : weights) {
        running += weight;
        if (r < running) {
            return letter;
        }
    }
    // This is reached only when r is at or past the sum of all the weights.
    return U'Z';
}

// Only ASCII lower case is folded. Any code point not in the table, such as an accented letter,
// scores 0.
std::uint32_t LetterDistribution::letter_value(char32_t letter) const {
    if (letter >= U'a' && letter <= U'z') {
        letter = letter - U'a' + U'A';
    }
    for (const auto& [candidate, value] : values) {
        if (candidate == letter) {
            return value;
        }
    }
    return 0;
}

std::uint32_t LetterDistribution::word_score(std::string_view word) const {
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t score = 0;
    for (std::size_t offset = 0; offset < word.size();) {
        const utf8::Decoded d = utf8::decode_at(word, offset);
        // Each value is at most a 32-bit number added into a 64-bit sum, so the cap below is
        // applied before any narrowing.
        score += letter_value(d.code_point);
        offset += d.length;
    }
    // Only a text of hundreds of millions of letters could pass this; it saturates rather
    // than wrapping round to a small score.
    return static_cast<std::uint32_t>(score < MAX ? score : MAX);
}

}  // namespace tessaglobe::words
