/*
 * Builds SemOpResult values and prints the debug forms of results and of executor errors. The
 * three factories fix the combination of message, value and success flag, and unsupported builds
 * its message through failure. The debug forms quote texts through base::debug; for errors, they
 * visit whichever alternative the variant holds.
 */
#include "zelkor/zelkor_canvas/semops/semop_result.h"

#include <fmt/format.h>

#include <utility>

#include "zelkor/zelkor_base/debug_format.h"

namespace zelkor::canvas {

SemOpResult SemOpResult::ok(std::optional<nlohmann::json> value) {
    return SemOpResult{std::nullopt, std::move(value), true};
}

SemOpResult SemOpResult::failure(std::string message) {
    return SemOpResult{std::move(message), std::nullopt, false};
}

// For example, the operation name "toggle" gives "Operation 'toggle' is not supported by this
// view".
SemOpResult SemOpResult::unsupported(std::string_view operation_name) {
    return failure(fmt::format("Operation '{}' is not supported by this view", operation_name));
}

std::string debug(const SemOpResult& result) {
    // An absent value prints as None. A present one is dumped as compact JSON (indent -1 adds no
    // line breaks), then quoted as a whole, so a JSON string "x" shows as Some("\"x\"").
    std::string value = "None";
    if (result.value) {
        // Replace, never throw, on text that is not UTF-8: a debug form must always be printable.
        value = "Some(" +
                base::debug(
                    result.value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) +
                ")";
    }
    return fmt::format("SemOpResult {{ message: {}, value: {}, success: {} }}",
                       base::debug(result.message), value, base::debug(result.success));
}

std::string debug(const SemOpError& error) {
    struct Visitor {
        std::string operator()(const SemOpError::ViewNotFound& e) const {
            return "ViewNotFound(" + base::debug(e.what) + ")";
        }
        std::string operator()(const SemOpError::NotExecutable& e) const {
            // view_id is already a debug form such as ViewId(3v1), so it is printed as is, without
            // quoting.
            return "NotExecutable(" + e.view_id + ")";
        }
        std::string operator()(const SemOpError::Unsupported& e) const {
            return "Unsupported { view_type: " + base::debug(e.view_type) +
                   ", op: " + base::debug(e.op) + " }";
        }
        std::string operator()(const SemOpError::InvalidParams& e) const {
            return "InvalidParams(" + base::debug(e.message) + ")";
        }
        std::string operator()(const SemOpError::ExecutionFailed& e) const {
            return "ExecutionFailed(" + base::debug(e.message) + ")";
        }
    };
    return std::visit(Visitor{}, error.detail);
}

}  // namespace zelkor::canvas
