/*
 * Checks the catalogue of universal semantic operations against a fixed table and checks the
 * descriptor builder. Row n of the table must match the descriptor at position n of
 * universal_semop_descriptors() and the name that semop_name gives for code n, so the table's
 * order is part of what is tested. The file also checks that a universal descriptor depends only
 * on an operation's kind, that the builder fills its defaults and keeps parameters in call order,
 * and how each value kind prints.
 */
#include "zelkor/zelkor_canvas/semops/semop_descriptor.h"

#include <gtest/gtest.h>

#include <optional>

namespace zelkor::canvas {
namespace {

using enum SemOpValueKind;

// One expected descriptor. An empty `returns` means the operation gives back no value. An empty
// `param` means it takes no parameter, since each universal operation declares at most one.
struct CatalogueRow {
    const char* name;
    const char* label;
    const char* description;
    std::optional<SemOpValueKind> returns;
    std::optional<SemOpParam> param;
};

// The whole universal catalogue, in code order.
const CatalogueRow CATALOGUE[] = {
    {"copy", "Copy", "Copy selected content to clipboard", {}, {}},
    {"cut", "Cut", "Cut selected content to clipboard", {}, {}},
    {"paste", "Paste", "Paste content from clipboard", {}, {}},
    {"select",
     "Select Item",
     "Select an item by name or label",
     {},
     SemOpParam{"item", "The name or label of the item to select", Text, true}},
    {"select_index",
     "Select by Index",
     "Select an item by zero-based index",
     {},
     SemOpParam{"index", "The zero-based index of the item to select", Integer, true}},
    {"select_all", "Select All", "Select all content or items", {}, {}},
    {"clear_selection", "Clear Selection", "Clear the current selection", {}, {}},
    {"focus", "Focus", "Give focus to this view", {}, {}},
    {"blur", "Blur", "Remove focus from this view", {}, {}},
    {"focus_next", "Focus Next", "Move focus to next focusable element", {}, {}},
    {"focus_previous", "Focus Previous", "Move focus to previous focusable element", {}, {}},
    {"enable", "Enable", "Enable the view", {}, {}},
    {"disable", "Disable", "Disable the view", {}, {}},
    {"toggle", "Toggle", "Toggle a boolean state", {}, {}},
    {"set_value",
     "Set Value",
     "Set the view's value",
     {},
     SemOpParam{"value", "The value to set", Text, true}},
    {"clear", "Clear", "Clear all content or value", {}, {}},
    {"expand", "Expand", "Expand a collapsible section", {}, {}},
    {"collapse", "Collapse", "Collapse a collapsible section", {}, {}},
    {"scroll_to",
     "Scroll To",
     "Scroll to a position",
     {},
     SemOpParam{"position", "Scroll position (0.0 to 1.0)", Float, true}},
    {"get_value", "Get Value", "Get the current value", Text, {}},
    {"get_selection", "Get Selection", "Get the current selection", List, {}},
    {"is_enabled", "Is Enabled", "Check if the view is enabled", Boolean, {}},
    {"is_focused", "Is Focused", "Check if the view is focused", Boolean, {}},
    {"screenshot", "Screenshot", "Capture a screenshot of this view to a file", {}, {}},
    {"zelkshot", "Zelkshot", "Capture a zelkshot (4x + geometry) for AI analysis", {}, {}},
};

// The loop index is used both as the table row and as the SemOpKind code, so a row out of place
// fails on its name before any other field.
TEST(SemOpDescriptor, UniversalCatalogueInCodeOrder) {
    auto all = universal_semop_descriptors();
    // These asserts stop the test before the loop could index past the end of either array.
    ASSERT_EQ(std::size(CATALOGUE), SEMOP_KIND_COUNT);
    ASSERT_EQ(all.size(), SEMOP_KIND_COUNT);
    for (std::size_t code = 0; code < SEMOP_KIND_COUNT; ++code) {
        const auto& row = CATALOGUE[code];
        const auto& d = all[code];
        // Tags every failure inside this iteration with the operation's name, so a failing row is
        // easy to find.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(d.name, row.name);
        EXPECT_EQ(semop_name(static_cast<SemOpKind>(code)), row.name);
        EXPECT_EQ(d.label, row.label);
        EXPECT_EQ(d.description, row.description);
        EXPECT_EQ(d.returns, row.returns);
        // Universal descriptors carry no provider at all, unlike a builder descriptor, whose
        // provider defaults to "unknown".
        EXPECT_EQ(d.provider, std::nullopt);
        // Turns the row's optional parameter into the zero- or one-element list that the
        // descriptor stores.
        std::vector<SemOpParam> params;
        if (row.param) {
            params.push_back(*row.param);
        }
        EXPECT_EQ(d.params, params);
        // Looking up one kind must give the same descriptor as the list entry at that code.
        EXPECT_EQ(SemOpDescriptor::universal(static_cast<SemOpKind>(code)), d);
    }
}

// universal() also takes a whole SemOp, and only its kind decides the result.
TEST(SemOpDescriptor, OnlyTheKindCountsNotTheArgument) {
    // The path of a screenshot is required by the text form, yet no parameter is declared.
    auto shot = SemOpDescriptor::universal(SemOp::screenshot("/tmp/a.png"));
    EXPECT_TRUE(shot.params.empty());
    // Two selects with different items still give equal descriptors.
    EXPECT_EQ(SemOpDescriptor::universal(SemOp::select("x")),
              SemOpDescriptor::universal(SemOp::select("y")));
}

// A bare builder uses its name as the label, an empty description, the provider "unknown", no
// return kind and no parameters.
TEST(SemOpDescriptorBuilder, FillsDefaultsAndKeepsParameterOrder) {
    auto bare = SemOpDescriptorBuilder("nudge").build();
    EXPECT_EQ(bare.name, "nudge");
    EXPECT_EQ(bare.label, "nudge");
    EXPECT_EQ(bare.description, "");
    EXPECT_EQ(bare.provider, "unknown");
    EXPECT_EQ(bare.returns, std::nullopt);
    EXPECT_TRUE(bare.params.empty());

    // Each .param call appends one parameter, so the call order becomes the parameter order, and
    // each parameter keeps its own required flag.
    auto full = SemOpDescriptorBuilder("set_range")
                    .label("Set Range")
                    .description("Set both ends of the range")
                    .provider("zelkor_range_slider")
                    .returns(List)
                    .param("low", "Lower end", Float, true)
                    .param("high", "Upper end", Float, false)
                    .build();
    EXPECT_EQ(full.label, "Set Range");
    EXPECT_EQ(full.description, "Set both ends of the range");
    EXPECT_EQ(full.provider, "zelkor_range_slider");
    EXPECT_EQ(full.returns, List);
    // This assert stops the test before params[0] and params[1] could be read past the end of the
    // list.
    ASSERT_EQ(full.params.size(), 2u);
    // The extra parentheses keep the braced initialiser's commas from splitting it into separate
    // macro arguments.
    EXPECT_EQ(full.params[0], (SemOpParam{"low", "Lower end", Float, true}));
    EXPECT_EQ(full.params[1], (SemOpParam{"high", "Upper end", Float, false}));
}

// The debug form of each value kind is its enumerator spelled exactly as in code.
TEST(SemOpValueKind, DebugForms) {
    const std::pair<SemOpValueKind, const char*> cases[] = {
        {Text, "Text"},   {Integer, "Integer"}, {Boolean, "Boolean"},
        {Float, "Float"}, {Number, "Number"},   {List, "List"},
    };
    for (const auto& [kind, text] : cases) {
        EXPECT_EQ(debug(kind), text);
    }
}

}  // namespace
}  // namespace zelkor::canvas
