#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "zelkor/zelkor_reactive/ids.h"

// An opt-in record of the runtime's operations (reads, writes, queueing, effect runs, passes
// and flushes) with timestamps and nesting depths. SIGNAL_LEDGER=true or =1 switches it on
// for the whole process, decided once at the first recording call; with it off every
// recording call returns at once. It also reports runaway nesting, unbalanced timings and
// slow flushes on standard error while it records.
namespace zelkor::reactive::ledger {

struct SignalSet {
    SignalId signal_id;
    std::optional<std::string> label;
};
struct SignalGet {
    SignalId signal_id;
    std::optional<std::string> label;
};
struct EffectStart {
    EffectId effect_id;
    std::optional<std::string> label;
};
struct EffectEnd {
    EffectId effect_id;
    std::uint64_t duration_us = 0;
};
struct ProcessUpdatesStart {};
struct ProcessUpdatesEnd {
    std::size_t changed_signals = 0;
    std::size_t pending_effects = 0;
    std::uint64_t duration_us = 0;
};
struct FlushSyncStart {};
struct FlushSyncEnd {
    std::uint64_t duration_us = 0;
};
struct UpdateQueueAdd {
    SignalId signal_id;
    std::vector<EffectId> effects;
};

using Operation = std::variant<SignalSet, SignalGet, EffectStart, EffectEnd, ProcessUpdatesStart,
                               ProcessUpdatesEnd, FlushSyncStart, FlushSyncEnd, UpdateQueueAdd>;

struct LedgerEntry {
    Operation operation;
    std::chrono::nanoseconds timestamp{0};  // since the ledger was created
    std::optional<std::chrono::nanoseconds> duration;
    std::size_t depth = 0;  // timed operations open when the entry was recorded
};

class SignalLedger {
public:
    SignalLedger();

    // Appends an entry at the current depth (nothing when the switch is off).
    void record(Operation operation);
    // Opens a timed operation: the entries recorded until it closes sit one level deeper.
    void push_timing(std::string name);
    // Closes the most recent timed operation, warning when it is not the expected one;
    // returns its duration, or nothing when none was open.
    std::optional<std::chrono::nanoseconds> pop_timing(std::string_view expected);

    const std::vector<LedgerEntry>& entries() const { return entries_; }
    std::size_t current_depth() const { return current_depth_; }
    std::size_t max_depth() const { return max_depth_; }

private:
    std::vector<LedgerEntry> entries_;
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> timing_stack_;
    std::chrono::steady_clock::time_point start_;
    std::size_t current_depth_ = 0;
    std::size_t max_depth_ = 0;
};

// Whether a value of SIGNAL_LEDGER switches the ledger on: exactly "true" or "1".
bool switch_from_value(const char* value);

// The process-wide switch, read from the environment on the first call.
bool is_enabled();

void record_signal_get(SignalId signal, std::optional<std::string> label = std::nullopt);
void record_signal_set(SignalId signal, std::optional<std::string> label = std::nullopt);
void record_update_queue_add(SignalId signal, std::vector<EffectId> effects);
void record_effect_start(EffectId effect, std::optional<std::string> label = std::nullopt);
void record_effect_end(EffectId effect);
void record_process_updates_start();
void record_process_updates_end(std::size_t changed_signals, std::size_t pending_effects);
// Closes the timing that `record_process_updates_start` opened without recording an end
// entry: a pass that returns at once because another pass is draining the queue.
void close_process_updates_timing();
void record_flush_sync_start();
void record_flush_sync_end();

// A copy of this thread's entries (empty with the switch off), for diagnostics and tests.
std::vector<LedgerEntry> entries();

// Whole microseconds of a duration.
std::uint64_t to_micros(std::chrono::nanoseconds duration);

}  // namespace zelkor::reactive::ledger
