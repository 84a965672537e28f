/*
 * Turns the frame driver's hooks into calls on the SemOp executor and the sequence runner. A SemOp
 * action runs inside a transaction it opens itself, and a sequence step is handed to
 * run_sequence_step_action. A Screenshot or Zelkshot action goes through a capture function; its
 * outcome releases the transaction's pending action and is reported back to the running sequence.
 * sequence_driver_hooks bundles these and lends the driver's clock to the sequence code only for
 * the length of each advance.
 */
#include "zelkor/zelkor_canvas/semop_exec/sequence_driver.h"

#include <utility>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/semop_exec/semop_executor.h"
#include "zelkor/zelkor_canvas/semop_exec/sequence.h"

namespace zelkor::canvas {

void execute_semop_action(const StableAction& action) {
    if (const auto* semop = std::get_if<StableAction::ExecuteSemOp>(&action.kind)) {
        // The transaction is made current around the text run so that what the SemOp queues is
        // counted against it. It is cleared afterwards so that later work is not.
        const std::uint64_t txn = begin_transaction();
        set_current_transaction(txn);
        run_semop_text(semop->target_path, semop->operation, false);
        set_current_transaction(std::nullopt);
    } else if (const auto* step = std::get_if<StableAction::RunSequenceStep>(&action.kind)) {
        run_sequence_step_action(step->step);
    }
}

bool capture_stable_action(const StableAction& action, const CaptureFunction& capture) {
    std::optional<std::uint64_t> txn;
    std::string path;
    if (const auto* shot = std::get_if<StableAction::Screenshot>(&action.kind)) {
        txn = shot->transaction;
        path = shot->output_path;
    } else if (const auto* zelkshot = std::get_if<StableAction::Zelkshot>(&action.kind)) {
        txn = zelkshot->transaction;
        path = zelkshot->output_path;
    } else {
        return false;
    }
    // With no capture function the action still fails and is still reported, so a sequence step
    // waiting on it ends instead of waiting.
    std::expected<void, std::string> taken =
        capture ? capture(action) : std::unexpected(std::string("No capture available"));
    if (!taken) {
        log::error("[Capture] {}", taken.error());
        record_capture_failure({std::move(path), taken.error()});
    }
    // Released on failure as well as on success, so the transaction can complete either way.
    if (txn) decrement_pending_actions(*txn);
    report_capture_outcome(txn, taken.has_value(),
                           taken ? std::nullopt : std::optional<std::string>(taken.error()));
    return true;
}

FrameDriver::Hooks sequence_driver_hooks(CaptureFunction standing_capture) {
    FrameDriver::Hooks hooks;
    hooks.advance_sequence = [](FrameDriver& driver) {
        // The driver's clock is lent for this one call: left installed, it would outlive the
        // driver and the next sequence advanced without one would read a dead object.
        struct ClockLoan {
            explicit ClockLoan(FrameDriver& d) {
                set_sequence_clock([&d] { return d.now(); });
            }
            ~ClockLoan() { set_sequence_clock(nullptr); }
            ClockLoan(const ClockLoan&) = delete;
            ClockLoan& operator=(const ClockLoan&) = delete;
        } loan(driver);
        advance_sequence_if_ready();
    };
    hooks.has_active_sequence = [] { return has_active_sequence(); };
    hooks.execute_semop = [](FrameDriver&, const StableAction& action) {
        execute_semop_action(action);
    };
    hooks.capture = [standing = std::move(standing_capture)](
                        FrameDriver&, const StableAction& action, const CaptureFunction& frame) {
        // The frame's own capture wins; the standing one is used only when the frame gives none.
        return capture_stable_action(action, frame ? frame : standing);
    };
    return hooks;
}

}  // namespace zelkor::canvas
