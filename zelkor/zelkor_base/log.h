#pragma once

#include <fmt/core.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Leveled logging, one text line per event on standard output (time, level, module path when
// the caller names one, message). Messages begin with a bracketed component tag
// ("[ViewTreeApp] Initializing application"). spdlog stays inside log.cpp: its headers cost
// seconds in every file that includes them.
namespace zelkor::log {

enum class Level { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4, Off = 5 };

// Sets the level from the command line; the logging library's filter variable
// (SPDLOG_LEVEL) overrides it when set to a known level. Returns the level in force. Holds the
// standard streams and lets failed writes report first (below).
Level init(Level requested);

// Opens /dev/null on each of standard input, output and error that the program was started
// without. Otherwise the next file or socket opened takes that number and the log lines are
// written into it: into the display connection, which then hangs the program, or into a file
// being saved.
void hold_standard_streams();

// Ignores SIGPIPE and SIGXFSZ, so a write into a pipe whose reader has gone (`lexorb | head`) or
// past the file-size limit fails with EPIPE or EFBIG and takes the program's own error path
// ("Failed to save screenshot: File too large") instead of ending the process on the spot,
// with an unsaved game in it.
void report_failed_writes();

// A level for the lines of one module path: "zelkor_canvas" covers "zelkor_canvas" and
// "zelkor_canvas::view_tree". Lines written without a target follow the default level.
struct ModuleLevel {
    std::string target;
    Level level = Level::Info;
};

// Sends every further line to standard error instead of standard output: for offline jobs
// whose standard output is not a log. Call it before the first line is written.
void write_to_standard_error();

void set_level(Level level);
// The default level plus per-module levels; a later entry for the same path wins.
void set_filter(Level default_level, std::vector<ModuleLevel> modules);
Level level();
// Whether a line at this level could pass for some target: a cheap check before formatting.
bool enabled(Level level);
// Whether a line of this target at this level passes the filter.
bool enabled(Level level, std::string_view target);
std::optional<Level> parse_level(std::string_view text);

// `target` names the module that logs (for example "zelkor::reactive").
void write(Level level, std::string_view message, std::string_view target = {});

template <typename... Args>
void trace(fmt::format_string<Args...> f, Args&&... args) {
    if (enabled(Level::Trace)) write(Level::Trace, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void debug(fmt::format_string<Args...> f, Args&&... args) {
    if (enabled(Level::Debug)) write(Level::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void info(fmt::format_string<Args...> f, Args&&... args) {
    if (enabled(Level::Info)) write(Level::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void warn(fmt::format_string<Args...> f, Args&&... args) {
    if (enabled(Level::Warn)) write(Level::Warn, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void error(fmt::format_string<Args...> f, Args&&... args) {
    if (enabled(Level::Error)) write(Level::Error, fmt::format(f, std::forward<Args>(args)...));
}

struct Record {
    Level level = Level::Info;
    std::string message;
};

// Records every line written while it lives, at any level, on this thread (lines still go
// to the output when their level is enabled). Tests use it to check what was logged.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Record>& records() const { return records_; }
    bool contains(std::string_view fragment) const;
    bool contains(Level level, std::string_view fragment) const;
    void clear() { records_.clear(); }

private:
    std::vector<Record> records_;
    Capture* previous_ = nullptr;
    friend void write(Level, std::string_view, std::string_view);
};

}  // namespace zelkor::log
