/*
 * Tests how Zelkor Canvas programs read their command line. `parse_zelkor_args` turns an argv into
 * either `ZelkorArgs` or an `ArgsExit` that carries a status and the text for stdout and stderr,
 * and `init_tracing` turns the parsed switches and the `SPDLOG_LEVEL` variable into the log level.
 * The local `parse` helper adds the program path, so each case lists only its arguments. Framework
 * options are read wherever they stand, while any other argument, and all that follow "--", go
 * into `trailing` in their order. Help and version end with status 0 and command-line errors with
 * status 2.
 */
#include "zelkor/zelkor_canvas/app/zelkor_args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace zelkor::canvas {
namespace {

// Takes the vector by value so the program path can go in front as argv[0]; the tests below expect
// the usage line and the help to name "lexorb", as this path does.
std::expected<ZelkorArgs, ArgsExit> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "/opt/bin/lexorb");
    return parse_zelkor_args(args);
}

// With no arguments every switch is off, every optional path is absent, the level is "info", the
// theme is "light" and the delay is 0.
TEST(ZelkorArgs, DefaultsWithoutArguments) {
    auto args = parse({});
    ASSERT_TRUE(args);
    EXPECT_EQ(args->log_level, "info");
    EXPECT_EQ(args->theme, "light");
    EXPECT_EQ(args->screenshot_delay, 0.0f);
    EXPECT_FALSE(args->verbose || args->trace || args->show_input);
    EXPECT_FALSE(args->screenshot || args->semop || args->sequence || args->specimen ||
                 args->dimensions);
    EXPECT_TRUE(args->trailing.empty());
}

// Each framework option is given once, short forms and long forms mixed, so one failing read shows
// which field it was.
TEST(ZelkorArgs, EveryFrameworkOptionIsRead) {
    auto args =
        parse({"-l", "warn", "-v", "-t", "-s", "out/a.png", "--screenshot-delay", "0.5", "--theme",
               "dark", "--semop", "select:My Item", "--sequence", "@Button|click", "--specimen",
               "TypedInput", "--dimensions", "a=b", "--show-input"});
    // On failure the parser's stderr text is streamed, so the reason for the refusal shows in the
    // test output.
    ASSERT_TRUE(args) << args.error().err;
    EXPECT_EQ(args->log_level, "warn");
    EXPECT_TRUE(args->verbose);
    EXPECT_TRUE(args->trace);
    EXPECT_EQ(args->screenshot, std::optional<std::string>("out/a.png"));
    EXPECT_FLOAT_EQ(args->screenshot_delay, 0.5f);
    EXPECT_EQ(args->theme, "dark");
    EXPECT_EQ(args->semop, std::optional<std::string>("select:My Item"));
    EXPECT_EQ(args->sequence, std::optional<std::string>("@Button|click"));
    EXPECT_EQ(args->specimen, std::optional<std::string>("TypedInput"));
    EXPECT_EQ(args->dimensions, std::optional<std::string>("a=b"));
    EXPECT_TRUE(args->show_input);
    // The "--name=value" form is read like the two-word form.
    EXPECT_EQ(parse({"--log-level=debug"})->log_level, "debug");
}

TEST(ZelkorArgs, TheApplicationsOwnArgumentsPassThroughInOrder) {
    struct Case {
        std::vector<std::string> argv;
        std::vector<std::string> trailing;
        std::optional<std::string> screenshot;
    };
    // For example, in {"file.txt", "-v", "--x", "y"} the framework takes only "-v", and the
    // unknown "--x" keeps its value "y" beside "file.txt" in the original order.
    const Case cases[] = {
        {{"--regenerate-markdown"}, {"--regenerate-markdown"}, std::nullopt},
        {{"--capture", "intro"}, {"--capture", "intro"}, std::nullopt},
        {{"-s", "a.png", "--capture-all"}, {"--capture-all"}, "a.png"},
        // The framework's options count wherever they stand.
        {{"--capture", "intro", "--screenshot", "b.png"}, {"--capture", "intro"}, "b.png"},
        {{"foo", "--screenshot", "x.png"}, {"foo"}, "x.png"},
        {{"file.txt", "-v", "--x", "y"}, {"file.txt", "--x", "y"}, std::nullopt},
        // After "--" everything is the application's.
        {{"--", "-s", "c.png"}, {"-s", "c.png"}, std::nullopt},
        {{"a", "--", "-s", "c.png"}, {"a", "-s", "c.png"}, std::nullopt},
    };
    // Each failure is labelled with the case's first argument.
    for (const Case& c : cases) {
        auto args = parse(c.argv);
        ASSERT_TRUE(args) << c.argv.front() << ": " << args.error().err;
        EXPECT_EQ(args->trailing, c.trailing) << c.argv.front();
        EXPECT_EQ(args->screenshot, c.screenshot) << c.argv.front();
    }
}

