/*
 * Tests how view-tree changes asked for from reactive effects are carried out: inside a scoped
 * flush of structural effects they run at once and answer real ids, while outside one they are
 * queued as commands, counted against the current transaction and run in order by the next flush.
 * Before each case the fixture initialises the reactive bridge, registers its tree and mounts a
 * column root. Its `run_in_flush` registers one effect with no dependencies and flushes it. The
 * cases also cover creations under a removed parent, the ten-iteration cap, overlays and focus,
 * bounds queries made outside a flush, and overlay placement. The last two cases check that
 * `destroy_view` and `set_floating` mark the former parent for layout.
 */
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/overlay_positioning.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/tests/test_views.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {
namespace {

using testing::Journal;
using testing::TestView;

// A tree with a mounted root, the runtime's view hooks stubbed out and transaction counts kept
// in a plain map.
class StructuralEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The `*_in_effect` calls take no tree argument, so the tree they act on is the one
        // registered here; `create_view` only builds the root, and `set_root` plus `mount_all`
        // make it the mounted parent the cases attach children to.
        initialize_reactive_bridge();
        set_view_tree(&tree);
        root = tree.create_view(testing::flex_container(testing::column()));
        tree.set_root(root);
        tree.mount_all();
    }

    // Runs `body` as a structural effect in the next scoped flush.
    std::size_t run_in_flush(std::function<void()> body) {
        // With empty dependencies the effect only waits for the flush; the flush answers how many
        // effects it ran, which is 1 for this one effect.
        reactive::create_structural_effect_with_deps({}, [body = std::move(body)] { body(); });
        return flush_structural_effects_scoped(tree);
    }

    ViewTree tree;
    ViewId root;

    // A transaction with no state reads as 0 pending, so a finished or unknown transaction needs
    // no special case.
    static std::uint64_t pending(std::uint64_t txn) {
        const std::optional<TransactionState> state = transaction_state(txn);
        return state ? state->pending_structural : 0;
    }
};

TEST_F(StructuralEffectsTest, InsideFlushChangesRunAtOnceAndReturnRealIds) {
    ViewId child = ViewId::null();
    std::optional<Rect> seen;
    const std::size_t ran = run_in_flush([&] {
        EXPECT_TRUE(can_execute_immediately());
        // Inside the flush the creation runs at once, so the id is real and the next two calls can
        // use it.
        child = create_child_in_effect(TestView{}, root);
        set_view_bounds_in_effect(child, Rect{1, 2, 30, 40});
        seen = get_view_bounds_in_effect(child);
    });
    EXPECT_EQ(ran, 1u);
    ASSERT_FALSE(child.is_null());
    EXPECT_EQ(tree.children(root), std::vector<ViewId>{child});
    EXPECT_EQ(seen, (Rect{1, 2, 30, 40}));
    // Setting bounds in an effect also pins the child's constraints tightly to the rect's size, 30
    // by 40.
    EXPECT_EQ(tree.get_constraints(child), Constraints::tight(30, 40));
    // A flush that ran an effect asks for a forced layout, and once it returns the tree context is
    // unset and no commands remain queued.
    EXPECT_TRUE(tree.force_layout());
    EXPECT_FALSE(tree_context_is_set());
    EXPECT_EQ(pending_structural_command_count(), 0u);
}

