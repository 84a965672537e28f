#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

// Semantic operations ("SemOps"): the closed vocabulary with which scripts, the command line and
// operation sequences act on a view by meaning (select this item, set this value, is this view
// focused) instead of by synthetic input, and their text form "operation:argument". Running an
// operation against the view tree is layered on top of this vocabulary; nothing here knows the
// tree.
namespace zelkor::canvas {

// The 25 universal operations. The order is each operation's code, used wherever a table is
// indexed by operation.
enum class SemOpKind : std::uint8_t {
    Copy,
    Cut,
    Paste,
    Select,
    SelectIndex,
    SelectAll,
    ClearSelection,
    Focus,
    Blur,
    FocusNext,
    FocusPrevious,
    Enable,
    Disable,
    Toggle,
    SetValue,
    Clear,
    Expand,
    Collapse,
    ScrollTo,
    GetValue,
    GetSelection,
    IsEnabled,
    IsFocused,
    Screenshot,
    Zelkshot,
};

inline constexpr std::size_t SEMOP_KIND_COUNT = 25;

// The operation's name: its text form and the name that error and "unsupported" messages print
// ("select_index"). A value outside the 25 gives the empty text.
std::string_view semop_name(SemOpKind kind);

// Whether operations of this kind carry an argument (select, select_index, set_value, scroll_to,
// screenshot, zelkshot).
bool semop_takes_argument(SemOpKind kind);

// One universal operation with its argument, when its kind carries one.
class SemOp {
public:
    // An operation of a kind without argument; asking for a kind that needs one is a programming
    // error and stops the program (use the named constructors below for those).
    explicit SemOp(SemOpKind kind);

    static SemOp select(std::string item);
    static SemOp select_index(std::size_t index);
    static SemOp set_value(std::string value);
    static SemOp scroll_to(float position);
    static SemOp screenshot(std::string path);
    static SemOp zelkshot(std::string path);

    SemOpKind kind() const { return kind_; }
    std::uint8_t code() const { return static_cast<std::uint8_t>(kind_); }
    std::string_view name() const { return semop_name(kind_); }

    // The arguments; each accessor is valid only for the kinds named, and asking another kind
    // stops the program.
    const std::string& item() const;   // select
    std::size_t index() const;         // select_index
    const std::string& value() const;  // set_value
    float position() const;            // scroll_to
    const std::string& path() const;   // screenshot, zelkshot

    friend bool operator==(const SemOp&, const SemOp&) = default;

private:
    SemOp(SemOpKind kind, std::string text, std::size_t index, float position);

    SemOpKind kind_;
    std::string text_;
    std::size_t index_ = 0;
    float position_ = 0.0f;
};

// Debug form: the operation's type name with its argument, as in Copy, Select("a"),
// SelectIndex(3), ScrollTo(0.5), Screenshot("/tmp/a.png").
std::string debug(const SemOp& op);

// Parses "operation:argument". The text is split at its first ":" (the argument may be empty and
// may hold further colons); nothing is trimmed and case matters. Operations without an argument
// ignore one that is given. Every malformed text gives an error text; none stops the program:
//   "Unknown operation: {name}"
//   "{op} requires an argument: {op}:<...>"   (select, set_value, screenshot, zelkshot,
//                                             select_index, scroll_to without a colon)
//   "Invalid index: {arg}"                    (select_index: unsigned decimal, one optional "+")
//   "Invalid position: {arg}"                 (scroll_to: a decimal number)
//   "Invalid position: {arg} (not a finite number)"  (scroll_to: nan, inf, or beyond a float)
//   "Operation text is not valid UTF-8"
std::expected<SemOp, std::string> parse_semop_string(std::string_view text);

}  // namespace zelkor::canvas
