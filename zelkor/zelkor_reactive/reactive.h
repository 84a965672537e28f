#pragma once

// The whole reactive runtime: signals, effects, memos, optional signal values, tracking
// modes and the view hooks.
#include "zelkor/zelkor_reactive/diagnostics.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/ids.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/signal.h"
#include "zelkor/zelkor_reactive/tracking.h"
#include "zelkor/zelkor_reactive/view_hooks.h"
