/*
 * Exercises the bridge between reactive signals and the view tree. A signal read while a view is
 * current, in on_mount or during layout, records a dependency. A later write queues a view update
 * or a layout invalidation, tagged with the transaction set as current at the time of the write.
 * The frame driver drains these queues, and each transaction counts its outstanding work until it
 * completes. Further cases cover running with no tree, the thresholds of system stability, the
 * order and fate of stable actions, and the injectable frame clock.
 */
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

#include <gtest/gtest.h>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/tests/event_views.h"
#include "zelkor/zelkor_canvas/view_tree/tests/test_views.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_reactive/signal.h"

namespace zelkor::canvas {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

// Combines gtest with MotionFixture, which supplies tree, driver, root, child, make and the shared
// log.
class BridgeTest : public ::testing::Test, public MotionFixture {
protected:
    // A view that reads the signal in on_mount and so depends on it for updates.
    ViewId reader(ViewId parent, const std::string& name, reactive::RwSignal<int> signal) {
        auto v = make(name);
        // The signal is captured by value, and reading it inside on_mount links the mounted view
        // to it.
        v->behaviour.on_mount = [signal](ViewContext&) { (void)signal.get(); };
        return child(parent, std::move(v), {0, 0, 10, 10});
    }
};

TEST_F(BridgeTest, AWriteInsideATransactionQueuesTheViewOnceAndCompletesAfterTheDrain) {
    const ViewId r = root(make("root"));
    auto signal = reactive::create_signal(0);
    const ViewId v = reader(r, "v", signal);
    // The first frame mounts the views, so their on_mount reads register the dependency before any
    // write. A throwaway renderer is enough for this.
    driver.run_frame(*std::make_unique<ImmediateRenderer>(), 400, 300);

    const std::uint64_t t = begin_transaction();
    // Only writes made while t is current are tagged with it; clearing the transaction right after
    // the write keeps later writes untagged.
    set_current_transaction(t);
    signal.set(1);
    set_current_transaction(std::nullopt);
    EXPECT_EQ(pending_view_update_count(), 1u);
    EXPECT_EQ(queued_update_transaction(v), std::optional<std::uint64_t>(t));
    // Queuing one view adds exactly one pending update to the transaction.
    EXPECT_EQ(transaction_state(t)->pending_updates, 1u);

    // A second write, under no transaction, neither queues it again nor changes its owner.
    signal.set(2);
    EXPECT_EQ(pending_view_update_count(), 1u);
    EXPECT_EQ(queued_update_transaction(v), std::optional<std::uint64_t>(t));
    EXPECT_FALSE(is_transaction_complete(t));
    EXPECT_TRUE(take_log().empty());

    ImmediateRenderer renderer;
    driver.run_frame(renderer, 400, 300);
    // The drain runs the queued update once, even though the signal was written twice.
    EXPECT_EQ(take_log(), Strings{"v update"});
    EXPECT_EQ(pending_view_update_count(), 0u);
    EXPECT_TRUE(is_transaction_complete(t));
    // A completed transaction's state is removed, so looking it up afterwards yields nothing.
    EXPECT_FALSE(transaction_state(t).has_value());
}

// Destroyed, removed with its subtree, or gone with a destroyed parent: a view that read the
// signal is never queued by it again, and a queued update it still had is dropped together
// with its transaction's count.
TEST_F(BridgeTest, AViewThatLeftTheTreeIsNeverQueuedAgain) {
    enum class Gone { Destroyed, RemovedSubtree, WithItsParent };
    // Every way of leaving gets a fresh root and signal, and each iteration tears its tree down at
    // the end.
    for (Gone how : {Gone::Destroyed, Gone::RemovedSubtree, Gone::WithItsParent}) {
        const ViewId r = root(make("root"));
        auto signal = reactive::create_signal(0);
        const ViewId holder = child(r, make("holder"), {0, 0, 20, 20});
        const ViewId v = reader(holder, "v", signal);
        const ViewId stays = reader(r, "stays", signal);
        ImmediateRenderer renderer;
        driver.run_frame(renderer, 400, 300);
        // The dependency count before removal, so the check below can show that exactly one
        // dependency went.
        const std::size_t deps = view_signal_registry().borrow()->dependency_count();

        // Queued under a transaction before it goes.
        const std::uint64_t t = begin_transaction();
        set_current_transaction(t);
        signal.set(1);
        set_current_transaction(std::nullopt);
        // Both v and stays read the signal, so both are queued under t.
        ASSERT_EQ(pending_view_update_count(), 2u);
        switch (how) {
            case Gone::Destroyed:
                ASSERT_TRUE(tree.destroy_view(v));
                break;
            case Gone::RemovedSubtree:
                tree.remove_view_subtree(v);
                break;
            case Gone::WithItsParent:
                ASSERT_TRUE(tree.destroy_view(holder));
                break;
        }
        EXPECT_EQ(queued_update_transaction(v), std::nullopt);
        // The count drops from 2 to 1: v's share is taken from its transaction when v leaves the
        // tree.
        EXPECT_EQ(transaction_state(t)->pending_updates, 1u);
        EXPECT_EQ(view_signal_registry().borrow()->signals_for(v), nullptr);
        EXPECT_NE(view_signal_registry().borrow()->signals_for(stays), nullptr);
        // Only v's dependency is removed; stays keeps its own.
        EXPECT_EQ(view_signal_registry().borrow()->dependency_count(), deps - 1);

        // The capture watches for a warning about a transaction id that is no longer tracked,
        // which would mean a dropped update was decremented twice.
        log::Capture capture;
        take_log();
        driver.run_frame(renderer, 400, 300);
        signal.set(2);
        driver.run_frame(renderer, 400, 300);
        // The first frame runs the update queued under t; the second runs the update from the
        // untagged set(2). v appears in neither.
        EXPECT_EQ(take_log(), (Strings{"stays update", "stays update"}));
        EXPECT_FALSE(capture.contains("NOT FOUND in states"));
        EXPECT_TRUE(is_transaction_complete(t));
        // Tears the tree down so the next iteration starts from an empty tree.
        tree.remove_view_subtree(r);
        tree.set_root(std::nullopt);
        driver.run_frame(renderer, 400, 300);
        take_log();
    }
}

TEST_F(BridgeTest, ViewsKeepTheTransactionTheyWereQueuedWith) {
    const ViewId r = root(make("root"));
    auto a_signal = reactive::create_signal(0);
    auto shared = reactive::create_signal(0);
    auto a = make("a");
    a->behaviour.on_mount = [a_signal, shared](ViewContext&) {
        (void)a_signal.get();
        (void)shared.get();
    };
    const ViewId va = child(r, std::move(a), {0, 0, 1, 1});
    const ViewId vb = reader(r, "b", shared);

    const std::uint64_t t5 = begin_transaction();
    const std::uint64_t t7 = begin_transaction();
    // Transaction ids are handed out consecutively.
    EXPECT_EQ(t7, t5 + 1);
    set_current_transaction(t5);
    a_signal.set(1);
    set_current_transaction(t7);
    shared.set(1);
    set_current_transaction(std::nullopt);
    // va was queued by a_signal under t5. The later write to shared, under t7, leaves va's
    // transaction unchanged.
    EXPECT_EQ(queued_update_transaction(va), std::optional<std::uint64_t>(t5));
    EXPECT_EQ(queued_update_transaction(vb), std::optional<std::uint64_t>(t7));
    // Only vb is counted under t7, because va was already queued.
    EXPECT_EQ(transaction_state(t7)->pending_updates, 1u);

    // Without a transaction or an effect context nothing is counted.
    driver.drain();
    shared.set(2);
    // An outer value holding an empty inner one means vb is queued with no transaction. An empty
    // outer optional would mean vb is not queued at all.
    EXPECT_EQ(queued_update_transaction(vb),
              std::optional<std::optional<std::uint64_t>>(std::optional<std::uint64_t>{}));
    // The drain ran both updates, so neither transaction has anything left.
    EXPECT_TRUE(is_transaction_complete(t5));
    EXPECT_TRUE(is_transaction_complete(t7));
}

TEST_F(BridgeTest, ReadsDuringLayoutInvalidateLayoutOnly) {
    const ViewId r = tree.create_view(flex_container(row()));
    tree.set_root(r);
    tree.mount(r);
    auto width = reactive::create_signal(10.0f);
    auto sized = std::make_unique<TestView>();
    sized->name = "sized";
    // The width comes from the signal, so it is read during layout rather than in on_mount.
    sized->width = reactive::MaybeReadSignal<float>(width.reader());
    const ViewId parent = tree.create_child_view(r, flex_container(column()));
    const ViewId s = tree.create_child_view(parent, std::move(sized));
    tree.compute_layout(400, 300);
    EXPECT_FALSE(tree.needs_layout(r));

    const std::uint64_t t = begin_transaction();
    set_current_transaction(t);
    width.set(20.0f);
    set_current_transaction(std::nullopt);
    // A read made during layout queues a layout invalidation, not a view update.
    EXPECT_EQ(pending_view_update_count(), 0u);
    EXPECT_GE(pending_layout_invalidation_count(), 1u);
    EXPECT_TRUE(transaction_state(t)->pending_layout);
    // An outstanding layout invalidation is enough to make the system unstable.
    EXPECT_FALSE(is_system_stable());

    driver.begin_frame();
    driver.drain();
    // The drain marks the sized view and every ancestor up to the root as needing layout.
    for (ViewId id : {s, parent, r}) EXPECT_TRUE(tree.needs_layout(id));
    // The transaction waits on its pending layout, which only a layout pass clears.
    EXPECT_FALSE(is_transaction_complete(t));
    driver.layout();
    EXPECT_FALSE(tree.needs_layout(r));
    EXPECT_TRUE(is_transaction_complete(t));
    EXPECT_TRUE(take_log().empty());  // no update ran
}

TEST_F(BridgeTest, GlobalRepaintMarksEverythingOnce) {
    const ViewId r = root(make("root"));
    driver.drain();
    tree.compute_layout(400, 300);
    // Two requests in a row still mark the tree only once.
    request_global_repaint();
    request_global_repaint();
    driver.drain();
    EXPECT_TRUE(tree.needs_layout(r));
    EXPECT_TRUE(tree.needs_paint(r));
    tree.compute_layout(400, 300);
    // With layout just computed, this drain must not mark the tree again, which shows that both
    // requests were used up by the first drain.
    driver.drain();
    EXPECT_FALSE(tree.needs_layout(r));
}

TEST_F(BridgeTest, LocaleComesFromTheNearestOverrideThenTheApplication) {
    const ViewId r = root(make("root"));
    const ViewId p = child(r, make("p"), {0, 0, 10, 10});
    const ViewId c = child(p, make("c"), {0, 0, 10, 10});
    // With no override and no tree locale signal, the fallback is en-US.
    EXPECT_EQ(get_effective_locale_for_view(c), "en-US");
    set_locale_override(r, "fr-FR");
    EXPECT_EQ(get_effective_locale_for_view(c), "fr-FR");
    // Removing the override falls through to the tree-wide locale signal set next.
    set_locale_override(r, std::nullopt);
    auto tree_locale = reactive::create_signal(std::string("de-DE"));
    set_view_tree_locale(tree_locale);
    EXPECT_EQ(get_effective_locale_for_view(c), "de-DE");
}

// Runs the bridge with no view tree set.
TEST(BridgeWithoutTreeTest, DrainsDropWorkWithWarningsAndCountersStayBalanced) {
    initialize_reactive_bridge();
    view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
    log::Capture capture;
    // A made-up view id stands in as the current view so the read records a dependency.
    set_current_view(ViewId{1, 1});
    auto signal = reactive::create_signal(0);
    (void)signal.get();
    set_current_view(std::nullopt);
    const std::uint64_t t = begin_transaction();
    set_current_transaction(t);
    signal.set(1);
    set_current_transaction(std::nullopt);
    // Without a tree the queued update is dropped with a warning. Its count is still taken from t,
    // so t completes.
    process_pending_view_updates(ui_context());
    EXPECT_TRUE(capture.contains(log::Level::Warn, "VIEW_TREE_REF is None but view updates"));
    EXPECT_EQ(pending_view_update_count(), 0u);
    EXPECT_TRUE(is_transaction_complete(t));
    process_layout_invalidation_queue(ui_context());  // empty: nothing happens
    // Without a tree, command dispatch reports false and the focused command is not handled.
    EXPECT_FALSE(dispatch_command(command_ids::EDIT_COPY));
    EXPECT_TRUE(std::holds_alternative<CommandOutcome::NotHandled>(
        execute_focused_command(command_ids::EDIT_UNDO).kind));
}

TEST(BridgeWithoutTreeDeathTest, LayoutInvalidationsWithoutATreeStop) {
    // Unlike view updates, queued layout invalidations with no tree end the process. The message
    // reports how many were queued.
    EXPECT_DEATH(
        {
            initialize_reactive_bridge();
            queue_layout_invalidation(ViewId{1, 1});
            process_layout_invalidation_queue(ui_context());
        },
        "BUG: VIEW_TREE_REF is None but we have 1 queued layout invalidations");
}

TEST(BridgeTreeRefTest, ADestroyedTreeIsForgotten) {
    // A fresh bridge starts with no tree, so the tree set below is the only one.
    initialize_reactive_bridge();
    {
        ViewTree tree;
        set_view_tree(&tree);
        EXPECT_EQ(view_tree_ref(), &tree);
        // With a tree set, the command is accepted and queued.
        EXPECT_TRUE(dispatch_command(command_ids::EDIT_COPY));
    }
    // The tree's destruction clears the bridge's pointer to it.
    EXPECT_EQ(view_tree_ref(), nullptr);
    // The queued command went with its tree: nothing reaches a later one.
    EXPECT_EQ(pending_command_count(), 0u);
    ViewTree next;
    set_view_tree(&next);
    log::Capture capture;
    process_command_dispatch_queue(ui_context());
    // The new tree's queue is empty, so processing logs nothing at all.
    EXPECT_TRUE(capture.records().empty());
}

// ---- Transactions and stability ----

TEST(TransactionTest, CountersCompleteAndWarnOnUnknownIds) {
    // Ids count from 1 in each UI context: the case's fresh context has handed out none.
    const std::uint64_t first = begin_transaction();
    // The first id handed out in a fresh context is 1.
    EXPECT_EQ(first, 1u);
    const std::uint64_t t = begin_transaction();
    EXPECT_EQ(t, 2u);
    increment_pending_updates(t, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(is_transaction_complete(t));
        decrement_pending_updates(t);
    }
    // Three increments take exactly three decrements to complete.
    EXPECT_TRUE(is_transaction_complete(t));
    log::Capture capture;
    // Completion removed t's state, so a further decrement only warns with the id and changes
    // nothing.
    decrement_pending_updates(t);
    EXPECT_TRUE(capture.contains(log::Level::Warn,
                                 "[Transaction] txn=2 NOT FOUND for decrement_pending_updates"));

    // pending_actions starts at 0, and decrementing it stays at 0.
    decrement_pending_actions(first);  // never below 0
    EXPECT_EQ(transaction_state(first)->pending_actions, 0u);
    // A pending layout flag blocks completion until clear_all_pending_layout resets it for every
    // transaction.
    mark_transaction_pending_layout(first);
    EXPECT_FALSE(is_transaction_complete(first));
    clear_all_pending_layout();
    // Structural work also blocks completion, until its matching decrement.
    increment_pending_structural(first);
    EXPECT_FALSE(is_transaction_complete(first));
    decrement_pending_structural(first);
    EXPECT_TRUE(is_transaction_complete(first));
}

TEST(TransactionTest, StabilityThresholds) {
    initialize_reactive_bridge();
    ViewTree tree;
    set_view_tree(&tree);
    EXPECT_TRUE(is_system_stable());
    std::vector<reactive::RwSignal<int>> signals;
    // Each iteration uses a distinct made-up view, so each write queues one more update.
    for (std::uint32_t i = 1; i <= 6; ++i) {
        auto s = reactive::create_signal(0);
        set_current_view(ViewId{i, 1});
        (void)s.get();
        set_current_view(std::nullopt);
        s.set(1);
        // Up to 5 queued view updates still count as stable; the 6th does not.
        EXPECT_EQ(is_system_stable(), i <= 5) << i << " queued updates";
    }
    process_pending_view_updates(ui_context());
    EXPECT_TRUE(is_system_stable());

    dispatch_command(command_ids::EDIT_COPY);
    // A single queued command makes the system unstable until its queue is processed.
    EXPECT_FALSE(is_system_stable());
    process_command_dispatch_queue(ui_context());
    queue_paint_invalidation(ViewId{1, 1});
    // A queued paint invalidation is enough on its own to make the system unstable.
    EXPECT_FALSE(is_system_stable());
    process_paint_invalidation_queue(ui_context());
    report_structural_effects_ran(ui_context(), 0);
    EXPECT_TRUE(is_system_stable());
    // Any nonzero count of structural effects in the frame counts as unstable until the counter is
    // reset. A count of 1 is enough, as the next test shows.
    report_structural_effects_ran(ui_context(), 2);
    EXPECT_FALSE(is_system_stable());
    reset_structural_effects_counter(ui_context());
    EXPECT_TRUE(is_system_stable());
}

TEST_F(BridgeTest, StableActionsRunInOrderFromTheSecondFrameWhenStable) {
    root(make("root"));
    std::vector<std::string> performed;
    FrameDriver::Hooks hooks;
    // Handles only screenshots; returning false declines any other action.
    hooks.capture = [&](FrameDriver&, const StableAction& action, const CaptureFunction&) {
        const auto* shot = std::get_if<StableAction::Screenshot>(&action.kind);
        if (shot) performed.push_back(shot->output_path);
        return shot != nullptr;
    };
    driver.set_hooks(hooks);
    for (const char* path : {"a.png", "b.png", "c.png"}) {
        queue_stable_action({StableAction::Screenshot{std::nullopt, path, std::nullopt}});
    }
    queue_stable_action({StableAction::Exit{}});
    ImmediateRenderer renderer;
    // The first frame never runs stable actions, whatever is queued.
    driver.run_frame(renderer, 400, 300);
    EXPECT_TRUE(performed.empty());  // never in the first frame
    EXPECT_TRUE(has_pending_stable_actions());

    // An unstable frame keeps them waiting.
    driver.begin_frame();
    driver.drain();
    driver.layout();
    report_structural_effects_ran(ui_context(), 1);
    driver.paint(renderer, 400, 300);
    // Reporting a structural effect makes the frame unstable, so no stable action runs and all
    // four stay queued.
    EXPECT_EQ(driver.run_stable_actions(), 0u);
    driver.end_frame();

    driver.run_frame(renderer, 400, 300);
    // The next stable frame runs the screenshots in queue order, and the Exit that follows ends
    // the run.
    EXPECT_EQ(performed, (Strings{"a.png", "b.png", "c.png"}));
    EXPECT_FALSE(has_pending_stable_actions());
    EXPECT_TRUE(driver.exit_requested());
}

TEST_F(BridgeTest, TheFrameDriverKeepsTheFrameOrder) {
    root(make("root"));
    Strings order;
    FrameDriver::Hooks hooks;
    // The native menu action runs every frame, including the first.
    set_native_menu_action([&] { order.push_back("menu"); });
    hooks.advance_sequence = [&](FrameDriver&) { order.push_back("sequence"); };
    hooks.has_active_sequence = [&] { return true; };
    hooks.execute_semop = [&](FrameDriver&, const StableAction&) { order.push_back("semop"); };
    hooks.capture = [&](FrameDriver&, const StableAction&, const CaptureFunction&) {
        order.push_back("capture");
        return false;
    };
    driver.set_hooks(hooks);
    ImmediateRenderer renderer;
    driver.run_frame(renderer, 400, 300);
    // The sequence hook is not consulted in the first frame, and nothing is queued yet.
    EXPECT_EQ(order, Strings{"menu"});  // no sequence in the first frame
    order.clear();
    queue_stable_action({StableAction::ExecuteSemOp{"root", "focus"}});
    driver.run_frame(renderer, 400, 300);
    // Order within a frame: menu action, sequence advance, then SemOps, then captures.
    EXPECT_EQ(order, (Strings{"menu", "sequence", "semop", "capture"}));
}

// SemOps run before captures; what they and the captures queue is offered to the capture
// routine in the same frame, and what it declines waits in the queue.
TEST_F(BridgeTest, ActionsQueuedDuringStableWorkAreCapturedAtOnceOrQueuedAgain) {
    root(make("root"));
    Strings done;
    FrameDriver::Hooks hooks;
    hooks.execute_semop = [&](FrameDriver&, const StableAction& action) {
        const auto& semop = std::get<StableAction::ExecuteSemOp>(action.kind);
        done.push_back("semop " + semop.operation);
        if (semop.operation == "focus") {
            // Actions queued by the SemOp are offered in this same frame: the screenshot is
            // captured and the new SemOp waits.
            queue_stable_action(
                {StableAction::Screenshot{std::nullopt, "queued.png", std::nullopt}});
            queue_stable_action({StableAction::ExecuteSemOp{"root", "later"}});
        }
    };
    hooks.capture = [&](FrameDriver&, const StableAction& action, const CaptureFunction&) {
        const auto* shot = std::get_if<StableAction::Screenshot>(&action.kind);
        // Declines anything but a screenshot, including the Exit.
        if (!shot) return false;
        done.push_back("capture " + shot->output_path);
        // A sequence that ends the run when its capture fails queues its exit here.
        if (shot->output_path == "first.png") queue_stable_action({StableAction::Exit{}});
        return true;
    };
    driver.set_hooks(hooks);
    ImmediateRenderer renderer;
    driver.run_frame(renderer, 400, 300);
    queue_stable_action({StableAction::ExecuteSemOp{"root", "focus"}});
    queue_stable_action({StableAction::Screenshot{std::nullopt, "first.png", std::nullopt}});
    driver.run_frame(renderer, 400, 300);
    // queued.png is captured right after first.png, in the same frame that queued it.
    EXPECT_EQ(done, (Strings{"semop focus", "capture first.png", "capture queued.png"}));
    const std::vector<StableAction> waiting = take_pending_stable_actions();
    // The SemOp queued during the frame waits. The Exit, declined after a SemOp had run, waits
    // behind it instead of ending the run.
    EXPECT_EQ(waiting, (std::vector<StableAction>{{StableAction::ExecuteSemOp{"root", "later"}},
                                                  {StableAction::Exit{}}}));
    EXPECT_FALSE(driver.exit_requested());

    // The next frame runs the SemOp; the exit waits again, behind it, and is honoured by the
    // frame after, which ends the run after one more.
    for (const StableAction& action : waiting) queue_stable_action(action);
    done.clear();
    driver.run_frame(renderer, 400, 300);
    EXPECT_EQ(done, Strings{"semop later"});
    EXPECT_FALSE(driver.exit_requested());
    driver.run_frame(renderer, 400, 300);
    // With no SemOp run in this frame, the declined Exit is scheduled for the next frame and
    // nothing is left waiting.
    EXPECT_EQ(driver.exit_at_frame(), driver.frame_number() + 1);
    EXPECT_FALSE(has_pending_stable_actions());
}

// The actions the capture routine declined: once a SemOp has run, SemOps and sequence steps are
// done and everything else waits; otherwise an exit is scheduled and everything else dropped.
TEST_F(BridgeTest, DeclinedActionsWaitAfterASemOpAndAreDroppedOtherwise) {
    root(make("root"));
    std::size_t semops = 0;
    FrameDriver::Hooks hooks;
    hooks.execute_semop = [&](FrameDriver&, const StableAction&) { ++semops; };
    // No capture hook is set, so every action that reaches capture is declined.
    driver.set_hooks(hooks);  // no capture routine: every action is declined
    const StableAction semop{StableAction::ExecuteSemOp{"root", "focus"}};
    const StableAction semop_step{
        StableAction::RunSequenceStep{{SequenceStep::Execute{"root", "x"}}}};
    const StableAction wait_step{StableAction::RunSequenceStep{{SequenceStep::WaitCycles{2}}}};
    const StableAction shot{StableAction::Screenshot{std::nullopt, "a.png", std::nullopt}};
    const StableAction exit{StableAction::Exit{}};
    struct Case {
        std::vector<StableAction> queued;
        std::size_t semops;
        std::vector<StableAction> waiting;
        bool exits;
    };
    // The exit is scheduled in the last case only: an earlier exit would be kept.
    const std::vector<Case> cases = {
        {{semop, wait_step, exit, shot}, 1, {exit, shot}, false},
        {{semop_step, semop, exit}, 2, {exit}, false},
        {{shot, wait_step}, 0, {}, false},
        {{wait_step, exit, shot}, 0, {}, true},
    };
    ImmediateRenderer renderer;
    driver.run_frame(renderer, 400, 300);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        semops = 0;
        for (const StableAction& action : c.queued) queue_stable_action(action);
        driver.run_frame(renderer, 400, 300);
        EXPECT_EQ(semops, c.semops);
        // Taking the waiting actions empties the queue, so a kept Exit does not carry over into
        // the next case.
        EXPECT_EQ(take_pending_stable_actions(), c.waiting);
        EXPECT_EQ(driver.exit_at_frame(),
                  c.exits ? std::optional<std::uint64_t>(driver.frame_number() + 1) : std::nullopt);
    }
}

