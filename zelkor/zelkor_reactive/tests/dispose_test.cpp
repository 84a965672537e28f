#include <memory>
#include <thread>
#include <vector>

#include "reactive_fixture.h"
#include "zelkor/zelkor_reactive/effect.h"

using namespace zelkor::reactive;

using DisposeTest = ReactiveTest;

TEST_F(DisposeTest, DisposedEffectStopsReactingAndFreesWhatItHeld) {
    auto s = create_signal(0);
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    int runs = 0;
    const EffectId e = create_effect_with_kind([&runs, s, held] {
        ++runs;
        (void)s.get();
    });
    held.reset();
    dispose_effect(e);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(effect_exists(e));
    EXPECT_TRUE(signal_subscribers(s.id()).empty());
    s.set(1);
    flush_sync();
    EXPECT_EQ(runs, 1);
    dispose_effect(e);  // a second time: ignored
}

TEST_F(DisposeTest, DisposingAnOwnerTakesDownWhatItsRunsCreated) {
    // A popup's effect creates memos and effects on every run; releasing the popup must
    // release all of them.
    auto open_count = create_signal(0);
    auto theme = create_signal(1);
    std::vector<EffectId> children;
    std::vector<EffectId> memos;
    int child_runs = 0;
    const EffectId popup = create_effect_with_kind([&] {
        (void)open_count.get();
        auto memo = create_memo([&] { return theme.get() * 2; });
        memos.push_back(memo.effect_id());
        children.push_back(create_effect_with_kind([&, memo] {
            ++child_runs;
            (void)memo.get();
            create_effect_with_kind([&] { (void)theme.get(); });  // a grandchild
        }));
    });
    open_count.set(1);
    flush_sync();
    ASSERT_EQ(children.size(), 2u);
    const std::size_t before = effect_count();
    dispose_effect(popup);
    EXPECT_EQ(effect_count(), before - 7);  // the popup, 2 memos, 2 children, 2 grandchildren
    for (EffectId id : children) EXPECT_FALSE(effect_exists(id));
    for (EffectId id : memos) EXPECT_FALSE(effect_exists(id));
    EXPECT_TRUE(signal_subscribers(theme.id()).empty());
    child_runs = 0;
    theme.set(2);
    flush_sync();
    EXPECT_EQ(child_runs, 0);
}

TEST_F(DisposeTest, DisposingAChildLeavesTheOwnerAlone) {
    auto s = create_signal(0);
    EffectId child{};
    const EffectId owner = create_effect_with_kind([&] {
        (void)s.get();
        child = create_effect_with_kind([] {});
    });
    const EffectId first_child = child;
    dispose_effect(first_child);
    s.set(1);
    flush_sync();
    EXPECT_TRUE(effect_exists(owner));
    dispose_effect(owner);
    EXPECT_FALSE(effect_exists(child));
}

TEST_F(DisposeTest, EffectDisposedDuringAPassBeforeItsTurnDoesNotRun) {
    auto s = create_signal(0);
    int a_runs = 0;
    int b_runs = 0;
    EffectId a{};
    EffectId b{};
    // Whichever runs first disposes the other: exactly one of them runs in the pass.
    a = create_effect_with_kind([&] {
        if (s.get() == 0) return;
        ++a_runs;
        dispose_effect(b);
    });
    b = create_effect_with_kind([&] {
        if (s.get() == 0) return;
        ++b_runs;
        dispose_effect(a);
    });
    s.set(1);
    flush_sync();
    EXPECT_EQ(a_runs + b_runs, 1);
}

TEST_F(DisposeTest, EffectDisposingItselfFinishesItsRun) {
    auto s = create_signal(0);
    auto after = create_signal(0);
    int runs = 0;
    EffectId self{};
    bool finished = false;
    self = create_effect_with_kind([&] {
        (void)s.get();
        if (s.get_untracked() == 0) return;
        ++runs;
        dispose_effect(self);
        (void)after.get();  // reads after disposal subscribe nothing
        finished = true;
    });
    s.set(1);
    flush_sync();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(signal_subscribers(after.id()).empty());
    s.set(2);
    flush_sync();
    EXPECT_EQ(runs, 1);
}

TEST_F(DisposeTest, PendingStructuralEffectReportsCompletionWhenDisposed) {
    auto s = create_signal(0);
    set_effect_context(21);
    const EffectId e = create_structural_effect_with_deps({s.id()}, [] {});
    set_effect_context(std::nullopt);
    dispose_effect(e);
    EXPECT_EQ(hooks.structural_queued, hooks.structural_completed);
    EXPECT_EQ(flush_structural_effects(), 0u);
}

TEST_F(DisposeTest, ThreadEndingWithLiveEffectsTearsDownCleanly) {
    // Effects, memos and structural effects that live until their thread ends are destroyed
    // with it; what they captured is released and nothing crashes.
    auto shared = std::make_shared<int>(3);
    std::weak_ptr<int> watch = shared;
    int total = 0;
    std::thread([&total, shared = std::move(shared)]() mutable {
        install_quiet_hooks();
        auto s = create_signal(1);
        auto memo = create_memo([s] { return s.get() * 10; });
        create_effect_with_kind([&total, memo, shared] { total = memo.get() + *shared; });
        create_structural_effect_with_deps({s.id()}, [shared] { (void)*shared; });
        s.set(2);
        flush_sync();
        flush_structural_effects();
        shared.reset();
    }).join();
    EXPECT_EQ(total, 23);
    EXPECT_TRUE(watch.expired());
}

TEST_F(DisposeTest, UsingSignalsFromATeardownDestructorStopsWithAMessage) {
    // A captured object whose destructor reaches back into the runtime while the thread's
    // registries are being destroyed gets a clear stop, not a use of freed memory.
    struct TouchesRuntime {
        RwSignal<int> signal;
        ~TouchesRuntime() { (void)signal.get(); }
    };
    EXPECT_DEATH(std::thread([] {
                     install_quiet_hooks();
                     auto s = create_signal(0);
                     auto toucher = std::make_shared<TouchesRuntime>(TouchesRuntime{s});
                     create_effect_with_kind([toucher] {});
                 }).join(),
                 "reactive runtime used while this thread's reactive registries are being torn "
                 "down");
}

TEST_F(DisposeTest, ProcessExitWithLiveEffectsOnTheMainThreadIsClean) {
    // The main thread's registries are left to the process exit, so effects that capture
    // objects reaching back into the runtime from their destructors cannot crash it.
    struct TouchesRuntime {
        RwSignal<int> signal;
        ~TouchesRuntime() { (void)signal.get(); }
    };
    EXPECT_EXIT(
        {
            auto s = create_signal(0);
            auto toucher = std::make_shared<TouchesRuntime>(TouchesRuntime{s});
            create_effect_with_kind([toucher] { (void)toucher->signal.get(); });
            create_memo([s] { return s.get() + 1; });
            s.set(1);
            flush_sync();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
