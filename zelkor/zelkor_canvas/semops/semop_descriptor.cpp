/*
 * Builds the catalogue entries of operations. A table with one row per universal operation,
 * indexed by operation code, gives each operation's label, description, result kind and optional
 * parameter, and SemOpDescriptor::universal joins a row with the operation's name from semop_name.
 * universal_semop_descriptors walks every code in order through universal, so the table's rows
 * must stay in SemOpKind's member order. SemOpDescriptorBuilder collects the parts of a
 * widget-specific entry through setters that return the builder by value, and fills in whatever
 * was left unset when build is called.
 */
#include "zelkor/zelkor_canvas/semops/semop_descriptor.h"

#include <fmt/format.h>

#include <array>

#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::canvas {
namespace {

// One row of the table. The name is left out because semop_name supplies it. returns and param
// stay empty for operations that answer no value or take no declared parameter.
struct UniversalEntry {
    std::string_view label;
    std::string_view description;
    std::optional<SemOpValueKind> returns;
    std::optional<SemOpParam> param;
};

using enum SemOpValueKind;

// Indexed by code. Only four operations declare their argument as a parameter: screenshot and
// zelkshot take a path in their text form but are answered by the tree, not by a view state, so
// no state is asked for one.
const std::array<UniversalEntry, SEMOP_KIND_COUNT> UNIVERSAL = {{
    {"Copy", "Copy selected content to clipboard", {}, {}},
    {"Cut", "Cut selected content to clipboard", {}, {}},
    {"Paste", "Paste content from clipboard", {}, {}},
    {"Select Item",
     "Select an item by name or label",
     {},
     SemOpParam{"item", "The name or label of the item to select", Text, true}},
    {"Select by Index",
     "Select an item by zero-based index",
     {},
     SemOpParam{"index", "The zero-based index of the item to select", Integer, true}},
    {"Select All", "Select all content or items", {}, {}},
    {"Clear Selection", "Clear the current selection", {}, {}},
    {"Focus", "Give focus to this view", {}, {}},
    {"Blur", "Remove focus from this view", {}, {}},
    {"Focus Next", "Move focus to next focusable element", {}, {}},
    {"Focus Previous", "Move focus to previous focusable element", {}, {}},
    {"Enable", "Enable the view", {}, {}},
    {"Disable", "Disable the view", {}, {}},
    {"Toggle", "Toggle a boolean state", {}, {}},
    {"Set Value", "Set the view's value", {}, SemOpParam{"value", "The value to set", Text, true}},
    {"Clear", "Clear all content or value", {}, {}},
    {"Expand", "Expand a collapsible section", {}, {}},
    {"Collapse", "Collapse a collapsible section", {}, {}},
    {"Scroll To",
     "Scroll to a position",
     {},
     SemOpParam{"position", "Scroll position (0.0 to 1.0)", Float, true}},
    {"Get Value", "Get the current value", Text, {}},
    {"Get Selection", "Get the current selection", List, {}},
    {"Is Enabled", "Check if the view is enabled", Boolean, {}},
    {"Is Focused", "Check if the view is focused", Boolean, {}},
    {"Screenshot", "Capture a screenshot of this view to a file", {}, {}},
    {"Zelkshot", "Capture a zelkshot (4x + geometry) for AI analysis", {}, {}},
}};

}  // namespace

std::string debug(SemOpValueKind kind) {
    switch (kind) {
        case Text:
            return "Text";
        case Integer:
            return "Integer";
        case Boolean:
            return "Boolean";
        case Float:
            return "Float";
        case Number:
            return "Number";
        case List:
            return "List";
    }
    // Reached only by a value cast from outside the six members; a raw 9, for example, prints as
    // "SemOpValueKind(9)".
    return fmt::format("SemOpValueKind({})", static_cast<int>(kind));
}

SemOpDescriptor SemOpDescriptor::universal(SemOpKind kind) {
    auto code = static_cast<std::size_t>(kind);
    // A kind cast from a number of 25 or more fails this check before the table is read, so no row
    // past the end is ever indexed.
    base::check(code < UNIVERSAL.size(), "SemOpDescriptor::universal: unknown operation kind");
    const UniversalEntry& entry = UNIVERSAL[code];
    SemOpDescriptor descriptor;
    // The table holds at most one parameter per operation, so params ends up either empty or with
    // one entry. provider stays absent, which is what marks the entry as universal.
    if (entry.param) {
        descriptor.params.push_back(*entry.param);
    }
    // The name is the operation's text form, for example "select_index" for SelectIndex, so the
    // catalogue and the parser use the same spelling.
    descriptor.name = semop_name(kind);
    descriptor.label = entry.label;
    descriptor.description = entry.description;
    descriptor.returns = entry.returns;
    return descriptor;
}

std::vector<SemOpDescriptor> universal_semop_descriptors() {
    std::vector<SemOpDescriptor> all;
    all.reserve(SEMOP_KIND_COUNT);
    // Codes run in SemOpKind's declaration order, so entry i of the result describes the operation
    // whose code is i.
    for (std::size_t code = 0; code < SEMOP_KIND_COUNT; ++code) {
        all.push_back(SemOpDescriptor::universal(static_cast<SemOpKind>(code)));
    }
    return all;
}

// Each setter returns a copy of the builder so that calls can be chained on a temporary. Calling
// the same setter again replaces the earlier value, whereas param appends.
SemOpDescriptorBuilder SemOpDescriptorBuilder::label(std::string_view text) {
    label_ = text;
    return *this;
}

SemOpDescriptorBuilder SemOpDescriptorBuilder::description(std::string_view text) {
    description_ = text;
    return *this;
}

SemOpDescriptorBuilder SemOpDescriptorBuilder::provider(std::string_view module) {
    provider_ = module;
    return *this;
}

SemOpDescriptorBuilder SemOpDescriptorBuilder::returns(SemOpValueKind kind) {
    returns_ = kind;
    return *this;
}

SemOpDescriptorBuilder SemOpDescriptorBuilder::param(std::string_view name,
                                                     std::string_view description,
                                                     SemOpValueKind kind, bool required) {
    // Parameters keep the order of the calls. A name given twice is appended twice, not merged.
    params_.push_back(SemOpParam{name, description, kind, required});
    return *this;
}

SemOpDescriptor SemOpDescriptorBuilder::build() const {
    SemOpDescriptor descriptor;
    descriptor.params = params_;
    descriptor.name = name_;
    // An unset label falls back to the name: a builder for "set_range" with no label call gives
    // the label "set_range".
    descriptor.label = label_.value_or(name_);
    descriptor.description = description_.value_or("");
    // Unlike a universal entry, a built entry always has a provider, so it can never be mistaken
    // for a universal one.
    descriptor.provider = provider_.value_or("unknown");
    descriptor.returns = returns_;
    return descriptor;
}

}  // namespace zelkor::canvas
