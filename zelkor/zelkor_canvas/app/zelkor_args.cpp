/*
 * Turns the process's argument list into ZelkorArgs with CLI11 and installs logging from it.
 * parse_zelkor_args declares every framework option and parses them. It then returns either the
 * values or an ArgsExit carrying a status and texts, and parse_args prints that exit and ends the
 * process. init_tracing reads SPDLOG_LEVEL through LogFilter::parse_strict and otherwise the
 * command-line level through parse_lenient; both split on commas and read each piece with
 * parse_directive. The two warning functions log through what init_tracing installs, so they run
 * after it.
 */
#include "zelkor/zelkor_canvas/app/zelkor_args.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>

#include "zelkor/zelkor_base/debug_format.h"

namespace zelkor::canvas {

namespace {

constexpr const char* COMMAND_NAME = "zelkor_canvas";

// Strips leading and trailing characters that std::isspace accepts; the cast to unsigned char
// keeps bytes above 127 from reaching isspace as negative values. Returns an owned copy.
std::string trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

// A module path: identifier segments joined by "::".
bool is_target(std::string_view text) {
    // Accepts any non-empty mix of letters, digits, '_', ':' and '-', so "zelkor::canvas" and
    // "my-app" pass, while a space or dot inside the target rejects the whole directive.
    if (text.empty()) return false;
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-')) {
            return false;
        }
    }
    return true;
}

// Without '=', the whole trimmed text must be a level, giving a directive with no target. With
// '=', the text splits at the first '=' and both sides are trimmed, so " zelkor::canvas = trace "
// gives target "zelkor::canvas" when log::parse_level reads "trace". An empty target such as
// "=info" or an unreadable level gives none.
std::optional<LogFilter::Directive> parse_directive(std::string_view raw) {
    const std::string text = trim(raw);
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        if (auto level = log::parse_level(text)) return LogFilter::Directive{std::nullopt, *level};
        return std::nullopt;
    }
    const std::string target = trim(std::string_view(text).substr(0, equals));
    auto level = log::parse_level(trim(std::string_view(text).substr(equals + 1)));
    if (!level || !is_target(target)) return std::nullopt;
    return LogFilter::Directive{target, *level};
}

