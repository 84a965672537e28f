#pragma once

#include <optional>
#include <utility>

#include "zelkor/zelkor_reactive/signal.h"

// The per-thread home of one module's current setting (the current theme, the locale, the
// multisampling level): an optional read-write signal that start-up fills once and readers
// take handles to. A signal belongs to its thread's runtime, so every thread has its own slot
// and a thread that never installed a value sees none.
//
// `Tag` tells apart two slots of the same value type; each (T, Tag) pair is one slot per
// thread for the whole program.
namespace zelkor::reactive {

template <typename T, typename Tag>
class SignalSlot {
public:
    SignalSlot() = delete;

    // A new handle to the installed signal; none before the first install on this thread.
    static std::optional<RwSignal<T>> get() { return slot(); }
    static bool is_set() { return slot().has_value(); }

    // Stores a new signal holding the value, releasing the one stored before (handles to it
    // keep the old value), and returns a handle to the new one.
    static RwSignal<T> replace(T value) {
        RwSignal<T> signal = create_signal(std::move(value));
        slot() = signal;
        return signal;
    }

    // Empties the slot, as on a fresh thread; handles taken earlier keep working.
    static void clear() { slot().reset(); }

private:
    static std::optional<RwSignal<T>>& slot() {
        thread_local std::optional<RwSignal<T>> value;
        return value;
    }
};

}  // namespace zelkor::reactive
