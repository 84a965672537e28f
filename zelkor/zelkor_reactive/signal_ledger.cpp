/*
 * Keeps a log of reactive operations while the SIGNAL_LEDGER switch is on. Each free recording
 * function checks the switch, then reaches the ledger held by the runtime, creating it on first
 * use, and appends an entry. Each entry is stamped with the nanoseconds since the ledger was built
 * and the current nesting depth. Start functions record their entry and then push a named timing;
 * end functions pop that timing and record an end entry in whole microseconds, so a start and its
 * end must pair by name. Warnings about deep nesting, mismatched timings and slow flushes go
 * straight to standard error.
 */
#include "zelkor/zelkor_reactive/signal_ledger.h"

#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zelkor/zelkor_reactive/runtime_state.h"

namespace zelkor::reactive::ledger {
namespace {

using Clock = std::chrono::steady_clock;

// Reserved up front so early entries do not reallocate the vector; it still grows past this size.
constexpr std::size_t kInitialCapacity = 10000;
// Only a new maximum is compared with this, so a depth climbing from 101 to 105 warns five times,
// and staying at 105 warns no more.
constexpr std::size_t kDepthWarning = 100;
// 100000 microseconds is 100 ms; a flush longer than this is reported as slow.
constexpr std::uint64_t kSlowFlushMicros = 100000;

// Straight to standard error, whatever the log level.
void warn(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    // Flushed so the line is out before any later output or stop.
    std::fflush(stderr);
}

// The ledger is created inside the runtime on the first recording call that reaches it, and the
// runtime owns it from then on.
SignalLedger& ledger() {
    detail::Runtime& rt = detail::runtime();
    if (!rt.ledger) rt.ledger = std::make_unique<SignalLedger>();
    return *rt.ledger;
}

// Start and end build the name the same way, so the name check in pop_timing matches; for example,
// id 7 gives "effect_7".
std::string effect_timing_name(EffectId id) {
    return fmt::format("effect_{}", id.value);
}

}  // namespace

// Every entry's timestamp is measured from this instant.
SignalLedger::SignalLedger() : start_(Clock::now()) {
    entries_.reserve(kInitialCapacity);
}

// The duration field is always left empty here; the measured time travels inside the end
// operations instead. The depth is the number of timings open right now.
void SignalLedger::record(Operation operation) {
    if (!is_enabled()) return;
    entries_.push_back(
        LedgerEntry{std::move(operation),
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_),
                    std::nullopt, current_depth_});
    if (current_depth_ > max_depth_) {
        max_depth_ = current_depth_;
        if (current_depth_ > kDepthWarning) {
            warn(fmt::format(
                "⚠️ [SIGNAL LEDGER] WARNING: Stack depth {} - possible infinite recursion!",
                current_depth_));
        }
    }
}

void SignalLedger::push_timing(std::string name) {
    timing_stack_.emplace_back(std::move(name), Clock::now());
    ++current_depth_;
}

// Depth drops even when the stack is empty, but it never goes below zero. A mismatched name still
// pops the top item and returns its time, so the stack stays balanced by count rather than by
// name.
std::optional<std::chrono::nanoseconds> SignalLedger::pop_timing(std::string_view expected) {
    if (current_depth_ > 0) --current_depth_;
    if (timing_stack_.empty()) return std::nullopt;
    auto [name, started] = std::move(timing_stack_.back());
    timing_stack_.pop_back();
    if (name != expected) {
        warn(fmt::format("⚠️ [SIGNAL LEDGER] Timing stack mismatch: expected '{}', got '{}'",
                         expected, name));
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started);
}

// An exact match is needed, so "TRUE", "yes" or "1 " leave the ledger off.
bool switch_from_value(const char* value) {
    return value != nullptr && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
}

bool is_enabled() {
    // A function-local static reads the environment once; later changes to SIGNAL_LEDGER have no
    // effect.
    static const bool enabled = switch_from_value(std::getenv("SIGNAL_LEDGER"));
    return enabled;
}

std::uint64_t to_micros(std::chrono::nanoseconds duration) {
    // This truncates: 1999 ns gives 1 microsecond.
    return static_cast<std::uint64_t>(duration.count()) / 1000;
}

void record_signal_get(SignalId signal, std::optional<std::string> label) {
    if (!is_enabled()) return;
    ledger().record(SignalGet{signal, std::move(label)});
}

void record_signal_set(SignalId signal, std::optional<std::string> label) {
    if (!is_enabled()) return;
    ledger().record(SignalSet{signal, std::move(label)});
}

void record_update_queue_add(SignalId signal, std::vector<EffectId> effects) {
    if (!is_enabled()) return;
    ledger().record(UpdateQueueAdd{signal, std::move(effects)});
}

void record_effect_start(EffectId effect, std::optional<std::string> label) {
    if (!is_enabled()) return;
    SignalLedger& l = ledger();
    l.record(EffectStart{effect, std::move(label)});
    l.push_timing(effect_timing_name(effect));
}

void record_effect_end(EffectId effect) {
    if (!is_enabled()) return;
    SignalLedger& l = ledger();
    // With no open timing nothing is recorded, so an end without a start leaves no entry.
    if (auto elapsed = l.pop_timing(effect_timing_name(effect))) {
        l.record(EffectEnd{effect, to_micros(*elapsed)});
    }
}

void record_process_updates_start() {
    if (!is_enabled()) return;
    SignalLedger& l = ledger();
    l.record(ProcessUpdatesStart{});
    l.push_timing("process_updates");
}

void record_process_updates_end(std::size_t changed_signals, std::size_t pending_effects) {
    if (!is_enabled()) return;
    SignalLedger& l = ledger();
    if (auto elapsed = l.pop_timing("process_updates")) {
        l.record(ProcessUpdatesEnd{changed_signals, pending_effects, to_micros(*elapsed)});
    }
}

void close_process_updates_timing() {
    if (!is_enabled()) return;
    // Pops without recording an entry, so the depth and the stack stay balanced for a pass that
    // returned early.
    ledger().pop_timing("process_updates");
}

void record_flush_sync_start() {
    if (!is_enabled()) return;
    SignalLedger& l = ledger();
    l.record(FlushSyncStart{});
    l.push_timing("flush_sync");
}

void record_flush_sync_end() {
    if (!is_enabled()) return;
    SignalLedger& l = ledger();
    if (auto elapsed = l.pop_timing("flush_sync")) {
        const std::uint64_t micros = to_micros(*elapsed);
        l.record(FlushSyncEnd{micros});
        if (micros > kSlowFlushMicros) {
            // For example, 150000 microseconds prints "150.00ms".
            warn(fmt::format("⚠️ [SIGNAL LEDGER] SLOW flush_sync: {:.2f}ms",
                             static_cast<double>(micros) / 1000.0));
        }
    }
}

std::vector<LedgerEntry> entries() {
    if (!is_enabled()) return {};
    // Returns a copy, so callers can keep it while recording goes on.
    return ledger().entries();
}

}  // namespace zelkor::reactive::ledger
