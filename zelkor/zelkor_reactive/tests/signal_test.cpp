/*
 * Tests RwSignal handles on the ReactiveTest fixture: ids, writes and versions, and what reads
 * report to the read hook and the counters. It also covers which tracking modes subscribe an
 * effect, how a write stamps the effect context on pending effects, and how long the value lives.
 * Two fatal misuses are checked as death tests.
 */
#include "zelkor/zelkor_reactive/signal.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "reactive_fixture.h"

using namespace zelkor::reactive;

using SignalTest = ReactiveTest;

// Runs in a child process so ids start fresh. The first two signals get 0 and 1 whatever earlier
// tests created, and debug renders the id as "SignalId(0)".
TEST_F(SignalTest, FirstSignalOfTheProcessHasIdZero) {
    EXPECT_EXIT(
        {
            auto a = create_signal(1);
            auto b = create_signal(std::string("b"));
            std::exit(a.id().value == 0 && b.id().value == 1 && debug(a.id()) == "SignalId(0)" ? 0
                                                                                               : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SignalTest, WritesStoreAtOnceAndEveryWriteCounts) {
    auto s = create_signal(std::string("a"));
    auto copy = s;  // a second handle to the same signal
    EXPECT_EQ(s.get(), "a");
    EXPECT_EQ(s.version(), 0u);
    const std::uint64_t sets = set_count();
    s.set("b");
    // Writing an equal value still counts. The two writes of "b" raise the version to 2 and
    // set_count by 2, and queue the signal through the hook twice.
    s.set("b");
    EXPECT_EQ(copy.get(), "b");
    EXPECT_EQ(copy.version(), 2u);
    EXPECT_EQ(set_count(), sets + 2);
    EXPECT_EQ(changed_signal_version(s.id()), 2u);
    EXPECT_EQ(hooks.queued, (std::vector<SignalId>{s.id(), s.id()}));
}

TEST_F(SignalTest, TrackedReadCallsTheReadHookUntrackedReadDoesNot) {
    auto s = create_signal(1);
    const std::uint64_t gets = get_count();
    (void)s.get_untracked();
    EXPECT_TRUE(hooks.reads.empty());
    EXPECT_EQ(get_count(), gets + 1);
    (void)s.reader().get();
    EXPECT_EQ(hooks.reads, std::vector<SignalId>{s.id()});
    EXPECT_EQ(get_count(), gets + 1);
}

TEST_F(SignalTest, ReadsSubscribeOnlyUnderTracked) {
    struct Case {
        std::optional<TrackingMode> pushed;
        bool subscribes;
    };
    // With no pushed scope, a read behaves as under Tracked. Under WriteOnly, Untracked and
    // Deferred the effect still reads the value but does not subscribe.
    const Case cases[] = {{std::nullopt, true},
                          {TrackingMode::Tracked, true},
                          {TrackingMode::WriteOnly, false},
                          {TrackingMode::Untracked, false},
                          {TrackingMode::Deferred, false}};
    for (const Case& c : cases) {
        auto s = create_signal(0);
        hooks.reads.clear();
        const EffectId e = create_effect_with_kind([&] {
            std::optional<TrackingScope> scope;
            if (c.pushed) scope.emplace(*c.pushed);
            (void)s.get();
        });
        const bool subscribed = !signal_subscribers(s.id()).empty();
        EXPECT_EQ(subscribed, c.subscribes) << (c.pushed ? debug(*c.pushed) : "none");
        EXPECT_EQ(hooks.reads, std::vector<SignalId>{s.id()});  // the hook sees every mode
        // Disposing each case's effect keeps its subscription from leaking into the next case's
        // check.
        dispose_effect(e);
    }
}

TEST_F(SignalTest, UpdateChangesAPrivateCopy) {
    auto list = create_signal(std::vector<int>{1});
    auto observer = list;
    std::size_t seen_inside = 0;
    const std::uint64_t sets = set_count();
    const std::uint64_t gets = get_count();
    // Inside the callback, observer still sees the one-element vector, so the edit is made on a
    // separate copy that shows only afterwards. The whole update counts one set, no get, and one
    // version step.
    list.update([&](std::vector<int>& v) {
        v.push_back(2);
        seen_inside = observer.get().size();
    });
    EXPECT_EQ(seen_inside, 1u);
    EXPECT_EQ(observer.get(), (std::vector<int>{1, 2}));
    EXPECT_EQ(set_count(), sets + 1);
    EXPECT_EQ(get_count(), gets);
    EXPECT_EQ(list.version(), 1u);
}

// The first run happens at creation under context 3. a.set stamps 7 on the newly pending effect,
// and b.set under 9 finds it already pending. A write with no context clears the stamp, so the
// runs see 3, 7 and none.
TEST_F(SignalTest, WriteStampsTheWritersContextOnNewlyPendingEffects) {
    auto a = create_signal(0);
    auto b = create_signal(0);
    std::vector<std::optional<std::uint64_t>> run_contexts;
    set_effect_context(3);
    const EffectId e = create_effect_with_kind([&] {
        (void)a.get();
        (void)b.get();
        run_contexts.push_back(get_effect_context());
    });
    set_effect_context(7);
    a.set(1);
    set_effect_context(9);
    b.set(1);  // already pending: keeps the stamp of the first write
    EXPECT_EQ(effect_stored_context(e), 7u);
    set_effect_context(std::nullopt);
    flush_sync();
    a.set(2);  // no context: the stamp is cleared
    EXPECT_EQ(effect_stored_context(e), std::nullopt);
    flush_sync();
    EXPECT_EQ(run_contexts, (std::vector<std::optional<std::uint64_t>>{3, 7, std::nullopt}));
}

// The effect's capture keeps the signal, and through it the shared value, alive after the local
// handle goes. Only disposing the effect releases the last handle, which lets the weak pointer
// expire.
TEST_F(SignalTest, DroppingEveryHandleFreesTheValue) {
    auto token = std::make_shared<int>(5);
    std::weak_ptr<int> watch = token;
    EffectId e;
    {
        auto s = create_signal(token);
        token.reset();
        e = create_effect_with_kind([s] { (void)s.get(); });
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_FALSE(watch.expired());  // the effect still holds a handle
    dispose_effect(e);
    EXPECT_TRUE(watch.expired());
}

TEST_F(SignalTest, WriteWithoutHooksStopsAfterStoring) {
    EXPECT_DEATH(
        {
            std::thread([] {
                auto s = create_signal(1);
                s.set(2);
            }).join();
        },
        "BUG: queue_signal_updates called for SignalId\\([0-9]+\\) but no hook registered! View "
        "updates for this signal will be LOST\\. Did you call initialize_reactive_bridge\\(\\) "
        "before using signals\\?");
}

TEST_F(SignalTest, ValueWhoseCopyReadsItsOwnSignalStops) {
    // A copy constructor that reaches back into the signal being copied would see a value
    // in the middle of a copy; reading is allowed, writing is not.
    struct Echo {
        std::shared_ptr<std::function<void()>> on_copy = std::make_shared<std::function<void()>>();
        Echo() = default;
        Echo(const Echo& other) : on_copy(other.on_copy) {
            if (*on_copy) (*on_copy)();
        }
        Echo& operator=(const Echo&) = default;
    };
    auto s = create_signal(Echo{});
    *s.get_untracked().on_copy = [&s] { s.set(Echo{}); };
    // The copy callback writes s itself. Reading s copies the value, which runs the callback
    // mid-copy and must abort with the stated message.
    EXPECT_DEATH((void)s.get_untracked(), "BUG: signal written while its value is being copied");
}
