/*
 * Checks parse_semop_string, which turns "name" or "name:argument" into a SemOp or an error text.
 * The name is whatever comes before the first colon and must match exactly. Operations without an
 * argument ignore anything after the colon. Index arguments must be unsigned decimals that fit.
 * Positions must be floats that stay finite. The whole text must be valid UTF-8. Other tests cover
 * very long inputs, the named constructors, and the aborts for arguments used on the wrong kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "zelkor/zelkor_canvas/semops/semop.h"

namespace zelkor::canvas {
namespace {

// Parses and gives the debug form of the operation, or "error: " and the error text.
std::string outcome(std::string_view text) {
    // The result is either a SemOp or an error string, reached through error().
    auto parsed = parse_semop_string(text);
    // The "error: " prefix lets successes and failures share one expected column in the tables
    // below.
    return parsed ? debug(*parsed) : "error: " + parsed.error();
}

// The text ":1" is valid for every argument kind (text, index and position), so each name can be
// parsed with a simple argument.
TEST(SemOpParse, EveryNameParsesToItsOwnCode) {
    for (std::size_t code = 0; code < SEMOP_KIND_COUNT; ++code) {
        auto kind = static_cast<SemOpKind>(code);
        std::string text(semop_name(kind));
        if (semop_takes_argument(kind)) {
            text += ":1";
        }
        auto parsed = parse_semop_string(text);
        ASSERT_TRUE(parsed.has_value()) << text << ": " << parsed.error();
        EXPECT_EQ(parsed->kind(), kind);
        // code() is the kind's index in SemOpKind, the same index that the loop walks.
        EXPECT_EQ(parsed->code(), code);
        EXPECT_EQ(parsed->name(), semop_name(kind));
    }
}

// In this table, "copy:xyz" shows that an operation without an argument drops the text after the
// colon. "select:a:b" shows that only the first colon splits. "set_value: 42 " keeps its spaces.
// Indexes accept one "+" and leading zeros, up to 18446744073709551615, the largest 64-bit
// unsigned value; one more is refused. Positions are not limited to 0.0–1.0: 2.5 and -1 parse. A
// value that underflows becomes 0.0 or -0.0, and whole values print with ".0".
TEST(SemOpParse, TextFormsAndErrors) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The NUL case builds its strings with explicit lengths so the trailing '\0' is part of the
    // text. The 31 bytes are 26 for "error: Unknown operation: " plus 5 for "copy\0".
    const Case cases[] = {
        {"copy", "Copy"},
        {"copy:xyz", "Copy"},
        {"get_selection:", "GetSelection"},
        {"is_focused", "IsFocused"},
        {"select:Apple", "Select(\"Apple\")"},
        {"select:", "Select(\"\")"},
        {"select:a:b", "Select(\"a:b\")"},
        {"set_value: 42 ", "SetValue(\" 42 \")"},
        {"screenshot:/tmp/a:b.png", "Screenshot(\"/tmp/a:b.png\")"},
        {"zelkshot:/tmp/z.zip", "Zelkshot(\"/tmp/z.zip\")"},
        {"select_index:3", "SelectIndex(3)"},
        {"select_index:+3", "SelectIndex(3)"},
        {"select_index:007", "SelectIndex(7)"},
        {"select_index:18446744073709551615", "SelectIndex(18446744073709551615)"},
        {"scroll_to:0.5", "ScrollTo(0.5)"},
        {"scroll_to:2.5", "ScrollTo(2.5)"},
        {"scroll_to:-1", "ScrollTo(-1.0)"},
        {"scroll_to:+.25", "ScrollTo(0.25)"},
        {"scroll_to:1.", "ScrollTo(1.0)"},
        {"scroll_to:5E-1", "ScrollTo(0.5)"},
        {"scroll_to:1e-50", "ScrollTo(0.0)"},
        {"scroll_to:-1e-99999999999999999999", "ScrollTo(-0.0)"},
        {"scroll_to:3.4028235e38", "ScrollTo(3.4028235e38)"},
        // Unknown names: nothing is trimmed and case matters.
        {"", "error: Unknown operation: "},
        {":", "error: Unknown operation: "},
        {" copy", "error: Unknown operation:  copy"},
        {"Copy", "error: Unknown operation: Copy"},
        {"copy ", "error: Unknown operation: copy "},
        {std::string("copy\0", 5), std::string("error: Unknown operation: copy\0", 31)},
        {"frobnicate:1", "error: Unknown operation: frobnicate"},
        // Missing arguments.
        {"select", "error: select requires an argument: select:<item>"},
        {"set_value", "error: set_value requires an argument: set_value:<value>"},
        {"screenshot", "error: screenshot requires an argument: screenshot:<path>"},
        {"zelkshot", "error: zelkshot requires an argument: zelkshot:<path>"},
        {"select_index", "error: select_index requires an argument: select_index:<n>"},
        {"scroll_to", "error: scroll_to requires an argument: scroll_to:<0.0-1.0>"},
        // Indexes: unsigned decimal, one optional "+", no spaces, no overflow.
        {"select_index:", "error: Invalid index: "},
        {"select_index:+", "error: Invalid index: +"},
        {"select_index:++3", "error: Invalid index: ++3"},
        {"select_index:-1", "error: Invalid index: -1"},
        {"select_index:-0", "error: Invalid index: -0"},
        {"select_index:3.0", "error: Invalid index: 3.0"},
        {"select_index: 3", "error: Invalid index:  3"},
        {"select_index:3 ", "error: Invalid index: 3 "},
        {"select_index:0x10", "error: Invalid index: 0x10"},
        {"select_index:1e3", "error: Invalid index: 1e3"},
        {"select_index:\xd9\xa3", "error: Invalid index: \xd9\xa3"},  // Arabic-Indic three
        {"select_index:18446744073709551616", "error: Invalid index: 18446744073709551616"},
        {"select_index:nan", "error: Invalid index: nan"},
        // Positions.
        {"scroll_to:", "error: Invalid position: "},
        {"scroll_to:abc", "error: Invalid position: abc"},
        {"scroll_to:.", "error: Invalid position: ."},
        {"scroll_to:-", "error: Invalid position: -"},
        {"scroll_to:1e", "error: Invalid position: 1e"},
        {"scroll_to:e5", "error: Invalid position: e5"},
        {"scroll_to:1.2.3", "error: Invalid position: 1.2.3"},
        {"scroll_to: 1", "error: Invalid position:  1"},
        {"scroll_to:1 ", "error: Invalid position: 1 "},
        {"scroll_to:0x10", "error: Invalid position: 0x10"},
        {"scroll_to:+-1", "error: Invalid position: +-1"},
        {"scroll_to:1_000", "error: Invalid position: 1_000"},
        {"scroll_to:nan(1)", "error: Invalid position: nan(1)"},
        {"scroll_to:infinit", "error: Invalid position: infinit"},
    };
    // Streams the input after a failed comparison, so the failing row can be found.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.text), c.expected) << "input: " << c.text;
    }
}

// A position that is not a finite number would reach layout and scroll arithmetic as NaN or
// infinity; the parser refuses it, and so a value too large for a float.
TEST(SemOpParse, NonFinitePositionsAreRefused) {
    // Values from 1e39 upward, 3.5e38 included, are larger than the largest float, which is about
    // 3.4028235e38. The parser refuses them like NaN and infinity, in any case of letters and with
    // either sign. The last case, fifty nines, overflows in the same way.
    const char* cases[] = {
        "nan",
        "NaN",
        "-nan",
        "+NAN",
        "inf",
        "-inf",
        "+Inf",
        "infinity",
        "-Infinity",
        "INFINITY",
        "1e39",
        "-1e39",
        "3.5e38",
        "1e99999999999999999999",
        "99999999999999999999999999999999999999999999999999",
    };
    for (const char* arg : cases) {
        std::string text = std::string("scroll_to:") + arg;
        // The " (not a finite number)" suffix tells these cases apart from text that is not a
        // number at all.
        EXPECT_EQ(outcome(text),
                  "error: Invalid position: " + std::string(arg) + " (not a finite number)")
            << text;
    }
}

// The value 1e-40 lies below the smallest normal float. The parser keeps it as a subnormal instead
// of flushing it to zero. The tolerance of 1e-45 is under the smallest subnormal step, so the
// result must be the float nearest to 1e-40.
TEST(SemOpParse, TinyPositionsKeepTheirSubnormalValue) {
    auto parsed = parse_semop_string("scroll_to:1e-40");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_GT(parsed->position(), 0.0f);
    EXPECT_LT(parsed->position(), std::numeric_limits<float>::min());
    EXPECT_NEAR(parsed->position(), 1e-40f, 1e-45f);
}

// The texts here are 4,194,304 'x' characters (1 << 22) and 1,048,576 nines (1 << 20). Every error
// message repeats the whole input. A million nines as a position overflow, so they count as not
// finite, while a million 'x' characters are simply invalid. UTF-8 is checked before the name is
// looked up, so "\xff" gives the UTF-8 error. The check even covers the argument of "copy", which
// the parser otherwise ignores.
TEST(SemOpParse, HostileTextsGiveErrorsNotCrashes) {
    const std::string huge(1 << 22, 'x');
    const std::string digits(1 << 20, '9');
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {huge, "Unknown operation: " + huge},
        {"select_index:" + digits, "Invalid index: " + digits},
        {"scroll_to:" + digits, "Invalid position: " + digits + " (not a finite number)"},
        {"scroll_to:" + huge, "Invalid position: " + huge},
        {"scroll_to:1e" + digits, "Invalid position: 1e" + digits + " (not a finite number)"},
        {"\xff", "Operation text is not valid UTF-8"},
        {"copy:\xc3", "Operation text is not valid UTF-8"},
        {"select:\xc0\xaf", "Operation text is not valid UTF-8"},             // overlong "/"
        {"set_value:\xed\xa0\x80", "Operation text is not valid UTF-8"},      // surrogate
        {"set_value:\xf4\x90\x80\x80", "Operation text is not valid UTF-8"},  // above U+10FFFF
        {"set_value:\xe2\x82", "Operation text is not valid UTF-8"},          // cut short
    };
    for (const auto& c : cases) {
        auto parsed = parse_semop_string(c.text);
        // Only the first 40 bytes of an input are printed on failure, so the multi-megabyte cases
        // don't flood the log.
        ASSERT_FALSE(parsed.has_value()) << c.text.substr(0, 40);
        EXPECT_EQ(parsed.error(), c.error) << c.text.substr(0, 40);
    }
    // Long texts that are valid parse in full.
    auto select = parse_semop_string("select:" + huge);
    ASSERT_TRUE(select.has_value());
    EXPECT_EQ(select->item(), huge);
    // Here a 5 follows a million zeros after the point. The value underflows to 0.0 and parses
    // without an error, unlike the overflow cases, which are refused.
    auto zeros = parse_semop_string("scroll_to:0." + std::string(1 << 20, '0') + "5");
    ASSERT_TRUE(zeros.has_value());
    EXPECT_EQ(zeros->position(), 0.0f);
    // Text holding multi-byte characters comes back byte for byte.
    auto text = parse_semop_string("set_value:Zoë \xf0\x9f\x8e\xb2");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->value(), "Zoë \xf0\x9f\x8e\xb2");
}

// The kind is part of equality: select and set_value differ even with the same argument, and so do
// screenshot and zelkshot.
TEST(SemOp, NamedConstructorsCarryTheirArgument) {
    EXPECT_EQ(SemOp::select("a"), *parse_semop_string("select:a"));
    EXPECT_NE(SemOp::select("a"), SemOp::set_value("a"));
    EXPECT_NE(SemOp::screenshot("p"), SemOp::zelkshot("p"));
    EXPECT_EQ(SemOp::select_index(4).index(), 4u);
    EXPECT_EQ(SemOp::scroll_to(0.25f).position(), 0.25f);
    EXPECT_EQ(SemOp::zelkshot("z.zip").path(), "z.zip");
    EXPECT_EQ(SemOp(SemOpKind::Toggle).name(), "toggle");
    // The code 200 is outside the enum, so it gets an empty name and is treated as taking no
    // argument.
    EXPECT_EQ(semop_name(static_cast<SemOpKind>(200)), "");
    EXPECT_FALSE(semop_takes_argument(static_cast<SemOpKind>(200)));
}

// Making an argument-taking kind without its argument aborts. So does reading an accessor on the
// wrong kind, and the message names the kinds that the accessor serves.
TEST(SemOpDeathTest, MisuseOfTheArgumentsStops) {
    EXPECT_DEATH(SemOp{SemOpKind::Select}, "must be made with its argument");
    EXPECT_DEATH((void)SemOp(SemOpKind::Copy).item(), "other than select");
    EXPECT_DEATH((void)SemOp::select("a").path(), "other than screenshot or zelkshot");
}

}  // namespace
}  // namespace zelkor::canvas
