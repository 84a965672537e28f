#include <cstddef>

#include "game/tessaglobe_words/dictionary.h"
#include "zelkor/zelkor_base/invariant.h"

// The embedded word list, packed into a trie when the program is built (see pack/main.cpp and
// this module's CMakeLists.txt).
extern "C" const unsigned char tessaglobe_sowpods_trie_begin[];
extern "C" const unsigned char tessaglobe_sowpods_trie_end[];

namespace tessaglobe::words {

std::span<const std::uint8_t> packed_sowpods() {
    return {tessaglobe_sowpods_trie_begin,
            static_cast<std::size_t>(tessaglobe_sowpods_trie_end - tessaglobe_sowpods_trie_begin)};
}

Dictionary Dictionary::load_sowpods() {
    // Read in place: nothing is built or copied at start-up.
    auto trie = Trie::from_packed(packed_sowpods());
    zelkor::base::check(trie.has_value(), "the packed word list built into the program is whole");
    Dictionary dictionary{std::move(*trie)};
    dictionary.min_word_length = 3;
    return dictionary;
}

}  // namespace tessaglobe::words
