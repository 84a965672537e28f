#include "zelkor/zelkor_reactive/signal.h"

#include <fmt/core.h>

#include <atomic>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_reactive/runtime_state.h"
#include "zelkor/zelkor_reactive/signal_ledger.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::reactive::detail {
namespace {

std::atomic<std::uint64_t> g_next_signal_id{0};
std::atomic<std::uint64_t> g_set_count{0};
std::atomic<std::uint64_t> g_get_count{0};

// The current effect subscribes to `signal` (and `signal` joins its dependencies).
void track_dependency(Runtime& rt, SignalId signal) {
    if (!rt.current_effect) return;
    const EffectId effect = *rt.current_effect;
    auto it = rt.effect_table.find(effect);
    if (it == rt.effect_table.end()) [[unlikely]] {
        // An effect disposed while its body runs stays current until that run ends; its
        // remaining reads subscribe nothing.
        if (rt.disposed.contains(effect)) return;
        base::stop(fmt::format(
            "BUG: current_effect is {} but effect not found in tracker. This indicates a bug in "
            "the reactive system - current_effect should only be set for registered effects.",
            debug(effect)));
    }
    it->second.dependencies.insert(signal);
    rt.subscriber_table[signal].insert(effect);
}

}  // namespace

SignalId next_signal_id() {
    return SignalId{g_next_signal_id.fetch_add(1)};
}

void on_tracked_read(SignalId id) {
    ledger::record_signal_get(id);
    Runtime& rt = runtime();
    if (top_mode(rt) == TrackingMode::Tracked) {
        track_dependency(rt, id);
    }
    track_signal_read(id);
}

void on_untracked_read() {
    g_get_count.fetch_add(1);
}

void before_store(SignalId id) {
    g_set_count.fetch_add(1);
    ledger::record_signal_set(id);
}

void after_store(SignalId id, std::uint64_t version, ChangeMark& mark) {
    Runtime& rt = runtime();

    // Copy the subscribers out: the structural-queued callback below may read signals, which
    // changes subscriber sets. The scratch vector is used as a stack so nothing allocates in
    // the steady state.
    std::vector<EffectId>& scratch = rt.write_scratch;
    const std::size_t base_index = scratch.size();
    if (auto sub = rt.subscriber_table.find(id); sub != rt.subscriber_table.end()) {
        scratch.insert(scratch.end(), sub->second.begin(), sub->second.end());
    }
    const std::size_t count = scratch.size() - base_index;
    struct PopScratch {
        std::vector<EffectId>& scratch;
        std::size_t size;
        ~PopScratch() { scratch.resize(size); }
    } pop_scratch{scratch, base_index};

    if (count > 0 && ledger::is_enabled()) {
        ledger::record_update_queue_add(
            id, std::vector<EffectId>(scratch.begin() + static_cast<std::ptrdiff_t>(base_index),
                                      scratch.end()));
    }

    const std::optional<std::uint64_t> context = rt.effect_context;

    check_queue_free(rt);
    rt.queue_held = true;
    struct Release {
        bool& held;
        ~Release() { held = false; }
    } release{rt.queue_held};

    queue_signal_change(rt, id, version, mark);
    for (std::size_t i = 0; i < count; ++i) {
        const EffectId effect = rt.write_scratch[base_index + i];
        auto it = rt.effect_table.find(effect);
        if (it == rt.effect_table.end()) continue;
        if (!mark_pending(rt, effect, it->second)) continue;  // already pending: keeps its stamp
        it->second.context = context;
        if (it->second.is_structural) {
            notify_structural_queued(rt, context);
        }
    }
    rt.queue_held = false;
    queue_signal_updates(id);
}

}  // namespace zelkor::reactive::detail

namespace zelkor::reactive {

std::uint64_t set_count() {
    return detail::g_set_count.load();
}
std::uint64_t get_count() {
    return detail::g_get_count.load();
}

}  // namespace zelkor::reactive