TEST_F(StructuralEffectsTest, OutsideFlushChangesAreDeferredAndCountedAgainstTheTransaction) {
    const std::uint64_t txn = begin_transaction();
    // With this transaction as effect context each deferred command is counted against it, so two
    // creations give a pending count of 2.
    reactive::set_effect_context(txn);
    EXPECT_FALSE(can_execute_immediately());
    EXPECT_TRUE(create_child_in_effect(TestView{}, root).is_null());
    EXPECT_TRUE(
        create_child_with_bounds_in_effect(std::make_unique<TestView>(), root, Rect{0, 0, 5, 6})
            .is_null());
    // Clearing the context keeps later calls from counting against `txn`.
    reactive::set_effect_context(std::nullopt);
    EXPECT_EQ(pending(txn), 2u);
    EXPECT_EQ(pending_structural_command_count(), 2u);
    EXPECT_TRUE(tree.children(root).empty());

    // No effect ran: the flush returns 0 and forces no layout, but the queue ran.
    tree.set_force_layout(false);
    EXPECT_EQ(flush_structural_effects_scoped(tree), 0u);
    EXPECT_FALSE(tree.force_layout());
    ASSERT_EQ(tree.children(root).size(), 2u);
    // Queued commands run in order, so the second child is the one created with bounds 0, 0, 5, 6.
    EXPECT_EQ(tree.get_bounds(tree.children(root)[1]), (Rect{0, 0, 5, 6}));
    EXPECT_EQ(pending(txn), 0u);
    EXPECT_TRUE(is_transaction_complete(txn));
}

// A creation deferred outside a flush answers the null id; handing that id on to the calls that
// store per view (bounds, mouse transparency, layout and paint marks) changes nothing. Those
// tables are indexed by the id's slot, and the null id's slot is the largest there is, so
// storing under it asked for tens of gigabytes and ended the program.
TEST_F(StructuralEffectsTest, TheNullIdOfADeferredCreationStoresNothing) {
    // No effect is running here, so the creation is queued and answers the null id.
    const ViewId deferred = create_child_in_effect(TestView{}, root);
    ASSERT_TRUE(deferred.is_null());
    // Inside the flush the calls run at once, yet still receive the null id and must ignore it.
    run_in_flush([&] {
        set_view_bounds_in_effect(deferred, Rect{1, 2, 30, 40});
        set_mouse_transparent_in_effect(deferred, true);
    });
    tree.mark_needs_layout(deferred);
    tree.mark_subtree_needs_layout(deferred);
    tree.mark_needs_paint(deferred);
    // Laying out from the null id also touches nothing.
    tree.compute_layout_recursive(deferred, 100, 100);
    EXPECT_EQ(tree.get_bounds(deferred), std::nullopt);
    EXPECT_FALSE(tree.is_mouse_transparent(deferred));
    EXPECT_FALSE(tree.needs_layout(deferred));
    // The deferred creation itself ran in the flush, under its real id.
    ASSERT_EQ(tree.children(root).size(), 1u);
    // A full layout of the real tree still works, and the root takes the whole width of 200.
    tree.compute_layout(200, 100);
    EXPECT_EQ(tree.get_bounds(root)->width, 200.0f);
}

TEST_F(StructuralEffectsTest, CommandsRunInOrderWithTheirTransactionAsContext) {
    std::vector<std::string> order;
    std::vector<std::optional<std::uint64_t>> contexts;
    auto hooks = [&](std::string name) {
        testing::Hooks h;
        // `name` is captured by value because it is a parameter of the enclosing lambda and the
        // hook runs later, during the flush; `order` and `contexts` outlive the flush and are
        // taken by reference.
        h.on_mount = [&, name](ViewContext&) {
            order.push_back(name);
            contexts.push_back(reactive::get_effect_context());
            // A change asked for from inside a running command is deferred behind the others.
            if (name == "a") create_child_in_effect(*testing::named("c", nullptr), root);
        };
        return h;
    };
    const std::uint64_t first = begin_transaction();
    const std::uint64_t second = begin_transaction();
    reactive::set_effect_context(first);
    // Each queued command keeps the effect context that was current when it was queued.
    create_child_boxed_in_effect(testing::named("a", nullptr, hooks("a")), root);
    reactive::set_effect_context(second);
    create_child_boxed_in_effect(testing::named("b", nullptr, hooks("b")), root);
    reactive::set_effect_context(std::nullopt);
    flush_structural_effects_scoped(tree);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    // "c" was queued by a's mount hook with no hooks of its own, so it ran third but recorded
    // nothing: three children, two entries.
    EXPECT_EQ(contexts, (std::vector<std::optional<std::uint64_t>>{first, second}));
    EXPECT_EQ(tree.children(root).size(), 3u);
    // After the flush the effect context is back to none.
    EXPECT_EQ(reactive::get_effect_context(), std::nullopt);
}

