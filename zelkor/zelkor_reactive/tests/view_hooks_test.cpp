/*
 * Tests for the view hooks and structural callbacks as the runtime drives them. They check when a
 * structural effect is announced and completed and with which context, and that installing a hook
 * destroys the old callable at once. They check that WriteOnly reads still reach the read hook and
 * that the queue-updates call is traced. They also check that the program stops for a missing
 * process hook, for a hook replaced from inside itself, and for a write from the queued callback.
 * Calls are observed through the fixture's `hooks` lists.
 */
#include "zelkor/zelkor_reactive/view_hooks.h"

#include <fmt/core.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "reactive_fixture.h"
#include "zelkor/zelkor_base/log.h"

using namespace zelkor::reactive;

using ViewHooksTest = ReactiveTest;
using Contexts = std::vector<std::optional<std::uint64_t>>;

TEST_F(ViewHooksTest, StructuralEffectAnnouncedOnceCompletesOnce) {
    auto a = create_signal(0);
    auto b = create_signal(0);
    create_structural_effect_with_deps({a.id(), b.id()}, [] {});
    // The first flush clears the run made at creation, so only the announcements made below are
    // counted.
    flush_structural_effects();
    hooks.structural_queued.clear();
    hooks.structural_completed.clear();

    // Two writes under different contexts: the first makes the effect pending and announces it
    // with 4; the second finds it already pending, so nothing is announced and the stamp stays 4.
    set_effect_context(4);
    a.set(1);
    set_effect_context(5);
    b.set(1);
    set_effect_context(std::nullopt);
    flush_sync();  // an ordinary pass puts it back without any callback
    EXPECT_EQ(hooks.structural_queued, Contexts{4});
    EXPECT_TRUE(hooks.structural_completed.empty());
    // Only flush_structural_effects runs it, reporting one effect run and completing with the
    // context it was stamped with.
    EXPECT_EQ(flush_structural_effects(), 1u);
    EXPECT_EQ(hooks.structural_completed, Contexts{4});
}

TEST_F(ViewHooksTest, StructuralEffectCreatedInABodyCarriesThatBodysContext) {
    auto s = create_signal(0);
    set_effect_context(8);
    create_effect_with_kind([&] {
        // Created only on the rerun, inside the body, so the new structural effect takes the
        // context of the running body.
        if (s.get() == 1) create_structural_effect_with_deps({}, [] {});
    });
    set_effect_context(std::nullopt);
    s.set(1);  // no context: the outer effect now runs with none...
    set_effect_context(8);
    flush_sync();  // ...the flush's own context does not matter
    set_effect_context(std::nullopt);
    // The body ran with the stamp of the write (none), so the structural effect it created carries
    // none as well.
    EXPECT_EQ(hooks.structural_queued, Contexts{std::nullopt});

    hooks.structural_queued.clear();
    set_effect_context(8);
    s.set(1);
    set_effect_context(std::nullopt);
    flush_sync();
    EXPECT_EQ(hooks.structural_queued, Contexts{8});
    flush_structural_effects();
    // The test does not fix the completion order of the two structural effects, so the list is
    // sorted; an empty optional sorts before any value.
    std::sort(hooks.structural_completed.begin(), hooks.structural_completed.end());
    EXPECT_EQ(hooks.structural_completed, (Contexts{std::nullopt, 8}));
}

TEST_F(ViewHooksTest, ReplacingAHookDestroysTheOldOneAtOnce) {
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    int old_calls = 0;
    int new_calls = 0;
    // The hook's copy of `captured` is the only owner left once the local pointer is reset, so its
    // expiry shows that the old callable was destroyed.
    set_queue_updates_hook([captured, &old_calls](SignalId) { ++old_calls; });
    captured.reset();
    auto s = create_signal(0);
    s.set(1);
    set_queue_updates_hook([&new_calls](SignalId) { ++new_calls; });
    EXPECT_TRUE(watch.expired());
    // After the replacement only the new hook sees writes: each hook counts exactly one call.
    s.set(2);
    EXPECT_EQ(old_calls, 1);
    EXPECT_EQ(new_calls, 1);
}

