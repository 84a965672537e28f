// Reactive runtime costs: a write plus flush with one subscriber, a wide flush, an empty
// flush, and memo chains.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "zelkor/zelkor_reactive/reactive.h"

using namespace zelkor::reactive;

namespace {

void install_hooks() {
    set_track_read_hook([](SignalId) {});
    set_queue_updates_hook([](SignalId) {});
    set_process_view_updates_hook([] {});
    set_structural_effect_queued_callback([](std::optional<std::uint64_t>) {});
    set_structural_effect_completed_callback([](std::optional<std::uint64_t>) {});
}

void BM_SetAndFlushOneEffect(benchmark::State& state) {
    install_hooks();
    auto s = create_signal(0);
    std::int64_t sum = 0;
    const EffectId e = create_effect_with_kind([&] { sum += s.get(); });
    int i = 0;
    for (auto _ : state) {
        s.set(++i);
        flush_sync();
    }
    benchmark::DoNotOptimize(sum);
    dispose_effect(e);
}
BENCHMARK(BM_SetAndFlushOneEffect);

void BM_EmptyFlush(benchmark::State& state) {
    install_hooks();
    for (auto _ : state) {
        flush_sync();
    }
}
BENCHMARK(BM_EmptyFlush);

void BM_ManySignalsOneFlush(benchmark::State& state) {
    install_hooks();
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<RwSignal<int>> signals;
    std::vector<EffectId> effects;
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        signals.push_back(create_signal(0));
        auto s = signals.back();
        effects.push_back(create_effect_with_kind([s, &sum] { sum += s.get(); }));
    }
    int i = 0;
    for (auto _ : state) {
        ++i;
        for (const auto& s : signals) s.set(i);
        flush_sync();
    }
    benchmark::DoNotOptimize(sum);
    for (EffectId e : effects) dispose_effect(e);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_ManySignalsOneFlush)->Arg(10000)->Unit(benchmark::kMillisecond);

// A chain of memos, each reading the previous one: every link is one more update pass, so
// the cycle guard (101 counted passes per flush) bounds one flush to 100 links.
void BM_MemoChain(benchmark::State& state) {
    install_hooks();
    const auto n = static_cast<std::size_t>(state.range(0));
    auto root = create_signal(0);
    std::vector<Memo<int>> chain{create_memo([root] { return root.get() + 1; })};
    for (std::size_t k = 1; k < n; ++k) {
        auto prev = chain.back();
        chain.push_back(create_memo([prev] { return prev.get() + 1; }));
    }
    int i = 0;
    for (auto _ : state) {
        root.set(++i);
        flush_sync();
    }
    benchmark::DoNotOptimize(chain.back().get_untracked());
    for (const auto& m : chain) dispose_effect(m.effect_id());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_MemoChain)->Arg(100)->Unit(benchmark::kMicrosecond);

// 1,000 memos in ten chains of 100 from one root: the same amount of memo work as a chain
// of 1,000, in the 100 passes one flush may take.
void BM_ThousandMemosTenChains(benchmark::State& state) {
    install_hooks();
    auto root = create_signal(0);
    std::vector<Memo<int>> memos;
    for (int c = 0; c < 10; ++c) {
        memos.push_back(create_memo([root] { return root.get() + 1; }));
        for (int k = 1; k < 100; ++k) {
            auto prev = memos.back();
            memos.push_back(create_memo([prev] { return prev.get() + 1; }));
        }
    }
    int i = 0;
    for (auto _ : state) {
        root.set(++i);
        flush_sync();
    }
    for (const auto& m : memos) dispose_effect(m.effect_id());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000));
}
BENCHMARK(BM_ThousandMemosTenChains)->Unit(benchmark::kMicrosecond);

void BM_CreateMemoAndDispose(benchmark::State& state) {
    install_hooks();
    auto s = create_signal(1);
    for (auto _ : state) {
        auto m = create_memo([s] { return s.get() * 2; });
        dispose_effect(m.effect_id());
    }
}
BENCHMARK(BM_CreateMemoAndDispose);

}  // namespace