TEST_F(StructuralEffectsTest, MissingParentDefersEveryCreationAndDropsItWithAWarning) {
    const ViewId gone = tree.create_view(std::make_unique<TestView>());
    // The parent is created and then removed, so `gone` names no view in the tree.
    tree.remove_view_subtree(gone);
    log::Capture capture;
    // Both start as the root so that the null checks prove the calls replaced them.
    ViewId a = root, b = root;
    run_in_flush([&] {
        a = create_child_in_effect(TestView{}, gone);
        b = create_child_with_bounds_in_effect(std::make_unique<TestView>(), gone, Rect{});
    });
    EXPECT_TRUE(a.is_null());
    EXPECT_TRUE(b.is_null());
    // One view means only the root remains.
    EXPECT_EQ(tree.view_count(), 1u);  // no orphan was created
    EXPECT_TRUE(capture.contains(log::Level::Warn, "Dropping deferred child creation"));
    EXPECT_TRUE(capture.contains(log::Level::Warn, "Dropping deferred child creation with bounds"));
}

TEST_F(StructuralEffectsTest, DestroyAtOnceOrDeferredRemovesTheViewAndMarksTheParent) {
    Journal journal = std::make_shared<std::vector<std::string>>();
    ViewId first = ViewId::null(), second = ViewId::null();
    run_in_flush([&] {
        first = create_child_boxed_in_effect(testing::named("x", journal), root);
        second = create_child_boxed_in_effect(testing::named("y", journal), root);
    });
    // Laying out first clears the root's layout mark, and clearing the journal leaves only the
    // destroy's entries.
    tree.compute_layout(100, 100);
    journal->clear();

    // Inside a flush the destroy runs at once.
    run_in_flush([&] { destroy_view_in_effect(first); });
    EXPECT_FALSE(tree.contains(first));
    EXPECT_TRUE(tree.needs_layout(root));

    tree.compute_layout(100, 100);
    // Outside a flush the destroy is queued, so the view stays until the next flush.
    destroy_view_in_effect(second);
    EXPECT_TRUE(tree.contains(second));
    flush_structural_effects_scoped(tree);
    EXPECT_FALSE(tree.contains(second));
    ASSERT_FALSE(journal->empty());
    // `rfind` at position 0 tests for a prefix: the last journal entry is y's unmount, formatted
    // as "unmount y" followed by its id.
    EXPECT_EQ(journal->back().rfind("unmount y", 0), 0u);
    EXPECT_TRUE(tree.needs_layout(root));
}

TEST_F(StructuralEffectsTest, NestedScopedFlushOnlyRunsTheReactiveFlush) {
    // 99 is a sentinel, so the check proves the nested flush answered.
    std::size_t inner = 99;
    bool context_during_inner = false;
    run_in_flush([&] {
        create_child_boxed_in_effect(std::make_unique<TestView>(), root);
        // The outer effect queues a new effect, so the nested flush finds exactly one to run.
        reactive::create_structural_effect_with_deps({}, [] {});
        destroy_view_in_effect(ViewId::null());
        inner = flush_structural_effects_scoped(tree);
        // The nested flush leaves the tree context set, unlike the outer flush, which clears it
        // when it ends.
        context_during_inner = tree_context_is_set();
    });
    EXPECT_EQ(inner, 1u);
    EXPECT_TRUE(context_during_inner);
}

