#pragma once

// The whole reactive runtime: signals, effects, memos, optional signal values, tracking
// modes, view hooks and diagnostics.
//
// Usage in brief:
// - Install the view hooks once per thread before the first write (the view bridge does this
//   at start-up); a write or a pass without them stops the program.
// - `create_signal(v)` gives an RwSignal; `get` inside an effect subscribes it, `set` and
//   `update` only mark effects pending. `flush_sync()` runs the pending ordinary effects;
//   `flush_structural_effects()` runs the structural ones.
// - Effects live until their thread ends unless `dispose_effect` is called; disposing an
//   effect also disposes the effects and memos created during its runs (a memo is stopped
//   with `dispose_effect(memo.effect_id())`).
// - A chain of derived values deeper than 100 links cannot settle in one flush: every link
//   is one update pass, and the cycle guard stops the program on the 102nd pass.
#include "zelkor/zelkor_reactive/diagnostics.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/ids.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/signal.h"
#include "zelkor/zelkor_reactive/tracking.h"
#include "zelkor/zelkor_reactive/view_hooks.h"
