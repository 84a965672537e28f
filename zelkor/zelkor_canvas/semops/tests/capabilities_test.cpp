/*
 * Tests the capability helpers against two small implementations: a ValueHolder that keeps a
 * number from 0 to 1, and a TextContent that keeps a caption. The tests show that get_value and
 * set_value are answered through the holder, that a refusal from set_value becomes a failure
 * result carrying its message, and that the helpers return no result for other operations, leaving
 * those to the caller. The capability descriptor lists are checked by name and order.
 */
#include "zelkor/zelkor_canvas/semops/capabilities.h"

#include <gtest/gtest.h>

#include <charconv>

namespace zelkor::canvas {
namespace {

// A slider-like holder: a number from 0 to 1, shown in its shortest text.
class FractionHolder : public ValueHolder {
public:
    std::expected<void, std::string> set_value(std::string_view text) override {
        double parsed = 0;
        // The whole text must parse and lie between 0 and 1. "lots" does not parse, "1.5" parses
        // but is out of range, and with "0.5x" the end stops short of the text's end; in every
        // such case value is left unchanged.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error != std::errc() || end != text.data() + text.size() || parsed < 0 || parsed > 1) {
            return std::unexpected("Value must be a number from 0 to 1");
        }
        value = parsed;
        return {};
    }
    std::string get_value() const override {
        char buf[32];
        // to_chars with no format gives the shortest text that reads back exactly, so 0.5 prints
        // as "0.5" and 1.0 as "1", which is what the tests expect.
        auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
        return std::string(buf, end);
    }
    double value = 0.5;
};

class Caption : public TextContent {
public:
    std::expected<void, std::string> set_text(std::string_view value) override {
        text = value;
        return {};
    }
    std::string get_text() const override { return text; }
    std::string text = "Hello";
};

TEST(ValueHolderSemOps, SetAndGetThroughTheHolder) {
    FractionHolder holder;
    // The value is answered as a JSON string, not a number, because the helper passes on the
    // holder's text.
    EXPECT_EQ(execute_value_holder_semop(holder, SemOp(SemOpKind::GetValue)),
              SemOpResult::ok(nlohmann::json("0.5")));
    EXPECT_EQ(execute_value_holder_semop(holder, SemOp::set_value("1")), SemOpResult::ok());
    EXPECT_EQ(holder.value, 1.0);
    EXPECT_EQ(execute_value_holder_semop(holder, SemOp(SemOpKind::GetValue))->value,
              nlohmann::json("1"));

    auto refused = execute_value_holder_semop(holder, SemOp::set_value("lots"));
    EXPECT_EQ(refused, SemOpResult::failure("Value must be a number from 0 to 1"));
    // The refused set leaves the earlier value of 1.0 in place.
    EXPECT_EQ(holder.value, 1.0);
}

TEST(ValueHolderSemOps, OtherOperationsAreLeftToTheCaller) {
    FractionHolder holder;
    Caption caption;
    // None of these is a value or text operation, so for each one both helpers return nullopt
    // rather than an unsupported failure.
    const SemOp others[] = {SemOp(SemOpKind::Toggle), SemOp::select("0.5"), SemOp::scroll_to(0.5f),
                            SemOp(SemOpKind::Clear)};
    for (const auto& op : others) {
        EXPECT_EQ(execute_value_holder_semop(holder, op), std::nullopt) << debug(op);
        EXPECT_EQ(execute_text_content_semop(caption, op), std::nullopt) << debug(op);
    }
}

TEST(TextContentSemOps, SetAndGetThroughTheText) {
    Caption caption;
    EXPECT_EQ(execute_text_content_semop(caption, SemOp(SemOpKind::GetValue)),
              SemOpResult::ok(nlohmann::json("Hello")));
    EXPECT_EQ(execute_text_content_semop(caption, SemOp::set_value("Bye")), SemOpResult::ok());
    EXPECT_EQ(caption.text, "Bye");
}

TEST(CapabilityDescriptors, ListsInTheirOrder) {
    auto names = [](const std::vector<SemOpDescriptor>& list) {
        std::vector<std::string_view> out;
        for (const auto& d : list) {
            out.push_back(d.name);
        }
        return out;
    };
    EXPECT_EQ(names(focusable_semops()),
              (std::vector<std::string_view>{"focus", "blur", "is_focused"}));
    EXPECT_EQ(names(value_holder_semops()),
              (std::vector<std::string_view>{"get_value", "set_value"}));
    // The value holder list reuses the universal set_value entry exactly, so that entry has no
    // provider and one required Text parameter.
    EXPECT_EQ(value_holder_semops()[1], SemOpDescriptor::universal(SemOpKind::SetValue));
}

}  // namespace
}  // namespace zelkor::canvas