TEST_F(StructuralEffectsTest, NonConvergingEffectsStopAfterTenIterationsWithAWarning) {
    // Every run creates a child whose mount hook (the context busy) defers a second child; the
    // command flush creates that one, and its mount hook makes a new effect pending.
    // Effects never die, so what they hold is shared and the loop is ended before the test
    // ends: no pending effect may reach a later test.
    auto step = std::make_shared<std::function<void()>>();
    auto runs = std::make_shared<int>(0);
    auto stopped = std::make_shared<bool>(false);
    const ViewId parent = root;
    *step = [step, runs, stopped, parent] {
        // Once `stopped` is set, the effect that is still pending returns without creating
        // anything, which ends the chain.
        if (*stopped) return;
        ++*runs;
        testing::Hooks outer;
        outer.on_mount = [step, parent](ViewContext&) {
            testing::Hooks inner;
            inner.on_mount = [step](ViewContext&) {
                reactive::create_structural_effect_with_deps({}, [step] { (*step)(); });
            };
            // This mount hook runs while the flush is busy, so the second creation is deferred and
            // answers the null id.
            EXPECT_TRUE(create_child_boxed_in_effect(testing::named("n", nullptr, inner), parent)
                            .is_null());
        };
        create_child_boxed_in_effect(testing::named("m", nullptr, outer), parent);
    };
    log::Capture capture;
    reactive::create_structural_effect_with_deps({}, [step] { (*step)(); });
    // The flush stops at its cap, so it answers 10 effects run.
    EXPECT_EQ(flush_structural_effects_scoped(tree), 10u);
    EXPECT_EQ(*runs, 10);
    EXPECT_TRUE(capture.contains(
        log::Level::Warn,
        "[flush_structural_effects_scoped] Hit max iterations (10) - possible infinite loop in "
        "structural effects"));
    // The effect made pending by the last command flush waits for the next scoped flush.
    EXPECT_EQ(reactive::get_pending_structural_effects().size(), 1u);
    *stopped = true;
    // This flush runs the last pending effect, which returns at once because `stopped` is set.
    flush_structural_effects_scoped(tree);
    EXPECT_TRUE(reactive::get_pending_structural_effects().empty());
}

TEST_F(StructuralEffectsTest, OverlaysFocusAndMouseTransparencyAtOnceAndDeferred) {
    // The focusable view is copied into the child created below, and the child can take keyboard
    // and focus events.
    testing::TestView focusable;
    focusable.events.focusable = true;
    focusable.events.mask.keyboard = true;
    focusable.events.mask.focus = true;
    ViewId overlay = ViewId::null(), target = ViewId::null();
    std::uint64_t frame = 99;
    run_in_flush([&] {
        overlay = create_overlay_on_layer_in_effect(testing::TestView{}, Layer::InputIndicator,
                                                    DISMISS_NONE);
        set_mouse_transparent_in_effect(overlay, true);
        target = create_child_in_effect(focusable, root);
        set_focus_in_effect(target);
        // `frame` starts at 99 so the check proves a frame id was returned.
        frame = push_focus_frame_in_effect(target, target, FocusFrameConfig{});
    });
    ASSERT_FALSE(overlay.is_null());
    const auto* floating = tree.lifecycle(overlay)->get<ViewLifecycleState::Floating>();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->layer, Layer::InputIndicator);
    EXPECT_EQ(floating->dismiss, DISMISS_NONE);
    EXPECT_TRUE(tree.is_mouse_transparent(overlay));
    EXPECT_EQ(tree.focused(), target);
    EXPECT_NE(frame, 99u);

    // Outside a flush everything waits for the next one.
    EXPECT_TRUE(create_overlay_in_effect(testing::TestView{}).is_null());
    // Deferred focus-frame calls answer 0 for a push and false for a pop.
    EXPECT_EQ(push_focus_frame_in_effect(root, root, FocusFrameConfig{}), 0u);
    EXPECT_FALSE(pop_focus_frame_in_effect(target));
    set_mouse_transparent_in_effect(overlay, false);
    // The queued change has not run yet, so the overlay is still transparent.
    EXPECT_TRUE(tree.is_mouse_transparent(overlay));
    const std::size_t floating_before = tree.get_floating_views().size();
    flush_structural_effects_scoped(tree);
    EXPECT_FALSE(tree.is_mouse_transparent(overlay));
    ASSERT_EQ(tree.get_floating_views().size(), floating_before + 1);
    const ViewId late = tree.get_floating_views().front().first;  // layer 100 sorts first
    // An overlay created with no layer or dismiss arguments ends up with `DISMISS_BOTH`.
    EXPECT_EQ(tree.lifecycle(late)->get<ViewLifecycleState::Floating>()->dismiss, DISMISS_BOTH);
}

