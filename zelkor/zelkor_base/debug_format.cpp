/*
 * Turns floats, texts, booleans and durations into display and debug text. Both float forms give
 * fixed names to non-finite values and otherwise print the shortest round-trip digits from
 * std::to_chars. The debug form switches to trimmed scientific notation outside [1e-4, 1e16) and
 * gives whole numbers a ".0". Texts are quoted with C-style escapes. Durations take the largest
 * unit they reach, with trailing zeros cut from the fraction.
 */
#include "zelkor/zelkor_base/debug_format.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace zelkor::base {
namespace {

// Shortest round-trip digits written out in positional notation, never with an exponent.
template <typename F>
std::string positional(F value) {
    char buf[128];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

template <typename F>
std::string shortest_scientific(F value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string s(buf, res.ptr);
    // "1e+20" reads as "1e20"; keep the sign only when negative.
    auto e = s.find('e');
    if (e != std::string::npos && e + 1 < s.size() && s[e + 1] == '+') {
        s.erase(e + 1, 1);
    }
    // to_chars pads the exponent to two digits ("1e-05"); the debug form does not.
    e = s.find('e');
    if (e != std::string::npos) {
        // `digits` is the first exponent digit, past a '-' if there is one; at least one digit
        // stays, so "1e00" becomes "1e0" and "1e-05" becomes "1e-5".
        std::size_t digits = e + 1 < s.size() && s[e + 1] == '-' ? e + 2 : e + 1;
        while (digits + 1 < s.size() && s[digits] == '0') {
            s.erase(digits, 1);
        }
    }
    return s;
}

template <typename F>
std::string non_finite(F value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    // A NaN's sign is ignored; only infinities keep theirs.
    return value < 0 ? "-inf" : "inf";
}

template <typename F>
std::string display_impl(F value) {
    if (!std::isfinite(value)) {
        return non_finite(value);
    }
    return positional(value);
}

template <typename F>
std::string debug_impl(F value) {
    if (!std::isfinite(value)) {
        return non_finite(value);
    }
    F magnitude = std::fabs(value);
    // Zero stays positional ("0.0", or "-0.0" for negative zero); 1e20 gives "1e20" and 0.00001
    // gives "1e-5".
    if (magnitude != 0 && (magnitude >= F(1e16) || magnitude < F(1e-4))) {
        return shortest_scientific(value);
    }
    std::string s = positional(value);
    // Fixed form prints whole numbers with no point, so 3.0 comes out as "3" and is completed here
    // to "3.0".
    if (s.find('.') == std::string::npos) {
        s += ".0";
    }
    return s;
}

// Trims trailing zeros of a fraction of `width` digits ("500000" -> "5").
std::string fraction(std::uint64_t value, int width) {
    // Zero padding keeps the leading zeros of the fraction: 1,005,000 ns gives part 5000 at width
    // 6, "005000", trimmed to "005", so "1.005ms".
    std::string s = fmt::format("{:0{}}", value, width);
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    return s;
}

std::string with_unit(std::uint64_t whole, std::uint64_t part, int width, std::string_view unit) {
    std::string frac = fraction(part, width);
    // A zero remainder trims to nothing, so exactly 2 s prints "2s" with no point.
    if (frac.empty()) {
        return fmt::format("{}{}", whole, unit);
    }
    return fmt::format("{}.{}{}", whole, frac, unit);
}

}  // namespace

std::string display(double value) { return display_impl(value); }
std::string display(float value) { return display_impl(value); }
std::string debug(double value) { return debug_impl(value); }
std::string debug(float value) { return debug_impl(value); }
std::string debug(bool value) { return value ? "true" : "false"; }

std::string debug(std::string_view text) {
    std::string out = "\"";
    // Reading bytes as unsigned keeps bytes from 0x80 up out of the control test, so UTF-8 text
    // passes through unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string debug(std::chrono::nanoseconds duration) {
    auto total = duration.count();
    std::string sign = total < 0 ? "-" : "";
    // The magnitude is formatted and the sign put in front, so -1500 ns gives "-1.5µs".
    auto n = static_cast<std::uint64_t>(total < 0 ? -total : total);
    constexpr std::uint64_t NS_PER_S = 1'000'000'000;
    // Units are tried from the largest down: 1,500,000,000 ns gives "1.5s"; under 1000 the count
    // is printed whole in ns.
    if (n >= NS_PER_S) {
        return sign + with_unit(n / NS_PER_S, n % NS_PER_S, 9, "s");
    }
    if (n >= 1'000'000) {
        return sign + with_unit(n / 1'000'000, n % 1'000'000, 6, "ms");
    }
    if (n >= 1'000) {
        return sign + with_unit(n / 1'000, n % 1'000, 3, "µs");
    }
    return sign + fmt::format("{}ns", n);
}

}  // namespace zelkor::base
