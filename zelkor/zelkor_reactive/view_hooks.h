#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "zelkor/zelkor_reactive/ids.h"

// The only links from the runtime to the view layer: three view hooks and two structural
// callbacks, one slot each per thread, empty until the view bridge installs them at start-up.
namespace zelkor::reactive {

using SignalHook = std::function<void(SignalId)>;
using ViewUpdatesHook = std::function<void()>;
using StructuralCallback = std::function<void(std::optional<std::uint64_t> transaction)>;

// Installing replaces (and destroys) the previous callable. Installing into a slot from
// inside a call of that same slot stops the program.
void set_track_read_hook(SignalHook hook);
void set_queue_updates_hook(SignalHook hook);
void set_process_view_updates_hook(ViewUpdatesHook hook);
void set_structural_effect_queued_callback(StructuralCallback callback);
void set_structural_effect_completed_callback(StructuralCallback callback);

// Calls the read hook, if one is installed. Every tracked read (`get`) calls it, whatever the
// tracking mode.
void track_signal_read(SignalId signal);

// Calls the queue-updates hook at the end of every write. With no hook installed the write's
// view updates would be lost, so that stops the program.
void queue_signal_updates(SignalId signal);

// Calls the process-view-updates hook when an update pass ends with nothing left to run.
// With no hook installed the program stops.
void process_pending_view_updates();

}  // namespace zelkor::reactive
