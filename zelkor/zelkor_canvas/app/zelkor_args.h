#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zelkor/zelkor_base/log.h"

// The command line every framework application shares. The parser library stays inside
// zelkor_args.cpp: its headers cost seconds in every file that includes them.
namespace zelkor::canvas {

// The longest screenshot delay accepted, in seconds (about 31 years); anything above could not
// be held as a duration.
inline constexpr double MAX_SCREENSHOT_DELAY_SECONDS = 1.0e9;

struct ZelkorArgs {
    std::string log_level = "info";
    bool verbose = false;
    bool trace = false;
    std::optional<std::string> screenshot;
    float screenshot_delay = 0.0f;
    std::string theme = "light";
    std::optional<std::string> semop;
    std::optional<std::string> sequence;
    std::optional<std::string> specimen;
    std::optional<std::string> dimensions;
    bool show_input = false;
    // Every argument the framework does not know (positional values and the application's own
    // options, such as "--capture <id>"), in order and unparsed; the framework's options are
    // taken out wherever they stand. Everything after "--" is the application's.
    std::vector<std::string> trailing;
    // The options given that the application ignores (`ArgsPresentation::ignored_options`), by
    // long name, in the order the presentation lists them.
    std::vector<std::string> ignored;

    // Parses the process's arguments. Prints and ends the process on "--help" and "--version"
    // (status 0) and on a command-line error (status 2).
    static ZelkorArgs parse_args(int argc, const char* const* argv);
};

// How an application presents the shared command line. Every option is accepted by every
// application; those an application does nothing with are left out of its "--help", and the
// ones given are named in `ZelkorArgs::ignored` so that it can say so.
struct ArgsPresentation {
    // The "--version" line: "{name} {version}".
    std::string name = "zelkor_canvas";
    std::string version = "0.1.0";
    // Long names ("--theme") of the options the application ignores.
    std::vector<std::string> ignored_options;
};

// What ends the process instead of a parse: the status and the texts for standard output and
// standard error.
struct ArgsExit {
    int status = 0;
    std::string out;
    std::string err;
};

// The whole parse without printing or exiting; `argv[0]` is the executable's path. "--help",
// "-h" and "--help-all" all ask for the help listing.
std::expected<ZelkorArgs, ArgsExit> parse_zelkor_args(std::span<const std::string> argv,
                                                      const ArgsPresentation& presentation = {});

// The level text that the switches choose: "trace" when `trace` is set, else "debug" when
// `verbose` is set, else `log_level` unchanged.
std::string chosen_level_text(const ZelkorArgs& args);

// Logs a warning, "Ignoring {option}: this application does not use it", for each of "--semop",
// "--sequence", "--specimen" and "--dimensions" given, so that a scripted run that asked for
// operations nobody carries out does not pass for one that did. Options the application lists
// in `ZelkorArgs::ignored` are left to it. Call after `init_tracing`.
void warn_unused_options(const ZelkorArgs& args);

// Logs a warning, "Ignoring unknown arguments: {}" with each one quoted, when `unknown` holds
// any, so that a mistyped option ("--screenshot-dealy 2") is not passed over in silence. Call
// after `init_tracing`.
void warn_unknown_arguments(std::span<const std::string> unknown);

// One comma-separated filter: a bare level sets everything, "target=level" one module path.
struct LogFilter {
    struct Directive {
        std::optional<std::string> target;
        log::Level level = log::Level::Info;
    };
    std::vector<Directive> directives;

    // Every directive must be readable; none for an empty text or any unreadable directive.
    static std::optional<LogFilter> parse_strict(std::string_view text);
    // Unreadable directives are skipped, each with a note in `notes`.
    static LogFilter parse_lenient(std::string_view text, std::vector<std::string>* notes);
    // The level of everything that no module directive names: the last bare level, or error
    // when the filter has none.
    log::Level default_level() const;
};

// Installs the log level: the filter in SPDLOG_LEVEL when it is set and valid, otherwise the
// level text of the command line (unreadable directives skipped with a note on standard error;
// none left logs errors only). Logs "Tracing initialized with log level: {}". Module directives
// apply to lines that name their module path as target; other lines follow the default level.
// Returns the level in force.
log::Level init_tracing(const ZelkorArgs& args);

}  // namespace zelkor::canvas
