/*
 * Tests LazyDictionary, which wraps a loader callable and builds its Dictionary on the first get()
 * or the first lookup of a non-empty word. CountingLoader records each run in a counter owned by
 * the test. The tests check that the build happens once, that later calls return that same
 * dictionary, and that its answers match the built dictionary word for word.
 */
#include "game/tessaglobe_words/lazy_dictionary.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tessaglobe::words {
namespace {

// Counts the loader's runs, so that a test sees when (and how often) the list is built.
struct CountingLoader {
    // Points at the test's own counter, so the count can be read without reaching into the
    // LazyDictionary.
    int* runs;
    Dictionary operator()() const {
        ++*runs;
        return Dictionary::load_from_bytes(std::string_view("CAT\nDOG\nZEBRA\n"));
    }
};

TEST(LazyDictionary, BuildsTheListOnceAtTheFirstRequest) {
    int runs = 0;
    // Declared const: get() and is_valid_word() are called through a const object, yet the first
    // call still builds the list.
    const LazyDictionary dictionary(CountingLoader{&runs});
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(dictionary.is_loaded());

    const Dictionary& first = dictionary.get();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dictionary.is_loaded());
    EXPECT_EQ(first.word_count(), 3u);
    // Later requests answer the same dictionary without building it again.
    EXPECT_EQ(&dictionary.get(), &first);
    EXPECT_TRUE(dictionary.is_valid_word("DOG"));
    EXPECT_EQ(runs, 1);
}

TEST(LazyDictionary, AnswersWordsLikeTheDictionaryAndTheEmptyWordWithoutBuilding) {
    struct Case {
        std::string_view word;
        bool valid;
    };
    int runs = 0;
    const LazyDictionary dictionary(CountingLoader{&runs});
    // The empty word is answered without building, so runs stays 0 here.
    EXPECT_FALSE(dictionary.is_valid_word(""));
    EXPECT_EQ(runs, 0);
    for (const Case c :
         {Case{"CAT", true}, Case{"cat", true}, Case{"ZEBRA", true}, Case{"ZEBR", false},
          Case{"CATS", false}, Case{" CAT", false}, Case{"\xff", false}}) {
        EXPECT_EQ(dictionary.is_valid_word(c.word), c.valid) << c.word;
        EXPECT_EQ(dictionary.is_valid_word(c.word), dictionary.get().is_valid_word(c.word))
            << c.word;
    }
    // Fourteen lookups and seven get() calls after the first build still leave a single loader
    // run.
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tessaglobe::words
