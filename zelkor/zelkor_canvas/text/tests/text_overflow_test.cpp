/*
 * Tests the text-fitting helpers: ellipsis truncation with a fixed-width measurer and with real
 * TextMetrics widths, parsing of "&" mnemonic markers, and checking a label set for mnemonic
 * clashes. Also covered are the overflow policy's ellipsis rule and the initial SelectionState.
 * Case tables pair each input with its expected output, and each failure message names the input
 * that failed.
 */
#include "zelkor/zelkor_canvas/text/text_overflow.h"

#include <gtest/gtest.h>

#include <string>

#include "zelkor/zelkor_canvas/text/mnemonic.h"
#include "zelkor/zelkor_canvas/text/selection_state.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/text/utf8_chars.h"

namespace zelkor::canvas {
namespace {

// Every character (not byte) is 10 wide, so widths are easy to reason about.
float fixed_width(std::string_view text) {
    // Counts decoded UTF-8 characters, so "é" (two bytes) and "⌘" (three bytes) are 10 wide like
    // "a".
    return 10.0f * static_cast<float>(detail::utf8_chars(text).size());
}

TEST(TruncateWithEllipsis, ShortensAtCharactersAndLateSpaces) {
    struct Case {
        std::string text;
        float width;
        EllipsisForm form;
        std::string want;
        bool truncated;
    };
    // With every character 10 wide, a width W leaves room for (W − ellipsis width) / 10
    // characters. For example, 30 with the one-character ellipsis leaves 20, which is "He"; 60
    // with the 30-wide "..." leaves 30, which is "Hel"; 170 fits all 17 characters untruncated.
    const Case cases[] = {
        // Room for "Hello world a" and the ellipsis: the last space is past half the prefix.
        {"Hello world again", 140, EllipsisForm::SingleCharacter, "Hello world\u2026", true},
        {"Hello world again", 30, EllipsisForm::SingleCharacter, "He\u2026", true},
        {"Hello world again", 170, EllipsisForm::SingleCharacter, "Hello world again", false},
        {"Hello world again", 60, EllipsisForm::ThreeDots, "Hel...", true},
        // A space in the first half of the prefix does not pull the cut back.
        {"Hi everybody here", 100, EllipsisForm::SingleCharacter, "Hi everyb\u2026", true},
        // Not even one character fits beside the ellipsis: nothing is shown.
        {"Hello", 15, EllipsisForm::SingleCharacter, "", true},
        // The ellipsis alone is too wide.
        {"Hello", 5, EllipsisForm::SingleCharacter, "", true},
        {"", 5, EllipsisForm::SingleCharacter, "", false},
        {"Hello", 25, EllipsisForm::ThreeDots, "", true},
        // Multi-byte characters are never split.
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 40, EllipsisForm::SingleCharacter,
         "\u00e9\u00e9\u00e9\u2026", true},
        {"\u2318\u2318\u2318\u2318", 30, EllipsisForm::SingleCharacter, "\u2318\u2318\u2026", true},
    };
    for (const Case& c : cases) {
        TruncationResult got = truncate_with_ellipsis(c.text, c.width, c.form, fixed_width);
        EXPECT_EQ(got.text, c.want) << c.text << " @ " << c.width;
        EXPECT_EQ(got.truncated, c.truncated) << c.text << " @ " << c.width;
    }
}

TEST(TruncateWithEllipsis, FitsRealTextAsALabelMeasuresIt) {
    TextMetrics metrics(SHARED_FONT_SYSTEM());
    const float size = 13;
    auto measure = [&](std::string_view text) {
        return metrics.measure_text(text, std::nullopt, size, (size + 4) / size)->bounds.width;
    };
    const std::string text = "Tessaglobe tutorial: selecting a chain of tiles";
    for (float width : {40.0f, 90.0f, 150.0f, 230.0f}) {
        TruncationResult got =
            truncate_with_ellipsis(text, width, EllipsisForm::SingleCharacter, measure);
        EXPECT_TRUE(got.truncated);
        // The truncated text, ellipsis included, is re-measured with the same function and must
        // fit the width it was cut for.
        EXPECT_LE(measure(got.text), width) << got.text;
        EXPECT_TRUE(got.text.ends_with("\u2026")) << got.text;
    }
}

TEST(ParseMnemonic, FindsTheFirstMarker) {
    struct Case {
        std::string label;
        std::string display;
        std::optional<char32_t> mnemonic;
        std::optional<std::size_t> index;
    };
    // Only the marker "&" is removed; any other ampersand stays. In "&&x" the first "&" is
    // followed by "&" and is skipped, so the second one marks "x" at index 1. In "Fish && &Chips"
    // both ampersands of "&&" stay. An "&" at the end or before "-" marks nothing. The index
    // counts characters: "Über &été" gives 5, even though "Über " is 6 bytes.
    const Case cases[] = {
        {"&File", "File", U'F', 0},
        {"Save &as", "Save as", U'a', 5},
        {"Trailing&", "Trailing&", std::nullopt, std::nullopt},
        {"Dash &-", "Dash &-", std::nullopt, std::nullopt},
        {"", "", std::nullopt, std::nullopt},
        {"&&x", "&x", U'x', 1},
        {"Fish && &Chips", "Fish && Chips", U'C', 8},
        {"\u00dcber &\u00e9t\u00e9", "\u00dcber \u00e9t\u00e9", U'\u00e9', 5},
        {"&1 Recent", "1 Recent", U'1', 0},
        {"Two &Marks &Here", "Two Marks &Here", U'M', 4},
    };
    for (const Case& c : cases) {
        ParsedMnemonic got = parse_mnemonic(c.label);
        EXPECT_EQ(got.display_text, c.display) << c.label;
        EXPECT_EQ(got.mnemonic, c.mnemonic) << c.label;
        EXPECT_EQ(got.index, c.index) << c.label;
    }
}

TEST(ValidateMnemonics, ReportsEveryClash) {
    // An error names both labels, the shared character and both indices; a clash is reported
    // instead of a map.
    auto clash = validate_mnemonics({"&File", "&Format"});
    ASSERT_FALSE(clash.has_value());
    ASSERT_EQ(clash.error().size(), 1u);
    EXPECT_EQ(clash.error()[0], (MnemonicError{"&File", "&Format", U'F', 0, 1}));

    auto folded = validate_mnemonics({"&file", "&File", "&fancy"});
    ASSERT_FALSE(folded.has_value());
    EXPECT_EQ(folded.error().size(), 2u);
    // "&file" and "&File" fold to one letter, and "&fancy" clashes again with the first claimant,
    // index 0, not with index 1.
    EXPECT_EQ(folded.error()[1].first_index, 0u);
    EXPECT_EQ(folded.error()[1].second_index, 2u);

    // Only ASCII letters are case-folded.
    auto accented = validate_mnemonics({"&\u00c9t\u00e9", "&\u00e9t\u00e9"});
    ASSERT_TRUE(accented.has_value());
    EXPECT_EQ(accented->size(), 2u);

    // "View" has no marker and claims nothing, so index 2 is absent from the map.
    auto ok = validate_mnemonics({"&File", "&Edit", "View", "&Help"});
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, (MnemonicMap{{U'F', 0}, {U'E', 1}, {U'H', 3}}));
}

