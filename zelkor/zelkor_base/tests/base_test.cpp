/*
 * Tests the base utilities: how floats, texts, optionals and durations print, log capture, level
 * parsing and per-module filtering, UTF-8 encoding, HSL to RGB, SharedCell borrow checks and the
 * invariant's fatal message. Cases that close standard streams or change file limits run in a
 * fresh copy of the program, so the changes end with it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fresh_process.h"
#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/hue.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_base/utf8.h"

namespace zelkor::base {

// display writes 1e20 in full and 1.0 as "1", while debug keeps ".0" on whole values and uses
// exponent form for 1e20 and 1e-5.
TEST(DebugFormat, Floats) {
    struct Case {
        double value;
        const char* display;
        const char* debug;
    };
    const Case cases[] = {
        {1.0, "1", "1.0"},
        {0.0, "0", "0.0"},
        {-2.5, "-2.5", "-2.5"},
        {0.1, "0.1", "0.1"},
        {123456.0, "123456", "123456.0"},
        {1e20, "100000000000000000000", "1e20"},
        {1e-5, "0.00001", "1e-5"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
        {std::nan(""), "NaN", "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display(c.value), c.display) << c.debug;
        EXPECT_EQ(debug(c.value), c.debug);
    }
    // Floats print their own shortest digits, not those of the widened double.
    EXPECT_EQ(debug(0.1f), "0.1");
    EXPECT_EQ(display(1.2f), "1.2");
}

TEST(DebugFormat, TextsOptionalsAndDurations) {
    EXPECT_EQ(debug("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"");
    EXPECT_EQ(debug(std::optional<int>(3)), "Some(3)");
    EXPECT_EQ(debug(std::optional<int>()), "None");
    EXPECT_EQ(debug(std::optional<std::string>("x")), "Some(\"x\")");
    using namespace std::chrono_literals;
    // Each duration prints in the largest unit that keeps it at one or more: 1500ms as 1.5s,
    // 1234us as 1.234ms; zero stays in nanoseconds.
    EXPECT_EQ(debug(std::chrono::nanoseconds(1500ms)), "1.5s");
    EXPECT_EQ(debug(std::chrono::nanoseconds(1234us)), "1.234ms");
    EXPECT_EQ(debug(500ns), "500ns");
    EXPECT_EQ(debug(std::chrono::nanoseconds(2s)), "2s");
    EXPECT_EQ(debug(std::chrono::nanoseconds(0)), "0ns");
}

TEST(Log, CaptureSeesLinesBelowTheLevel) {
    // The level is Error, yet the capture records the debug and warn lines below it; the level is
    // put back to Info at the end.
    log::set_level(log::Level::Error);
    log::Capture capture;
    log::debug("[Test] hidden {}", 1);
    log::warn("[Test] warned {}", 2);
    EXPECT_TRUE(capture.contains(log::Level::Debug, "[Test] hidden 1"));
    EXPECT_TRUE(capture.contains(log::Level::Warn, "warned 2"));
    EXPECT_FALSE(capture.contains("absent"));
    log::set_level(log::Level::Info);
}

// Started with its standard streams closed (a launcher's ">&- 2>&-"), a program would open its
// next file under those numbers and write its log lines into it.
TEST(Log, ClosedStandardStreamsKeepLogLinesOutOfTheNextFile) {
    testing_support::in_fresh_process([] {
        char path[] = "/tmp/zelkor_log_streams_XXXXXX";
        const int made = ::mkstemp(path);
        ASSERT_NE(made, -1);
        ::close(made);
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
        // With descriptors 1 and 2 closed, the open below must still get a number above standard
        // error, so init has to occupy those two itself.
        log::init(log::Level::Info);
        const int file = ::open(path, O_RDWR);
        log::info("[Test] a line for the log only");
        // Even with the log sent to standard error, the error line must not land in the file.
        log::write_to_standard_error();
        log::error("[Test] another line for the log only");
        char byte = 0;
        const ssize_t read = ::read(file, &byte, 1);
        ::close(file);
        ::unlink(path);
        // With nothing to report on, the exit status tells.
        if (file <= STDERR_FILENO || read != 0) std::_Exit(1);
    });
}

// A reader that has gone, or a file-size limit, ends a write with an error the program reports,
// not with a signal that kills it.
TEST(Log, AFailedWriteIsAnErrorNotTheEndOfTheProgram) {
    testing_support::in_fresh_process([] {
        // By default, writing to a pipe with no reader raises SIGPIPE and passing the file-size
        // limit raises SIGXFSZ, both ending the process; after init these writes must fail with
        // EPIPE and EFBIG instead.
        log::init(log::Level::Info);
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(2);
        ::close(ends[0]);
        errno = 0;
        if (::write(ends[1], "x", 1) != -1 || errno != EPIPE) std::_Exit(1);
        char path[] = "/tmp/zelkor_log_limit_XXXXXX";
        const int file = ::mkstemp(path);
        if (file == -1) std::_Exit(2);
        ::unlink(path);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // With a 4-byte limit, the 8-byte write is cut to 4 bytes and the next write, at the
        // limit, fails.
        limit.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        errno = 0;
        if (::write(file, "too long", 8) != 4) std::_Exit(1);
        if (::write(file, "more", 4) != -1 || errno != EFBIG) std::_Exit(1);
    });
}

TEST(Log, ParsesLevels) {
    // Level names parse regardless of case; an unknown name gives none.
    EXPECT_EQ(log::parse_level("WARN"), log::Level::Warn);
    EXPECT_EQ(log::parse_level("trace"), log::Level::Trace);
    EXPECT_FALSE(log::parse_level("loud").has_value());
}

TEST(Utf8, AppendedCharactersDecodeBackAndThoseWithoutAFormBecomeReplacements) {
    // The boundary values 0x7F, 0x7FF, 0xFFFF and 0x10FFFF check each change in encoded length; a
    // surrogate and a value above 0x10FFFF are written as U+FFFD.
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {U'\u00DF', "\xC3\x9F"},
        {0x7FF, "\xDF\xBF"},
        {U'\u20AC', "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& [c, bytes] : cases) {
        // The leading "x" shows append adds to the string, and decoding at offset 1 reads the
        // bytes back as one valid character of that length.
        std::string out = "x";
        utf8::append(out, c);
        EXPECT_EQ(out, "x" + bytes) << static_cast<std::uint32_t>(c);
        const utf8::Decoded back = utf8::decode_at(out, 1);
        EXPECT_TRUE(back.valid);
        EXPECT_EQ(back.length, bytes.size());
    }
}

TEST(Hue, HslGivesTheChannelsOfEachSectorAndWrapsTheHue) {
    struct Case {
        float h, s, l;
        Rgb want;
    };
    // The hue wraps modulo 360: -120 gives 240's blue and 480 gives 120's green. A NaN hue gives
    // red as 0 does, and zero saturation gives grey at the lightness.
    const std::vector<Case> cases = {
        {0, 1, 0.5f, {1, 0, 0}},
        {120, 1, 0.5f, {0, 1, 0}},
        {240, 1, 0.5f, {0, 0, 1}},
        {60, 1, 0.5f, {1, 1, 0}},
        {-120, 1, 0.5f, {0, 0, 1}},
        {480, 1, 0.5f, {0, 1, 0}},
        {300, 1, 0.25f, {0.5f, 0, 0.5f}},
        {200, 0, 0.7f, {0.7f, 0.7f, 0.7f}},
        {std::numeric_limits<float>::quiet_NaN(), 1, 0.5f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Rgb got = hsl_to_rgb(c.h, c.s, c.l);
        EXPECT_NEAR(got.r, c.want.r, 1e-6f) << c.h;
        EXPECT_NEAR(got.g, c.want.g, 1e-6f) << c.h;
        EXPECT_NEAR(got.b, c.want.b, 1e-6f) << c.h;
    }
}

TEST(SharedCell, ReadersShareWritersExclude) {
    SharedCell<int> cell(1);
    // The copy shares the record, so borrows through either copy count together.
    auto copy = cell;
    {
        auto a = cell.borrow();
        auto b = copy.borrow();
        EXPECT_EQ(*a + *b, 2);
    }
    *cell.borrow_mut() = 5;
    EXPECT_EQ(copy.get(), 5);
    EXPECT_FALSE(cell.is_borrowed());
}

TEST(SharedCellDeathTest, ConflictingBorrowStops) {
    SharedCell<int> cell(1);
    EXPECT_DEATH(
        {
            auto r = cell.borrow();
            auto w = cell.borrow_mut();
        },
        "SharedCell already borrowed");
    EXPECT_DEATH(
        {
            auto w = cell.borrow_mut();
            auto r = cell.borrow();
        },
        "SharedCell already mutably borrowed");
}

TEST(InvariantDeathTest, StopNamesTheInvariant) {
    EXPECT_DEATH(check(false, "BUG: the tree lost its root"), "BUG: the tree lost its root");
}

}  // namespace zelkor::base

namespace zelkor::log {

TEST(Log, ModuleDirectivesApplyToTheirPathOnly) {
    // The zelkor_canvas directive lets Debug through for that module and its :: submodules but not
    // for zelkor_canvas_extra; other paths, the empty one included, keep the Warn default.
    set_filter(Level::Warn, {{"zelkor_canvas", Level::Debug}});
    EXPECT_TRUE(enabled(Level::Debug, "zelkor_canvas"));
    EXPECT_TRUE(enabled(Level::Debug, "zelkor_canvas::view_tree"));
    EXPECT_FALSE(enabled(Level::Debug, "zelkor_canvas_extra"));
    EXPECT_FALSE(enabled(Level::Debug, "zelkor_reactive"));
    EXPECT_FALSE(enabled(Level::Info, ""));
    EXPECT_TRUE(enabled(Level::Warn, ""));
    // The cheap pre-check lets module lines through to the exact check.
    EXPECT_TRUE(enabled(Level::Debug));
    set_filter(Level::Info, {});
    EXPECT_FALSE(enabled(Level::Debug));
}

}  // namespace zelkor::log
