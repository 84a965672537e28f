/*
 * Tests for the tracking API, run against the shared reactive fixture. They check the mode names
 * and the default on a new thread. They check that WriteOnly scopes and effect suspension keep
 * reads off the current effect while writes still run effects. They also check how the effect
 * context is stamped onto an effect by the write that makes it pending, seen inside its run, and
 * restored after it.
 */
#include "zelkor/zelkor_reactive/tracking.h"

#include <string>
#include <thread>
#include <vector>

#include "reactive_fixture.h"

using namespace zelkor::reactive;

using TrackingTest = ReactiveTest;

TEST_F(TrackingTest, ModeNamesAndFreshThreadDefault) {
    EXPECT_EQ(debug(TrackingMode::Tracked), "Tracked");
    EXPECT_EQ(debug(TrackingMode::Untracked), "Untracked");
    EXPECT_EQ(debug(TrackingMode::WriteOnly), "WriteOnly");
    EXPECT_EQ(debug(TrackingMode::Deferred), "Deferred");
    // Starts as Deferred so that the check below fails if the thread never stored its own mode.
    TrackingMode on_thread = TrackingMode::Deferred;
    // The mode stack belongs to each thread, so a thread that pushed nothing reports Tracked.
    std::thread([&] { on_thread = current_tracking_mode(); }).join();
    EXPECT_EQ(on_thread, TrackingMode::Tracked);
}

TEST_F(TrackingTest, WriteOnlyScopeKeepsHandlerReadsOutButLetsEffectsRun) {
    // As in event delivery: a handler's reads must not subscribe whichever effect is current,
    // while the writes it makes still run their effects.
    auto read_in_handler = create_signal(0);
    auto written = create_signal(0);
    int runs = 0;
    create_effect_with_kind([&] {
        ++runs;
        (void)written.get();
    });
    // Reading inside the WriteOnly scope must leave this effect with no dependencies, while the
    // write and flush inside it still rerun the first effect.
    const EffectId outer = create_effect_with_kind([&] {
        TrackingScope scope(TrackingMode::WriteOnly);
        (void)read_in_handler.get();
        written.set(1);
        flush_sync();
    });
    EXPECT_TRUE(effect_dependencies(outer).empty());
    // Two runs: the first effect's run at creation, plus the one caused by written.set(1) and
    // flush_sync inside the outer body.
    EXPECT_EQ(runs, 2);
}

TEST_F(TrackingTest, SuspendEffectHidesReadsAndRestoresTheEffect) {
    auto hidden = create_signal(0);
    auto visible = create_signal(0);
    std::optional<EffectId> inside;
    const EffectId e = create_effect_with_kind([&] {
        suspend_effect([&] {
            inside = current_effect();
            (void)hidden.get();
        });
        (void)visible.get();
    });
    // Inside the suspension no effect is current, even though the body of e is running.
    EXPECT_EQ(inside, std::nullopt);
    EXPECT_EQ(effect_dependencies(e), std::vector<SignalId>{visible.id()});
    // suspend_effect also works outside any effect and passes back whatever the callable returns.
    EXPECT_EQ(suspend_effect([] { return 42; }), 42);
}

TEST_F(TrackingTest, MemoInsideSuspendAddsNoDependencyToTheEnclosingEffect) {
    auto input = create_signal(1);
    auto later = create_signal(0);
    const EffectId e = create_effect_with_kind([&] {
        // The memo is created and first evaluated with no effect current, so its read of input is
        // not attributed to e.
        auto memo = suspend_effect([&] { return create_memo([&] { return input.get() * 2; }); });
        (void)later.get();
        (void)memo;
    });
    EXPECT_EQ(effect_dependencies(e), std::vector<SignalId>{later.id()});
}

TEST_F(TrackingTest, ContextTravelsFromCreationToRunsAndIsRestoredAfterEachRun) {
    auto s = create_signal(0);
    std::vector<std::optional<std::uint64_t>> seen;
    // The effect takes context 7 when it is created, and its first run (at creation) sees it.
    set_effect_context(7);
    create_effect_with_kind([&] {
        (void)s.get();
        seen.push_back(get_effect_context());
        set_effect_context(99);  // a body's change does not leak out of its run
    });
    // The body set 99, but the context of the creator is back once the run ends.
    EXPECT_EQ(get_effect_context(), 7u);
    set_effect_context(std::nullopt);
    s.update([](int& v) { ++v; });
    set_effect_context(7);  // restamped as empty by the write above, not by this
    // The pending run sees its stamp (none), not the 7 in force during the flush, and the 7 is
    // restored after it.
    flush_sync();
    EXPECT_EQ(get_effect_context(), 7u);
    EXPECT_EQ(seen, (std::vector<std::optional<std::uint64_t>>{7, std::nullopt}));
}

TEST_F(TrackingTest, WritesInsideABodyPassItsContextOn) {
    auto source = create_signal(0);
    auto derived = create_signal(0);
    set_effect_context(5);
    create_effect_with_kind([&] { derived.set(source.get() + 1); });
    set_effect_context(std::nullopt);
    std::optional<std::uint64_t> downstream_context;
    create_effect_with_kind([&] {
        (void)derived.get();
        downstream_context = get_effect_context();
    });
    source.set(1);  // re-stamps the first effect with "none"
    set_effect_context(11);
    source.set(2);  // already pending: stays "none"
    set_effect_context(std::nullopt);
    flush_sync();
    // The first effect ran with no context, so its write of derived passed no context on to the
    // downstream effect.
    EXPECT_EQ(downstream_context, std::nullopt);

    // Nothing is pending now, so this write stamps 12 on the first effect, and its write of
    // derived passes 12 downstream.
    set_effect_context(12);
    source.set(3);
    set_effect_context(std::nullopt);
    flush_sync();
    EXPECT_EQ(downstream_context, 12u);
}
