/*
 * Defines the SemOp value: a kind plus at most one argument. A kind table gives each kind its text
 * name, its debug name and whether it needs an argument. Lookups by code and by name both go
 * through that table, so its order must follow the kind codes. Factories set the one meaningful
 * field, and accessors check the kind before handing it out. parse_semop_string turns "name" or
 * "name:argument" text into a SemOp, parsing indices and scroll positions strictly and naming what
 * was wrong.
 */
#include "zelkor/zelkor_canvas/semops/semop.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/utf8.h"

namespace zelkor::canvas {
namespace {

// name is the text form that parsing matches and semop_name returns. takes_argument makes the
// argument-less constructor refuse the kind.
struct KindInfo {
    std::string_view name;
    std::string_view debug_name;
    bool takes_argument;
};

// Indexed by code.
constexpr std::array<KindInfo, SEMOP_KIND_COUNT> KINDS = {{
    {"copy", "Copy", false},
    {"cut", "Cut", false},
    {"paste", "Paste", false},
    {"select", "Select", true},
    {"select_index", "SelectIndex", true},
    {"select_all", "SelectAll", false},
    {"clear_selection", "ClearSelection", false},
    {"focus", "Focus", false},
    {"blur", "Blur", false},
    {"focus_next", "FocusNext", false},
    {"focus_previous", "FocusPrevious", false},
    {"enable", "Enable", false},
    {"disable", "Disable", false},
    {"toggle", "Toggle", false},
    {"set_value", "SetValue", true},
    {"clear", "Clear", false},
    {"expand", "Expand", false},
    {"collapse", "Collapse", false},
    {"scroll_to", "ScrollTo", true},
    {"get_value", "GetValue", false},
    {"get_selection", "GetSelection", false},
    {"is_enabled", "IsEnabled", false},
    {"is_focused", "IsFocused", false},
    {"screenshot", "Screenshot", true},
    {"zelkshot", "Zelkshot", true},
}};

// A code outside the table gives nullptr. semop_name then answers empty, semop_takes_argument
// answers false and debug gives "SemOp(n)".
const KindInfo* info(SemOpKind kind) {
    auto code = static_cast<std::size_t>(kind);
    return code < KINDS.size() ? &KINDS[code] : nullptr;
}

// The match is exact and case-sensitive, and the position found is taken as the kind code. For
// example, "toggle" at index 13 gives SemOpKind code 13.
std::optional<SemOpKind> kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < KINDS.size(); ++i) {
        if (KINDS[i].name == name) {
            return static_cast<SemOpKind>(i);
        }
    }
    return std::nullopt;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// `lower` must already be lowercase. Only ASCII A-Z in `a` is folded, so "INF" and "Inf" match
// "inf".
bool equals_ignoring_ascii_case(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lower[i]) {
            return false;
        }
    }
    return true;
}

// Decimal digits with one optional leading "+"; no sign, space or overflow.
std::optional<std::size_t> parse_index(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
    }
    std::size_t value = 0;
    // The digit check leaves only overflow to fail here. "99999999999999999999999" is beyond a
    // 64-bit size_t and gives result_out_of_range, hence nullopt.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

enum class PositionError { Malformed, NotFinite };

