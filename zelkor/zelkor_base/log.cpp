/*
 * Filters and writes log lines. The default level and a minimum over all levels live in atomics,
 * and per-module levels sit in a mutex-guarded list. set_level and set_filter recompute that
 * minimum, so enabled(level) rejects lines with one load and no lock. write first gives the line
 * to this thread's Capture, then filters by target and sends it through one lazily built spdlog
 * logger, the target as prefix. init fills missing standard descriptors, ignores SIGPIPE and
 * SIGXFSZ, and lets SPDLOG_LEVEL override the requested level.
 */
#include "zelkor/zelkor_base/log.h"

#include <fcntl.h>
#include <signal.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace zelkor::log {
namespace {

std::atomic<int> g_level{static_cast<int>(Level::Info)};
// The most permissive level of the default and every module level, so `enabled(level)` stays a
// single atomic load on the hot path.
std::atomic<int> g_min_level{static_cast<int>(Level::Info)};
std::mutex g_modules_mutex;
std::vector<ModuleLevel> g_modules;  // guarded by g_modules_mutex

// A path matches itself and its children, only at a "::" boundary: "zelkor_canvas" matches
// "zelkor_canvas::view_tree" but not "zelkor_canvasx".
bool target_matches(std::string_view target, std::string_view path) {
    return target.starts_with(path) &&
           (target.size() == path.size() || target.substr(path.size()).starts_with("::"));
}

// Callers hold g_modules_mutex; the smallest number is the most permissive level.
void refresh_min_level() {
    int min_level = g_level.load();
    for (const auto& m : g_modules) min_level = std::min(min_level, static_cast<int>(m.level));
    g_min_level.store(min_level);
}
// The innermost live Capture on this thread; each one remembers the one it replaced, so nested
// captures restore the outer one.
thread_local Capture* t_capture = nullptr;

spdlog::level::level_enum to_spdlog(Level level) {
    switch (level) {
        case Level::Trace:
            return spdlog::level::trace;
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        case Level::Off:
            return spdlog::level::off;
    }
    // A value outside the enumerators falls back to info.
    return spdlog::level::info;
}

constexpr const char* LINE_PATTERN = "%Y-%m-%dT%H:%M:%S.%fZ %5l %v";

spdlog::logger& logger() {
    static std::shared_ptr<spdlog::logger> instance = [] {
        auto l = std::make_shared<spdlog::logger>(
            "lexorb", std::make_shared<spdlog::sinks::stdout_sink_mt>());
        l->set_pattern(LINE_PATTERN, spdlog::pattern_time_type::utc);
        l->set_level(spdlog::level::trace);  // our own level check comes first
        // Each line is flushed at once, so it is out before a following abort.
        l->flush_on(spdlog::level::trace);
        return l;
    }();
    return *instance;
}

}  // namespace

void hold_standard_streams() {
    // open() hands out the lowest free number, so each closed one is filled in order.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Only a descriptor that fcntl reports as not open (EBADF) is filled; open ones and other
        // errors are left alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // A descriptor that did not land on the missing number is closed again rather than kept.
        if (held != -1 && held != fd) ::close(held);
    }
}

void report_failed_writes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

std::optional<Level> parse_level(std::string_view text) {
    std::string t;
    // Case is ignored, so "WARN" and "Warning" both parse.
    for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "trace") return Level::Trace;
    if (t == "debug") return Level::Debug;
    if (t == "info") return Level::Info;
    if (t == "warn" || t == "warning") return Level::Warn;
    if (t == "error" || t == "err") return Level::Error;
    if (t == "off") return Level::Off;
    return std::nullopt;
}

Level init(Level requested) {
    hold_standard_streams();
    report_failed_writes();
    Level chosen = requested;
    // An empty or unknown SPDLOG_LEVEL leaves the requested level in force.
    if (const char* env = std::getenv("SPDLOG_LEVEL"); env != nullptr && *env != '\0') {
        if (auto parsed = parse_level(env)) {
            chosen = *parsed;
        }
    }
    set_level(chosen);
    return chosen;
}

void write_to_standard_error() {
    auto& sinks = logger().sinks();
    // The stdout sink is dropped; the pattern is set again because the new sink starts with its
    // own formatter.
    sinks.clear();
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    logger().set_pattern(LINE_PATTERN, spdlog::pattern_time_type::utc);
}

void set_level(Level level) {
    // Held so the minimum is computed from a module list that no other thread is replacing.
    std::lock_guard lock(g_modules_mutex);
    g_level.store(static_cast<int>(level));
    refresh_min_level();
}

void set_filter(Level default_level, std::vector<ModuleLevel> modules) {
    std::lock_guard lock(g_modules_mutex);
    g_level.store(static_cast<int>(default_level));
    g_modules = std::move(modules);
    refresh_min_level();
}
Level level() {
    return static_cast<Level>(g_level.load(std::memory_order_relaxed));
}

// An active Capture lets every level through, so trace to error format the line for it even when
// the filter would drop it.
bool enabled(Level l) {
    return t_capture != nullptr ||
           static_cast<int>(l) >= g_min_level.load(std::memory_order_relaxed);
}

bool enabled(Level l, std::string_view target) {
    // Off is never written, although its number passes every threshold.
    if (l == Level::Off) return false;
    if (static_cast<int>(l) < g_min_level.load(std::memory_order_relaxed)) return false;
    int threshold = g_level.load(std::memory_order_relaxed);
    if (!target.empty()) {
        std::lock_guard lock(g_modules_mutex);
        for (const auto& m : g_modules) {
            // No break: the last matching entry wins, so ("zelkor", Debug) followed by ("zelkor",
            // Warn) filters at Warn.
            if (target_matches(target, m.target)) threshold = static_cast<int>(m.level);
        }
    }
    return static_cast<int>(l) >= threshold;
}

void write(Level l, std::string_view message, std::string_view target) {
    if (t_capture != nullptr) {
        // Recorded before filtering, so the capture sees lines whatever their target's level.
        t_capture->records_.push_back(Record{l, std::string(message)});
    }
    if (!enabled(l, target)) {
        return;
    }
    if (target.empty()) {
        logger().log(to_spdlog(l), "{}", message);
    } else {
        logger().log(to_spdlog(l), "{}: {}", target, message);
    }
}

Capture::Capture() : previous_(t_capture) {
    t_capture = this;
}
Capture::~Capture() {
    // Restores the capture that was active before; captures on one thread have to end in the
    // reverse order of their creation.
    t_capture = previous_;
}

bool Capture::contains(std::string_view fragment) const {
    for (const auto& r : records_) {
        if (r.message.find(fragment) != std::string::npos) return true;
    }
    return false;
}

// The level has to match exactly, not be at or above.
bool Capture::contains(Level l, std::string_view fragment) const {
    for (const auto& r : records_) {
        if (r.level == l && r.message.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace zelkor::log