TEST(FrameClockTest, TheClockIsInjectable) {
    ViewTree tree;
    auto at = std::chrono::steady_clock::time_point{} + std::chrono::seconds(5);
    // The driver reads its time from the lambda, so moving the captured time point moves the
    // driver's clock.
    FrameDriver driver(tree, [&] { return at; });
    driver.begin_frame();
    // begin_frame stores the clock's reading as the frame's start.
    EXPECT_EQ(driver.frame_started_at(), at);
    at += std::chrono::milliseconds(16);
    // now() reads the clock again on each call, while the frame start stays fixed.
    EXPECT_EQ(driver.now() - driver.frame_started_at(), std::chrono::milliseconds(16));
}

// What a frame's code reads as now follows the driver's clock while the driver lives, and the
// steady clock before and after.
TEST(FrameClockTest, FrameCodeReadsTheClockOfTheLiveDriver) {
    ViewTree tree;
    const auto started = std::chrono::steady_clock::now();
    // With no live driver, frame_clock_now reads the steady clock.
    EXPECT_GE(frame_clock_now(), started);
    auto at = std::chrono::steady_clock::time_point{} + std::chrono::seconds(5);
    {
        FrameDriver driver(tree, [&] { return at; });
        // While a driver lives, frame_clock_now returns its injected clock, and it follows that
        // clock as it moves.
        EXPECT_EQ(frame_clock_now(), at);
        at += std::chrono::seconds(4);
        EXPECT_EQ(frame_clock_now(), at);
    }
    // After the driver is destroyed, frame_clock_now goes back to the steady clock.
    EXPECT_GE(frame_clock_now(), started);
}

}  // namespace
}  // namespace zelkor::canvas
