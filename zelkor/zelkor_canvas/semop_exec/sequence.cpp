/*
 * Runs at most one SemOpSequence at a time, one step per call of advance_sequence_if_ready. The
 * runner, an optional replacement clock and a pending exit status live in a SequenceSlots part of
 * the UI context. Execute steps go out through queue_stable_action, and their outcome returns via
 * set_sequence_step_txn and report_sequence_step_complete. Cycle and second waits are counted down
 * inside advance itself. A failed step or failed capture aborts the sequence, and a sequence set
 * to exit queues an Exit action when it ends, with status 1 stored on failure.
 */
#include "zelkor/zelkor_canvas/semop_exec/sequence.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"

namespace zelkor::canvas {

namespace {

using Instant = std::chrono::steady_clock::time_point;

// The longest wait a nanosecond duration can hold, with room for the clock's own offset.
constexpr double MAX_WAIT_SECONDS = 9.0e9;
constexpr int FAILED_SEQUENCE_EXIT_STATUS = 1;

// The state of the running sequence.
struct SequenceRunner {
    // total_steps is fixed here because steps are popped from the front as they run.
    SequenceRunner(SemOpSequence seq, SequenceCallback callback)
        : sequence(std::move(seq)),
          total_steps(sequence.steps().size()),
          on_complete(std::move(callback)) {
        log::info("[SequenceRunner] Starting sequence '{}' with {} steps", sequence.name(),
                  total_steps);
    }

    std::optional<SequenceStep> pop_next_step() {
        if (sequence.steps().empty()) return std::nullopt;
        SequenceStep step = std::move(sequence.steps().front());
        sequence.steps().pop_front();
        // Every popped step starts in flight. Wait steps are cleared straight away by
        // advance_sequence_if_ready.
        step_in_flight = true;
        log::info("[SequenceRunner] Step {}/{}: {}", current_step + 1, total_steps, describe(step));
        return step;
    }

    void record_result(SequenceStepResult result) {
        const bool failed = !result.success;
        const std::optional<std::string> error = result.error;
        results.push_back(std::move(result));
        // current_step counts finished steps, waits included, so it also serves as the next step's
        // index.
        ++current_step;
        step_in_flight = false;
        if (failed) {
            log::warn("[SequenceRunner] Step {} failed: {}", current_step, base::debug(error));
        }
    }

    // False for a wait that no duration can hold; the caller fails the sequence.
    bool start_wait_seconds(float seconds, Instant now) {
        if (!std::isfinite(seconds) || static_cast<double>(seconds) >= MAX_WAIT_SECONDS) {
            return false;
        }
        // The cast truncates to whole nanoseconds, so 1.5 seconds becomes 1500000000 ns past now.
        wait_until = now + std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::duration<double>(seconds));
        // A wait step finishes without adding a result.
        ++current_step;
        step_in_flight = false;
        return true;
    }

    SequenceResult finish(bool success, std::optional<std::string> error) {
        log::info("[SequenceRunner] Sequence '{}' finished: success={}, steps={}/{}",
                  sequence.name(), success, results.size(), total_steps);
        SequenceResult result;
        result.name = sequence.name();
        result.results = results;
        result.completed_steps = results.size();
        // Wait steps add no result, so totals differ by outcome. With three executes and one wait,
        // success reports 3 of 3, while a failure reports against 4.
        result.total_steps = success ? results.size() : total_steps;
        result.success = success;
        if (!success) result.error = error ? std::move(error) : std::string("Unknown error");
        if (on_complete) {
            // The callback is moved out and cleared before being called, so it runs at most once
            // per runner.
            SequenceCallback callback = std::move(on_complete);
            on_complete = nullptr;
            callback(result);
        }
        return result;
    }

