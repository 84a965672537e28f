#pragma once

#include <type_traits>
#include <utility>

#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/signal.h"

// Memos: derived signals. A memo is the read half of a signal that an ordinary effect keeps
// equal to a closure's result. Only that effect holds the write half. Every recomputation is
// a write, so a memo's subscribers run again even when the result did not change.
namespace zelkor::reactive {

template <typename T>
class Memo {
public:
    Memo(Signal<T> signal, EffectId effect) : signal_(std::move(signal)), effect_(effect) {}

    T get() const { return signal_.get(); }
    T get_untracked() const { return signal_.get_untracked(); }

    SignalId id() const { return signal_.id(); }
    std::uint64_t version() const { return signal_.version(); }
    const Signal<T>& signal() const { return signal_; }
    // The effect that recomputes the memo; `dispose_effect` with it stops the memo for good.
    EffectId effect_id() const { return effect_; }
    // A memo serves wherever a read half is expected.
    operator Signal<T>() const { return signal_; }  // NOLINT(google-explicit-constructor)

private:
    Signal<T> signal_;
    EffectId effect_;
};

// Calls `compute` once where it is called (its tracked reads subscribe the caller's current
// effect, if any; wrap the creation in `suspend_effect` to avoid that), makes the memo's
// signal from that value, then registers the recomputing effect and runs it at once, so the
// signals `compute` reads become the memo's dependencies. The version is 1 after creation
// unless the first run was skipped (an Untracked or Deferred mode in force), in which case
// the memo keeps the first value for good.
template <typename F>
auto create_memo(F compute) -> Memo<std::decay_t<std::invoke_result_t<F&>>> {
    using T = std::decay_t<std::invoke_result_t<F&>>;
    RwSignal<T> signal = create_signal<T>(compute());
    SignalWriter<T> writer = signal.writer();
    EffectId effect =
        create_effect_with_kind([compute = std::move(compute),
                                 writer = std::move(writer)]() mutable { writer.set(compute()); },
                                EffectKind::Ordinary);
    return Memo<T>(signal.reader(), effect);
}

}  // namespace zelkor::reactive
