#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "zelkor/zelkor_base/random.h"

// How often each letter is dealt onto the board and how many points it is worth. The game
// keeps one table and shares it read-only.
namespace tessaglobe::words {

struct LetterDistribution {
    using Entry = std::pair<char32_t, std::uint32_t>;

    // (letter, weight) in the order A to Z.
    std::array<Entry, 26> weights{};
    // (letter, point value) in the order A to Z.
    std::array<Entry, 26> values{};
    // The sum of the weights, stored with the table (85 for English).
    std::uint32_t total_weight = 0;

    static LetterDistribution english();

    // A letter drawn with probability weight / total_weight (E comes up 8 times in 85). A
    // table with total weight 0 has nothing to draw and stops the program.
    char32_t random_letter(zelkor::base::Random& generator) const;

    // The letter that a draw r in [0, total_weight) stands for: the first whose running sum
    // of weights exceeds r (with English, 0 to 5 is A, 6 and 7 are B, 84 is Z). Z when none
    // does, which only a table whose total exceeds its weights can give.
    char32_t letter_for_draw(std::uint32_t r) const;

    // The point value of a letter; a to z count as A to Z, anything else is worth 0.
    std::uint32_t letter_value(char32_t letter) const;

    // The sum of the letter values of the word's characters (its base score).
    std::uint32_t word_score(std::string_view word) const;
};

}  // namespace tessaglobe::words
