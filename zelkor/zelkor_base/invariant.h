#pragma once

#include <source_location>
#include <string_view>

// Broken invariants stop the program: continuing would corrupt state that the player or a
// later frame relies on. Input errors are never reported this way; they are values.
namespace zelkor::base {

// Logs the message at error level, writes it to standard error and aborts.
[[noreturn]] void stop(std::string_view message,
                       std::source_location where = std::source_location::current());

// Stops with the message when the condition does not hold.
inline void check(bool condition, std::string_view message,
                  std::source_location where = std::source_location::current()) {
    if (!condition) [[unlikely]] {
        stop(message, where);
    }
}

}  // namespace zelkor::base