TEST(ZelkorArgs, CommandLineErrorsEndWithStatusTwo) {
    // Each case is a missing value, an unreadable or refused delay, or an option given twice; "-v
    // -v" counts as twice, just as a repeated "--theme" does.
    const std::vector<std::vector<std::string>> cases = {
        {"--log-level"},
        {"--screenshot-delay", "soon"},
        {"--screenshot-delay", ""},
        {"--screenshot-delay", "2s"},
        {"--screenshot-delay", "inf"},
        {"--screenshot-delay", "1e30"},
        {"--theme", "dark", "--theme", "light"},
        {"-v", "-v"},
    };
    for (const auto& argv : cases) {
        auto args = parse(argv);
        ASSERT_FALSE(args) << argv.front() << " " << argv.back();
        EXPECT_EQ(args.error().status, 2) << argv.back();
        // Errors print nothing to stdout; the usage goes to stderr with the reason.
        EXPECT_TRUE(args.error().out.empty());
        EXPECT_NE(args.error().err.find("Usage: lexorb [OPTIONS]"), std::string::npos)
            << args.error().err;
    }
}

// 0, a negative delay and NaN all mean "at once" to the start-up that reads them; only a wait
// too long to be held as a duration is refused.
TEST(ZelkorArgs, ScreenshotDelaysDownToNegativeAndNanAreTaken) {
    struct Case {
        std::vector<std::string> argv;
        float delay;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // "-inf" is taken even though "inf" is refused in the error cases, and 1e9 is the largest
    // delay tried here that is accepted.
    const Case cases[] = {
        {{"--screenshot-delay", "0"}, 0.0f},   {{"--screenshot-delay", "1e9"}, 1.0e9f},
        {{"--screenshot-delay", "-5"}, -5.0f}, {{"--screenshot-delay", "-0.5"}, -0.5f},
        {{"--screenshot-delay=-1"}, -1.0f},    {{"--screenshot-delay", "-inf"}, -inf},
    };
    for (const Case& c : cases) {
        auto args = parse(c.argv);
        ASSERT_TRUE(args) << c.argv.back() << ": " << args.error().err;
        EXPECT_FLOAT_EQ(args->screenshot_delay, c.delay) << c.argv.back();
    }
    // NaN never compares equal, so `isnan` checks it; the lower-case, mixed-case and signed
    // spellings are all read.
    for (const char* nan : {"nan", "NaN", "-nan"}) {
        auto args = parse({"--screenshot-delay", nan});
        ASSERT_TRUE(args) << nan << ": " << args.error().err;
        EXPECT_TRUE(std::isnan(args->screenshot_delay)) << nan;
    }
}

// Help and version are not parse results: they come back as an `ArgsExit` with status 0 and their
// text in `out`.
TEST(ZelkorArgs, HelpAndVersionEndWithStatusZero) {
    auto help = parse({"--help"});
    ASSERT_FALSE(help);
    EXPECT_EQ(help.error().status, 0);
    const std::string& text = help.error().out;
    for (const char* fragment :
         {"Command-line arguments for Zelkor Canvas applications",
          "Set the logging level (trace, debug, info, warn, error)",
          "Enable verbose logging (equivalent to --log-level debug)",
          "Capture a screenshot to the specified PNG file (e.g., debug/test.png)",
          "Delay in seconds before taking the screenshot (allows simulation to run)",
          "Set the initial theme (light, dark)", "Example: --specimen TypedInput",
          "Show real-time input indicators (mouse silhouette, modifier bar, key/click badges)",
          "\"target|op1,target|op2,...\"", "lexorb"}) {
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment;
    }
    EXPECT_EQ(parse({"-h"}).error().status, 0);
    // "--help-all" gives exactly the same text as "--help".
    auto all = parse({"--help-all"});
    ASSERT_FALSE(all);
    EXPECT_EQ(all.error().status, 0);
    EXPECT_EQ(all.error().out, text);

    auto version = parse({"--version"});
    ASSERT_FALSE(version);
    EXPECT_EQ(version.error().status, 0);
    // The version line is the framework's name and version followed by a newline, for both
    // "--version" and "-V".
    EXPECT_EQ(version.error().out, "zelkor_canvas 0.1.0\n");
    EXPECT_EQ(parse({"-V"}).error().out, "zelkor_canvas 0.1.0\n");
}

// A bare level sets the default and a "target=level" pair names a target. `parse_strict` refuses
// any unreadable directive and the empty string, while `parse_lenient` skips them.
TEST(LogFilter, DirectivesAreReadOrSkipped) {
    auto strict = LogFilter::parse_strict("warn,zelkor_canvas=debug");
    ASSERT_TRUE(strict);
    ASSERT_EQ(strict->directives.size(), 2u);
    EXPECT_EQ(strict->default_level(), log::Level::Warn);
    EXPECT_EQ(strict->directives[1].target, std::optional<std::string>("zelkor_canvas"));
    EXPECT_EQ(strict->directives[1].level, log::Level::Debug);
    EXPECT_FALSE(LogFilter::parse_strict("warn,loud"));
    EXPECT_FALSE(LogFilter::parse_strict(""));

    std::vector<std::string> notes;
    auto lenient = LogFilter::parse_lenient("loud,debug", &notes);
    EXPECT_EQ(lenient.default_level(), log::Level::Debug);
    // The unreadable "loud" adds one note and "debug" still sets the default.
    EXPECT_EQ(notes.size(), 1u);
    // With no bare level left, `parse_lenient` falls back to Error, both for "" and for a filter
    // that only names a target.
    EXPECT_EQ(LogFilter::parse_lenient("", nullptr).default_level(), log::Level::Error);
    EXPECT_EQ(LogFilter::parse_lenient("zelkor=trace", nullptr).default_level(), log::Level::Error);
}

// Clears `SPDLOG_LEVEL` before and after each test, so a variable set in one case cannot change
// the level of another.
class Tracing : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("SPDLOG_LEVEL"); }
    void TearDown() override { unsetenv("SPDLOG_LEVEL"); }
};