TEST_F(ViewHooksTest, WriteOnlyReadStillReachesTheReadHook) {
    auto s = create_signal(0);
    TrackingScope scope(TrackingMode::WriteOnly);
    (void)s.get();
    (void)s.get_untracked();
    // get reaches the read hook even under WriteOnly, while get_untracked does not, so only one id
    // is recorded.
    EXPECT_EQ(hooks.reads, std::vector<SignalId>{s.id()});
}

TEST_F(ViewHooksTest, QueueUpdatesIsLoggedAtTrace) {
    zelkor::log::Capture capture;
    auto s = create_signal(0);
    s.set(1);
    EXPECT_TRUE(capture.contains(zelkor::log::Level::Trace,
                                 fmt::format("[view_hooks::queue_signal_updates] Called for "
                                             "SignalId({})",
                                             s.id().value)));
}

TEST_F(ViewHooksTest, PassWithoutViewHookStops) {
    // Hook slots are per thread, so a fresh thread has no process hook, and the flush there stops
    // the program; the escaped dot matches the literal full stop in the message.
    EXPECT_DEATH(std::thread([] { flush_sync(); }).join(),
                 "BUG: process_pending_view_updates called but no hook registered! Pending view "
                 "updates cannot be processed and will be LOST\\.");
}

TEST_F(ViewHooksTest, ReplacingAHookFromInsideItselfStops) {
    EXPECT_DEATH(
        {
            set_track_read_hook([](SignalId) { set_track_read_hook([](SignalId) {}); });
            auto s = create_signal(0);
            (void)s.get();
        },
        "BUG: track-read hook replaced from inside its own call");
}

// The queued callback runs while the write of dep still holds the update queue, so the nested
// write of other stops the program.
TEST_F(ViewHooksTest, WriteFromTheStructuralQueuedCallbackStops) {
    EXPECT_DEATH(
        {
            auto dep = create_signal(0);
            auto other = create_signal(0);
            create_structural_effect_with_deps({dep.id()}, [] {});
            flush_structural_effects();
            set_structural_effect_queued_callback(
                [other](std::optional<std::uint64_t>) { other.set(1); });
            dep.set(1);
        },
        "BUG: update queue already borrowed");
}

TEST_F(ViewHooksTest, WriteDuringAPassDoesNotAnnounceAPendingStructuralEffectAgain) {
    // A structural effect already pending, and an ordinary effect that writes its dependency
    // in the next pass: one announcement, one completion, whichever was queued first.
    for (bool structural_first : {true, false}) {
        // Both orders are tried: the structural effect is made pending either directly, before the
        // click, or after the click.
        auto rows = create_signal(0);
        auto click = create_signal(0);
        create_structural_effect_with_deps({rows.id()}, [] {});
        create_effect_with_kind([rows, click] {
            // The effect reads only click; it writes rows during the pass, when the structural
            // effect is already pending.
            if (click.get() > 0) rows.set(click.get_untracked());
        });
        flush_structural_effects();
        hooks.structural_queued.clear();
        hooks.structural_completed.clear();

        set_effect_context(3);
        if (structural_first) {
            rows.set(1);
            click.set(1);
        } else {
            click.set(1);
            rows.set(1);
        }
        set_effect_context(std::nullopt);
        // This pass runs the ordinary effect, whose write of rows must neither announce the
        // structural effect again nor restamp it.
        flush_sync();
        EXPECT_EQ(flush_structural_effects(), 1u);
        EXPECT_EQ(hooks.structural_queued, Contexts{3}) << structural_first;
        EXPECT_EQ(hooks.structural_completed, Contexts{3}) << structural_first;
    }
}
