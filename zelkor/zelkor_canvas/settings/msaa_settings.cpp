#include "zelkor/zelkor_canvas/settings/msaa_settings.h"

#include <optional>

namespace zelkor::canvas {
namespace {

std::optional<reactive::RwSignal<MsaaLevel>>& slot() {
    thread_local std::optional<reactive::RwSignal<MsaaLevel>> MSAA_LEVEL;
    return MSAA_LEVEL;
}

}  // namespace

MsaaLevel get_msaa_level() {
    const auto& level = slot();
    return level ? level->get() : MsaaLevel::X4;
}

reactive::RwSignal<MsaaLevel> init_msaa_system_with_level(MsaaLevel level) {
    reactive::RwSignal<MsaaLevel> signal = reactive::create_signal(level);
    slot() = signal;
    return signal;
}

void init_msaa_system() {
    init_msaa_system_with_level(MsaaLevel::X4);
}

}  // namespace zelkor::canvas