// The usual decimal notation of a float: optional sign, digits with an optional fraction (at least
// one digit in all), an optional exponent. The words for infinity and not-a-number are recognised
// so that they can be refused as such: a position must be a finite number, and so must a value
// that only a float of infinite size could hold.
std::expected<float, PositionError> parse_position(std::string_view text) {
    // Stripping the sign first lets "-inf" and "+NaN" be caught as not finite rather than as
    // malformed.
    std::string_view unsigned_part = text;
    bool negative = false;
    if (!unsigned_part.empty() && (unsigned_part.front() == '+' || unsigned_part.front() == '-')) {
        negative = unsigned_part.front() == '-';
        unsigned_part.remove_prefix(1);
    }
    if (equals_ignoring_ascii_case(unsigned_part, "inf") ||
        equals_ignoring_ascii_case(unsigned_part, "infinity") ||
        equals_ignoring_ascii_case(unsigned_part, "nan")) {
        return std::unexpected(PositionError::NotFinite);
    }

    // Validate the shape before converting, so the converter sees only what we accept.
    std::size_t i = 0;
    const std::size_t n = unsigned_part.size();
    std::size_t int_begin = i;
    while (i < n && is_digit(unsigned_part[i])) {
        ++i;
    }
    std::string_view int_digits = unsigned_part.substr(int_begin, i - int_begin);
    std::string_view frac_digits;
    if (i < n && unsigned_part[i] == '.') {
        ++i;
        std::size_t frac_begin = i;
        while (i < n && is_digit(unsigned_part[i])) {
            ++i;
        }
        frac_digits = unsigned_part.substr(frac_begin, i - frac_begin);
    }
    // A number needs a digit on at least one side of the point: "5", "5." and ".5" pass, while "."
    // and "e3" do not.
    if (int_digits.empty() && frac_digits.empty()) {
        return std::unexpected(PositionError::Malformed);
    }
    long long exponent = 0;
    if (i < n && (unsigned_part[i] == 'e' || unsigned_part[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < n && (unsigned_part[i] == '+' || unsigned_part[i] == '-')) {
            exponent_negative = unsigned_part[i] == '-';
            ++i;
        }
        std::size_t exp_begin = i;
        while (i < n && is_digit(unsigned_part[i])) {
            // Saturate: only the sign and rough size of a huge exponent matter below.
            if (exponent < 1'000'000'000) {
                exponent = exponent * 10 + (unsigned_part[i] - '0');
            }
            ++i;
        }
        // "1e" and "1e+" have no exponent digits and are refused.
        if (i == exp_begin) {
            return std::unexpected(PositionError::Malformed);
        }
        if (exponent_negative) {
            exponent = -exponent;
        }
    }
    // Anything left over, as in "1.5x" or "1.5 ", makes the text malformed.
    if (i != n) {
        return std::unexpected(PositionError::Malformed);
    }

    // The converter takes no leading "+"; a "-" stays.
    std::string_view number = negative ? text : unsigned_part;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    float value = 0.0f;
    auto [end, error] = std::from_chars(first, last, value);
    // This is the usual case: the whole text converted within float range.
    if (error == std::errc() && end == last) {
        return value;
    }
    // Only an out-of-range result goes on to the wider checks; any other converter error counts as
    // malformed.
    if (error != std::errc::result_out_of_range) {
        return std::unexpected(PositionError::Malformed);
    }
    // Out of float range: too large (refused) or too small (rounds towards zero). A double tells
    // which for all but the most extreme exponents, and keeps float subnormals.
    double wide = 0.0;
    // "1e39" overflows float but not double, and 1e39 exceeds the float maximum, so it is refused
    // as not finite. "1e-50" fits a double, and the cast to float rounds it to zero.
    auto wide_result = std::from_chars(first, last, wide);
    if (wide_result.ec == std::errc() && wide_result.ptr == last) {
        if (std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max())) {
            return std::unexpected(PositionError::NotFinite);
        }
        return static_cast<float>(wide);
    }
    // Beyond even a double: decide by the decimal magnitude of the leading non-zero digit.
    std::size_t leading = int_digits.find_first_not_of('0');
    long long magnitude = 0;
    if (leading != std::string_view::npos) {
        magnitude = static_cast<long long>(int_digits.size() - leading) - 1 + exponent;
    } else {
        std::size_t first_fraction = frac_digits.find_first_not_of('0');
        if (first_fraction == std::string_view::npos) {
            // When all digits are zero the value is zero, keeping the sign of the text.
            return negative ? -0.0f : 0.0f;
        }
        magnitude = -static_cast<long long>(first_fraction) - 1 + exponent;
    }
    if (magnitude > 0) {
        return std::unexpected(PositionError::NotFinite);
    }
    return negative ? -0.0f : 0.0f;
}

// For "select" and "<item>" this gives "select requires an argument: select:<item>".
std::string missing_argument(std::string_view name, std::string_view placeholder) {
    return fmt::format("{} requires an argument: {}:{}", name, name, placeholder);
}

}  // namespace

std::string_view semop_name(SemOpKind kind) {
    const KindInfo* i = info(kind);
    return i ? i->name : std::string_view();
}

bool semop_takes_argument(SemOpKind kind) {
    const KindInfo* i = info(kind);
    return i && i->takes_argument;
}

// The checks reject codes outside the table and kinds that carry an argument, so
// SemOp(SemOpKind::Select) fails; those kinds come only from the factories below.
SemOp::SemOp(SemOpKind kind) : SemOp(kind, {}, 0, 0.0f) {
    base::check(info(kind) != nullptr, "SemOp: unknown operation kind");
    base::check(!semop_takes_argument(kind),
                "SemOp: an operation that carries an argument must be made with its argument");
}

// Only the field belonging to the kind is meaningful; the factories leave the others empty or
// zero.
SemOp::SemOp(SemOpKind kind, std::string text, std::size_t index, float position)
    : kind_(kind), text_(std::move(text)), index_(index), position_(position) {}

SemOp SemOp::select(std::string item) {
    return SemOp(SemOpKind::Select, std::move(item), 0, 0);
}
SemOp SemOp::select_index(std::size_t index) {
    return SemOp(SemOpKind::SelectIndex, {}, index, 0);
}
SemOp SemOp::set_value(std::string value) {
    return SemOp(SemOpKind::SetValue, std::move(value), 0, 0);
}
SemOp SemOp::scroll_to(float position) {
    return SemOp(SemOpKind::ScrollTo, {}, 0, position);
}
SemOp SemOp::screenshot(std::string path) {
    return SemOp(SemOpKind::Screenshot, std::move(path), 0, 0);
}
SemOp SemOp::zelkshot(std::string path) {
    return SemOp(SemOpKind::Zelkshot, std::move(path), 0, 0);
}

