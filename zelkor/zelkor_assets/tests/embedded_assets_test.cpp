/*
 * Checks embedded asset lookup: a known path gives its bytes unchanged, an unknown or empty path
 * gives nothing, and listing by folder prefix gives that folder's entries.
 */
#include "zelkor/zelkor_assets/embedded_assets.h"

#include <gtest/gtest.h>

namespace zelkor::assets {

TEST(EmbeddedAssets, WordListIsEmbeddedByteForByte) {
    auto words = find("words/sowpods.txt");
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(words->size(), 2974765u);
    // The CRLF line endings are expected as stored, so the text is embedded byte for byte.
    EXPECT_EQ(as_text(*words).substr(0, 4), "AA\r\n");
    EXPECT_EQ(as_text(*words).substr(words->size() - 6), "ZZZS\r\n");
}

TEST(EmbeddedAssets, UnknownPathIsNone) {
    EXPECT_FALSE(find("words/nope.txt").has_value());
    EXPECT_FALSE(find("").has_value());
}

TEST(EmbeddedAssets, ListsByPrefix) {
    auto words = list("words/");
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), "words/sowpods.txt");
    EXPECT_TRUE(list("no-such-folder/").empty());
}

}  // namespace zelkor::assets
