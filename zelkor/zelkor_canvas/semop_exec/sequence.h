#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/sequence_step.h"

// Scripted sequences of SemOps, run one step at a time across frames. Each executed step waits
// until the transaction it started (its effects, tree changes, view updates, layout and
// captures) has completed before the next step is taken; waits count frames or wall-clock
// time on the monotonic clock. One sequence runs at a time per UI context.
namespace zelkor::canvas {

// "SemOp: {op} on {target}", "Wait {n} cycle(s)", "Wait {s:.1}s".
std::string describe(const SequenceStep& step);

class SemOpSequence {
public:
    explicit SemOpSequence(std::string name) : name_(std::move(name)) {}

    // Runs `op` (an "operation:argument" text or a view-specific operation name) on the view at
    // the path `target`.
    SemOpSequence&& execute(std::string target, std::string op) &&;
    // A screenshot of the whole window to `path`.
    SemOpSequence&& screenshot(std::string path) &&;
    // Adds a wait only for a positive number of seconds (zero, negative and NaN add nothing).
    // A wait no duration can hold (infinite, or beyond about 292 years) fails the sequence
    // when it is reached, instead of waiting for ever.
    SemOpSequence&& wait_seconds(float seconds) &&;
    SemOpSequence&& wait_cycles(std::uint32_t count) &&;
    // The application quits after the sequence has finished.
    SemOpSequence&& exit_when_done(bool exit = true) &&;

    // Queues the sequence and advances it once at once, so that a first SemOp step is queued
    // without waiting for the next frame.
    void run() &&;

    const std::string& name() const { return name_; }
    const std::deque<SequenceStep>& steps() const { return steps_; }
    std::deque<SequenceStep>& steps() { return steps_; }
    bool exits_when_done() const { return exit_when_done_; }

private:
    std::string name_;
    std::deque<SequenceStep> steps_;
    bool exit_when_done_ = false;
};

struct SequenceStepResult {
    std::optional<std::string> error;
    SequenceStep step;
    std::optional<nlohmann::json> value;
    std::uint64_t step_index = 0;
    bool success = false;
};

struct SequenceResult {
    std::string name;
    std::vector<SequenceStepResult> results;
    std::optional<std::string> error;
    std::uint64_t completed_steps = 0;
    std::uint64_t total_steps = 0;
    bool success = false;
};

using SequenceCallback = std::function<void(const SequenceResult&)>;

// The monotonic clock that timed waits read; the frame driver's clock in tests. Empty reads
// the steady clock.
void set_sequence_clock(std::function<std::chrono::steady_clock::time_point()> clock);

// ---- Bridge entry points (UI thread) ----

// Starts the sequence, dropping its result.
void queue_sequence(SemOpSequence sequence);
// Starts the sequence unless one is running (then it is dropped with a warning and its
// callback is never called).
void queue_sequence_with_callback(SemOpSequence sequence, SequenceCallback callback);
// The per-frame step; true while a sequence is still running after the call.
bool advance_sequence_if_ready();
void set_sequence_step_txn(std::uint64_t txn);
// Records the outcome of an executed step; a failure aborts the sequence.
void report_sequence_step_complete(const SequenceStep& step, bool success,
                                   std::optional<std::string> message,
                                   std::optional<nlohmann::json> value);
// What a capture (screenshot or zelkshot) queued by transaction `txn` came to. A capture that
// failed fails the running sequence whose step queued it: a queued capture is not a taken one.
void report_capture_outcome(std::optional<std::uint64_t> txn, bool success,
                            std::optional<std::string> error);
bool has_active_sequence();

// Set when a sequence that was to quit the application on completion failed instead: the
// application still quits (nobody is left to end it), with this status, so that a scripted run
// never hangs and never reports success. Cleared by reading.
std::optional<int> take_sequence_exit_status();

}  // namespace zelkor::canvas
