/*
 * Tests the view tree through its public calls: generational ids and their debug text, the default
 * answers of a view description, the debug forms of errors and events, attaching and detaching
 * children, mount order and root choice, lifecycle transitions and subtree removal. Each test gets
 * a fresh tree and a shared journal; the named test views append lines such as "mount a
 * ViewId(2v1)" to it, so a test checks which hooks ran, and in what order, by comparing strings.
 * The last tests check what a hook may do with the tree while it runs.
 */
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/simple_layouts.h"
#include "zelkor/zelkor_canvas/view_tree/tests/test_views.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/signal.h"

namespace zelkor::canvas {
namespace {

using namespace testing;
using Kind = StateTransitionError::Kind;

class ViewTreeTest : public ::testing::Test {
protected:
    // Runs before every test, so each one starts from the same hook setup.
    void SetUp() override { install_quiet_view_hooks(); }

    // Shared so that every view built with named(...) and the test itself read and write the same
    // list.
    Journal journal = std::make_shared<std::vector<std::string>>();
    // A new tree for each test, so the first created view is always ViewId(1v1), which the
    // expected journal strings rely on.
    ViewTree tree;
};

// A description that overrides only what it must.
struct BareView : View {
    // The state records nowhere (no journal) and has no hooks.
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<JournalState>("bare", nullptr, Hooks{});
    }
    std::string_view type_name() const override { return "Bare"; }
};

// Ids print as slot "v" generation. Here one destroy and reuse of slot 1 takes the generation from
// 1 to 3, so the old id no longer matches its slot.
TEST_F(ViewTreeTest, IdsAreGenerationalWithTheirDebugForms) {
    const ViewId first = tree.create_view(std::make_unique<BareView>());
    EXPECT_EQ(debug(first), "ViewId(1v1)");
    EXPECT_EQ(fmt::format("{}", first), "ViewId(1v1)");
    EXPECT_EQ(debug(ViewId::null()), "ViewId(null)");
    EXPECT_FALSE(tree.contains(ViewId::null()));
    EXPECT_FALSE(tree.contains(ViewId{}));

    ASSERT_TRUE(tree.destroy_view(first).has_value());
    const ViewId reused = tree.create_view(std::make_unique<BareView>());
    EXPECT_EQ(debug(reused), "ViewId(1v3)");
    // The stale id names nothing, although its slot holds a view again.
    EXPECT_EQ(tree.get_view(first), nullptr);
    EXPECT_NE(tree.get_view(reused), nullptr);
}

// Checks the defaults of the base description: zero intrinsic size, shrink 1 and grow 0, no layout
// algorithm, a default event config, no baseline and scale 1. as<T> answers the object itself only
// for its own type, and nullptr otherwise.
TEST_F(ViewTreeTest, ADescriptionOverridingNothingHasTheProvidedAnswers) {
    BareView view;
    EXPECT_EQ(view.intrinsic_width().get(), 0.0f);
    EXPECT_EQ(view.intrinsic_height().get(), 0.0f);
    EXPECT_EQ(view.flex_shrink(), 1.0f);
    EXPECT_EQ(view.flex_grow(), 0.0f);
    EXPECT_EQ(view.layout_algorithm(), nullptr);
    EXPECT_EQ(view.event_config(), EventConfig{});
    EXPECT_FALSE(view.baseline().has_value());
    EXPECT_EQ(view.transform_scale(), 1.0f);
    EXPECT_EQ(view.as<BareView>(), &view);
    EXPECT_EQ(view.as<TestView>(), nullptr);
}

// Simple kinds print as Kind(id). circular_parent takes the view first and the parent second, and
// it and invalid_transition print in struct form.
TEST(StateTransitionErrorTest, DebugForms) {
    const ViewId a{4, 1};
    const ViewId b{2, 1};
    struct Case {
        StateTransitionError error;
        const char* text;
    };
    const Case cases[] = {
        {StateTransitionError::simple(Kind::ViewNotFound, a), "ViewNotFound(ViewId(4v1))"},
        {StateTransitionError::simple(Kind::AlreadySuspended, a), "AlreadySuspended(ViewId(4v1))"},
        {StateTransitionError::simple(Kind::NotSuspended, a), "NotSuspended(ViewId(4v1))"},
        {StateTransitionError::simple(Kind::ViewDestroyed, a), "ViewDestroyed(ViewId(4v1))"},
        {StateTransitionError::simple(Kind::AlreadyFloating, a), "AlreadyFloating(ViewId(4v1))"},
        {StateTransitionError::simple(Kind::ParentNotFound, a), "ParentNotFound(ViewId(4v1))"},
        {StateTransitionError::simple(Kind::AnchorNotFound, a), "AnchorNotFound(ViewId(4v1))"},
        {StateTransitionError::circular_parent(b, a),
         "CircularParent { view_id: ViewId(2v1), parent_id: ViewId(4v1) }"},
        {StateTransitionError::invalid_transition(ViewId{4, 3}, "Destroyed",
                                                  "Destroyed (already destroyed)"),
         "InvalidTransition { view_id: ViewId(4v3), from: \"Destroyed\", to: \"Destroyed "
         "(already destroyed)\" }"},
    };
    for (const Case& c : cases) EXPECT_EQ(debug(c.error), c.text);
}

// Floats always print with a decimal part (0.0, -3.0), and the touch pressure prints wrapped as
// Some(...).
TEST(ViewEventTest, DebugForms) {
    struct Case {
        ViewEvent event;
        const char* text;
    };
    const Case cases[] = {
        {view_event::MouseWheel{0.0f, -3.0f}, "MouseWheel { delta_x: 0.0, delta_y: -3.0 }"},
        {view_event::MouseLeave{}, "MouseLeave"},
        {view_event::MouseDown{{MouseButton::left(), 1.5f, 2.0f, true, false, false, false}},
         "MouseDown { button: Left, x: 1.5, y: 2.0, shift: true, ctrl: false, alt: false, cmd: "
         "false }"},
        {view_event::KeyDown{{KeyCode::KeyZ, false, false, false, true}},
         "KeyDown { key: KeyZ, shift: false, ctrl: false, alt: false, cmd: true }"},
        {view_event::CharacterInput{U'é'}, "CharacterInput { character: 'é' }"},
        {view_event::Command{command_ids::EDIT_UNDO}, "Command { id: CommandId(\"edit.undo\") }"},
        {view_event::Touch{TouchPhase::Moved, 7, 1.0f, 2.0f, 0.5f},
         "Touch { phase: Moved, id: 7, x: 1.0, y: 2.0, pressure: Some(0.5) }"},
        {view_event::AppResumed{}, "AppResumed"},
    };
    for (const Case& c : cases) EXPECT_EQ(debug(c.event), c.text);
}

// A new tree has no root and no views, but already has one theme, "Test", selected at index 0.
TEST_F(ViewTreeTest, AFreshTreeKnowsTheTestTheme) {
    EXPECT_FALSE(tree.root().has_value());
    EXPECT_EQ(tree.view_count(), 0u);
    ASSERT_EQ(tree.theme_manager().themes.size(), 1u);
    EXPECT_EQ(tree.theme_manager().themes[0].first, "Test");
    EXPECT_EQ(tree.theme_manager().current, 0u);
    EXPECT_EQ(tree.theme().get_untracked(), view_tree::theme::create_minimal_test_theme());
}

// A created view is Attached with no parent and is marked for layout and paint, but it is not
// mounted, so no hook writes to the journal.
TEST_F(ViewTreeTest, CreatedViewsStartUnattachedWithZeroBoundsAndMarks) {
    const ViewId id = tree.create_view(named("a", journal));
    EXPECT_EQ(tree.get_bounds(id), Rect{});
    ASSERT_NE(tree.lifecycle(id), nullptr);
    const auto* attached = tree.lifecycle(id)->get<ViewLifecycleState::Attached>();
    ASSERT_NE(attached, nullptr);
    EXPECT_FALSE(attached->parent.has_value());
    EXPECT_TRUE(tree.needs_layout(id));
    EXPECT_TRUE(tree.needs_paint(id));
    EXPECT_TRUE(tree.children(id).empty());
    EXPECT_FALSE(tree.root().has_value());
    EXPECT_TRUE(journal->empty());  // created, not mounted
}

// Each requirement of the embedded config is checked against the view's own event_config. Mouse is
// declared on both, so no mouse message is logged; keyboard and focusable are missing, so one
// error is logged for each.
TEST_F(ViewTreeTest, EmbeddedContentRequirementsAreCheckedAtCreation) {
    log::Capture capture;
    auto view = named("Embedder", journal);
    view->events.mask.mouse = true;
    EventConfig embedded;
    embedded.mask.mouse = true;
    embedded.mask.keyboard = true;
    embedded.focusable = true;
    view->embedded = embedded;
    const ViewId id = tree.create_view(std::move(view));
    EXPECT_TRUE(tree.contains(id));  // creation goes on
    EXPECT_FALSE(capture.contains("requiring mouse events"));
    EXPECT_TRUE(capture.contains(log::Level::Error,
                                 "[EventConfig Protocol Violation] View 'Embedder' declares "
                                 "embedded content requiring keyboard events, but "
                                 "event_config().mask.keyboard=false."));
    EXPECT_TRUE(capture.contains(log::Level::Error,
                                 "View 'Embedder' declares focusable embedded content, but "
                                 "event_config().focusable=false."));
}

TEST_F(ViewTreeTest, AttachingAndDetaching) {
    auto manual = named("p", journal);
    // The parent gets a layout algorithm so that compute_layout below can clear its layout mark.
    manual->algorithm = [] { return std::make_unique<ManualLayout>(); };
    const ViewId parent = tree.create_view(std::move(manual));
    tree.set_root(parent);
    const ViewId a = tree.create_view(named("a", journal));
    const ViewId b = tree.create_view(named("b", journal));
    const ViewId c = tree.create_view(named("c", journal));

    // A parent that was never created changes nothing, not even the child's lifecycle.
    tree.add_child(ViewId{77, 1}, a);
    EXPECT_FALSE(tree.parent(a).has_value());
    EXPECT_FALSE(tree.lifecycle(a)->get<ViewLifecycleState::Attached>()->parent.has_value());

    // A real parent sets both the child's lifecycle parent and tree.parent.
    tree.add_child(parent, a);
    tree.add_child(parent, b);
    tree.insert_child_at(parent, c, 99);  // past the end appends
    EXPECT_EQ(tree.children(parent), (std::vector<ViewId>{a, b, c}));
    EXPECT_EQ(tree.lifecycle(c)->get<ViewLifecycleState::Attached>()->parent, parent);
    EXPECT_EQ(tree.parent(c), parent);

    // The same child twice is listed twice; detaching removes both.
    tree.add_child(parent, a);
    EXPECT_EQ(tree.children(parent), (std::vector<ViewId>{a, b, c, a}));
    // Clears the marks first, so the true value checked after remove_child must come from the
    // removal itself.
    tree.compute_layout(100, 100);
    EXPECT_FALSE(tree.needs_layout(parent));
    tree.remove_child(a);
    EXPECT_EQ(tree.children(parent), (std::vector<ViewId>{b, c}));
    EXPECT_FALSE(tree.parent(a).has_value());
    EXPECT_TRUE(tree.needs_layout(parent));
    tree.remove_child(a);  // no parent any more: nothing happens
    // Index 0 puts the detached view first again.
    tree.insert_child_at(parent, a, 0);
    EXPECT_EQ(tree.children(parent), (std::vector<ViewId>{a, b, c}));
}

// Each of the three calls would close a cycle; all are refused with a warning and leave the lists
// unchanged.
TEST_F(ViewTreeTest, AttachingAViewBelowItselfOrItsDescendantsIsRefused) {
    const ViewId root = tree.create_view(named("root", journal));
    const ViewId mid = tree.create_view(named("mid", journal));
    const ViewId leaf_id = tree.create_view(named("leaf", journal));
    tree.add_child(root, mid);
    tree.add_child(mid, leaf_id);

    log::Capture capture;
    tree.add_child(leaf_id, root);          // root would become its own ancestor
    tree.insert_child_at(mid, mid, 0);      // a view under itself
    tree.insert_child_at(leaf_id, mid, 0);  // the parent under its child
    EXPECT_TRUE(capture.contains(log::Level::Warn, "[ViewTree] Refusing to attach"));
    EXPECT_TRUE(tree.children(leaf_id).empty());
    EXPECT_EQ(tree.children(mid), (std::vector<ViewId>{leaf_id}));
    EXPECT_FALSE(tree.parent(root).has_value());
    EXPECT_EQ(tree.parent(mid), root);

    // Walks up the tree still end.
    tree.mark_needs_layout(leaf_id);
    EXPECT_TRUE(tree.needs_layout(root));
    // The mount walk visits root, mid and leaf once each, giving exactly three journal lines.
    tree.mount(root);
    EXPECT_EQ(journal->size(), 3u);
}

TEST_F(ViewTreeTest, MountRunsHooksPreOrderAndTheFirstMountedViewBecomesRoot) {
    std::vector<std::optional<ViewId>> seen_current;
    Hooks hooks;
    // Records which view current_view() reports while each mount hook runs.
    hooks.on_mount = [&](ViewContext&) { seen_current.push_back(current_view()); };
    const ViewId root = tree.create_view(named("root", journal, hooks));
    const ViewId a = tree.create_view(named("a", journal, hooks));
    const ViewId a1 = tree.create_view(named("a1", journal, hooks));
    const ViewId b = tree.create_view(named("b", journal, hooks));
    tree.add_child(root, a);
    tree.add_child(a, a1);
    tree.add_child(root, b);

    tree.mount(a);  // mounted first, so it becomes the root even as a child
    EXPECT_EQ(tree.root(), a);
    // An explicit set_root replaces the root chosen by the first mount.
    tree.set_root(root);
    journal->clear();
    seen_current.clear();
    // Pre-order: each view's hook runs before its children's hooks, and children run in list
    // order, giving root, a, a1, b.
    tree.mount_all();
    EXPECT_EQ(*journal, (std::vector<std::string>{"mount root ViewId(1v1)", "mount a ViewId(2v1)",
                                                  "mount a1 ViewId(3v1)", "mount b ViewId(4v1)"}));
    EXPECT_EQ(seen_current, (std::vector<std::optional<ViewId>>{root, a, a1, b}));
    // After mounting, no view is current any more.
    EXPECT_FALSE(current_view().has_value());

    ViewTree empty;
    log::Capture capture;
    empty.mount_all();
    EXPECT_TRUE(capture.contains(log::Level::Warn,
                                 "[ViewTree::mount_all] No root view set, nothing to mount"));
}

// A known id runs its update hook; an id with no state logs a warning instead.
TEST_F(ViewTreeTest, UpdateViewCallsTheHookOrWarns) {
    const ViewId id = tree.create_view(named("a", journal));
    tree.update_view(id);
    EXPECT_EQ(journal->back(), "update a ViewId(1v1)");
    log::Capture capture;
    tree.update_view(ViewId{9, 1});
    EXPECT_TRUE(
        capture.contains(log::Level::Warn, "[update_view] ViewId(9v1) NOT FOUND in states!"));
}

TEST_F(ViewTreeTest, StaleAndUnknownIdsAreIgnoredOrAnswerNone) {
    const ViewId parent = tree.create_view(named("p", journal));
    const ViewId gone = tree.create_view(named("gone", journal));
    ASSERT_TRUE(tree.destroy_view(gone).has_value());
    const ViewId unknown{42, 1};

    // A destroyed child and the null id are both ignored, so the list stays empty.
    tree.add_child(parent, gone);
    tree.add_child(parent, ViewId::null());
    EXPECT_TRUE(tree.children(parent).empty());
    tree.add_child(gone, parent);
    tree.add_child(unknown, parent);
    tree.insert_child_at(gone, parent, 0);
    tree.remove_child(unknown);
    tree.remove_view_subtree(unknown);
    tree.remove_view_subtree(gone);
    tree.mount(unknown);  // no state: nothing runs, but the id becomes the root
    EXPECT_FALSE(tree.parent(parent).has_value());
    EXPECT_EQ(tree.get_view(gone), nullptr);
    EXPECT_EQ(tree.get_bounds(gone), std::nullopt);  // its leftover bounds are not reachable
    EXPECT_FALSE(tree.needs_paint(gone));
    EXPECT_EQ(tree.get_view(unknown), nullptr);
    EXPECT_EQ(tree.get_bounds(unknown), std::nullopt);
    EXPECT_TRUE(tree.children(unknown).empty());

    // Unknown ids fail every transition with ViewNotFound and do not fail in any other way.
    EXPECT_EQ(tree.suspend_view(unknown).error(),
              StateTransitionError::simple(Kind::ViewNotFound, unknown));
    EXPECT_EQ(tree.resume_view(unknown).error().kind, Kind::ViewNotFound);
    EXPECT_EQ(tree.destroy_view(unknown).error().kind, Kind::ViewNotFound);
}

// Suspending keeps the view in its parent's list; resuming needs a prior suspend, and suspending
// twice is refused.
TEST_F(ViewTreeTest, LifecycleTransitionsAreChecked) {
    const ViewId parent = tree.create_view(named("p", journal));
    const ViewId id = tree.create_view(named("a", journal));
    tree.add_child(parent, id);

    EXPECT_EQ(debug(tree.resume_view(id).error()), "NotSuspended(ViewId(2v1))");
    ASSERT_TRUE(tree.suspend_view(id).has_value());
    EXPECT_TRUE(tree.is_suspended(id));
    EXPECT_EQ(tree.children(parent), (std::vector<ViewId>{id}));  // stays in its parent's list
    EXPECT_EQ(debug(tree.suspend_view(id).error()), "AlreadySuspended(ViewId(2v1))");

    // Clears the layout marks, so the marks checked after resume_view come from the resume itself.
    tree.compute_layout(50, 50);
    ASSERT_TRUE(tree.resume_view(id).has_value());
    const auto* attached = tree.lifecycle(id)->get<ViewLifecycleState::Attached>();
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->parent, parent);
    EXPECT_TRUE(tree.needs_layout(id));
    EXPECT_TRUE(tree.needs_layout(parent));

