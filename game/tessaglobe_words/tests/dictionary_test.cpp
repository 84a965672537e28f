#include "game/tessaglobe_words/dictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/tessaglobe_words/tests/same_tries.h"
#include "zelkor/zelkor_assets/embedded_assets.h"

namespace tessaglobe::words {
namespace {

class SowpodsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dictionary_ = new Dictionary(Dictionary::load_sowpods()); }
    static void TearDownTestSuite() {
        delete dictionary_;
        dictionary_ = nullptr;
    }
    static const Dictionary& dictionary() { return *dictionary_; }

private:
    static inline Dictionary* dictionary_ = nullptr;
};

TEST_F(SowpodsTest, HoldsTheWholeListInOneNodePerPrefix) {
    EXPECT_EQ(zelkor::assets::require("words/sowpods.txt").size(), 2'974'765u);
    EXPECT_EQ(dictionary().word_count(), 267'751u);
    EXPECT_EQ(dictionary().trie.node_count(), 589'315u);
    EXPECT_EQ(dictionary().min_word_length, 3u);
    // The first and last words of the list, and two-letter words, are in the trie even
    // though the latter can never be played.
    EXPECT_TRUE(dictionary().trie.contains("AA"));
    EXPECT_TRUE(dictionary().trie.contains("ZZZS"));
    EXPECT_TRUE(dictionary().trie.contains("QI"));
}

TEST(PackedSowpods, IsTheTrieOfTheEmbeddedWordListNodeForNode) {
    // The build packs the list; this builds it again from the text, as the game once did at
    // start-up, and walks both side by side.
    const Dictionary from_text =
        Dictionary::load_from_bytes(zelkor::assets::require("words/sowpods.txt"));
    const Dictionary packed = Dictionary::load_sowpods();
    expect_same_tries(from_text.trie, packed.trie);
    EXPECT_EQ(packed.trie.pack(),
              std::vector<std::uint8_t>(packed_sowpods().begin(), packed_sowpods().end()));
    EXPECT_EQ(from_text.trie.pack(), packed.trie.pack());
}

TEST_F(SowpodsTest, EveryListedWordIsFoundAndPlayableFromThreeLetters) {
    // Walks the whole embedded list: a child block moved to the wrong place while the trie
    // grew would lose some word here.
    const std::string_view text =
        zelkor::assets::as_text(zelkor::assets::require("words/sowpods.txt"));
    std::size_t words = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t end = text.find("\r\n", offset);
        ASSERT_NE(end, std::string_view::npos);
        const std::string_view word = text.substr(offset, end - offset);
        offset = end + 2;
        ++words;
        ASSERT_TRUE(dictionary().trie.contains(word)) << word;
        ASSERT_EQ(dictionary().is_valid_word(word), word.size() >= 3) << word;
    }
    EXPECT_EQ(words, 267'751u);
}

TEST_F(SowpodsTest, ValidityOfWords) {
    struct Case {
        std::string word;
        bool valid;
    };
    const Case cases[] = {
        {"QUIZ", true},
        {"quiz", true},
        {"Quiz", true},
        {"EAU", true},
        {"CAT", true},
        {"ZZZS", true},
        {"OXYPHENBUTAZONE", true},
        {"AAA", false},  // not in the list
        {"QI", false},   // in the list, but shorter than 3
        {"AA", false},
        {"ZA", false},
        {"", false},
        {"QUIZ ", false},  // no trimming
        {" QUIZ", false},
        {"QU1Z", false},
        {"QUI", false},         // a prefix without the word flag
        {"gro\xC3\x9F", true},  // groß: 5 bytes, upper-cases to GROSS
        {"GRO\xC3\x9F", true},
        {"\xEF\xAC\x81nd", true},      // ﬁnd: the ligature upper-cases to FI
        {"\xC3\xA9t\xC3\xA9", false},  // été: é has no A-to-Z upper case
        {"\xE2\x84\xAA"
         "AT",
         false},                     // Kelvin sign K stays itself when upper-cased
        {"\xEF\xBD\x91uiz", false},  // fullwidth q
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dictionary().is_valid_word(c.word), c.valid) << c.word;
    }
}

TEST_F(SowpodsTest, LongSAndDotlessIUpperCaseToPlainLetters) {
    // ſ (U+017F) upper-cases to S and ı (U+0131) to I.
    EXPECT_TRUE(dictionary().is_valid_word("ca\xC5\xBFts"));  // caſts → CASTS
    EXPECT_TRUE(dictionary().is_valid_word("qu\xC4\xB1z"));   // quız → QUIZ
}

TEST_F(SowpodsTest, HostileTextIsAnsweredFalseWithoutReadingOutOfBounds) {
    const std::string cases[] = {
        std::string("CAT\0", 4),
        std::string("\0CAT", 4),
        std::string("CA\0T", 4),
        std::string(3, '\0'),
        "CAT\xFF",
        "\xC3",  // truncated lead at the very end
        "CA\xC3",
        "QUI\xF0\x9F\x98",
        "\xED\xA0\x80\xED\xB0\x80",  // an encoded surrogate pair
        "\xC0\x81\xC0\x81\xC0\x81",
        std::string(1'000'000, 'A'),
        std::string(1'000'000, '\xFF'),
        std::string(100'000, 'Z') + "\xC3",
        "QUIZ" + std::string(10'000, '\x80'),
    };
    for (const auto& text : cases) {
        // An exactly sized heap copy: a read one byte too far is caught by the sanitizer.
        const auto buffer = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), buffer.get());
        EXPECT_FALSE(dictionary().is_valid_word(std::string_view(buffer.get(), text.size())))
            << text.substr(0, 16);
    }
}

TEST(DictionaryLoad, ParsesLinesTrimsAndSkipsWhatIsNotUpperCase) {
    const Dictionary d =
        Dictionary::load_from_bytes(std::string_view("cat\nDOG\r\n  EEL  \n\nFOX"));
    EXPECT_EQ(d.word_count(), 3u);
    EXPECT_EQ(d.min_word_length, 1u);
    EXPECT_TRUE(d.is_valid_word("dog"));
    EXPECT_TRUE(d.is_valid_word("EEL"));
    EXPECT_TRUE(d.is_valid_word("FOX"));
    EXPECT_FALSE(d.is_valid_word("cat"));  // its lower-case line added nothing
    EXPECT_FALSE(d.is_valid_word("EE"));   // a prefix without the word flag
    EXPECT_FALSE(d.is_valid_word(" EEL"));
}

TEST(DictionaryLoad, LineEndingsAndUnicodeWhiteSpace) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t words;
        std::size_t nodes;
    };
    const Case cases[] = {
        {"empty", "", 0, 1},
        {"only line endings", "\r\n\n\r\n", 0, 1},
        {"CR alone inside a line", "A\rB\n", 0, 2},
        {"tab and vertical tab", "\tAB\x0B\r\n", 1, 3},
        {"no-break and ideographic space",
         "\xC2\xA0"
         "AB\xE3\x80\x80\n",
         1, 3},
        {"next line and line separator",
         "\xC2\x85"
         "AB\xE2\x80\xA8",
         1, 3},
        {"zero-width space is not trimmed",
         "\xE2\x80\x8B"
         "AB\n",
         0, 1},
        {"hyphenated", "AB-CD\n", 0, 3},
        {"duplicates", "AB\nAB\r\nAB", 1, 3},
        {"inner space", "AB CD", 0, 3},
    };
    for (const auto& c : cases) {
        const Dictionary d = Dictionary::load_from_bytes(std::string_view(c.text));
        EXPECT_EQ(d.word_count(), c.words) << c.what;
        EXPECT_EQ(d.trie.node_count(), c.nodes) << c.what;
    }
}

TEST(DictionaryLoad, ByteSpanAndTextGiveTheSameDictionary) {
    const std::string text = "ONE\r\nTWO\r\nTHREE\r\n";
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    const Dictionary d = Dictionary::load_from_bytes(std::span(data, text.size()));
    EXPECT_EQ(d.word_count(), 3u);
    EXPECT_TRUE(d.is_valid_word("three"));
    EXPECT_FALSE(d.is_valid_word("T\xC5\xB1O"));  // ű has no A-to-Z upper case
}

TEST(DictionaryLoadDeathTest, InvalidUtf8StopsWithTheOffset) {
    EXPECT_DEATH(Dictionary::load_from_bytes(std::string_view("CAT\r\nDOG\xFF\r\n")),
                 "dictionary must be valid UTF-8: invalid byte at offset 8");
    EXPECT_DEATH(Dictionary::load_from_bytes(std::string_view("\xC3")),
                 "dictionary must be valid UTF-8: invalid byte at offset 0");
}

}  // namespace
}  // namespace tessaglobe::words
