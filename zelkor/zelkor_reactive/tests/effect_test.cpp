/*
 * Tests ordinary and structural effects. Ordinary effects run at creation, rebuild their
 * dependencies on every run, and are drained by flush_sync in passes; only the outermost flush
 * resets the pass guard. Other tests cover the refusal of re-entry and the tracking modes that
 * skip or discard work. Structural effects have fixed dependency lists and run only in the
 * structural flush, which stops the program after 100 iterations. Several tests read the fixture's
 * hook counters for view updates and structural announcements, and one checks that the runtime
 * stays usable after a body throws.
 */
#include "zelkor/zelkor_reactive/effect.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "reactive_fixture.h"
#include "zelkor/zelkor_base/log.h"

using namespace zelkor::reactive;

using EffectTest = ReactiveTest;

// A death-test child is a fresh process, so both id counters start at zero and the test can check
// the first values.
TEST_F(EffectTest, FirstEffectOfTheProcessHasIdZero) {
    // A fresh process: effect ids count independently of signal ids.
    EXPECT_EXIT(
        {
            auto a = create_signal(0);
            auto b = create_signal(0);
            const EffectId e = create_effect_with_kind([] {});
            std::exit(a.id().value == 0 && b.id().value == 1 && e.value == 0 &&
                              debug(a.id()) == "SignalId(0)" && debug(e) == "EffectId(0)"
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EffectTest, OrdinaryEffectRunsAtCreationSubscribedToWhatItRead) {
    auto a = create_signal(1);
    auto b = create_signal(2);
    int runs = 0;
    const EffectId e = create_effect_with_kind([&] {
        ++runs;
        (void)a.get();
    });
    // The body runs once during creation, before any flush.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(effect_dependencies(e), std::vector<SignalId>{a.id()});
    EXPECT_EQ(signal_subscribers(a.id()), std::vector<EffectId>{e});
    b.set(3);
    flush_sync();
    // `b` was never read, so writing it schedules nothing.
    EXPECT_EQ(runs, 1);
    a.set(1);  // an equal value still counts as a change
    a.set(1);
    // Each write bumps the version even when the value is unchanged: 0 becomes 2 after two writes.
    EXPECT_EQ(a.version(), 2u);
    flush_sync();
    // Both writes mark the effect pending, but it is queued only once, so it runs a single time.
    EXPECT_EQ(runs, 2);  // pending once, however many writes
}

TEST_F(EffectTest, DependenciesAreRebuiltOnEveryRun) {
    auto use_b = create_signal(false);
    auto a = create_signal(0);
    auto b = create_signal(0);
    int runs = 0;
    const EffectId e = create_effect_with_kind([&] {
        ++runs;
        if (use_b.get()) {
            (void)b.get();
        } else {
            (void)a.get();
        }
    });
    use_b.set(true);
    flush_sync();
    // Dependencies follow the order of the reads in the latest run, and `a` was dropped.
    EXPECT_EQ(effect_dependencies(e), (std::vector<SignalId>{use_b.id(), b.id()}));
    EXPECT_TRUE(signal_subscribers(a.id()).empty());
    a.set(1);
    flush_sync();
    EXPECT_EQ(runs, 2);
    b.set(1);
    flush_sync();
    EXPECT_EQ(runs, 3);
}

TEST_F(EffectTest, FlushWithNothingPendingCallsTheViewHookOnce) {
    flush_sync();
    // The view hook is called even when the flush has nothing to run.
    EXPECT_EQ(hooks.view_updates, 1);
}

TEST_F(EffectTest, WriteWithoutSubscribersDuringPassCausesOneMoreEmptyPass) {
    auto trigger = create_signal(0);
    auto lonely = create_signal(0);
    int runs = 0;
    create_effect_with_kind([&] {
        ++runs;
        if (trigger.get() > 0) lonely.set(trigger.get_untracked());
    });
    trigger.set(1);
    hooks.view_updates = 0;
    flush_sync();
    // The creation run plus one run for the trigger change; `lonely` has no readers, so its write
    // schedules only an empty extra pass.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(hooks.view_updates, 1);  // only the innermost pass calls it
    // The empty pass still consumes the changed-signal record for `lonely`.
    EXPECT_FALSE(changed_signal_version(lonely.id()).has_value());
}

TEST_F(EffectTest, ChainOfEffectsPropagatesInFollowUpPasses) {
    auto a = create_signal(0);
    auto b = create_signal(0);
    auto c = create_signal(0);
    create_effect_with_kind([&] { b.set(a.get() + 1); });
    create_effect_with_kind([&] { c.set(b.get() * 10); });
    a.set(4);
    flush_sync();
    // a=4 gives b=5 in the first pass and c=50 in the follow-up pass that the write to `b` caused.
    EXPECT_EQ(c.get(), 50);
    EXPECT_EQ(update_call_count(), 0u);  // the outermost flush resets the guard
}

TEST_F(EffectTest, NestedEffectKeepsTheOuterEffectTracking) {
    // Reads made after creating an effect or a memo inside a body must still subscribe the
    // outer effect; otherwise the outer effect silently stops following them.
    auto before = create_signal(0);
    auto after = create_signal(0);
    int outer_runs = 0;
    const EffectId outer = create_effect_with_kind([&] {
        ++outer_runs;
        (void)before.get();
        create_effect_with_kind([] {});
        (void)create_memo([] { return 1; });
        (void)after.get();
    });
    // Creating a nested effect and a memo must restore the outer effect as the current tracker, so
    // `after` is still recorded.
    EXPECT_EQ(effect_dependencies(outer), (std::vector<SignalId>{before.id(), after.id()}));
    after.set(1);
    flush_sync();
    EXPECT_EQ(outer_runs, 2);
    // After everything finishes, no effect is left marked as current.
    EXPECT_FALSE(current_effect().has_value());
}

TEST_F(EffectTest, ReentryOfARunningEffectIsRefusedWithAWarning) {
    zelkor::log::Capture capture;
    auto s = create_signal(0);
    int runs = 0;
    // Runs at creation, outside any pass: its own flush_sync finds it pending and running.
    const EffectId e = create_effect_with_kind([&] {
        ++runs;
        if (s.get() < 3) {
            s.set(s.get_untracked() + 1);
            flush_sync();
        }
    });
    // Trace: the creation run sets s to 1 and flushes; the flush finds this effect pending but
    // still running, refuses to enter it and warns, so it never runs a second time.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(
        capture.contains(zelkor::log::Level::Warn, "Effect " + debug(e) + " re-entry prevented"));
}

TEST_F(EffectTest, FlushInsideABodyDuringAPassRunsNothing) {
    auto trigger = create_signal(0);
    auto other = create_signal(0);
    std::vector<std::string> order;
    std::uint64_t count_inside = 0;
    create_effect_with_kind([&] {
        if (trigger.get() == 0) return;
        other.set(1);
        flush_sync();  // the queue is being drained further up: nothing runs here
        count_inside = update_call_count();
        order.push_back("first");
    });
    create_effect_with_kind([&] {
        if (other.get() == 1) order.push_back("second");
    });
    trigger.set(1);
    flush_sync();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    // The nested flush counted its pass and did not reset the guard.
    EXPECT_EQ(count_inside, 2u);
    EXPECT_EQ(update_call_count(), 0u);
}

// ---- Tracking modes and passes ----

TEST_F(EffectTest, EffectCreatedUnderUntrackedOrDeferredNeverRuns) {
    // Under both modes the creation run is skipped, so nothing is read and no dependency is
    // recorded.
    for (TrackingMode mode : {TrackingMode::Untracked, TrackingMode::Deferred}) {
        auto s = create_signal(0);
        int runs = 0;
        EffectId e;
        {
            TrackingScope scope(mode);
            e = create_effect_with_kind([&] {
                ++runs;
                (void)s.get();
            });
        }
        s.set(1);
        flush_sync();
        EXPECT_EQ(runs, 0) << debug(mode);
        EXPECT_TRUE(effect_exists(e));
        EXPECT_TRUE(effect_dependencies(e).empty());
    }
}

TEST_F(EffectTest, ProcessUpdatesUnderSkippingModeOnlyCallsTheViewHook) {
    auto s = create_signal(0);
    int runs = 0;
    const EffectId e = create_effect_with_kind([&] {
        ++runs;
        (void)s.get();
    });
    s.set(1);
    TrackingScope scope(TrackingMode::Deferred);
    hooks.view_updates = 0;
    // Under Deferred the pass runs no effects and does not count against the guard, but it still
    // calls the view hook and leaves the effect pending.
    process_updates();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(hooks.view_updates, 1);
    EXPECT_TRUE(is_effect_pending(e));
    EXPECT_EQ(update_call_count(), 0u);
    flush_sync();  // pushes Tracked first
    EXPECT_EQ(runs, 2);
}

TEST_F(EffectTest, DeferredModeUncoveredDuringAPassDiscardsTheFollowUpWork) {
    // Scopes pop whatever is on top, so a body that ends a scope begun before the flush
    // leaves that scope's Deferred on top of the stack for the rest of the pass.
    zelkor::log::Capture capture;
    auto trigger = create_signal(0);
    auto next = create_signal(0);
    std::optional<TrackingScope> outside;
    create_effect_with_kind([&] {
        if (trigger.get() == 0) return;
        next.set(1);
        outside.reset();
    });
    int next_runs = 0;
    create_effect_with_kind([&] {
        (void)next.get();
        ++next_runs;
    });
    trigger.set(1);
    // The scope is opened before the flush but closed inside the first body, so the pass sees
    // Deferred on top and discards the write to `next`.
    outside.emplace(TrackingMode::Deferred);
    flush_sync();
    EXPECT_EQ(next_runs, 1);  // only its creation run
    EXPECT_TRUE(capture.contains(zelkor::log::Level::Error,
                                 "DISCARDING 1 signal changes and 1 pending effects because "
                                 "context switched to Deferred during processing."));
    EXPECT_FALSE(changed_signal_version(next.id()).has_value());
    // Once the flush ends, the mode returns to Tracked.
    EXPECT_EQ(current_tracking_mode(), TrackingMode::Tracked);
}

// ---- Structural effects ----

TEST_F(EffectTest, StructuralEffectRunsOnlyInTheStructuralFlush) {
    auto s = create_signal(0);
    int runs = 0;
    create_structural_effect_with_deps({s.id()}, [&] { ++runs; });
    flush_sync();
    EXPECT_EQ(runs, 0);
    // The structural flush runs the effect once, for its creation, and returns the number of runs.
    EXPECT_EQ(flush_structural_effects(), 1u);
    EXPECT_EQ(runs, 1);
    s.set(1);
    flush_sync();
    EXPECT_EQ(runs, 1);
    // The write leaves the effect pending for the structural flush rather than running it in
    // flush_sync.
    EXPECT_EQ(get_pending_structural_effects().size(), 1u);
    EXPECT_EQ(flush_structural_effects(), 1u);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(flush_structural_effects(), 0u);
}

TEST_F(EffectTest, StructuralEffectWithNoDependenciesRunsOnce) {
    auto s = create_signal(0);
    int runs = 0;
    const EffectId e = create_structural_effect_with_deps({}, [&] {
        ++runs;
        (void)s.get();  // reads inside subscribe nothing: the list is fixed
    });
    flush_structural_effects();
    s.set(1);
    flush_sync();
    flush_structural_effects();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(effect_dependencies(e).empty());
}

TEST_F(EffectTest, StructuralEffectMarkedPendingByItsOwnBatchRunsAgain) {
    // A write made while the batch runs must not be lost: the effect runs again next
    // iteration and sees the new value.
    auto rows = create_signal(0);
    std::vector<int> seen;
    create_structural_effect_with_deps({rows.id()}, [&] {
        seen.push_back(rows.get_untracked());
        if (rows.get_untracked() < 2) rows.set(rows.get_untracked() + 1);
    });
    // Three runs see 0, 1 and 2; at 2 the body stops writing, so the batch settles.
    EXPECT_EQ(flush_structural_effects(), 3u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(get_pending_structural_effects().empty());
    // Every announcement is matched by one completion.
    EXPECT_EQ(hooks.structural_queued.size(), hooks.structural_completed.size());
}

TEST_F(EffectTest, StructuralFlushToleratesNinetyNineIterations) {
    auto s = create_signal(0);
    create_structural_effect_with_deps({s.id()}, [&] {
        if (s.get_untracked() < 98) s.set(s.get_untracked() + 1);
    });
    // The first run plus 98 runs caused by writes makes 99 iterations, one under the limit that
    // stops the program.
    EXPECT_EQ(flush_structural_effects(), 99u);
}

TEST_F(EffectTest, NonConvergingStructuralEffectsStopTheProgram) {
    EXPECT_DEATH(
        {
            auto s = create_signal(0);
            create_structural_effect_with_deps({s.id()}, [s] { s.set(s.get_untracked() + 1); });
            flush_structural_effects();
        },
        "Structural effects did not converge after 100 iterations\\. Possible circular "
        "dependency in view creation\\. Total effects run: 100");
}

TEST_F(EffectTest, StructuralEffectSkippedUnderDeferredStillCompletes) {
    int runs = 0;
    create_structural_effect_with_deps({}, [&] { ++runs; });
    TrackingScope scope(TrackingMode::Deferred);
    // A run skipped under Deferred still counts in the total, leaves the queue, and reports
    // completion.
    EXPECT_EQ(flush_structural_effects(), 1u);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(get_pending_structural_effects().empty());
    EXPECT_EQ(hooks.structural_completed.size(), 1u);
}

TEST_F(EffectTest, WidelyReadSignalKeepsItsSubscribersExact) {
    // A theme-like signal read by many effects, some of which stop and start reading it.
    auto theme = create_signal(0);
    auto gate = create_signal(true);
    std::vector<int> runs(200, 0);
    for (int i = 0; i < 200; ++i) {
        create_effect_with_kind([&, i] {
            ++runs[i];
            // Even-numbered effects short-circuit before reading `gate`, so only the 100 odd ones
            // depend on it.
            if (i % 2 == 0 || gate.get()) (void)theme.get();
        });
    }
    EXPECT_EQ(signal_subscribers(theme.id()).size(), 200u);
    gate.set(false);
    flush_sync();
    // The odd effects stop reading `theme`, leaving only the 100 even subscribers.
    EXPECT_EQ(signal_subscribers(theme.id()).size(), 100u);
    theme.set(1);
    flush_sync();
    EXPECT_EQ(runs[0], 2);  // creation and the theme change
    EXPECT_EQ(runs[1], 2);  // creation and the gate change
    gate.set(true);
    flush_sync();
    // Re-enabling the gate must add the odd effects back without creating duplicates.
    EXPECT_EQ(signal_subscribers(theme.id()).size(), 200u);
}

TEST_F(EffectTest, BodyThatThrowsLeavesTheRuntimeUsable) {
    auto s = create_signal(0);
    int runs = 0;
    create_effect_with_kind([&] {
        ++runs;
        if (s.get() == 1) throw std::runtime_error("boom");
    });
    s.set(1);
    // The exception passes through flush_sync, and the tracking mode and current effect are
    // restored afterwards.
    EXPECT_THROW(flush_sync(), std::runtime_error);
    EXPECT_EQ(current_tracking_mode(), TrackingMode::Tracked);
    EXPECT_FALSE(current_effect().has_value());
    s.set(2);
    flush_sync();
    // The count is 3: the creation run, the run that threw, and the run after s is set to 2.
    EXPECT_EQ(runs, 3);
}