    // Destroyed views keep their lifecycle entry, so later calls fail with ViewDestroyed or
    // InvalidTransition rather than ViewNotFound.
    ASSERT_TRUE(tree.destroy_view(id).has_value());
    EXPECT_EQ(debug(tree.destroy_view(id).error()),
              "InvalidTransition { view_id: ViewId(2v1), from: \"Destroyed\", to: \"Destroyed "
              "(already destroyed)\" }");
    EXPECT_EQ(debug(tree.suspend_view(id).error()), "ViewDestroyed(ViewId(2v1))");
    EXPECT_EQ(debug(tree.resume_view(id).error()), "ViewDestroyed(ViewId(2v1))");
    EXPECT_TRUE(tree.lifecycle(id)->is<ViewLifecycleState::Destroyed>());
}

// Destroying a runs unmount hooks for a and then for its children in order, including the
// suspended a2. It also detaches a from root and leaves root alive.
TEST_F(ViewTreeTest, DestroyUnmountsParentsBeforeChildrenAndDetaches) {
    const ViewId root = tree.create_view(named("root", journal));
    const ViewId a = tree.create_view(named("a", journal));
    const ViewId a1 = tree.create_view(named("a1", journal));
    const ViewId a2 = tree.create_view(named("a2", journal));
    tree.add_child(root, a);
    tree.add_child(a, a1);
    tree.add_child(a, a2);
    ASSERT_TRUE(tree.suspend_view(a2).has_value());

    ASSERT_TRUE(tree.destroy_view(a).has_value());
    EXPECT_EQ(*journal, (std::vector<std::string>{"unmount a ViewId(2v1)", "unmount a1 ViewId(3v1)",
                                                  "unmount a2 ViewId(4v1)"}));
    EXPECT_TRUE(tree.children(root).empty());
    EXPECT_EQ(tree.get_view(a), nullptr);
    for (ViewId id : {a, a1, a2}) {
        EXPECT_TRUE(tree.lifecycle(id)->is<ViewLifecycleState::Destroyed>()) << debug(id);
    }
    EXPECT_NE(tree.get_view(root), nullptr);
}

