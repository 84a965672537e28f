#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/pending_updates.h"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <utility>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_reactive/diagnostics.h"
#include "zelkor/zelkor_reactive/runtime_state.h"
#include "zelkor/zelkor_reactive/signal_ledger.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

// ---- Sections ----
// Creation, Running an effect, Update passes, Structural flush, Disposal, Introspection.

namespace zelkor::reactive {
namespace {

using detail::EffectData;
using detail::Runtime;

constexpr std::string_view kCoreTarget = "zelkor_reactive::core";
constexpr std::uint64_t kCycleGuardLimit = 101;  // the 102nd counted pass stops the program
constexpr std::size_t kStructuralIterationLimit = 100;
// Lists that grew past this are not kept for reuse, so one huge pass does not pin memory.
constexpr std::size_t kMaxRecycledCapacity = 4096;

std::atomic<std::uint64_t> g_next_effect_id{0};

// Counts one flush, structural flush or pass in progress; when the outermost one ends, the
// ids disposed meanwhile can no longer be named by a taken set or a running body.
struct FlushScope {
    explicit FlushScope(Runtime& rt) : rt_(rt) { ++rt_.flush_depth; }
    ~FlushScope() {
        --rt_.flush_depth;
        if (rt_.flush_depth == 0 && rt_.run_stack.empty() && !rt_.disposed.empty()) {
            rt_.disposed.clear();
        }
    }
    FlushScope(const FlushScope&) = delete;
    FlushScope& operator=(const FlushScope&) = delete;
    bool outermost() const { return rt_.flush_depth == 1; }

private:
    Runtime& rt_;
};

// Registers the record and links it to the effect whose run is creating it.
EffectData& register_effect(Runtime& rt, EffectId id, EffectData data) {
    if (!rt.run_stack.empty()) {
        const EffectId owner = rt.run_stack.back();
        if (auto it = rt.effect_table.find(owner); it != rt.effect_table.end()) {
            data.owner = owner;
            it->second.children.push_back(id);
        }
    }
    return rt.effect_table.emplace(id, std::move(data)).first->second;
}

void queue_pending(Runtime& rt, EffectId id, EffectData& data) {
    detail::check_queue_free(rt);
    detail::mark_pending(rt, id, data);
}

void run_effect_with(Runtime& rt, EffectId id, EffectData* data);

template <typename List>
void recycle(std::vector<List>& spares, List&& list) {
    if (list.capacity() > kMaxRecycledCapacity || spares.size() >= 4) return;
    list.clear();
    spares.push_back(std::move(list));
}

}  // namespace

// ---- Creation ----

EffectId create_effect_with_kind(EffectBody body, EffectKind kind) {
    const EffectId id{g_next_effect_id.fetch_add(1)};
    Runtime& rt = detail::runtime();
    const std::optional<std::uint64_t> context = rt.effect_context;
    EffectData data;
    data.context = context;
    data.body = std::make_shared<EffectBody>(std::move(body));
    data.is_structural = kind == EffectKind::Structural;
    EffectData& registered = register_effect(rt, id, std::move(data));
    if (kind == EffectKind::Structural) {
        queue_pending(rt, id, registered);
        detail::notify_structural_queued(rt, context);
    } else {
        run_effect_with(rt, id, &registered);
    }
    return id;
}

EffectId create_structural_effect_with_deps(DependencyList deps, EffectBody body) {
    const EffectId id{g_next_effect_id.fetch_add(1)};
    Runtime& rt = detail::runtime();
    const std::optional<std::uint64_t> context = rt.effect_context;
    EffectData data;
    data.context = context;
    // With no current effect, the body's reads subscribe nothing, so the list given here
    // stays the whole dependency set.
    data.body = std::make_shared<EffectBody>(
        [body = std::move(body)]() mutable { suspend_effect([&] { body(); }); });
    for (SignalId signal : deps) data.dependencies.insert(signal);
    data.is_structural = true;
    data.fixed_dependencies = true;
    EffectData& registered = register_effect(rt, id, std::move(data));
    for (SignalId signal : deps) rt.subscriber_table[signal].insert(id);
    queue_pending(rt, id, registered);
    detail::notify_structural_queued(rt, context);
    return id;
}

// ---- Running an effect ----

namespace {

// Runs the body of a registered effect with it current, its context in force and Tracked on
// top of the mode stack; restores all three afterwards (also when the body throws).
void run_body(Runtime& rt, EffectId id, EffectData& data) {
    std::shared_ptr<EffectBody> body = data.body;

    // The body's reads below build the dependency set anew.
    if (!data.fixed_dependencies) {
        for (SignalId signal : data.dependencies) {
            auto sub = rt.subscriber_table.find(signal);
            if (sub == rt.subscriber_table.end()) {
                base::stop(fmt::format(
                    "BUG: Effect {} had dependency on signal {} but signal has no subscriber "
                    "list. This indicates corrupted dependency tracking state.",
                    debug(id), debug(signal)));
            }
            sub->second.erase(id);
        }
        data.dependencies.clear();
    }
    data.running = true;

    // The outer effect (if this run is nested in another effect's body, as when an effect or
    // memo is created there) is current again once this run ends, so the outer body's later
    // reads still subscribe it.
    struct Restore {
        Runtime& rt;
        EffectId id;
        EffectData* data;
        std::optional<EffectId> saved_effect;
        std::optional<std::uint64_t> saved_context;
        ~Restore() {
            rt.effect_context = saved_context;
            detail::pop_tracking_mode(rt);
            rt.current_effect = saved_effect;
            rt.run_stack.pop_back();
            // Nothing was disposed during the run (the list is kept while any run is in
            // progress), so the record is still where it was; otherwise look it up again.
            if (rt.disposed.empty()) {
                data->running = false;
            } else if (auto found = rt.effect_table.find(id); found != rt.effect_table.end()) {
                found->second.running = false;
            }
        }
    } restore{rt, id, &data, rt.current_effect, rt.effect_context};

    rt.current_effect = id;
    rt.effect_context = data.context;
    rt.tracking_stack.push_back(TrackingMode::Tracked);
    rt.run_stack.push_back(id);
    (*body)();
}

// `data` is the effect's record, or null when the tracker does not know the id.
void run_effect_with(Runtime& rt, EffectId id, EffectData* data) {
    ledger::record_effect_start(id);
    const bool known = data != nullptr;
    const bool structural = known && data->is_structural;
    const std::optional<std::uint64_t> context = known ? data->context : std::nullopt;
    const bool running = known && data->running;

    if (skips_effects(detail::top_mode(rt))) {
        // Skipped: nothing runs under Untracked or Deferred.
    } else if (running) {
        detail::log_warn(kCoreTarget,
                         fmt::format("Effect {} re-entry prevented - effect tried to run while "
                                     "already running. This usually indicates a circular "
                                     "dependency where an effect triggers itself.",
                                     debug(id)));
    } else if (!known && rt.disposed.contains(id)) {
        // Disposed after a pass or batch had taken it: it simply does not run.
    } else if (!known) {
        base::stop(fmt::format(
            "BUG: Effect {} was scheduled to run but not found in tracker. This indicates a bug "
            "in the reactive system - effects should never be queued without being registered.",
            debug(id)));
    } else {
        run_body(rt, id, *data);
    }
    if (structural) {
        detail::notify_structural_completed(rt, context);
    }
    ledger::record_effect_end(id);
    if (rt.flush_depth == 0 && rt.run_stack.empty() && !rt.disposed.empty()) {
        rt.disposed.clear();
    }
}

}  // namespace

void run_effect(EffectId id) {
    Runtime& rt = detail::runtime();
    auto it = rt.effect_table.find(id);
    run_effect_with(rt, id, it == rt.effect_table.end() ? nullptr : &it->second);
}

// ---- Update passes ----

namespace {

std::string changed_preview(const detail::ChangedList& changed) {
    std::string out = "[";
    std::size_t n = 0;
    for (const auto& [signal, version] : changed) {
        if (n == 5) break;
        if (n > 0) out += ", ";
        out += fmt::format("({}, {})", debug(signal), version);
        ++n;
    }
    return out + "]";
}

std::string pending_preview(const detail::PendingList& pending) {
    std::string out = "[";
    std::size_t n = 0;
    for (EffectId effect : pending) {
        if (n == 5) break;
        if (n > 0) out += ", ";
        out += debug(effect);
        ++n;
    }
    return out + "]";
}

void write_stderr(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

[[noreturn]] void report_cycle(Runtime& rt, std::uint64_t count) {
    std::string banner;
    banner += "\n\n";
    banner += "╔";
    for (int i = 0; i < 64; ++i) banner += "═";
    banner += "╗\n";
    banner += "║           REACTIVE CYCLE DETECTED - FATAL ERROR                ║\n";
    banner += "╚";
    for (int i = 0; i < 64; ++i) banner += "═";
    banner += "╝\n\n";
    write_stderr(banner);

    // The dump ends with its own extra line feed.
    dump_reactive_graph_to_stderr();

    std::string state = "\nUpdate Queue State:\n";
    state += fmt::format("  Changed signals: {}\n", rt.changed.size());
    state += fmt::format("  Pending effects: {}\n", rt.pending.size());
    if (!rt.changed.empty()) {
        state += fmt::format("  First few signals changed: {}\n", changed_preview(rt.changed));
    }
    if (!rt.pending.empty()) {
        state += fmt::format("  First few effects pending: {}\n", pending_preview(rt.pending));
    }
    state += "\n";
    state += fmt::format("process_updates called {} times - cycle detected!\n", count);
    state += "\n";
    state += "This is a PROGRAMMING ERROR. Reactive graphs must be DAGs.\n";
    state += "An effect is writing to a signal that transitively triggers itself.\n";
    state += "\n";
    state += "Debug tips:\n";
    state += "  1. Review the graph dump above to find the cycle\n";
    state += "  2. Look for effects that both read AND write to the same signal chain\n";
    state += "  3. Check for effects that call .set() unconditionally on signals they depend on\n";
    state += "\n";
    write_stderr(state);

    detail::g_update_call_count.store(0);
    base::stop(
        "REACTIVE CYCLE DETECTED: process_updates exceeded 100 iterations. This indicates an "
        "effect is creating an infinite update loop. See stderr output above for full graph "
        "state.");
}

std::vector<EffectData*> pending_records(Runtime& rt) {
    std::vector<EffectData*> out;
    for (EffectId id : rt.pending) {
        if (auto it = rt.effect_table.find(id); it != rt.effect_table.end()) {
            out.push_back(&it->second);
        }
    }
    return out;
}

bool has_ordinary_pending(const Runtime& rt) {
    for (EffectId id : rt.pending) {
        auto it = rt.effect_table.find(id);
        if (it != rt.effect_table.end() && !it->second.is_structural) return true;
    }
    return false;
}

}  // namespace

void process_updates() {
    Runtime& rt = detail::runtime();
    ledger::record_process_updates_start();
    if (skips_effects(detail::top_mode(rt))) {
        ledger::record_process_updates_end(0, 0);
        process_pending_view_updates();
        return;
    }
    FlushScope scope(rt);

    // Each turn of this loop is one counted pass; a pass that leaves work behind starts a
    // follow-up pass (looping rather than recursing keeps the stack flat).
    for (;;) {
        const std::uint64_t old = detail::g_update_call_count.fetch_add(1);
        if (old >= kCycleGuardLimit) {
            report_cycle(rt, old);
        }
        detail::check_queue_free(rt);
        if (rt.processing) {
            // A pass further up the stack drains the queue. Close this call's timing so the
            // ledger's nesting stays balanced, without recording an end entry.
            if (ledger::is_enabled()) ledger::close_process_updates_timing();
            return;
        }
        {
            // Cleared on the way out also when a body throws, so later passes still run.
            struct Processing {
                bool& flag;
                ~Processing() { flag = false; }
            } processing{rt.processing};
            rt.processing = true;
            std::size_t structural_kept = 0;
            detail::PendingList taken_pending = detail::take_pending(rt, structural_kept);
            detail::ChangedList taken_changed = detail::take_changed(rt);

            for (EffectId id : taken_pending) {
                auto it = rt.effect_table.find(id);
                if (it == rt.effect_table.end()) continue;  // disposed during this pass
                run_effect_with(rt, id, &it->second);
            }

            ledger::record_process_updates_end(taken_changed.size(),
                                               taken_pending.size() + structural_kept);
            recycle(rt.spare_pending, std::move(taken_pending));
            recycle(rt.spare_changed, std::move(taken_changed));
            detail::check_queue_free(rt);
        }
        if (!rt.changed.empty() || has_ordinary_pending(rt)) {
            const TrackingMode mode = detail::top_mode(rt);
            if (skips_effects(mode)) {
                detail::log_error(
                    kCoreTarget,
                    fmt::format("DISCARDING {} signal changes and {} pending effects because "
                                "context switched to {} during processing. This indicates "
                                "signal.set() was called during paint/layout which is a bug.",
                                rt.changed.size(), rt.pending.size(), debug(mode)));
                detail::clear_changed(rt);
                for (EffectData* data : pending_records(rt))
                    data->pending_index = detail::kNotPending;
                rt.pending.clear();
                return;
            }
            ledger::record_process_updates_start();
            continue;
        }
        process_pending_view_updates();
        return;
    }
}

void flush_sync() {
    Runtime& rt = detail::runtime();
    ledger::record_flush_sync_start();
    rt.tracking_stack.push_back(TrackingMode::Tracked);
    struct Pop {
        Runtime& rt;
        ~Pop() { detail::pop_tracking_mode(rt); }
    } pop{rt};
    FlushScope scope(rt);
    process_updates();
    // Only the outermost flush resets the guard: a flush made from inside an effect body
    // while a pass runs must not hide a cycle that goes through it.
    if (scope.outermost()) {
        detail::g_update_call_count.store(0);
    }
    ledger::record_flush_sync_end();
}

// ---- Structural flush ----

std::vector<EffectId> get_pending_structural_effects() {
    Runtime& rt = detail::runtime();
    detail::check_queue_free(rt);
    std::vector<EffectId> out;
    for (EffectId id : rt.pending) {
        auto it = rt.effect_table.find(id);
        if (it != rt.effect_table.end() && it->second.is_structural) out.push_back(id);
    }
    return out;
}

std::size_t flush_structural_effects() {
    Runtime& rt = detail::runtime();
    FlushScope scope(rt);
    std::size_t iterations = 0;
    std::size_t total = 0;
    for (;;) {
        if (iterations == kStructuralIterationLimit) {
            base::stop(fmt::format(
                "Structural effects did not converge after {} iterations. Possible circular "
                "dependency in view creation. Total effects run: {}",
                iterations, total));
        }
        const std::vector<EffectId> batch = get_pending_structural_effects();
        if (batch.empty()) return total;
        ++iterations;
        for (EffectId id : batch) {
            // Leaves the pending set before it runs, so a write made while it runs (by itself
            // or by a later effect of the batch) makes it pending again for the next
            // iteration instead of being lost.
            detail::check_queue_free(rt);
            auto it = rt.effect_table.find(id);
            // Disposed by an earlier effect of this batch: it no longer exists.
            if (it == rt.effect_table.end()) continue;
            detail::unmark_pending(rt, it->second);
            run_effect_with(rt, id, &it->second);
            ++total;
        }
        process_updates();
        if (scope.outermost()) {
            detail::g_update_call_count.store(0);
        }
    }
}

// ---- Disposal ----

void dispose_effect(EffectId root) {
    Runtime& rt = detail::runtime();
    detail::check_queue_free(rt);
    if (!rt.effect_table.contains(root)) return;

    // The effect and everything its runs created, recursively.
    std::vector<EffectId> doomed{root};
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        auto it = rt.effect_table.find(doomed[i]);
        if (it == rt.effect_table.end()) continue;
        for (EffectId child : it->second.children) {
            if (rt.effect_table.contains(child)) doomed.push_back(child);
        }
    }

