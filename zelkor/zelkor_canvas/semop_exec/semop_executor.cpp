/*
 * Turns target paths into views and runs semantic operations on them. resolve_path maps a path to
 * a ViewId. execute_semop_on sends captures to queue_stable_action and every other operation to
 * the view's state, and the *_on_tree wrappers fetch the tree through view_tree_ref and flatten
 * errors to text. run_semop_text is the text entry point: it falls back to a view-specific
 * operation when parsing fails. run_sequence_step_action wraps it in a fresh transaction so the
 * sequence runner can wait for that transaction's work.
 */
#include "zelkor/zelkor_canvas/semop_exec/semop_executor.h"

#include <fmt/format.h>

#include <charconv>
#include <utility>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/semop_exec/sequence.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

namespace {

SemOpError not_found(std::string what) {
    return SemOpError{SemOpError::ViewNotFound{std::move(what)}};
}

std::string_view trim(std::string_view text) {
    // The same whitespace set that isspace uses in the C locale.
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Digits with one optional leading "+"; anything else (empty, a sign alone, "-", other
// characters, a value beyond 64 bits) is not an index.
std::optional<std::size_t> parse_index(std::string_view text) {
    // The sign is removed before the emptiness check, so "+" alone is rejected and "#+3" reads as
    // 3.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A digit run too large for size_t reports result_out_of_range and is rejected. resolve_path
    // then reports that "#N" path as an invalid path.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The transaction that the work belongs to: the current one, else the running effect's.
std::optional<std::uint64_t> work_transaction() {
    // The explicit current transaction wins. Without one, the running effect's context is used,
    // which may also be empty.
    if (std::optional<std::uint64_t> current = current_transaction()) return current;
    return reactive::get_effect_context();
}

// A state's "not supported" answer becomes the executor's Unsupported error.
SemOpOutcome map_unsupported(const ViewTree& tree, ViewId view, std::string_view op,
                             SemOpResult result) {
    // Matched by substring, so only a failed result whose message contains "not supported" is
    // converted.
    if (!result.success && result.message &&
        result.message->find("not supported") != std::string::npos) {
        const View* description = tree.get_view(view);
        // A view that can no longer be looked up is reported with the type name "Unknown".
        return std::unexpected(SemOpError{SemOpError::Unsupported{
            description ? std::string(description->type_name()) : std::string("Unknown"),
            std::string(op)}});
    }
    return result;
}

template <typename F>
std::expected<SemOpResult, std::string> with_bridge_tree(F&& f) {
    ViewTree* tree = view_tree_ref();
    if (!tree) return std::unexpected(std::string("VIEW_TREE_REF is not set"));
    SemOpOutcome outcome = std::forward<F>(f)(*tree);
    // Execution errors reach callers only as text, in the SemOpError's debug form.
    if (!outcome) return std::unexpected(debug(outcome.error()));
    return std::move(*outcome);
}

}  // namespace

// ---- Paths ----

std::optional<ViewId> find_view_by_type_recursive(const ViewTree& tree, ViewId start,
                                                  std::string_view type_name) {
    // Checks the start view first, then each child subtree in order, and returns the first match.
    // Recursion depth follows tree depth.
    if (const View* view = tree.get_view(start); view && view->type_name() == type_name) {
        return start;
    }
    for (ViewId child : tree.children(start)) {
        if (auto hit = find_view_by_type_recursive(tree, child, type_name)) return hit;
    }
    return std::nullopt;
}

std::expected<ViewId, SemOpError> resolve_path(const ViewTree& tree, std::string_view path) {
    const std::string_view trimmed = trim(path);
    // Blank or all-whitespace paths give the message "Invalid path: " with nothing after it.
    if (trimmed.empty()) return std::unexpected(not_found("Invalid path: "));
    if (trimmed == "root") {
        if (!tree.root()) return std::unexpected(not_found("root (no root set)"));
        return *tree.root();
    }
    // "#" followed by a non-index such as "#abc" is not an error here. It falls through to the
    // final "Invalid path: #abc".
    if (trimmed.front() == '#') {
        if (std::optional<std::size_t> index = parse_index(trimmed.substr(1))) {
            if (!tree.root()) return std::unexpected(not_found("root (for index lookup)"));
            const auto& children = tree.children(*tree.root());
            // The index counts only the root's direct children, from 0.
            if (*index < children.size()) return children[*index];
            return std::unexpected(not_found(fmt::format("#{} (index out of bounds)", *index)));
        }
    }
    if (trimmed.front() == '@') {
        const std::string_view name = trimmed.substr(1);
        // A bare "@" searches for an empty type name.
        if (tree.root()) {
            if (auto hit = find_view_by_type_recursive(tree, *tree.root(), name)) return *hit;
        }
        return std::unexpected(not_found(fmt::format("@{}", name)));
    }
    return std::unexpected(not_found(fmt::format("Invalid path: {}", trimmed)));
}

// ---- Executing ----

SemOpResult handle_zelkshot_semop(ViewTree&, ViewId, const std::string& path) {
    // When the work has a transaction, a pending action is counted against it before queuing.
    // Otherwise the capture is queued with no transaction.
    const std::optional<std::uint64_t> txn = work_transaction();
    if (txn) increment_pending_actions(*txn);
    queue_stable_action(StableAction{StableAction::Zelkshot{txn, path}});
    log::info("[ViewTree] Queued zelkshot to '{}' (txn: {})", path, base::debug(txn));
    return SemOpResult{fmt::format("Zelkshot queued: {}", path), std::nullopt, true};
}

SemOpResult handle_screenshot_semop(ViewTree& tree, ViewId view, const std::string& path) {
    std::optional<Rect> region;
    // The root, a view without absolute info, and a view with zero or negative width or height all
    // get no region.
    if (tree.root() != view) {
        if (std::optional<AbsoluteViewInfo> info = tree.get_absolute_view_info(view);
            info && info->width > 0.0f && info->height > 0.0f) {
            region = Rect{info->x, info->y, info->width, info->height};
        }
    }
    const std::optional<std::uint64_t> txn = work_transaction();
    if (txn) increment_pending_actions(*txn);
    queue_stable_action(StableAction{StableAction::Screenshot{txn, path, region}});
    log::info("[ViewTree] Queued screenshot for view {} to '{}' (bounds: {}, txn: {})", view, path,
              region ? fmt::format("Some({})", debug(*region)) : std::string("None"),
              base::debug(txn));
    return SemOpResult{fmt::format("Screenshot queued: {}", path), std::nullopt, true};
}

SemOpOutcome execute_semop_on(ViewTree& tree, ViewId view, const SemOp& op) {
    // Captures never reach the view's state. The zelkshot handler ignores the view it is given.
    if (op.kind() == SemOpKind::Zelkshot) return handle_zelkshot_semop(tree, view, op.path());
    if (op.kind() == SemOpKind::Screenshot) return handle_screenshot_semop(tree, view, op.path());
    std::optional<SemOpResult> result;
    tree.with_view_state(view,
                         [&](ViewState& state, ViewContext&) { result = state.execute_semop(op); });
    if (!result) return std::unexpected(SemOpError{SemOpError::NotExecutable{debug(view)}});
    return map_unsupported(tree, view, op.name(), std::move(*result));
}

SemOpOutcome execute_local_semop_at(ViewTree& tree, std::string_view path, std::string_view name,
                                    const SemOpParams& params) {
    std::expected<ViewId, SemOpError> view = resolve_path(tree, path);
    if (!view) return std::unexpected(view.error());
    std::optional<SemOpResult> result;
    tree.with_view_state(*view, [&](ViewState& state, ViewContext&) {
        // Same pattern as execute_semop_on: no callback run means NotExecutable.
        result = state.execute_local_semop(name, params);
    });
    if (!result) return std::unexpected(SemOpError{SemOpError::NotExecutable{debug(*view)}});
    return map_unsupported(tree, *view, name, std::move(*result));
}

std::expected<SemOpResult, std::string> execute_semop_on_tree(std::string_view target,
                                                              const SemOp& op) {
    return with_bridge_tree([&](ViewTree& tree) -> SemOpOutcome {
        // Resolution and execution use the same tree fetched once by with_bridge_tree.
        std::expected<ViewId, SemOpError> view = resolve_path(tree, target);
        if (!view) return std::unexpected(view.error());
        return execute_semop_on(tree, *view, op);
    });
}

std::expected<SemOpResult, std::string> execute_local_semop_on_tree(std::string_view target,
                                                                    std::string_view name,
                                                                    const SemOpParams& params) {
    return with_bridge_tree(
        [&](ViewTree& tree) { return execute_local_semop_at(tree, target, name, params); });
}

// ---- Operation texts and sequence steps ----

namespace {

// The parameters of a retried local operation in their debug form: {"dimension": "10"} or {}.
std::string debug_params(const SemOpParams& params) {
    std::string out = "{";
    for (const auto& [key, value] : params) {
        // A size above 1 means an entry is already written, so separators go only between entries.
        if (out.size() > 1) out += ", ";
        out += base::debug(key) + ": " +
               (value.is_string() ? base::debug(value.get<std::string>()) : value.dump());
    }
    return out + "}";
}

}  // namespace

SemOpTextOutcome run_semop_text(std::string_view target, std::string_view op_text,
                                bool sequence_step) {
    log::info("[ViewTreeApp] Executing SemOp '{}' on target '{}'{} (txn={})", op_text, target,
              sequence_step ? " (sequence step)" : "", current_transaction().value_or(0));
    std::expected<SemOp, std::string> parsed = parse_semop_string(op_text);
    // Only a parse failure leads to the local attempt. A parsed operation that fails to execute is
    // returned as is.
    if (parsed) {
        std::expected<SemOpResult, std::string> result = execute_semop_on_tree(target, *parsed);
        if (!result) {
            log::error("[ViewTreeApp] SemOp execution error: {}", result.error());
            return {false, result.error(), std::nullopt};
        }
        if (result->success) {
            log::info("[ViewTreeApp] SemOp succeeded: {}", base::debug(result->message));
        } else {
            log::warn("[ViewTreeApp] SemOp failed: {}", base::debug(result->message));
        }
        return {result->success, result->message, result->value};
    }
    // The name is the text before the first colon, or the whole text without one. Everything after
    // the first colon becomes "dimension", so "resize:10:20" passes "10:20".
    const std::size_t colon = op_text.find(':');
    const std::string_view name = op_text.substr(0, colon);
    SemOpParams params;
    if (colon != std::string_view::npos) {
        // Without a colon the operation gets no parameters at all.
        params.emplace("dimension", nlohmann::json(std::string(op_text.substr(colon + 1))));
    }
    log::info("[ViewTreeApp] Trying local SemOp '{}' with params {}", name, debug_params(params));
    std::expected<SemOpResult, std::string> local =
        execute_local_semop_on_tree(target, name, params);
    if (!local) {
        // When both attempts fail, the caller sees only the parse error; the local error is
        // logged.
        log::error("[ViewTreeApp] Failed to parse SemOp '{}': {} (local also failed: {})",
                   op_text, parsed.error(), local.error());
        return {false, fmt::format("Parse error: {}", parsed.error()), std::nullopt};
    }
    if (local->success) {
        log::info("[ViewTreeApp] Local SemOp succeeded: {}", base::debug(local->message));
    } else {
        log::warn("[ViewTreeApp] Local SemOp failed: {}", base::debug(local->message));
    }
    return {local->success, local->message, local->value};
}

void run_sequence_step_action(const SequenceStep& step) {
    const auto* execute = std::get_if<SequenceStep::Execute>(&step.kind);
    if (!execute) return;
    // The transaction is current only while the text runs, so later work is not counted against
    // it.
    const std::uint64_t txn = begin_transaction();
    set_current_transaction(txn);
    SemOpTextOutcome outcome = run_semop_text(execute->target, execute->op, true);
    set_current_transaction(std::nullopt);
    // The transaction is stored before the outcome is reported. Once record_result clears
    // step_in_flight, advance_sequence_if_ready still waits for this transaction, including any
    // capture counted against it, to complete.
    set_sequence_step_txn(txn);
    report_sequence_step_complete(step, outcome.success, std::move(outcome.message),
                                  std::move(outcome.value));
}

}  // namespace zelkor::canvas