// Unlike destroy_view alone, the views also leave contains, has_state and get_bounds, while their
// lifecycle still reads Destroyed.
TEST_F(ViewTreeTest, RemovingASubtreeUnmountsAndForgetsTheViews) {
    const ViewId root = tree.create_view(named("root", journal));
    const ViewId a = tree.create_view(named("a", journal));
    const ViewId a1 = tree.create_view(named("a1", journal));
    tree.add_child(root, a);
    tree.add_child(a, a1);
    // Clears marks so that the root's layout mark checked afterwards comes from the removal.
    tree.compute_layout(10, 10);

    tree.remove_view_subtree(a);
    // The unmount hooks run, parent first, as when the subtree is destroyed.
    EXPECT_EQ(*journal,
              (std::vector<std::string>{"unmount a ViewId(2v1)", "unmount a1 ViewId(3v1)"}));
    EXPECT_TRUE(tree.children(root).empty());
    EXPECT_TRUE(tree.needs_layout(root));
    for (ViewId id : {a, a1}) {
        EXPECT_FALSE(tree.contains(id));
        EXPECT_FALSE(tree.has_state(id));
        EXPECT_EQ(tree.get_bounds(id), std::nullopt);
        EXPECT_TRUE(tree.lifecycle(id)->is<ViewLifecycleState::Destroyed>());
    }
}