// text_ holds the select item, the set_value value and the capture paths alike, so each accessor
// checks the kind before handing it out.
const std::string& SemOp::item() const {
    base::check(kind_ == SemOpKind::Select,
                "SemOp::item() asked of an operation other than select");
    return text_;
}

std::size_t SemOp::index() const {
    base::check(kind_ == SemOpKind::SelectIndex,
                "SemOp::index() asked of an operation other than select_index");
    return index_;
}

const std::string& SemOp::value() const {
    base::check(kind_ == SemOpKind::SetValue,
                "SemOp::value() asked of an operation other than set_value");
    return text_;
}

float SemOp::position() const {
    base::check(kind_ == SemOpKind::ScrollTo,
                "SemOp::position() asked of an operation other than scroll_to");
    return position_;
}

const std::string& SemOp::path() const {
    base::check(kind_ == SemOpKind::Screenshot || kind_ == SemOpKind::Zelkshot,
                "SemOp::path() asked of an operation other than screenshot or zelkshot");
    return text_;
}

// Arguments are shown through base::debug in parentheses after the debug name, so a ScrollTo shows
// its position there. Argument-less kinds show the bare name.
std::string debug(const SemOp& op) {
    const KindInfo* i = info(op.kind());
    if (i == nullptr) {
        return fmt::format("SemOp({})", op.code());
    }
    std::string name(i->debug_name);
    switch (op.kind()) {
        case SemOpKind::Select:
            return name + "(" + base::debug(op.item()) + ")";
        case SemOpKind::SelectIndex:
            return name + "(" + base::debug(op.index()) + ")";
        case SemOpKind::SetValue:
            return name + "(" + base::debug(op.value()) + ")";
        case SemOpKind::ScrollTo:
            return name + "(" + base::debug(op.position()) + ")";
        case SemOpKind::Screenshot:
        case SemOpKind::Zelkshot:
            return name + "(" + base::debug(op.path()) + ")";
        default:
            return name;
    }
}

std::expected<SemOp, std::string> parse_semop_string(std::string_view text) {
    // The UTF-8 check comes first, so invalid bytes never reach the name lookup or the error
    // messages, which echo the text.
    if (!zelkor::base::utf8::is_valid(text)) {
        return std::unexpected("Operation text is not valid UTF-8");
    }
    // Only the first colon splits, so "set_value:a:b" gives the value "a:b". "select:" has an
    // empty argument, which counts as present; only a text with no colon has none.
    auto colon = text.find(':');
    std::string_view name = text.substr(0, colon);
    std::optional<std::string_view> argument;
    if (colon != std::string_view::npos) {
        argument = text.substr(colon + 1);
    }

    auto kind = kind_from_name(name);
    if (!kind) {
        return std::unexpected(fmt::format("Unknown operation: {}", name));
    }

    switch (*kind) {
        case SemOpKind::Select:
            if (!argument) {
                return std::unexpected(missing_argument(name, "<item>"));
            }
            return SemOp::select(std::string(*argument));
        case SemOpKind::SetValue:
            if (!argument) {
                return std::unexpected(missing_argument(name, "<value>"));
            }
            return SemOp::set_value(std::string(*argument));
        case SemOpKind::Screenshot:
            if (!argument) {
                return std::unexpected(missing_argument(name, "<path>"));
            }
            return SemOp::screenshot(std::string(*argument));
        case SemOpKind::Zelkshot:
            if (!argument) {
                return std::unexpected(missing_argument(name, "<path>"));
            }
            return SemOp::zelkshot(std::string(*argument));
        case SemOpKind::SelectIndex: {
            if (!argument) {
                return std::unexpected(missing_argument(name, "<n>"));
            }
            // "select_index:+3" gives 3, while "-1", "3.0" and an empty argument give Invalid
            // index.
            auto index = parse_index(*argument);
            if (!index) {
                return std::unexpected(fmt::format("Invalid index: {}", *argument));
            }
            return SemOp::select_index(*index);
        }
        case SemOpKind::ScrollTo: {
            if (!argument) {
                return std::unexpected(missing_argument(name, "<0.0-1.0>"));
            }
            auto position = parse_position(*argument);
            if (!position) {
                // A not-finite argument such as "inf" or "1e39" gets the message with "(not a
                // finite number)", while "abc" gets the plain message.
                if (position.error() == PositionError::NotFinite) {
                    return std::unexpected(
                        fmt::format("Invalid position: {} (not a finite number)", *argument));
                }
                return std::unexpected(fmt::format("Invalid position: {}", *argument));
            }
            return SemOp::scroll_to(*position);
        }
        // Every kind that takes an argument is handled above, so the constructor's check cannot
        // trip here. An argument given to an argument-less kind, as in "copy:x", is dropped.
        default:
            return SemOp(*kind);
    }
}

}  // namespace zelkor::canvas
