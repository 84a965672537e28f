/*
 * Stores and dispatches the runtime's per-thread hook slots, each a callable plus a count of calls
 * in progress. Installing checks that count and stops the program rather than replace a callable
 * while it is running. Each dispatch raises the count for the length of the call through InCall. A
 * missing read hook is skipped, while a missing queue-updates or process-view-updates hook stops
 * the program.
 */
#include "zelkor/zelkor_reactive/view_hooks.h"

#include <fmt/core.h>

#include <utility>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_reactive/runtime_state.h"

namespace zelkor::reactive {
namespace {

constexpr std::string_view kTarget = "zelkor_reactive::view_hooks";

template <typename F>
void install(detail::HookSlot<F>& slot, F fn, std::string_view name) {
    // A non-zero count means a call into this slot is still on the stack, and assigning would
    // destroy the callable while it executes.
    if (slot.calls > 0) {
        base::stop(fmt::format("BUG: {} replaced from inside its own call", name));
    }
    // The assignment destroys the previous callable and what it captured right away.
    slot.fn = std::move(fn);
}

// Marks the slot in use for the duration of one call.
struct InCall {
    // Holds a reference to the slot's counter; the destructor lowers it again even if the hook
    // throws.
    explicit InCall(int& calls) : calls_(calls) { ++calls_; }
    ~InCall() { --calls_; }
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;
    int& calls_;
};

}  // namespace

void set_track_read_hook(SignalHook hook) {
    install(detail::runtime().track_read_hook, std::move(hook), "track-read hook");
}
void set_queue_updates_hook(SignalHook hook) {
    install(detail::runtime().queue_updates_hook, std::move(hook), "queue-updates hook");
}
void set_process_view_updates_hook(ViewUpdatesHook hook) {
    install(detail::runtime().process_view_updates_hook, std::move(hook),
            "process-view-updates hook");
}
void set_structural_effect_queued_callback(StructuralCallback callback) {
    install(detail::runtime().structural_queued, std::move(callback),
            "structural-effect-queued callback");
}
void set_structural_effect_completed_callback(StructuralCallback callback) {
    install(detail::runtime().structural_completed, std::move(callback),
            "structural-effect-completed callback");
}

void track_signal_read(SignalId signal) {
    auto& slot = detail::runtime().track_read_hook;
    if (!slot.fn) return;
    // Raised before the call so that an install from inside the hook sees the slot as in use.
    InCall in_call(slot.calls);
    slot.fn(signal);
}

void queue_signal_updates(SignalId signal) {
    // Checked first so that the message is formatted only when trace output is on.
    if (log::enabled(log::Level::Trace)) {
        log::write(
            log::Level::Trace,
            fmt::format("[view_hooks::queue_signal_updates] Called for SignalId({})", signal.value),
            kTarget);
    }
    auto& slot = detail::runtime().queue_updates_hook;
    if (!slot.fn) {
        // Every write reaches this point, so a missing hook stops the program instead of silently
        // dropping view updates.
        base::stop(fmt::format(
            "BUG: queue_signal_updates called for SignalId({}) but no hook registered! View "
            "updates for this signal will be LOST. Did you call initialize_reactive_bridge() "
            "before using signals?",
            signal.value));
    }
    InCall in_call(slot.calls);
    slot.fn(signal);
}

void process_pending_view_updates() {
    auto& slot = detail::runtime().process_view_updates_hook;
    if (!slot.fn) {
        base::stop(
            "BUG: process_pending_view_updates called but no hook registered! Pending view "
            "updates cannot be processed and will be LOST. Did you call "
            "initialize_reactive_bridge() before using signals?");
    }
    detail::log_trace(kTarget, "[zelkor-reactive] Calling process_view_updates_hook");
    InCall in_call(slot.calls);
    slot.fn();
}

}  // namespace zelkor::reactive