// With the root mounted, a child created with a rect gets those bounds, tight constraints of its
// width and height (70 by 80), and runs its mount hook right away.
TEST_F(ViewTreeTest, ChildrenCreatedWithBoundsGetTightConstraintsAndAreMounted) {
    const ViewId root = tree.create_view(named("root", journal));
    tree.mount(root);
    const ViewId child =
        tree.create_child_view_with_bounds(root, named("c", journal), Rect{5, 6, 70, 80});
    EXPECT_EQ(tree.get_bounds(child), (Rect{5, 6, 70, 80}));
    EXPECT_EQ(tree.get_constraints(child), Constraints::tight(70, 80));
    EXPECT_EQ(journal->back(), "mount c ViewId(2v1)");
    // Index 0 places the new child ahead of the existing one.
    const ViewId first = tree.create_child_view_at(root, named("d", journal), 0);
    EXPECT_EQ(tree.children(root), (std::vector<ViewId>{first, child}));
}

// The effect runs once at creation and builds a child whose mount hook reads the signal. Setting
// the signal and flushing does not rerun the effect, so the hook's read was not tracked by it.
TEST_F(ViewTreeTest, MountHooksOfCreatedChildrenDoNotSubscribeTheRunningEffect) {
    auto signal = reactive::create_signal(1);
    const ViewId root = tree.create_view(named("root", journal));
    tree.mount(root);
    int runs = 0;
    Hooks reads;
    reads.on_mount = [signal](ViewContext&) { (void)signal.get(); };
    reactive::create_effect_with_kind([&] {
        ++runs;
        if (runs == 1) tree.create_child_view(root, named("child", journal, reads));
    });
    ASSERT_EQ(runs, 1);
    signal.set(2);
    reactive::flush_sync();
    EXPECT_EQ(runs, 1);
}

// Within a hook, calls that do not reach a view state work; the view that the hook adds is mounted
// in the same mount call, so its line comes last.
TEST_F(ViewTreeTest, AHookMayUseTheTreeButReachingAStateAgainStops) {
    const ViewId other = tree.create_view(named("other", journal));
    Hooks polite;
    polite.on_mount = [other](ViewContext& ctx) {
        // Operations that do not touch view states are fine from a hook.
        ctx.tree.mark_needs_layout(other);
        (void)ctx.tree.get_bounds(other);
        ctx.tree.add_child(ctx.view_id, other);
    };
    const ViewId id = tree.create_view(named("polite", journal, polite));
    tree.mount(id);
    EXPECT_EQ(tree.children(id), (std::vector<ViewId>{other}));
    EXPECT_EQ(journal->back(), "mount other ViewId(1v1)");

    Hooks rude;
    // Updating any view from a hook, even another view, reaches a state while the mounting one is
    // borrowed, and the process stops.
    rude.on_mount = [other](ViewContext& ctx) { ctx.tree.update_view(other); };
    const ViewId bad = tree.create_view(named("rude", journal, rude));
    EXPECT_DEATH(tree.mount(bad), "already mutably borrowed");
}

}  // namespace
}  // namespace zelkor::canvas
