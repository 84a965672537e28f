#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/sequence_step.h"

// Transactions follow one piece of work (typically one automated SemOp) through everything it
// sets off, so that a script can wait until all of it has happened; stable actions wait until
// the whole system has settled. All state is in the thread's UI context (ui_context.h).
namespace zelkor::canvas {

struct UiContext;

struct TransactionState {
    // Structural effects queued and not finished, plus deferred tree changes not yet run.
    std::uint64_t pending_structural = 0;
    // Views queued for update and not yet updated.
    std::uint64_t pending_updates = 0;
    // Captures (screenshot, zelkshot) requested and not yet taken.
    std::uint64_t pending_actions = 0;
    // A re-layout was requested since the last layout pass.
    bool pending_layout = false;
};

// An action that waits until the system is stable.
struct StableAction {
    // Runs the SemOp "operation:argument" on the view at the target path.
    struct ExecuteSemOp {
        std::string target_path;
        std::string operation;
        friend bool operator==(const ExecuteSemOp&, const ExecuteSemOp&) = default;
    };
    struct RunSequenceStep {
        SequenceStep step;
        friend bool operator==(const RunSequenceStep&, const RunSequenceStep&) = default;
    };
    // Captures a rendered frame to a PNG file, cropped to the region (window coordinates).
    struct Screenshot {
        std::optional<std::uint64_t> transaction;
        std::string output_path;
        std::optional<Rect> region;
        friend bool operator==(const Screenshot&, const Screenshot&) = default;
    };
    // Captures pixels and view geometry to a zelkshot archive.
    struct Zelkshot {
        std::optional<std::uint64_t> transaction;
        std::string output_path;
        friend bool operator==(const Zelkshot&, const Zelkshot&) = default;
    };
    // Ends the application after the next rendered frame, with this exit status.
    struct Exit {
        int status = 0;
        friend bool operator==(const Exit&, const Exit&) = default;
    };

    std::variant<ExecuteSemOp, RunSequenceStep, Screenshot, Zelkshot, Exit> kind;

    friend bool operator==(const StableAction&, const StableAction&) = default;
};

// ---- Transactions ----

// Ids of one thread are 1, 2, 3, ... and never reused.
std::uint64_t begin_transaction();
// Sets the current transaction and the runtime's effect context together; none ends it.
void set_current_transaction(std::optional<std::uint64_t> id);
std::optional<std::uint64_t> current_transaction();
// Counter operations on an id that is not open change nothing and log a warning; decrements
// never go below 0.
void increment_pending_updates(std::uint64_t id, std::uint64_t n);
void decrement_pending_updates(std::uint64_t id);
void increment_pending_actions(std::uint64_t id);
void decrement_pending_actions(std::uint64_t id);
void increment_pending_structural(std::uint64_t id);
void decrement_pending_structural(std::uint64_t id);
void mark_transaction_pending_layout(std::uint64_t id);
void clear_all_pending_layout();
// True when nothing is pending (the transaction is then forgotten) or the id is not open.
bool is_transaction_complete(std::uint64_t id);
// A copy of an open transaction's counters, for diagnostics and tests.
std::optional<TransactionState> transaction_state(std::uint64_t id);
// Forgets every open transaction, the current one, the stable actions, the capture failures
// and the frame's structural-effect count (the bridge does it when its tree goes away). Ids keep
// counting up, so an id from before never names a later transaction.
void reset_transactions();

// ---- Stable actions ----

void queue_stable_action(StableAction action);
std::vector<StableAction> take_pending_stable_actions();
bool has_pending_stable_actions();

// A capture (screenshot or zelkshot) that was not taken: its target path and why.
struct CaptureFailure {
    std::string path;
    std::string error;
    friend bool operator==(const CaptureFailure&, const CaptureFailure&) = default;
};
// Kept for whoever waits for a capture's file to appear (a tutorial recording), so that a
// failed write is noticed at once rather than by a file that never comes. Only the latest
// MAX_KEPT_CAPTURE_FAILURES are kept when nobody takes them.
inline constexpr std::size_t MAX_KEPT_CAPTURE_FAILURES = 64;
void record_capture_failure(CaptureFailure failure);
std::vector<CaptureFailure> take_capture_failures();

// ---- Stability ----

void report_structural_effects_ran(UiContext& ui, std::size_t count);
void reset_structural_effects_counter(UiContext& ui);
std::size_t structural_effects_this_frame();
// True when at most 5 view updates wait, no layout, paint or command work is queued and no
// structural effect ran in this frame. Reads sizes only.
bool is_system_stable();

}  // namespace zelkor::canvas
