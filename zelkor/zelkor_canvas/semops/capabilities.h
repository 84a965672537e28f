#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/semops/semop.h"
#include "zelkor/zelkor_canvas/semops/semop_descriptor.h"
#include "zelkor/zelkor_canvas/semops/semop_result.h"

// Shared answers to the common operations, for widget states that take part in them. A state
// lists the matching descriptors in its supported operations and calls the dispatch helper first;
// whatever the helper leaves (it gives nothing) the state answers itself, or with
// SemOpResult::unsupported.
namespace zelkor::canvas {

// A state that can take and give up keyboard focus.
class Focusable {
public:
    virtual ~Focusable() = default;
    virtual void focus() = 0;
    virtual void blur() = 0;
};

// A state holding a value that has a text form (a slider's "0.5", a field's contents).
class ValueHolder {
public:
    virtual ~ValueHolder() = default;
    // Sets the value from its text form, or says why it cannot.
    virtual std::expected<void, std::string> set_value(std::string_view value) = 0;
    // The current value in its text form; numbers in plain decimal without exponent and with no
    // more digits than needed (0.5 as "0.5", 1.0 as "1").
    virtual std::string get_value() const = 0;
};

// A state showing text.
class TextContent {
public:
    virtual ~TextContent() = default;
    virtual std::expected<void, std::string> set_text(std::string_view value) = 0;
    virtual std::string get_text() const = 0;
};

// The universal descriptors of focus, blur and is_focused, in this order.
std::vector<SemOpDescriptor> focusable_semops();

// The universal descriptors of get_value and set_value, in this order.
std::vector<SemOpDescriptor> value_holder_semops();

// Answers set_value (success, or failure with the holder's error text) and get_value (success,
// the value as a JSON string); nothing for any other operation.
std::optional<SemOpResult> execute_value_holder_semop(ValueHolder& state, const SemOp& op);

// The same through set_text and get_text.
std::optional<SemOpResult> execute_text_content_semop(TextContent& state, const SemOp& op);

}  // namespace zelkor::canvas