// Splits at every comma and keeps empty pieces, which the callers skip: "a,,b" gives "a", "", "b",
// and "" gives one empty piece. The pieces are views into text, so text must outlive them.
std::vector<std::string_view> split_commas(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The `<=` lets start reach text.size() after a trailing comma, so "a," still yields its final
    // empty piece; the npos break is what ends the loop.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const auto end = comma == std::string_view::npos ? text.size() : comma;
        parts.push_back(text.substr(start, end - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

std::string usage_line(const std::string& exe) {
    return fmt::format("Usage: {} [OPTIONS] [TRAILING]...", exe);
}

}  // namespace

// ---- Command line ----

std::expected<ZelkorArgs, ArgsExit> parse_zelkor_args(std::span<const std::string> argv,
                                                      const ArgsPresentation& presentation) {
    // Help and error texts name the executable by file name only ("/usr/bin/app" gives "app"),
    // falling back to COMMAND_NAME for an empty argv.
    const std::string exe = argv.empty() ? std::string(COMMAND_NAME)
                                         : std::filesystem::path(argv[0]).filename().string();
    ZelkorArgs args;
    CLI::App app{"Command-line arguments for Zelkor Canvas applications", exe};
    // The framework's options are recognised wherever they stand; every other argument (the
    // application's own, such as "--capture <id>") is passed on in order, unparsed.
    app.allow_extras(true);
    app.set_version_flag("-V,--version",
                         fmt::format("{} {}", presentation.name, presentation.version));
    // One listing: no option is hidden from "--help" that "--help-all" would add.
    app.set_help_all_flag("--help-all", "Print this help message and exit");
    // Throw makes a second use of any option, such as "-v -v", a parse error with status 2 instead
    // of keeping one of the values.
    const auto once = CLI::MultiOptionPolicy::Throw;

    app.add_option("-l,--log-level", args.log_level,
                   "Set the logging level (trace, debug, info, warn, error)")
        ->type_name("LEVEL")
        ->default_str("info")
        ->multi_option_policy(once);
    app.add_flag("-v,--verbose", args.verbose,
                 "Enable verbose logging (equivalent to --log-level debug)")
        ->multi_option_policy(once);
    app.add_flag("-t,--trace", args.trace,
                 "Enable trace-level logging (equivalent to --log-level trace)")
        ->multi_option_policy(once);
    std::string screenshot;
    auto* screenshot_option =
        app.add_option("-s,--screenshot", screenshot,
                       "Capture a screenshot to the specified PNG file (e.g., debug/test.png)")
            ->type_name("PATH")
            ->multi_option_policy(once);
    double delay = 0.0;
    app.add_option("--screenshot-delay", delay,
                   "Delay in seconds before taking the screenshot (allows simulation to run)")
        ->type_name("SECONDS")
        ->default_str("0")
        ->multi_option_policy(once)
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                char* end = nullptr;
                // For "2s", strtod stops at 's', so end falls short of the text's end and the
                // value is refused; "1e10" is read whole but exceeds the maximum and is refused
                // too.
                const double seconds = std::strtod(value.c_str(), &end);
                // An empty or partly numeric text is no delay, not a delay of 0.
                const bool whole = !value.empty() && end == value.c_str() + value.size();
                // 0, a negative delay and NaN all mean "now" (scripts pass -1 for it); only a
                // wait too long to be a duration is refused.
                if (!whole || seconds > MAX_SCREENSHOT_DELAY_SECONDS) {
                    return fmt::format("the delay must be a number of seconds up to {}",
                                       MAX_SCREENSHOT_DELAY_SECONDS);
                }
                return {};
            },
            ""));
    app.add_option("--theme", args.theme, "Set the initial theme (light, dark)")
        ->type_name("THEME")
        ->default_str("light")
        ->multi_option_policy(once);
    std::string semop;
    auto* semop_option =
        app.add_option("--semop", semop,
                       "Execute a SemOp (semantic operation) after startup Format: "
                       "\"operation:argument\" (e.g., \"select:My Item\", \"select_index:5\")")
            ->type_name("SEMOP")
            ->multi_option_policy(once);
    std::string sequence;
    auto* sequence_option =
        app.add_option(
               "--sequence", sequence,
               "Run a test sequence of SemOps (for testing sequence execution) Format: "
               "\"target|op1,target|op2,...\" (e.g., \"@Button|click,@List|select_index:1\")")
            ->type_name("SEQUENCE")
            ->multi_option_policy(once);
    std::string specimen;
    auto* specimen_option =
        app.add_option("--specimen", specimen,
                       "Navigate directly to a specimen by type name (used by the companion "
                       "specimen browser only) Example: --specimen TypedInput")
            ->type_name("TYPE_NAME")
            ->multi_option_policy(once);
    std::string dimensions;
    auto* dimensions_option =
        app.add_option("--dimensions", dimensions,
                       "Set specimen dimension values (used by the companion specimen browser "
                       "only) Format: \"dim1=value1,dim2=value2\" (e.g., "
                       "\"variant=string,locale=de-DE,theme=dark\")")
            ->type_name("DIMENSIONS")
            ->multi_option_policy(once);
    app.add_flag("--show-input", args.show_input,
                 "Show real-time input indicators (mouse silhouette, modifier bar, key/click "
                 "badges)")
        ->multi_option_policy(once);

    // An empty group hides an option from CLI11's help listing; a name that matches no option is
    // skipped without error.
    for (const std::string& name : presentation.ignored_options) {
        if (CLI::Option* option = app.get_option_no_throw(name)) option->group("");
    }

    std::vector<std::string> rest;
    // CLI11's vector overload of parse reads its arguments from the back, so they are pushed
    // last-first; the loop stops before index 0, leaving out the executable.
    for (std::size_t i = argv.size(); i > 1; --i) rest.push_back(argv[i - 1]);
    try {
        app.parse(rest);
    } catch (const CLI::CallForHelp&) {
        return std::unexpected(ArgsExit{0, app.help(), {}});
    } catch (const CLI::CallForAllHelp&) {
        return std::unexpected(ArgsExit{0, app.help(), {}});
    } catch (const CLI::CallForVersion& e) {
        // CLI11 carries the "{name} {version}" text as the exception's message; a newline is added
        // for printing.
        return std::unexpected(ArgsExit{0, std::string(e.what()) + "\n", {}});
    } catch (const CLI::ParseError& e) {
        return std::unexpected(
            ArgsExit{2,
                     {},
                     fmt::format("error: {}\n\n{}\n\nFor more information, try '--help'.\n",
                                 e.what(), usage_line(exe))});
    }
    // count() separates an option given as an empty string ("--semop=") from one not given, so
    // only given options become set optionals.
    if (screenshot_option->count() > 0) args.screenshot = screenshot;
    if (semop_option->count() > 0) args.semop = semop;
    if (sequence_option->count() > 0) args.sequence = sequence;
    if (specimen_option->count() > 0) args.specimen = specimen;
    if (dimensions_option->count() > 0) args.dimensions = dimensions;
    // The delay is always assigned, 0 when the option was not given, and is narrowed to float
    // here.
    args.screenshot_delay = static_cast<float>(delay);
    // Lists only the ignored options actually given, in the presentation's order rather than the
    // command line's: with ignored_options {"--theme", "--semop"} and "--semop x --theme dark",
    // ignored is "--theme", "--semop".
    for (const std::string& name : presentation.ignored_options) {
        if (const CLI::Option* option = app.get_option_no_throw(name); option && option->count()) {
            args.ignored.push_back(name);
        }
    }
    args.trailing = app.remaining();
    // "--" only separates; what follows it is the application's.
    if (auto separator = std::find(args.trailing.begin(), args.trailing.end(), "--");
        separator != args.trailing.end()) {
        // Only the first "--" is removed; a later one stays as an ordinary argument that the
        // application sees.
        args.trailing.erase(separator);
    }
    return args;
}

