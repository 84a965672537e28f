/*
 * Thin accessors over the calling thread's runtime state. A mode scope pushes onto the runtime's
 * tracking stack and pops from it, the suspend guard saves and clears the current effect and puts
 * it back, and the effect context is read and written in place.
 */
#include "zelkor/zelkor_reactive/tracking.h"

#include "zelkor/zelkor_reactive/runtime_state.h"

namespace zelkor::reactive {

std::string_view debug(TrackingMode mode) {
    switch (mode) {
        case TrackingMode::Tracked:
            return "Tracked";
        case TrackingMode::Untracked:
            return "Untracked";
        case TrackingMode::WriteOnly:
            return "WriteOnly";
        case TrackingMode::Deferred:
            return "Deferred";
    }
    // Reached only for a value outside the enumerators, which gets the name of the default mode.
    return "Tracked";
}

TrackingMode current_tracking_mode() {
    return detail::top_mode(detail::runtime());
}

TrackingScope::TrackingScope(TrackingMode mode) : mode_(mode) {
    detail::runtime().tracking_stack.push_back(mode);
}

TrackingScope::~TrackingScope() {
    detail::pop_tracking_mode(detail::runtime());
}

SuspendEffectGuard::SuspendEffectGuard() {
    detail::Runtime& rt = detail::runtime();
    // The saved value may itself be empty, so nested guards each restore exactly what they found.
    saved_ = rt.current_effect;
    rt.current_effect.reset();
}

SuspendEffectGuard::~SuspendEffectGuard() {
    detail::runtime().current_effect = saved_;
}

std::optional<std::uint64_t> get_effect_context() {
    return detail::runtime().effect_context;
}

void set_effect_context(std::optional<std::uint64_t> context) {
    detail::runtime().effect_context = context;
}

std::optional<EffectId> current_effect() {
    return detail::runtime().current_effect;
}

}  // namespace zelkor::reactive
