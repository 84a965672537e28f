/*
 * Keeps the MSAA level signal in a per-thread slot. Reads fall back to X4 when the slot holds no
 * signal.
 */
#include "zelkor/zelkor_canvas/settings/msaa_settings.h"

#include "zelkor/zelkor_reactive/signal_slot.h"

namespace zelkor::canvas {
namespace {

// MsaaLevelTag only distinguishes this slot type and is never defined.
struct MsaaLevelTag;
using MsaaLevelSlot = reactive::SignalSlot<MsaaLevel, MsaaLevelTag>;

}  // namespace

MsaaLevel get_msaa_level() {
    const auto level = MsaaLevelSlot::get();
    // With no signal stored, the result is X4.
    return level ? level->get() : MsaaLevel::X4;
}

reactive::RwSignal<MsaaLevel> init_msaa_system_with_level(MsaaLevel level) {
    return MsaaLevelSlot::replace(level);
}

void init_msaa_system() {
    init_msaa_system_with_level(MsaaLevel::X4);
}

}  // namespace zelkor::canvas
