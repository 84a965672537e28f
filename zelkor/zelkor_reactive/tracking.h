#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "zelkor/zelkor_reactive/ids.h"

// How the runtime treats the code running now: whether reads subscribe the current effect
// (the tracking-mode stack), whether an effect is current at all (suspension), and which
// transaction the running work belongs to (the effect context).
namespace zelkor::reactive {

// Only Tracked records dependencies. Untracked and Deferred (the low bit set) also skip
// effect bodies and stop update passes from running effects; WriteOnly lets effects run but
// keeps the reads of, say, an event handler from subscribing the effect that happens to be
// current.
enum class TrackingMode : std::uint8_t { Tracked = 0, Untracked = 1, WriteOnly = 2, Deferred = 3 };

// "Tracked", "Untracked", "WriteOnly", "Deferred".
std::string_view debug(TrackingMode mode);

// The mode in force: the top of this thread's stack, Tracked when the stack is empty.
TrackingMode current_tracking_mode();

// True for Untracked and Deferred: effect bodies are skipped and passes run nothing.
inline bool skips_effects(TrackingMode mode) {
    return (static_cast<std::uint8_t>(mode) & 1u) != 0;
}

// Pushes a mode for its lifetime. Scopes must end in reverse order of creation: the pop
// removes the top entry whatever it is.
class TrackingScope {
public:
    explicit TrackingScope(TrackingMode mode);
    ~TrackingScope();
    TrackingScope(const TrackingScope&) = delete;
    TrackingScope& operator=(const TrackingScope&) = delete;

    TrackingMode mode() const { return mode_; }

private:
    TrackingMode mode_;
};

// Leaves no effect current for its lifetime and restores the former one afterwards, so that
// reads (and creations) inside are not attributed to the effect whose body is running.
class SuspendEffectGuard {
public:
    SuspendEffectGuard();
    ~SuspendEffectGuard();
    SuspendEffectGuard(const SuspendEffectGuard&) = delete;
    SuspendEffectGuard& operator=(const SuspendEffectGuard&) = delete;

private:
    std::optional<EffectId> saved_;
};

// Runs `f` with no current effect and returns its result.
template <typename F>
decltype(auto) suspend_effect(F&& f) {
    SuspendEffectGuard guard;
    return std::forward<F>(f)();
}

// The effect context: the transaction id that travels from a write to the effects it makes
// pending, and from their runs to the writes they make.
std::optional<std::uint64_t> get_effect_context();
void set_effect_context(std::optional<std::uint64_t> context);

// The effect whose body is running and to which tracked reads are attributed, if any.
std::optional<EffectId> current_effect();

}  // namespace zelkor::reactive