TEST(ExtractFirstOccurrenceMnemonics, KeepsTheFirstClaim) {
    // A later claim on the same character is dropped silently, so "&Format" (index 1) is absent.
    EXPECT_EQ(extract_first_occurrence_mnemonics({"&File", "&Format", "&Edit"}),
              (MnemonicMap{{U'F', 0}, {U'E', 2}}));
}

TEST(TextOverflowPolicy, OnlyALeadingEllipsisStepShortens) {
    EXPECT_TRUE(TextOverflowPolicy::ellipsis().shortens_with_ellipsis());
    EXPECT_FALSE(TextOverflowPolicy::clip().shortens_with_ellipsis());
    EXPECT_EQ(static_cast<std::uint32_t>(TextOverflowPolicy::clip().steps[0].kind), 2u);
    EXPECT_EQ(static_cast<std::uint32_t>(TextOverflowPolicy::ellipsis().steps[0].kind), 3u);
    // Only the first step decides: an ellipsis step after a clip step does not count as
    // shortening.
    TextOverflowPolicy mixed{{{OverflowStepKind::Clip, 0}, {OverflowStepKind::Ellipsis, 0}}};
    EXPECT_FALSE(mixed.shortens_with_ellipsis());
}

TEST(SelectionState, StartsEmptyWithItsLastClickAMinuteAgo) {
    auto before = std::chrono::steady_clock::now();
    SelectionState state;
    auto after = std::chrono::steady_clock::now();
    EXPECT_EQ(state.caret, 0u);
    EXPECT_FALSE(state.selection.has_value());
    // The last click starts a minute before construction; the two clock readings bracket it.
    EXPECT_GE(state.last_click, before - std::chrono::seconds(60));
    EXPECT_LE(state.last_click, after - std::chrono::seconds(60));
    EXPECT_EQ(state.click_count, 0u);
    EXPECT_FALSE(state.dragging);
}

}  // namespace
}  // namespace zelkor::canvas
