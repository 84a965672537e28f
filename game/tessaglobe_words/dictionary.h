#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/tessaglobe_words/trie.h"

// The word list a played word is checked against. Loaded once at start-up, read-only after.
namespace tessaglobe::words {

struct Dictionary {
    Trie trie;
    // Shortest accepted word, counted in bytes of the word as given (before upper-casing).
    std::size_t min_word_length = 1;

    // The embedded word list ("words/sowpods.txt"), accepting words of 3 letters or more. The
    // list is packed into a trie when the program is built and read in place, so this costs
    // next to nothing.
    static Dictionary load_sowpods();

    // A list of one word per line (LF or CRLF endings, a last line without one also counts).
    // Each line is trimmed of Unicode white space; empty lines are skipped; a line with any
    // character other than A to Z adds no word (it is not case-folded either). Accepts words
    // of 1 letter or more. Bytes that are not UTF-8 stop the program with
    // "dictionary must be valid UTF-8" and the offset of the first bad byte: the list is
    // built into the program, so a bad one is a build fault.
    static Dictionary load_from_bytes(std::span<const std::uint8_t> bytes);
    static Dictionary load_from_bytes(std::string_view text);

    // Whether the word, upper-cased with the full Unicode mapping (ß becomes SS), is in the
    // list and at least `min_word_length` bytes long. No trimming: " CAT" is not a word. Any
    // text is safe to ask about, including text that is not UTF-8 (the answer is false).
    bool is_valid_word(std::string_view word) const;

    std::size_t word_count() const { return trie.word_count(); }
};

// The packed trie of the embedded word list, as the build made it from "words/sowpods.txt".
std::span<const std::uint8_t> packed_sowpods();

}  // namespace tessaglobe::words