// Copies argv into strings, turning a null entry into an empty one, and parses with the default
// presentation. On an ArgsExit both texts are written and flushed; each exit path fills only one
// of them. std::exit then ends the process, so no return follows.
ZelkorArgs ZelkorArgs::parse_args(int argc, const char* const* argv) {
    std::vector<std::string> all;
    for (int i = 0; i < argc; ++i) all.emplace_back(argv[i] ? argv[i] : "");
    auto parsed = parse_zelkor_args(all);
    if (parsed) return std::move(*parsed);
    std::fputs(parsed.error().out.c_str(), stdout);
    std::fputs(parsed.error().err.c_str(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(parsed.error().status);
}

// ---- Logging ----

std::string chosen_level_text(const ZelkorArgs& args) {
    if (args.trace) return "trace";
    if (args.verbose) return "debug";
    return args.log_level;
}

// Whitespace-only text gives none at once. Empty pieces are skipped, but a text made only of them,
// such as ",", ends with no directives and also gives none. One unreadable piece discards the
// whole filter, so "debug,=info" gives none.
std::optional<LogFilter> LogFilter::parse_strict(std::string_view text) {
    if (trim(text).empty()) return std::nullopt;
    LogFilter filter;
    for (std::string_view part : split_commas(text)) {
        if (trim(part).empty()) continue;
        auto directive = parse_directive(part);
        if (!directive) return std::nullopt;
        filter.directives.push_back(*directive);
    }
    if (filter.directives.empty()) return std::nullopt;
    return filter;
}

// Never fails: "debug,=info,x=trace" keeps debug and x=trace and notes "ignoring `=info`: invalid
// filter directive". A null notes drops the notes. Empty text gives an empty filter, whose default
// level is error.
LogFilter LogFilter::parse_lenient(std::string_view text, std::vector<std::string>* notes) {
    LogFilter filter;
    for (std::string_view part : split_commas(text)) {
        if (trim(part).empty()) continue;
        if (auto directive = parse_directive(part)) {
            filter.directives.push_back(*directive);
        } else if (notes) {
            notes->push_back(fmt::format("ignoring `{}`: invalid filter directive", trim(part)));
        }
    }
    return filter;
}

// The last bare directive wins whatever stands between: "info,zelkor=trace,warn" gives warn, and
// "zelkor=trace" alone gives error.
log::Level LogFilter::default_level() const {
    std::optional<log::Level> level;
    for (const Directive& d : directives) {
        if (!d.target) level = d.level;
    }
    return level.value_or(log::Level::Error);
}

void warn_unused_options(const ZelkorArgs& args) {
    // Points at the four optionals so the loop reads their current values; the names are long
    // forms, matching how ignored records them. Warnings come in this table's order.
    const std::pair<std::string_view, const std::optional<std::string>*> options[] = {
        {"--semop", &args.semop},
        {"--sequence", &args.sequence},
        {"--specimen", &args.specimen},
        {"--dimensions", &args.dimensions},
    };
    for (const auto& [name, value] : options) {
        if (!value->has_value() || std::ranges::find(args.ignored, name) != args.ignored.end()) {
            continue;
        }
        log::warn("Ignoring {}: this application does not use it", name);
    }
}

void warn_unknown_arguments(std::span<const std::string> unknown) {
    if (unknown.empty()) return;
    std::vector<std::string> quoted;
    // Each argument is quoted by base::debug before joining with ", ".
    for (const std::string& arg : unknown) quoted.push_back(base::debug(arg));
    log::warn("Ignoring unknown arguments: {}", fmt::join(quoted, ", "));
}

// SPDLOG_LEVEL, when set, must parse strictly; set but unreadable falls back to the command-line
// text just as unset does. The notes are printed with fprintf because log::init has not run yet at
// that point.
log::Level init_tracing(const ZelkorArgs& args) {
    const std::string level_text = chosen_level_text(args);
    std::optional<LogFilter> filter;
    if (const char* env = std::getenv("SPDLOG_LEVEL")) filter = LogFilter::parse_strict(env);
    if (!filter) {
        std::vector<std::string> notes;
        filter = LogFilter::parse_lenient(level_text, &notes);
        for (const std::string& note : notes) std::fprintf(stderr, "%s\n", note.c_str());
    }
    // The level log::init returns, not the filter's default, is what set_filter receives and what
    // is returned. Only targeted directives become module levels; bare ones count only through
    // default_level.
    const log::Level level = log::init(filter->default_level());
    std::vector<log::ModuleLevel> modules;
    for (const auto& d : filter->directives) {
        if (d.target) modules.push_back({*d.target, d.level});
    }
    log::set_filter(level, std::move(modules));
    // The message names the command-line level text even when SPDLOG_LEVEL supplied the filter.
    log::info("Tracing initialized with log level: {}", level_text);
    return level;
}

}  // namespace zelkor::canvas