    std::optional<std::uint64_t> step_txn;
    SemOpSequence sequence;
    std::vector<SequenceStepResult> results;
    std::optional<Instant> wait_until;
    std::uint64_t total_steps = 0;
    std::uint64_t current_step = 0;
    SequenceCallback on_complete;
    std::uint32_t wait_cycles = 0;
    bool step_in_flight = false;
};

// The runner's slots, kept in the UI context: at most one sequence runs at a time.
struct SequenceSlots {
    std::optional<SequenceRunner> runner;
    std::function<Instant()> clock;
    std::optional<int> exit_status;
};

SequenceSlots& slots() {
    return ui_context().part<SequenceSlots>();
}

Instant now() {
    // A set clock replaces steady_clock for every wait check.
    return slots().clock ? slots().clock() : std::chrono::steady_clock::now();
}

// Empties the slot first, so that the completion callback may start another sequence.
void abort_running(std::string error) {
    SequenceRunner runner = std::move(*slots().runner);
    slots().runner.reset();
    // Read before finish, whose callback may start another sequence in the emptied slot.
    const bool exits = runner.sequence.exits_when_done();
    runner.finish(false, error);
    if (exits) {
        log::error("[SequenceRunner] Sequence '{}' failed: {}; exiting with status {}",
                   runner.sequence.name(), error, FAILED_SEQUENCE_EXIT_STATUS);
        // Kept for take_sequence_exit_status to hand over once.
        slots().exit_status = FAILED_SEQUENCE_EXIT_STATUS;
        queue_stable_action(StableAction{StableAction::Exit{}});
    }
}

}  // namespace

std::string describe(const SequenceStep& step) {
    if (const auto* e = std::get_if<SequenceStep::Execute>(&step.kind)) {
        return fmt::format("SemOp: {} on {}", e->op, e->target);
    }
    if (const auto* c = std::get_if<SequenceStep::WaitCycles>(&step.kind)) {
        return fmt::format("Wait {} cycle(s)", c->count);
    }
    // Any step that is neither Execute nor WaitCycles is read as WaitSeconds; std::get throws
    // bad_variant_access otherwise.
    return fmt::format("Wait {:.1f}s", std::get<SequenceStep::WaitSeconds>(step.kind).seconds);
}

// ---- SemOpSequence ----

SemOpSequence&& SemOpSequence::execute(std::string target, std::string op) && {
    // The rvalue-qualified builders let a sequence be written as one chained expression on a
    // temporary.
    steps_.push_back(SequenceStep{SequenceStep::Execute{std::move(target), std::move(op)}});
    return std::move(*this);
}

SemOpSequence&& SemOpSequence::screenshot(std::string path) && {
    // A screenshot step is an Execute step on "root" whose text is "screenshot:" plus the path.
    return std::move(*this).execute("root", "screenshot:" + path);
}

SemOpSequence&& SemOpSequence::wait_seconds(float seconds) && {
    // Zero, negative and NaN waits are dropped when the sequence is built. Infinity is kept and
    // rejected when the step runs.
    if (seconds > 0.0f) steps_.push_back(SequenceStep{SequenceStep::WaitSeconds{seconds}});
    return std::move(*this);
}

SemOpSequence&& SemOpSequence::wait_cycles(std::uint32_t count) && {
    // A zero count is still a step; it finishes on the call that pops it.
    steps_.push_back(SequenceStep{SequenceStep::WaitCycles{count}});
    return std::move(*this);
}

SemOpSequence&& SemOpSequence::exit_when_done(bool exit) && {
    exit_when_done_ = exit;
    return std::move(*this);
}

void SemOpSequence::run() && {
    // Advancing at once starts the first step without waiting for another call. If another
    // sequence was already running, that call advances the older one.
    queue_sequence(std::move(*this));
    advance_sequence_if_ready();
}

// ---- Bridge entry points ----

void set_sequence_clock(std::function<Instant()> clock) {
    slots().clock = std::move(clock);
}

void queue_sequence(SemOpSequence sequence) {
    queue_sequence_with_callback(std::move(sequence), [](const SequenceResult&) {});
}

void queue_sequence_with_callback(SemOpSequence sequence, SequenceCallback callback) {
    // A second sequence is dropped, not queued, and its callback is never called.
    if (slots().runner) {
        log::warn("[queue_sequence] Sequence '{}' ignored - another sequence is already running",
                  sequence.name());
        return;
    }
    log::info("[queue_sequence] Starting sequence '{}' with {} steps", sequence.name(),
              sequence.steps().size());
    slots().runner.emplace(std::move(sequence), std::move(callback));
}

