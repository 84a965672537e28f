#include "game/tessaglobe_words/trie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tessaglobe_words/tests/same_tries.h"

namespace tessaglobe::words {
namespace {

TEST(Trie, StartsWithTheRootAlone) {
    const Trie trie;
    EXPECT_EQ(trie.node_count(), 1u);
    EXPECT_EQ(trie.word_count(), 0u);
    EXPECT_TRUE(trie.contains_prefix(""));
    EXPECT_FALSE(trie.contains(""));
}

TEST(Trie, MakesOneNodePerDistinctPrefixAndCountsDistinctWords) {
    Trie trie;
    trie.insert("CAT");
    trie.insert("CAR");
    trie.insert("CA");
    trie.insert("CAT");  // again: nothing changes
    // Root, C, CA, CAT, CAR.
    EXPECT_EQ(trie.node_count(), 5u);
    EXPECT_EQ(trie.word_count(), 3u);
    EXPECT_TRUE(trie.contains("CA"));
    EXPECT_TRUE(trie.contains("CAR"));
    EXPECT_FALSE(trie.contains("C"));
    EXPECT_TRUE(trie.contains_prefix("C"));
    EXPECT_FALSE(trie.contains("CATS"));
    EXPECT_FALSE(trie.contains_prefix("CATS"));
}

TEST(Trie, ACharacterOutsideAToZEndsTheInsertionButKeepsTheNodesBeforeIt) {
    struct Case {
        std::string word;
        std::size_t nodes;  // including the root
        const char* kept_prefix;
    };
    const Case cases[] = {
        {"AB-CD", 3, "AB"},
        {"dog", 1, ""},  // no case folding: lower case adds nothing
        {"DOg", 3, "DO"},
        {"QU1Z", 3, "QU"},
        {std::string("AB\0C", 4), 3, "AB"},
        {"\xC3\x89T\xC3\x89", 1, ""},  // ÉTÉ: the first byte is already outside A to Z
        {"CAFE\xCC\x81", 5, "CAFE"},   // combining accent after E
    };
    for (const auto& c : cases) {
        Trie trie;
        trie.insert(c.word);
        EXPECT_EQ(trie.word_count(), 0u) << c.word;
        EXPECT_EQ(trie.node_count(), c.nodes) << c.word;
        EXPECT_TRUE(trie.contains_prefix(c.kept_prefix)) << c.word;
        EXPECT_FALSE(trie.contains(c.kept_prefix)) << c.word;
    }
}

TEST(Trie, ChildrenStayInLetterOrderWhateverTheInsertionOrder) {
    // Every letter under one node, inserted in a scrambled order, makes the node grow through
    // every block size; each child must still be found under its own letter.
    const std::string order = "QWERTYUIOPASDFGHJKLZXCVBNM";
    Trie trie;
    for (const char letter : order) {
        trie.insert(std::string("X") + letter);
        trie.insert(std::string("Y") + letter + letter);
    }
    EXPECT_EQ(trie.word_count(), 52u);
    EXPECT_EQ(trie.node_count(), 1u + 2u + 26u + 26u * 2u);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        EXPECT_TRUE(trie.contains(std::string("X") + letter)) << letter;
        EXPECT_TRUE(trie.contains(std::string("Y") + letter + letter)) << letter;
        EXPECT_FALSE(trie.contains(std::string("Y") + letter)) << letter;
        const Trie::NodeIndex x = trie.child(Trie::ROOT, 'X');
        EXPECT_TRUE(trie.is_word(trie.child(x, letter))) << letter;
    }
    // Lookups of characters that are no letter find nothing rather than another slot.
    EXPECT_EQ(trie.child(Trie::ROOT, 'a'), Trie::NONE);
    EXPECT_EQ(trie.child(Trie::ROOT, '@'), Trie::NONE);
    EXPECT_EQ(trie.child(Trie::ROOT, '['), Trie::NONE);
    EXPECT_EQ(trie.child(Trie::ROOT, '\xC3'), Trie::NONE);
    EXPECT_EQ(trie.child(Trie::NONE, 'A'), Trie::NONE);
    EXPECT_FALSE(trie.is_word(Trie::NONE));
}

TEST(Trie, FreedBlocksAreReusedAndInsertsWorkAfterShrinking) {
    Trie trie;
    // Many nodes each growing to a few children frees blocks of every small size class.
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'E'; ++b) {
            trie.insert(std::string{a, b});
        }
    }
    trie.shrink_to_fit();
    trie.insert("ZZZ");
    trie.insert("AAZ");
    EXPECT_EQ(trie.word_count(), 26u * 5u + 2u);
    EXPECT_TRUE(trie.contains("ZZZ"));
    EXPECT_TRUE(trie.contains("AAZ"));
    EXPECT_TRUE(trie.contains("AE"));
    EXPECT_TRUE(trie.contains("ZE"));
    // 130 two-letter words need 26 + 130 child slots in use; the pool holds at most the
    // rounded-up blocks, not 26 slots per node.
    EXPECT_LT(trie.memory_bytes(), 26u * 4u * trie.node_count());
}

TEST(PackedTrie, ReadsInPlaceTheSameWordsAndGrowsWhenInsertedInto) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"A"},
        {"AB", "ABC", "ABD", "B", "ZZZ"},
        {"QUIZ", "QUIZZES", "QI", "ZA", "ZAX", "ZYZZYVA", "AA", "AAH", "AAHED"},
    };
    for (const auto& words : lists) {
        Trie built;
        for (const auto& word : words) built.insert(word);
        const std::vector<std::uint8_t> bytes = built.pack();
        EXPECT_EQ(bytes.size(), 16 + 8 * built.node_count());
        auto packed = Trie::from_packed(bytes);
        ASSERT_TRUE(packed);
        expect_same_tries(built, *packed);
        EXPECT_EQ(packed->memory_bytes(), 0u) << "nothing copied";
        EXPECT_EQ(packed->pack(), bytes);
        for (const auto& word : words) EXPECT_TRUE(packed->contains(word)) << word;

        // Inserting copies the nodes into arrays of its own; the packed bytes stay as they were.
        Trie grown = *packed;
        for (const char* more : {"AB", "ABE", "MIDDLE", "ZZ", "ZZZZ"}) {
            grown.insert(more);
            built.insert(more);
        }
        expect_same_tries(built, grown);
        EXPECT_EQ(Trie::from_packed(bytes)->node_count(), packed->node_count());
        EXPECT_EQ(packed->pack(), bytes);
    }
}

TEST(PackedTrie, BytesThatAreNotAWholePackedTrieAreRefused) {
    Trie built;
    for (const char* word : {"CAT", "CAR", "DOG"}) built.insert(word);
    const std::vector<std::uint8_t> good = built.pack();
    auto changed = [&](std::size_t at, std::uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"header only, no root", std::vector<std::uint8_t>(good.begin(), good.begin() + 16)},
        {"another magic", changed(0, 'X')},
        {"a node missing", std::vector<std::uint8_t>(good.begin(), good.end() - 8)},
        {"a node count beyond the bytes", changed(8, 200)},
        {"the root's children beyond the nodes", changed(20, 250)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Trie::from_packed(c.bytes)) << c.name;
    }
    ASSERT_TRUE(Trie::from_packed(good));
}

}  // namespace
}  // namespace tessaglobe::words
