#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// What running one operation gives: the result a view state answers with, and the error of the
// tree-level executor that finds the view and hands it the operation.
namespace zelkor::canvas {

// The outcome of one operation on a view state. Failures are results too (success false, the
// message saying why); only the executor's own failures are SemOpErrors.
struct SemOpResult {
    std::optional<std::string> message{};   // an error text on failure; usually absent on success
    std::optional<nlohmann::json> value{};  // the answer of a query operation
    bool success = false;

    // Success with no message, answering `value` when given.
    static SemOpResult ok(std::optional<nlohmann::json> value = std::nullopt);
    // Failure with the given message and no value.
    static SemOpResult failure(std::string message);
    // The answer of a state to an operation it does not handle: "Operation '{name}' is not
    // supported by this view". The executor recognises the words "not supported" in it.
    static SemOpResult unsupported(std::string_view operation_name);

    friend bool operator==(const SemOpResult&, const SemOpResult&) = default;
};

// Debug form: SemOpResult { message: None, value: Some("\"x\""), success: true }, the value as
// its JSON text.
std::string debug(const SemOpResult& result);

// A failure of the tree-level executor.
struct SemOpError {
    // The target path did not resolve; `what` says what was looked for ("root (no root set)").
    struct ViewNotFound {
        std::string what;
        friend bool operator==(const ViewNotFound&, const ViewNotFound&) = default;
    };
    // The view is in the tree's table but has no live state. `view_id` is the debug form of its
    // id ("ViewId(3v1)"), so that this vocabulary does not depend on the view tree.
    struct NotExecutable {
        std::string view_id;
        friend bool operator==(const NotExecutable&, const NotExecutable&) = default;
    };
    // The view's state reported the operation as not supported.
    struct Unsupported {
        std::string view_type;
        std::string op;
        friend bool operator==(const Unsupported&, const Unsupported&) = default;
    };
    // For executors that reject parameters or fail while running.
    struct InvalidParams {
        std::string message;
        friend bool operator==(const InvalidParams&, const InvalidParams&) = default;
    };
    struct ExecutionFailed {
        std::string message;
        friend bool operator==(const ExecutionFailed&, const ExecutionFailed&) = default;
    };

    std::variant<ViewNotFound, NotExecutable, Unsupported, InvalidParams, ExecutionFailed> detail;

    friend bool operator==(const SemOpError&, const SemOpError&) = default;
};

// The only text form of an error: the variant's name with its payload, texts quoted and escaped,
// as in ViewNotFound("@InputIndicatorView"), NotExecutable(ViewId(3v1)) or
// Unsupported { view_type: "InputIndicatorView", op: "toggle" }.
std::string debug(const SemOpError& error);

}  // namespace zelkor::canvas