    if (auto it = rt.effect_table.find(root); it != rt.effect_table.end() && it->second.owner) {
        if (auto owner = rt.effect_table.find(*it->second.owner); owner != rt.effect_table.end()) {
            auto& siblings = owner->second.children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), root), siblings.end());
        }
    }

    std::vector<std::shared_ptr<EffectBody>> bodies;
    std::vector<std::optional<std::uint64_t>> completed;
    for (EffectId id : doomed) {
        auto it = rt.effect_table.find(id);
        if (it == rt.effect_table.end()) continue;
        EffectData& data = it->second;
        for (SignalId signal : data.dependencies) {
            if (auto sub = rt.subscriber_table.find(signal); sub != rt.subscriber_table.end()) {
                sub->second.erase(id);
            }
        }
        // A structural effect announced as queued must still report completion, or its
        // transaction would wait for it forever.
        if (detail::is_pending(data)) {
            detail::unmark_pending(rt, data);
            if (data.is_structural) completed.push_back(data.context);
        }
        rt.disposed.insert(id);
        bodies.push_back(std::move(data.body));
        rt.effect_table.erase(it);
    }

    for (const auto& context : completed) detail::notify_structural_completed(rt, context);
    // Bodies are destroyed last, with no registry in use: whatever they captured may reach
    // back into the runtime from its destructor.
    bodies.clear();
    if (rt.flush_depth == 0 && rt.run_stack.empty()) rt.disposed.clear();
}