TEST_F(StructuralEffectsTest, BoundsQueriesOutsideAFlushStopTheProgram) {
    EXPECT_DEATH(get_root_bounds_in_effect(),
                 "get_root_bounds_in_effect\\(\\) called outside structural effect scope.");
    // The death message also names the calling file, after "Called from:".
    EXPECT_DEATH(get_root_bounds_in_effect(), "Called from: .*structural_effects_test.cpp");
    EXPECT_DEATH(get_view_bounds_in_effect(root),
                 "get_view_bounds_in_effect\\(\\) called outside structural effect scope.");
}

TEST_F(StructuralEffectsTest, RootBoundsFollowLayout) {
    tree.compute_layout(320, 200);
    std::optional<Rect> seen;
    // The root bounds seen in the effect are the size last given to `compute_layout`: 320 by 200.
    run_in_flush([&] { seen = get_root_bounds_in_effect(); });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->width, 320.0f);
    EXPECT_EQ(seen->height, 200.0f);
}

TEST_F(StructuralEffectsTest, OverlayPlacementInAnEffectUsesTheRootBounds) {
    tree.compute_layout(320, 200);
    std::optional<Rect> below, above;
    run_in_flush([&] {
        const auto config = OverlayPositionConfig::dropdown();
        // The anchor's bottom is at 30 + 24 = 54, and the overlay is placed 4 below it at y 58,
        // with the anchor's x and the requested 120 by 60.
        below = compute_overlay_position_in_effect({20, 30, 80, 24}, config, 120, 60);
        // An anchor at the bottom edge: the dropdown opens above it.
        above = compute_overlay_position_in_effect({20, 170, 80, 24}, config, 120, 60);
    });
    // The second anchor's bottom is at 194, so an overlay below would end at 258, past the root's
    // 200; placed above instead, its y is 170 − 4 − 60 = 106.
    EXPECT_EQ(below, (Rect{20, 58, 120, 60}));
    EXPECT_EQ(above, (Rect{20, 106, 120, 60}));
}

}  // namespace
}  // namespace zelkor::canvas

namespace zelkor::canvas {
namespace {

TEST(DestroyView, MarksTheFormerParentForLayout) {
    testing::install_quiet_view_hooks();
    ViewTree tree;
    const ViewId root = tree.create_view(testing::flex_container(testing::row()));
    tree.set_root(root);
    const ViewId child = tree.create_child_view(root, testing::leaf(10, 10));
    tree.compute_layout(100, 50);
    ASSERT_FALSE(tree.needs_layout(root));
    // The first layout cleared the root's mark, so the mark seen next comes from the destroy
    // alone.
    ASSERT_TRUE(tree.destroy_view(child));
    EXPECT_TRUE(tree.needs_layout(root));
    EXPECT_TRUE(tree.children(root).empty());
}

TEST(SetFloating, MarksTheFormerParentForLayout) {
    testing::install_quiet_view_hooks();
    ViewTree tree;
    const ViewId root = tree.create_view(testing::flex_container(testing::row()));
    tree.set_root(root);
    const ViewId child = tree.create_child_view(root, testing::leaf(10, 10));
    tree.compute_layout(100, 50);
    ASSERT_FALSE(tree.needs_layout(root));
    // Making the child float removes it from the root's children, as removing it would.
    ASSERT_TRUE(tree.set_floating(child, Layer::Overlay, std::nullopt, 0));
    // The row lost a child: its remaining children move up on the next layout.
    EXPECT_TRUE(tree.needs_layout(root));
    EXPECT_TRUE(tree.children(root).empty());
}

}  // namespace
}  // namespace zelkor::canvas
