#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/tessaglobe_words/trie.h"

namespace tessaglobe::words {

// Every node of `a` and `b` reached by the same letters has the same letters below it and the
// same word flag: the two tries hold the same words in the same shape.
inline void expect_same_tries(const Trie& a, const Trie& b) {
    ASSERT_EQ(a.node_count(), b.node_count());
    ASSERT_EQ(a.word_count(), b.word_count());
    std::vector<std::pair<Trie::NodeIndex, Trie::NodeIndex>> stack = {{Trie::ROOT, Trie::ROOT}};
    std::size_t visited = 0;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++visited;
        ASSERT_EQ(a.is_word(x), b.is_word(y));
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const Trie::NodeIndex cx = a.child(x, letter);
            const Trie::NodeIndex cy = b.child(y, letter);
            ASSERT_EQ(cx == Trie::NONE, cy == Trie::NONE) << letter;
            if (cx != Trie::NONE) stack.emplace_back(cx, cy);
        }
    }
    EXPECT_EQ(visited, a.node_count());
}

}  // namespace tessaglobe::words