TEST_F(Tracing, SwitchesChooseTheLevel) {
    struct Case {
        std::vector<std::string> argv;
        log::Level level;
    };
    // "-t" gives trace even when an explicit level is given, and an empty or unreadable
    // "--log-level" gives Error, as in `parse_lenient`.
    const Case cases[] = {
        {{}, log::Level::Info},
        {{"-v"}, log::Level::Debug},
        {{"-v", "-t"}, log::Level::Trace},
        {{"-t", "--log-level", "warn"}, log::Level::Trace},
        {{"--log-level", "warn,zelkor_canvas=debug"}, log::Level::Warn},
        {{"--log-level", ""}, log::Level::Error},
        {{"--log-level", "chatty"}, log::Level::Error},
    };
    for (const Case& c : cases) {
        auto args = parse(c.argv);
        ASSERT_TRUE(args);
        // `init_tracing` both returns the level it chose and installs it, so both results are
        // checked.
        EXPECT_EQ(init_tracing(*args), c.level);
        EXPECT_EQ(log::level(), c.level);
    }
}

TEST_F(Tracing, AValidFilterVariableWins) {
    // A readable variable overrides "-t", yet the start-up log line still names the level from the
    // command line.
    setenv("SPDLOG_LEVEL", "warn", 1);
    auto args = parse({"-t"});
    log::Capture capture;
    EXPECT_EQ(init_tracing(*args), log::Level::Warn);
    EXPECT_TRUE(capture.contains("Tracing initialized with log level: trace"));

    // Only the variable's bare level decides the default; its target directive leaves it at Error.
    setenv("SPDLOG_LEVEL", "error,zelkor::reactive=debug", 1);
    EXPECT_EQ(init_tracing(*parse({"-v"})), log::Level::Error);

    // An unreadable variable is no error: the command line decides.
    setenv("SPDLOG_LEVEL", "noisy", 1);
    EXPECT_EQ(init_tracing(*parse({"-v"})), log::Level::Debug);
}

TEST(ZelkorArgs, AnApplicationListsOnlyTheOptionsItActsOn) {
    // The presentation renames the program and hides the listed options from the help text.
    const ArgsPresentation presentation{
        .name = "Lexorb", .version = "0.1.5", .ignored_options = {"--theme", "--semop"}};
    const auto parse_as_game = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "/opt/bin/lexorb");
        return parse_zelkor_args(args, presentation);
    };
    const std::string help = parse_as_game({"--help"}).error().out;
    EXPECT_EQ(help.find("--theme"), std::string::npos) << help;
    EXPECT_EQ(help.find("--semop"), std::string::npos) << help;
    EXPECT_NE(help.find("--screenshot-delay"), std::string::npos) << help;
    EXPECT_NE(help.find("--sequence"), std::string::npos) << help;
    // The version line uses the presentation's name and version instead of the framework's.
    EXPECT_EQ(parse_as_game({"-V"}).error().out, "Lexorb 0.1.5\n");

    // Still accepted, and named when given.
    auto given = parse_as_game({"--semop", "x:y", "--theme", "dark", "-v"});
    ASSERT_TRUE(given) << given.error().err;
    EXPECT_EQ(given->theme, "dark");
    // The list runs "--theme" then "--semop", although "--semop" came first on the command line.
    EXPECT_EQ(given->ignored, (std::vector<std::string>{"--theme", "--semop"}));
    // Ignored options that are not given leave `ignored` empty.
    EXPECT_TRUE(parse_as_game({"-v"})->ignored.empty());
}

}  // namespace
}  // namespace zelkor::canvas