bool advance_sequence_if_ready() {
    if (!slots().runner) return false;
    SequenceRunner& runner = *slots().runner;
    // An Execute step has been queued but run_sequence_step_action has not stored its transaction
    // yet.
    if (runner.step_in_flight && !runner.step_txn) return true;
    if (runner.step_txn) {
        if (!is_transaction_complete(*runner.step_txn)) return true;
        runner.step_txn.reset();
    }
    // Each call consumes one cycle. Popping WaitCycles{3} sets 3, the next three calls count down
    // to 0, and the fourth call pops the following step.
    if (runner.wait_cycles > 0 && !runner.wait_until) {
        --runner.wait_cycles;
        return true;
    }
    if (runner.wait_until) {
        if (now() < *runner.wait_until) return true;
        runner.wait_until.reset();
    }

    std::optional<SequenceStep> step = runner.pop_next_step();
    if (!step) {
        // Moved out before finish, so the completion callback can queue a new sequence into the
        // empty slot.
        SequenceRunner done = std::move(runner);
        slots().runner.reset();
        done.finish(true, std::nullopt);
        if (done.sequence.exits_when_done()) {
            queue_stable_action(StableAction{StableAction::Exit{}});
        }
        // False means no sequence is running any more.
        return false;
    }
    if (const auto* cycles = std::get_if<SequenceStep::WaitCycles>(&step->kind)) {
        runner.wait_cycles = cycles->count;
        ++runner.current_step;
        runner.step_in_flight = false;
    } else if (const auto* wait = std::get_if<SequenceStep::WaitSeconds>(&step->kind)) {
        if (!runner.start_wait_seconds(wait->seconds, now())) {
            abort_running(fmt::format(
                "Invalid wait of {} seconds: a wait must be a finite number of seconds below {}",
                base::display(wait->seconds), base::display(MAX_WAIT_SECONDS)));
            return false;
        }
    } else {
        // The step stays in flight until its outcome is reported.
        queue_stable_action(StableAction{StableAction::RunSequenceStep{*step}});
    }
    return true;
}

void set_sequence_step_txn(std::uint64_t txn) {
    // Ignored when no sequence is running, for example after an abort.
    if (slots().runner) slots().runner->step_txn = txn;
}

void report_sequence_step_complete(const SequenceStep& step, bool success,
                                   std::optional<std::string> message,
                                   std::optional<nlohmann::json> value) {
    if (!slots().runner) {
        log::warn("[report_sequence_step_complete] No active sequence");
        return;
    }
    SequenceStepResult result;
    result.step = step;
    // The index counts finished steps, wait steps included.
    result.step_index = slots().runner->current_step;
    result.success = success;
    if (success) {
        result.value = std::move(value);
    } else {
        // A success keeps only the value and a failure keeps only the message.
        result.error = message ? *message : std::string("Unknown error");
    }
    slots().runner->record_result(std::move(result));
    if (!success) {
        log::warn("[report_sequence_step_complete] Step failed, aborting sequence: {}",
                  base::debug(message));
        abort_running(message ? *message : std::string("Unknown error"));
    }
}

void report_capture_outcome(std::optional<std::uint64_t> txn, bool success,
                            std::optional<std::string> error) {
    // Only a failed capture tied to the running step's transaction changes anything. A success
    // leaves the result recorded when the step was reported.
    if (success || !txn || !slots().runner || slots().runner->step_txn != txn) return;
    const std::string message = error ? *error : std::string("Capture failed");
    // The step was reported when its capture was queued; the capture itself decides.
    if (!slots().runner->results.empty()) {
        SequenceStepResult& last = slots().runner->results.back();
        // Rewrites the last recorded result as failed and drops its value.
        last.success = false;
        last.error = message;
        last.value.reset();
    }
    log::warn("[SequenceRunner] Capture of step {} failed, aborting sequence: {}",
              slots().runner->current_step, message);
    abort_running(message);
}

bool has_active_sequence() {
    return slots().runner.has_value();
}

std::optional<int> take_sequence_exit_status() {
    // Reading clears the status, so each one is returned once.
    return std::exchange(slots().exit_status, std::nullopt);
}

}  // namespace zelkor::canvas
