/*
 * Checks how SemOpResult records success and failure and how it prints, and how each SemOpError
 * variant prints. A result holds an optional message, an optional JSON value and a success flag.
 * The factories ok, failure and unsupported fill these in. debug() prints the optionals as None or
 * Some(...) in a fixed field order.
 */
#include "zelkor/zelkor_canvas/semops/semop_result.h"

#include <gtest/gtest.h>

namespace zelkor::canvas {
namespace {

// unsupported() makes a failure with no value. Its message quotes the operation's name.
TEST(SemOpResult, UnsupportedNamesTheOperation) {
    auto result = SemOpResult::unsupported("toggle");
    EXPECT_EQ(result.message, "Operation 'toggle' is not supported by this view");
    EXPECT_EQ(result.value, std::nullopt);
    EXPECT_FALSE(result.success);
    // Because message is optional, it is read through ->.
    EXPECT_NE(result.message->find("not supported"), std::string::npos);
}

// The JSON value is first written as JSON text (a string keeps its quotes), and then that text is
// quoted again. This is why "0.5" shows doubly escaped quotes.
TEST(SemOpResult, SuccessAndFailureRecordsAndDebugForm) {
    auto ok = SemOpResult::ok(nlohmann::json("0.5"));
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.message, std::nullopt);
    EXPECT_EQ(ok.value, nlohmann::json("0.5"));
    EXPECT_EQ(debug(ok),
              "SemOpResult { message: None, value: Some(\"\\\"0.5\\\"\"), success: true }");

    auto failed = SemOpResult::failure("no such item");
    EXPECT_EQ(debug(failed),
              "SemOpResult { message: Some(\"no such item\"), value: None, success: false }");

    // A value holding text that is not UTF-8 still prints.
    auto odd = SemOpResult::ok(nlohmann::json(std::string("\xff")));
    EXPECT_EQ(
        debug(odd),
        "SemOpResult { message: None, value: Some(\"\\\"\xef\xbf\xbd\\\"\"), success: true }");
}

// Text payloads are printed quoted, with inner quotes escaped, except NotExecutable's, which is
// printed bare. Unsupported prints its two fields by name.
TEST(SemOpError, DebugFormsOfEveryVariant) {
    struct Case {
        SemOpError error;
        const char* text;
    };
    const Case cases[] = {
        {{SemOpError::ViewNotFound{"@InputIndicatorView"}},
         "ViewNotFound(\"@InputIndicatorView\")"},
        {{SemOpError::ViewNotFound{"say \"hi\""}}, "ViewNotFound(\"say \\\"hi\\\"\")"},
        {{SemOpError::NotExecutable{"ViewId(3v1)"}}, "NotExecutable(ViewId(3v1))"},
        {{SemOpError::Unsupported{"InputIndicatorView", "toggle"}},
         "Unsupported { view_type: \"InputIndicatorView\", op: \"toggle\" }"},
        {{SemOpError::InvalidParams{"dimension"}}, "InvalidParams(\"dimension\")"},
        {{SemOpError::ExecutionFailed{"boom"}}, "ExecutionFailed(\"boom\")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debug(c.error), c.text);
    }
}

}  // namespace
}  // namespace zelkor::canvas
