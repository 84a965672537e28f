#pragma once

#include "zelkor/zelkor_canvas/render/msaa_level.h"
#include "zelkor/zelkor_reactive/signal.h"

// The multisampling level the application asks the renderer to use, per UI thread. The
// view-tree driver reads it when it is created and at the start of every frame.
namespace zelkor::canvas {

// The level in the thread's signal (a tracked read), or X4 before any initialisation.
MsaaLevel get_msaa_level();

// A new signal holding the level, stored in the thread's slot (replacing any earlier one).
// Whoever keeps the returned signal can change the level later by setting it.
reactive::RwSignal<MsaaLevel> init_msaa_system_with_level(MsaaLevel level);

// init_msaa_system_with_level(X4), the signal released at once: the level stays X4.
void init_msaa_system();

}  // namespace zelkor::canvas
