#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "zelkor/zelkor_reactive/ids.h"

// Effects: callables that the runtime runs again whenever a signal they read during their
// last run has been written. Writes only mark effects pending; effects run at creation
// (ordinary ones), in update passes (`flush_sync`) and in the structural flush. No registry of
// the runtime is held while a body runs, so a body may read and write signals, create signals,
// effects and memos, dispose effects and call `flush_sync`.
namespace zelkor::reactive {

// Ordinary: runs at once, then in every pass after a dependency changed. Structural: changes
// the shape of the view tree, so it is only marked pending (and announced) and runs in
// `flush_structural_effects`.
enum class EffectKind : std::uint8_t { Ordinary = 0, Structural = 1 };

using EffectBody = std::move_only_function<void()>;
using DependencyList = std::vector<SignalId>;

// Registers a new effect; an ordinary one runs before the call returns, and its dependencies
// are the signals its body reads (with tracking) during its latest run.
EffectId create_effect_with_kind(EffectBody body, EffectKind kind = EffectKind::Ordinary);

// Registers a structural effect subscribed to exactly `deps`, whatever its body reads (the
// body runs with no current effect). It first runs in the next structural flush and again in
// any structural flush after one of `deps` was written; with no deps it runs once.
EffectId create_structural_effect_with_deps(DependencyList deps, EffectBody body);

// Runs one effect now. Skipped while the mode in force is Untracked or Deferred; refused with
// a warning while the same effect is already running further up the call stack.
void run_effect(EffectId id);

// One update pass, and the follow-up passes that the work it did made necessary.
void process_updates();

// Runs the pending ordinary effects in Tracked mode until nothing is left, then the
// process-view-updates hook. Structural effects stay pending.
void flush_sync();

// Runs pending structural effects, one batch per iteration, until none is left; returns how
// many runs it made. 100 iterations that each found work stop the program.
std::size_t flush_structural_effects();

// The pending effects that are structural.
std::vector<EffectId> get_pending_structural_effects();

// Removes an effect for good, together with every effect (and so every memo) created while
// one of its runs was in progress, recursively: they are unsubscribed, leave the pending set,
// never run again, and their bodies (with everything they captured) are destroyed. A pending
// structural effect that is disposed reports completion through the structural-completed
// callback, so transaction counts stay balanced. Disposing an effect whose body is running
// takes effect at once; the body finishes its current run. Unknown or already disposed ids
// are ignored. Nothing in the runtime disposes effects on its own.
void dispose_effect(EffectId id);

// Introspection, for diagnostics and tests.
bool effect_exists(EffectId id);
bool is_effect_pending(EffectId id);
std::optional<std::uint64_t> effect_stored_context(EffectId id);
std::vector<SignalId> effect_dependencies(EffectId id);
std::vector<EffectId> signal_subscribers(SignalId signal);
// The version recorded for a signal in the update queue's changed map since the last pass.
std::optional<std::uint64_t> changed_signal_version(SignalId signal);
std::size_t effect_count();

// Process-wide counters: writes, untracked reads, and update passes since the cycle guard
// was last reset.
std::uint64_t set_count();
std::uint64_t get_count();
std::uint64_t update_call_count();

}  // namespace zelkor::reactive
