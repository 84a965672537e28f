#include "zelkor/zelkor_base/log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>

namespace zelkor::log {
namespace {

std::atomic<int> g_level{static_cast<int>(Level::Info)};
thread_local Capture* t_capture = nullptr;

spdlog::level::level_enum to_spdlog(Level level) {
    switch (level) {
        case Level::Trace: return spdlog::level::trace;
        case Level::Debug: return spdlog::level::debug;
        case Level::Info: return spdlog::level::info;
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
        case Level::Off: return spdlog::level::off;
    }
    return spdlog::level::info;
}

spdlog::logger& logger() {
    static std::shared_ptr<spdlog::logger> instance = [] {
        auto l = std::make_shared<spdlog::logger>(
            "lexorb", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        l->set_pattern("%H:%M:%S.%e %^%5l%$ %v");
        l->set_level(spdlog::level::trace);  // our own level check comes first
        l->flush_on(spdlog::level::trace);
        return l;
    }();
    return *instance;
}

}  // namespace

std::optional<Level> parse_level(std::string_view text) {
    std::string t;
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
    Level chosen = requested;
    if (const char* env = std::getenv("SPDLOG_LEVEL"); env != nullptr && *env != '\0') {
        if (auto parsed = parse_level(env)) {
            chosen = *parsed;
        }
    }
    set_level(chosen);
    return chosen;
}

void set_level(Level level) { g_level.store(static_cast<int>(level)); }
Level level() { return static_cast<Level>(g_level.load(std::memory_order_relaxed)); }

bool enabled(Level l) {
    return t_capture != nullptr ||
           static_cast<int>(l) >= g_level.load(std::memory_order_relaxed);
}

void write(Level l, std::string_view message, std::string_view target) {
    if (t_capture != nullptr) {
        t_capture->records_.push_back(Record{l, std::string(message)});
    }
    if (static_cast<int>(l) < g_level.load(std::memory_order_relaxed) || l == Level::Off) {
        return;
    }
    if (target.empty()) {
        logger().log(to_spdlog(l), "{}", message);
    } else {
        logger().log(to_spdlog(l), "{}: {}", target, message);
    }
}

Capture::Capture() : previous_(t_capture) { t_capture = this; }
Capture::~Capture() { t_capture = previous_; }

bool Capture::contains(std::string_view fragment) const {
    for (const auto& r : records_) {
        if (r.message.find(fragment) != std::string::npos) return true;
    }
    return false;
}

bool Capture::contains(Level l, std::string_view fragment) const {
    for (const auto& r : records_) {
        if (r.level == l && r.message.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace zelkor::log