// ---- Introspection ----

bool effect_exists(EffectId id) {
    return detail::runtime().effect_table.contains(id);
}

bool has_pending_updates() {
    const Runtime& rt = detail::runtime();
    return !rt.pending.empty() || !rt.changed.empty();
}

bool is_effect_pending(EffectId id) {
    Runtime& rt = detail::runtime();
    auto it = rt.effect_table.find(id);
    return it != rt.effect_table.end() && detail::is_pending(it->second);
}

std::optional<std::uint64_t> effect_stored_context(EffectId id) {
    Runtime& rt = detail::runtime();
    auto it = rt.effect_table.find(id);
    return it == rt.effect_table.end() ? std::nullopt : it->second.context;
}

std::vector<SignalId> effect_dependencies(EffectId id) {
    Runtime& rt = detail::runtime();
    auto it = rt.effect_table.find(id);
    if (it == rt.effect_table.end()) return {};
    std::vector<SignalId> out(it->second.dependencies.begin(), it->second.dependencies.end());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<EffectId> signal_subscribers(SignalId signal) {
    Runtime& rt = detail::runtime();
    auto it = rt.subscriber_table.find(signal);
    if (it == rt.subscriber_table.end()) return {};
    std::vector<EffectId> out(it->second.begin(), it->second.end());
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::uint64_t> changed_signal_version(SignalId signal) {
    Runtime& rt = detail::runtime();
    for (const auto& [id, version] : rt.changed) {
        if (id == signal) return version;
    }
    return std::nullopt;
}

std::size_t effect_count() {
    return detail::runtime().effect_table.size();
}

std::uint64_t update_call_count() {
    return detail::g_update_call_count.load();
}

}  // namespace zelkor::reactive
