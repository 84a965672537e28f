#include "zelkor/zelkor_reactive/runtime_state.h"

#include <fmt/core.h>
#include <unistd.h>

#include <utility>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"

namespace zelkor::reactive {

std::string debug(SignalId id) {
    return fmt::format("SignalId({})", id.value);
}
std::string debug(EffectId id) {
    return fmt::format("EffectId({})", id.value);
}

namespace detail {

std::atomic<std::uint64_t> g_update_call_count{0};

namespace {

enum class ThreadState : std::uint8_t { Fresh, Alive, TearingDown };

// Plain pointers, so the per-access cost is a TLS load: the registries live on the heap.
thread_local Runtime* t_runtime = nullptr;
thread_local ThreadState t_state = ThreadState::Fresh;

// The main thread's id equals the process id; unlike a saved thread id this also holds for
// registries first used during static initialisation.
bool on_main_thread() {
    return ::gettid() == ::getpid();
}

// Tears a thread's registries down when the thread ends. Effect bodies go first, while
// everything else still stands: they may capture anything, and their destruction must not
// find half-destroyed registries. The main thread never registers one: its registries are
// deliberately left to the process exit, because effects living until then may capture
// objects of other modules whose own statics and thread-locals are destroyed in an order
// that nothing controls.
struct Teardown {
    ~Teardown() {
        Runtime* rt = t_runtime;
        if (rt == nullptr) return;
        t_runtime = nullptr;
        t_state = ThreadState::TearingDown;
        std::vector<std::shared_ptr<EffectBody>> bodies;
        bodies.reserve(rt->effect_table.size());
        for (auto& [id, data] : rt->effect_table) bodies.push_back(std::move(data.body));
        bodies.clear();
        delete rt;
    }
};

Runtime& create_runtime() {
    if (t_state != ThreadState::Fresh) {
        base::stop(
            "BUG: reactive runtime used while this thread's reactive registries are being torn "
            "down");
    }
    t_runtime = new Runtime();
    t_state = ThreadState::Alive;
    if (!on_main_thread()) {
        static thread_local Teardown teardown;
        (void)teardown;
    }
    return *t_runtime;
}

}  // namespace

Runtime& runtime() {
    if (t_runtime != nullptr) [[likely]] {
        return *t_runtime;
    }
    return create_runtime();
}

void pop_tracking_mode(Runtime& rt) {
    if (rt.tracking_stack.empty()) {
        base::stop("Tracking context stack underflow");
    }
    rt.tracking_stack.pop_back();
}

namespace {

void call_structural(HookSlot<StructuralCallback>& slot, std::optional<std::uint64_t> context) {
    if (!slot.fn) return;
    ++slot.calls;
    struct Done {
        int& calls;
        ~Done() { --calls; }
    } done{slot.calls};
    slot.fn(context);
}

}  // namespace

void notify_structural_queued(Runtime& rt, std::optional<std::uint64_t> context) {
    call_structural(rt.structural_queued, context);
}

void notify_structural_completed(Runtime& rt, std::optional<std::uint64_t> context) {
    call_structural(rt.structural_completed, context);
}

bool is_pending(const EffectData& data) {
    return data.pending_index != kNotPending;
}

bool mark_pending(Runtime& rt, EffectId id, EffectData& data) {
    if (is_pending(data)) return false;
    data.pending_index = static_cast<std::uint32_t>(rt.pending.size());
    rt.pending.push_back(id);
    return true;
}

void unmark_pending(Runtime& rt, EffectData& data) {
    if (!is_pending(data)) return;
    const std::uint32_t pos = data.pending_index;
    data.pending_index = kNotPending;
    if (pos + 1 != rt.pending.size()) {
        const EffectId moved = rt.pending.back();
        rt.pending[pos] = moved;
        rt.effect_table.find(moved)->second.pending_index = pos;
    }
    rt.pending.pop_back();
}

PendingList take_pending(Runtime& rt, std::size_t& structural_kept) {
    PendingList taken;
    if (!rt.spare_pending.empty()) {
        taken = std::move(rt.spare_pending.back());
        rt.spare_pending.pop_back();
    }
    taken.swap(rt.pending);
    structural_kept = 0;
    std::size_t kept = 0;
    for (EffectId id : taken) {
        auto it = rt.effect_table.find(id);
        if (it == rt.effect_table.end()) continue;
        EffectData& data = it->second;
        data.pending_index = kNotPending;
        if (data.is_structural) {
            // Structural effects never leave the pending list in a pass. Taken out and put
            // back at their turn, a write made in between would find them not pending and
            // announce them a second time, and the transaction that counts them would wait
            // for a completion that never comes.
            mark_pending(rt, id, data);
            ++structural_kept;
        } else {
            taken[kept++] = id;
        }
    }
    taken.resize(kept);
    return taken;
}

void queue_signal_change(Runtime& rt, SignalId id, std::uint64_t version, ChangeMark& mark) {
    if (mark.epoch == rt.changed_epoch && mark.index < rt.changed.size() &&
        rt.changed[mark.index].first == id) {
        rt.changed[mark.index].second = version;
        return;
    }
    mark.epoch = rt.changed_epoch;
    mark.index = static_cast<std::uint32_t>(rt.changed.size());
    rt.changed.emplace_back(id, version);
}

ChangedList take_changed(Runtime& rt) {
    ChangedList taken;
    if (!rt.spare_changed.empty()) {
        taken = std::move(rt.spare_changed.back());
        rt.spare_changed.pop_back();
    }
    taken.swap(rt.changed);
    ++rt.changed_epoch;
    return taken;
}

void clear_changed(Runtime& rt) {
    rt.changed.clear();
    ++rt.changed_epoch;
}

void check_queue_free(const Runtime& rt) {
    if (rt.queue_held) [[unlikely]] {
        base::stop(
            "BUG: update queue already borrowed: a structural-queued callback wrote a signal or "
            "touched the update queue while a write was marking effects pending");
    }
}

void log_warn(std::string_view target, std::string_view message) {
    if (log::enabled(log::Level::Warn)) log::write(log::Level::Warn, message, target);
}
void log_error(std::string_view target, std::string_view message) {
    if (log::enabled(log::Level::Error)) log::write(log::Level::Error, message, target);
}
void log_trace(std::string_view target, std::string_view message) {
    if (log::enabled(log::Level::Trace)) log::write(log::Level::Trace, message, target);
}

}  // namespace detail
}  // namespace zelkor::reactive
