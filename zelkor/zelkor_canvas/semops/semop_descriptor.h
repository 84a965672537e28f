#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/semops/semop.h"

// Self-describing catalogue entries: what a view state lists in its supported operations, for the
// universal operations and for operations that exist only for one kind of widget.
namespace zelkor::canvas {

// The kind of a parameter or of an operation's result. Float is the kind of fractional inputs
// (positions, steps); Number the kind widget kits give numeric results; List a list result (the
// selection, a range as two numbers).
enum class SemOpValueKind : std::uint8_t { Text, Integer, Boolean, Float, Number, List };

// Debug form: the member's name (Text).
std::string debug(SemOpValueKind kind);

// One named parameter of an operation. Texts are static (string literals).
struct SemOpParam {
    std::string_view name{};
    std::string_view description{};
    SemOpValueKind kind = SemOpValueKind::Text;
    bool required = false;

    friend bool operator==(const SemOpParam&, const SemOpParam&) = default;
};

// The catalogue entry of one operation. Texts are static.
struct SemOpDescriptor {
    std::vector<SemOpParam> params{};  // in declaration order
    std::string_view name{};
    std::string_view label{};
    std::string_view description{};
    // The module providing the operation: absent for the universal operations.
    std::optional<std::string_view> provider{};
    // The kind of the result value; absent when the operation answers no value.
    std::optional<SemOpValueKind> returns{};

    // The entry of a universal operation; an operation's argument does not matter, only its kind.
    static SemOpDescriptor universal(SemOpKind kind);
    static SemOpDescriptor universal(const SemOp& op) { return universal(op.kind()); }

    friend bool operator==(const SemOpDescriptor&, const SemOpDescriptor&) = default;
};

// The entries of all 25 universal operations, in code order.
std::vector<SemOpDescriptor> universal_semop_descriptors();

// Builds the entry of a widget-specific operation:
//   SemOpDescriptorBuilder("set_range").label("Set Range").provider("zelkor_range_slider")
//       .param("low", "Lower bound", SemOpValueKind::Float, true).build()
// Unset parts default in build(): the label to the name, the description to the empty text, the
// provider to "unknown".
class SemOpDescriptorBuilder {
public:
    explicit SemOpDescriptorBuilder(std::string_view name) : name_(name) {}

    SemOpDescriptorBuilder label(std::string_view text);
    SemOpDescriptorBuilder description(std::string_view text);
    SemOpDescriptorBuilder provider(std::string_view module);
    SemOpDescriptorBuilder returns(SemOpValueKind kind);
    SemOpDescriptorBuilder param(std::string_view name, std::string_view description,
                                 SemOpValueKind kind, bool required);

    SemOpDescriptor build() const;

private:
    std::vector<SemOpParam> params_;
    std::string_view name_;
    std::optional<std::string_view> label_;
    std::optional<std::string_view> description_;
    std::optional<std::string_view> provider_;
    std::optional<SemOpValueKind> returns_;
};

}  // namespace zelkor::canvas
