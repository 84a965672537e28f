#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The text forms the program prints for values: the display form (a number's shortest
// round-trip text, 1.0 shows "1") and the debug form (1.0 shows "1.0", texts quoted and
// escaped, optionals "Some(3)" or "None", durations in their largest fitting unit).
namespace zelkor::base {

std::string display(double value);
std::string display(float value);

std::string debug(double value);
std::string debug(float value);
std::string debug(std::string_view text);
inline std::string debug(const std::string& text) { return debug(std::string_view(text)); }
inline std::string debug(const char* text) { return debug(std::string_view(text)); }
std::string debug(bool value);
std::string debug(std::chrono::nanoseconds duration);

template <typename T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
std::string debug(T value) {
    return std::to_string(value);
}

template <typename T>
std::string debug(const std::optional<T>& value) {
    if (!value) {
        return "None";
    }
    return "Some(" + debug(*value) + ")";
}

}  // namespace zelkor::base
