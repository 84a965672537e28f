#pragma once

// Internal to the reactive module: the per-thread registries that the runtime's source files
// share. Other modules use the public headers only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/id_set.h"
#include "zelkor/zelkor_reactive/ids.h"
#include "zelkor/zelkor_reactive/signal.h"
#include "zelkor/zelkor_reactive/signal_ledger.h"
#include "zelkor/zelkor_reactive/tracking.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::reactive::detail {

extern std::atomic<std::uint64_t> g_update_call_count;

inline constexpr std::uint32_t kNotPending = UINT32_MAX;

// The tracker's record of one effect.
struct EffectData {
    // The transaction the next run sees: set at creation, re-stamped by the write that makes
    // the effect newly pending.
    std::optional<std::uint64_t> context;
    // The tracker holds one reference; a run holds a second one, so a body disposed while it
    // runs is destroyed only once that run is over.
    std::shared_ptr<EffectBody> body;
    IdSet<SignalId> dependencies;
    bool is_structural = false;
    // Structural effects keep the dependency list given at creation for life.
    bool fixed_dependencies = false;
    bool running = false;
    // Position in the update queue's pending list, or kNotPending.
    std::uint32_t pending_index = kNotPending;
    // The effect whose run created this one, and the effects this one's runs created: what
    // `dispose_effect` takes down together.
    std::optional<EffectId> owner;
    std::vector<EffectId> children;
};

// Each effect is listed at most once: its record knows its position (`pending_index`).
using PendingList = std::vector<EffectId>;
// Each signal is listed at most once per epoch: its cell's ChangeMark knows its position, so
// a later write only replaces the version.
using ChangedList = std::vector<std::pair<SignalId, std::uint64_t>>;

// One callback slot; `calls` counts the calls in progress, so that replacing a callable
// while it runs is caught instead of destroying it under its own feet.
template <typename F>
struct HookSlot {
    F fn;
    int calls = 0;
};

struct Runtime {
    // ---- Tracker ----
    std::optional<EffectId> current_effect;
    std::unordered_map<EffectId, EffectData> effect_table;
    // An entry is created on a signal's first subscription and never removed.
    std::unordered_map<SignalId, IdSet<EffectId>> subscriber_table;

    // ---- Update queue ----
    ChangedList changed;
    // Raised whenever `changed` is taken or emptied, which invalidates every ChangeMark.
    std::uint64_t changed_epoch = 1;
    PendingList pending;
    bool processing = false;
    // Held while a write marks subscribers pending (the structural-queued callback runs then).
    bool queue_held = false;
    // Emptied collections kept for the next pass, so a pass allocates nothing.
    std::vector<PendingList> spare_pending;
    std::vector<ChangedList> spare_changed;

    // ---- Effect runs ----
    // Effects whose bodies are running, innermost last; the innermost owns new effects.
    std::vector<EffectId> run_stack;
    // Ids disposed while a pass, a batch or a run that may still name them is in progress.
    std::unordered_set<EffectId> disposed;
    // Flushes, structural flushes and update passes in progress on this thread.
    int flush_depth = 0;
    // Subscriber lists copied out by writes, used as a stack.
    std::vector<EffectId> write_scratch;

    // ---- Tracking modes and effect context ----
    std::vector<TrackingMode> tracking_stack{TrackingMode::Tracked};
    std::optional<std::uint64_t> effect_context;

    // ---- View hooks and structural callbacks ----
    HookSlot<SignalHook> track_read_hook;
    HookSlot<SignalHook> queue_updates_hook;
    HookSlot<ViewUpdatesHook> process_view_updates_hook;
    HookSlot<StructuralCallback> structural_queued;
    HookSlot<StructuralCallback> structural_completed;

    // ---- Ledger ----
    std::unique_ptr<ledger::SignalLedger> ledger;
};

// This thread's registries, created on first use. Using them while the thread tears them
// down stops the program.
Runtime& runtime();

inline TrackingMode top_mode(const Runtime& rt) {
    return rt.tracking_stack.empty() ? TrackingMode::Tracked : rt.tracking_stack.back();
}

void pop_tracking_mode(Runtime& rt);

// The pending list: add (true when newly pending), remove, and take the whole list.
bool mark_pending(Runtime& rt, EffectId id, EffectData& data);
void unmark_pending(Runtime& rt, EffectData& data);
// Takes the ordinary pending effects; structural ones stay pending (counted in
// `structural_kept`).
PendingList take_pending(Runtime& rt, std::size_t& structural_kept);
bool is_pending(const EffectData& data);

// Records a write in the changed list; takes the whole list.
void queue_signal_change(Runtime& rt, SignalId id, std::uint64_t version, ChangeMark& mark);
ChangedList take_changed(Runtime& rt);
void clear_changed(Runtime& rt);

// Calls the structural callbacks, if installed.
void notify_structural_queued(Runtime& rt, std::optional<std::uint64_t> context);
void notify_structural_completed(Runtime& rt, std::optional<std::uint64_t> context);

// Stops the program when a write holds the update queue (only the structural-queued
// callback can run then).
void check_queue_free(const Runtime& rt);

// Logs through the leveled facility with the module path as target.
void log_warn(std::string_view target, std::string_view message);
void log_error(std::string_view target, std::string_view message);
void log_trace(std::string_view target, std::string_view message);

}  // namespace zelkor::reactive::detail
