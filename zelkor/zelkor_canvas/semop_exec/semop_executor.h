#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "zelkor/zelkor_canvas/semops/semop.h"
#include "zelkor/zelkor_canvas/semops/semop_result.h"
#include "zelkor/zelkor_canvas/view_tree/sequence_step.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"

// Running semantic operations against the live view tree. A target path names a view:
// "root", "#N" (the root's child N, from 0) or "@Type" (the first view of that type name, in
// depth-first pre-order). The tree answers "screenshot" and "zelkshot" itself by queuing a
// capture for the shell; every other operation goes to the target view's state.
namespace zelkor::canvas {

class ViewTree;

using SemOpOutcome = std::expected<SemOpResult, SemOpError>;

// The view at the (trimmed) path, or ViewNotFound saying what was looked for.
std::expected<ViewId, SemOpError> resolve_path(const ViewTree& tree, std::string_view path);
// Pre-order from `start`, the start included.
std::optional<ViewId> find_view_by_type_recursive(const ViewTree& tree, ViewId start,
                                                  std::string_view type_name);

SemOpOutcome execute_semop_on(ViewTree& tree, ViewId view, const SemOp& op);
SemOpOutcome execute_local_semop_at(ViewTree& tree, std::string_view path, std::string_view name,
                                    const SemOpParams& params);
// Queue a capture for the shell, counted against the running work's transaction.
SemOpResult handle_screenshot_semop(ViewTree& tree, ViewId view, const std::string& path);
SemOpResult handle_zelkshot_semop(ViewTree& tree, ViewId view, const std::string& path);

// Through the bridge's tree; errors as the debug form of the SemOpError, or
// "VIEW_TREE_REF is not set" before a tree is installed.
std::expected<SemOpResult, std::string> execute_semop_on_tree(std::string_view target,
                                                              const SemOp& op);
std::expected<SemOpResult, std::string> execute_local_semop_on_tree(std::string_view target,
                                                                    std::string_view name,
                                                                    const SemOpParams& params);

// What running an operation text came to.
struct SemOpTextOutcome {
    bool success = false;
    std::optional<std::string> message;
    std::optional<nlohmann::json> value;
};

// Parses "operation:argument" and runs it on the target; a text that is not a universal
// operation is tried as a view-specific operation named by the text before its first ":",
// the argument (when present) passed as the parameter "dimension".
SemOpTextOutcome run_semop_text(std::string_view target, std::string_view op_text,
                                bool sequence_step);

// Runs a sequence step taken from the stable actions: in a new transaction made current for
// the duration, then reports the outcome to the running sequence.
void run_sequence_step_action(const SequenceStep& step);

}  // namespace zelkor::canvas
