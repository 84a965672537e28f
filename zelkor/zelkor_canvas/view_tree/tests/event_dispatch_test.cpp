/*
 * Drives a view tree with made-up pointer, key and command input and checks which views get which
 * events, in what order, by reading the log each test view writes. The cases cover hover, press,
 * click and capture, hit-testing through transforms and skipped views, key and wheel bubbling,
 * overlay layers and their dismissal, what a removed popup leaves behind, and the command queue.
 * Most cases use the fixture's `tree`, `driver` and helpers; some build a fresh `ViewTree` with
 * its own `FrameDriver` so that they start from an empty state. `take_log` returns the entries and
 * empties the log, so each check sees only what happened since the previous call.
 */
#include <gtest/gtest.h>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/tests/event_views.h"

namespace zelkor::canvas {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

// The cases reach `tree`, `driver` and the input and building helpers (`root`, `child`, `overlay`,
// `move`, `press`, `release`, `click_at`, `key`, `take_log`) through `MotionFixture`.
class EventDispatchTest : public ::testing::Test, public MotionFixture {};

TEST_F(EventDispatchTest, HoverPressClickAndCaptureSequences) {
    const ViewId r = root(make("root"));
    const ViewId a = child(r, make("a", mouse_events()), {10, 10, 50, 50});
    child(r, make("b", mouse_events()), {100, 10, 50, 50});

    // Entering a view logs its MouseEnter and then the MouseMove, in one step.
    move(20, 20);
    EXPECT_EQ(tree.hovered(), a);
    move(30, 30);
    // Going from a to b logs a's MouseLeave before b's MouseEnter.
    move(120, 20);
    EXPECT_EQ(take_log(), (Strings{"a MouseEnter", "a MouseMove", "a MouseMove", "a MouseLeave",
                                   "b MouseEnter", "b MouseMove"}));
    // Over empty space (the root takes no mouse events) the hovered view is left.
    move(300, 200);
    EXPECT_EQ(take_log(), Strings{"b MouseLeave"});
    EXPECT_EQ(tree.hovered(), std::nullopt);

    // Press and release on one view: down, up, click.
    click_at(20, 20);
    EXPECT_EQ(take_log(),
              (Strings{"a MouseEnter", "a MouseMove", "a MouseDown", "a MouseUp", "a Click"}));
    EXPECT_EQ(tree.pressed(), std::nullopt);

    // Drag off and release over another view: the release goes there, with no click.
    press();
    move(120, 20);
    // The press and the release land on different views, so no Click is logged.
    release();
    EXPECT_EQ(take_log(),
              (Strings{"a MouseDown", "a MouseLeave", "b MouseEnter", "b MouseMove", "b MouseUp"}));

    // The right button gives no click.
    press(MouseButton::right());
    release(MouseButton::right());
    EXPECT_EQ(take_log(), (Strings{"b MouseDown", "b MouseUp"}));

    // With the mouse captured, moves and the release go to the capturing view only.
    move(20, 20);
    // Drops the leave and enter entries from moving back to a.
    take_log();
    press();
    // Capture starts while a is pressed, so the Click still comes because a got both the press and
    // the release.
    tree.capture_mouse(a);
    move(120, 20);
    release();
    EXPECT_EQ(take_log(), (Strings{"a MouseDown", "a MouseMove", "a MouseUp", "a Click"}));
    EXPECT_EQ(tree.hovered(), a);  // hover is not updated while captured
    tree.release_mouse();
}

// Input hit-tests the last layout; only the frame's layout step brings it up to date.
TEST_F(EventDispatchTest, MouseInputAloneNeverLaysTheTreeOut) {
    const ViewId r = root(make("root", mouse_events()));
    const ViewId a = child(r, make("a", mouse_events()), {10, 10, 50, 50});
    // Lays the tree out once, so that there is a layout for hit-testing, and then marks a dirty.
    tree.compute_layout(400, 300);
    tree.mark_needs_layout(a);
    move(20, 20);
    press();
    release();
    move(30, 30);
    EXPECT_EQ(take_log(), (Strings{"a MouseEnter", "a MouseMove", "a MouseDown", "a MouseUp",
                                   "a Click", "a MouseMove"}));
    // None of the input above laid the tree out again, so a's mark survives.
    EXPECT_TRUE(tree.needs_layout(a));
    EXPECT_TRUE(tree.any_needs_layout());

    driver.layout();
    EXPECT_FALSE(tree.any_needs_layout());
}

// A hover change's handlers may remove the view the pointer is entering (an item whose leave
// closes the submenu it moves into, a view that closes itself when entered): the tree then
// names it as hovered no longer.
TEST_F(EventDispatchTest, APointerMoveOntoAViewItsHandlersRemoveHoversNothing) {
    // The case runs twice, once with b removed by a's MouseLeave and once with b removed by its
    // own MouseEnter.
    for (const char* removed_by : {"MouseLeave", "MouseEnter"}) {
        SCOPED_TRACE(removed_by);
        // In the second round this removes the tree that the first round built.
        if (tree.root()) tree.remove_view_subtree(*tree.root());
        const ViewId r = root(make("root"));
        // Shared so that the handler, made before b exists, sees b's id once it is stored after b
        // is created.
        auto gone = std::make_shared<ViewId>();
        const auto remove_on = [gone, kind = std::string(removed_by)](const ViewEvent& e,
                                                                      ViewContext& ctx) {
            if (event_name(e) == kind && ctx.tree.contains(*gone)) {
                ctx.tree.remove_view_subtree(*gone);
            }
        };
        auto a_view = make("a", mouse_events());
        auto b_view = make("b", mouse_events());
        (std::string(removed_by) == "MouseLeave" ? a_view : b_view)->behaviour.on_event = remove_on;
        child(r, std::move(a_view), {0, 0, 10, 10});
        *gone = child(r, std::move(b_view), {20, 0, 10, 10});
        const ViewId c = child(r, make("c", mouse_events()), {40, 0, 10, 10});
        move(5, 5);
        // This single move runs the hover change in which b is removed.
        move(25, 5);
        ASSERT_FALSE(tree.contains(*gone));
        EXPECT_EQ(tree.hovered(), std::nullopt);
        take_log();
        // c is entered with no MouseLeave logged for the removed b.
        move(45, 5);
        EXPECT_EQ(tree.hovered(), c);
        EXPECT_EQ(take_log(), (Strings{"c MouseEnter", "c MouseMove"}));
    }
}

TEST_F(EventDispatchTest, MouseEventsCarryLocalCoordinatesThroughTransforms) {
    auto parent_view = make("p", mouse_events());
    // The parent's transform doubles its children's sizes and shifts them 5 to the right.
    parent_view->scale = 2.0f;
    parent_view->translate = {5, 0};
    const ViewId r = root(make("root"));
    const ViewId p = child(r, std::move(parent_view), {10, 10, 200, 200});
    const ViewId c = child(p, make("c", mouse_events()), {10, 10, 20, 20});
    // A window point inside the child: origin (10 + 5 + 10 * 2, 10 + 10 * 2) = (35, 30).
    EXPECT_EQ(tree.hit_test(36, 32), c);
    const auto info = tree.get_absolute_view_info(c);
    ASSERT_TRUE(info.has_value());
    EXPECT_FLOAT_EQ(info->x, 35.0f);
    EXPECT_FLOAT_EQ(info->y, 30.0f);
    // The child's width of 20, scaled by 2, is 40.
    EXPECT_FLOAT_EQ(info->width, 40.0f);
    EXPECT_FLOAT_EQ(info->scale, 2.0f);
}

TEST_F(EventDispatchTest, HitTestingSkipsSuspendedTransparentAndMouselessViews) {
    const ViewId r = root(make("root", mouse_events()));
    const ViewId box = child(r, make("box", mouse_events()), {0, 0, 100, 100});
    const ViewId inner = child(box, make("inner", mouse_events()), {10, 10, 20, 20});
    const ViewId plain = child(r, make("plain"), {200, 0, 50, 50});
    EXPECT_EQ(tree.hit_test(15, 15), inner);
    // `plain` takes no mouse events, so the point lands on the root, which does.
    EXPECT_EQ(tree.hit_test(210, 10), r);  // falls through a view without mouse events
    ASSERT_TRUE(tree.suspend_view(box).has_value());
    // Suspending box also hides inner, which lies inside it.
    EXPECT_EQ(tree.hit_test(15, 15), r);
    ASSERT_TRUE(tree.resume_view(box).has_value());
    tree.set_mouse_transparent(box, true);
    // A mouse-transparent box lets the point through to the root, past its child inner as well.
    EXPECT_EQ(tree.hit_test(15, 15), r);
    (void)plain;
}

TEST_F(EventDispatchTest, KeysGoToTheFocusAndBubble) {
    const ViewId r = root(make("root", focus_events()));
    auto consumer = make("c", focus_events());
    // c consumes KeyDown, so a key bubbling up from leaf stops at c and never reaches the root.
    consumer->behaviour.consumes = {"KeyDown"};
    const ViewId c = child(r, std::move(consumer), {0, 0, 50, 50});
    const ViewId leaf = child(c, make("leaf", focus_events()), {0, 0, 10, 10});

    key(KeyCode::KeyA);  // nothing focused: the root
    EXPECT_EQ(take_log(), Strings{"root KeyDown"});
    tree.set_focus(leaf);
    take_log();
    key(KeyCode::KeyA);
    // The key starts at the focused leaf and bubbles to c, which ends it.
    EXPECT_EQ(take_log(), (Strings{"leaf KeyDown", "c KeyDown"}));
}

// The pointer calls give one view the event and answer with that view's answer; the wheel
// bubbles from the view under the pointer until a view handles it.
TEST_F(EventDispatchTest, PointerInputAnswersForOneViewAndTheWheelBubbles) {
    // The sets hold event names; as the cases show, "*" takes every event.
    struct Case {
        const char* name;
        std::set<std::string> child_takes;
        std::set<std::string> parent_takes;
        EventResult pointer;  // the answer to the move, the press and the release
        Strings wheel;
    };
    // In "the parent handles" the pointer calls still answer NotHandled, because only the child's
    // answer counts for them.
    const Case cases[] = {
        {"nobody handles",
         {},
         {},
         EventResult::NotHandled,
         {"c MouseWheel", "p MouseWheel", "root MouseWheel"}},
        {"the parent handles",
         {},
         {"*"},
         EventResult::NotHandled,
         {"c MouseWheel", "p MouseWheel"}},
        {"the child handles the buttons",
         {"MouseMove", "MouseDown", "MouseUp"},
         {"*"},
         EventResult::Handled,
         {"c MouseWheel", "p MouseWheel"}},
        {"the child handles all", {"*"}, {}, EventResult::Handled, {"c MouseWheel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case, so that one case's consumed sets never reach the next.
        ViewTree fresh;
        FrameDriver fresh_driver(fresh);
        const ViewId r = fresh.create_view(make("root", mouse_events()));
        fresh.set_root(r);
        fresh.set_view_bounds(r, {0, 0, 400, 300});
        fresh.mount(r);
        auto parent_view = make("p", mouse_events());
        parent_view->behaviour.consumes = c.parent_takes;
        const ViewId p =
            fresh.create_child_view_with_bounds(r, std::move(parent_view), {0, 0, 200, 200});
        auto child_view = make("c", mouse_events());
        child_view->behaviour.consumes = c.child_takes;
        fresh.create_child_view_with_bounds(p, std::move(child_view), {50, 50, 50, 50});
        // Drops whatever building the tree logged.
        take_log();

        EXPECT_EQ(fresh.handle_mouse_move(60, 60), c.pointer);
        EXPECT_EQ(
            fresh.handle_mouse_input(true, MouseButton::left(), 60, 60, false, false, false, false),
            c.pointer);
        EXPECT_EQ(fresh.handle_mouse_input(false, MouseButton::left(), 60, 60, false, false, false,
                                           false),
                  c.pointer);
        EXPECT_EQ(take_log(),
                  (Strings{"c MouseEnter", "c MouseMove", "c MouseDown", "c MouseUp", "c Click"}));

        // The wheel starts at c, under the last pointer position (60, 60), and goes up only until
        // a view consumes it.
        fresh.dispatch_event(view_event::MouseWheel{0, -3});
        EXPECT_EQ(take_log(), c.wheel);
    }
    // Over nothing that takes the mouse, and with nothing under a release, nobody answers.
    ViewTree empty;
    // A tree with no views answers NotHandled to both the move and the release.
    EXPECT_EQ(empty.handle_mouse_move(10, 10), EventResult::NotHandled);
    EXPECT_EQ(
        empty.handle_mouse_input(false, MouseButton::left(), 10, 10, false, false, false, false),
        EventResult::NotHandled);
}

TEST_F(EventDispatchTest, OverlaysStackByLayerAndHitTheTopmost) {
    const ViewId r = root(make("root", mouse_events()));
    const ViewId first = overlay(make("first", mouse_events()), {0, 0, 100, 100});
    const ViewId top =
        overlay(make("top", mouse_events()), {0, 0, 100, 100}, Layer::InputIndicator);
    const ViewId second = overlay(make("second", mouse_events()), {0, 0, 100, 100});
    using Entry = std::pair<ViewId, Layer>;
    // Floating views are listed by layer, so the InputIndicator overlay comes last even though it
    // was made second; within a layer they keep creation order.
    EXPECT_EQ(tree.get_floating_views(), (std::vector<Entry>{{first, Layer::Overlay},
                                                             {second, Layer::Overlay},
                                                             {top, Layer::InputIndicator}}));
    // The point lies inside all three overlays; `top` is hit because its layer is listed last.
    EXPECT_EQ(tree.hit_test(50, 50), top);
    // Escape order is newest first across layers: second, then top, then first.
    EXPECT_EQ(tree.get_escape_dismissable_overlays(), (std::vector<ViewId>{second, top, first}));
    // A view that already floats is refused, and its layer stays Overlay, as the next check shows.
    EXPECT_EQ(tree.set_floating(second, Layer::InputIndicator, std::nullopt, 0).error().kind,
              StateTransitionError::Kind::AlreadyFloating);
    EXPECT_EQ(tree.get_floating_views()[1].second, Layer::Overlay);
    (void)r;
}

TEST_F(EventDispatchTest, APressOutsideDismissesOverlaysButNotAtTheirAnchor) {
    const ViewId r = root(make("root"));
    const ViewId button = child(r, make("button", mouse_events()), {10, 10, 40, 20});
    const ViewId focus = child(r, make("field", focus_events()), {200, 200, 40, 20});
    // The menu closes only on a press outside it, and a press on `button`, its anchor, does not
    // count as outside.
    const ViewId menu = overlay(make("menu", mouse_events()), {10, 40, 100, 100}, Layer::Overlay,
                                button, DISMISS_CLICK_OUTSIDE);
    // DISMISS_NONE keeps the sticky overlay open through any press.
    const ViewId sticky = overlay(make("sticky", mouse_events()), {300, 0, 50, 50}, Layer::Overlay,
                                  std::nullopt, DISMISS_NONE);
    int outside_calls = 0;
    // Counts each run of the click-outside callback.
    register_click_outside_dismiss_callback(
        std::make_shared<std::function<void()>>([&] { ++outside_calls; }));
    tree.set_focus(focus);

    // A press on the anchor leaves the menu open and does not run the callback.
    click_at(20, 20);  // on the anchor
    EXPECT_TRUE(tree.contains(menu));
    EXPECT_EQ(outside_calls, 0);

    // Asks, with no view under the press, which overlays would close; the menu's unmount is still
    // logged only after the press below.
    auto [dismissed, inside] = tree.dismiss_floating_on_click_outside(std::nullopt);
    EXPECT_EQ(dismissed, std::vector<ViewId>{menu});
    EXPECT_FALSE(inside);

    take_log();
    move(150, 5);  // empty space
    // Empty space under the press, so the menu closes, the sticky overlay stays and the callback
    // runs once.
    press();
    EXPECT_FALSE(tree.contains(menu));
    EXPECT_TRUE(tree.contains(sticky));
    EXPECT_EQ(outside_calls, 1);
    // Closing the menu leaves the focus on the field.
    EXPECT_EQ(tree.focused(), focus);
    // No MouseDown is logged because nothing under the press takes mouse events.
    EXPECT_EQ(take_log(), (Strings{"button MouseLeave", "menu unmount"}));
}

TEST_F(EventDispatchTest, EscapeClosesOnlyTheNewestDismissableOverlay) {
    root(make("root", focus_events()));
    const ViewId older = overlay(make("older", mouse_events()), {0, 0, 10, 10});
    // `older` keeps the default dismissal; `newer` closes on Escape only.
    const ViewId newer = overlay(make("newer", mouse_events()), {0, 0, 10, 10}, Layer::Overlay,
                                 std::nullopt, DISMISS_ESCAPE);
    // The root takes focus events, so Escape reaches the tree with nothing focused.
    key(KeyCode::Escape);
    EXPECT_FALSE(tree.contains(newer));
    EXPECT_TRUE(tree.contains(older));
    EXPECT_TRUE(tree.lifecycle(newer)->is<ViewLifecycleState::Destroyed>());
    EXPECT_EQ(tree.get_escape_dismissable_overlays(), std::vector<ViewId>{older});
    // A destroyed overlay, an unknown id and an unknown anchor each give their own error kind.
    EXPECT_EQ(tree.set_floating(newer, Layer::Overlay, std::nullopt, 0).error().kind,
              StateTransitionError::Kind::ViewDestroyed);
    EXPECT_EQ(tree.set_floating(ViewId{90, 1}, Layer::Overlay, std::nullopt, 0).error().kind,
              StateTransitionError::Kind::ViewNotFound);
    const ViewId loose = tree.create_view(make("loose"));
    EXPECT_EQ(
        tree.set_floating(loose, Layer::Overlay, ViewId{91, 1}, 0).error(),
        StateTransitionError::simple(StateTransitionError::Kind::AnchorNotFound, ViewId{91, 1}));
}

// A closed popup must leave nothing behind that keeps receiving input, whichever way it went.
TEST_F(EventDispatchTest, ARemovedOverlayLeavesNoSlotPointingAtIt) {
    // The popup goes once through `remove_view_subtree` and once through `destroy_view`; the
    // checks after it are the same for both.
    for (bool in_flush : {false, true}) {
        SCOPED_TRACE(in_flush ? "removed subtree" : "destroyed");
        ViewTree fresh;
        FrameDriver driver(fresh);
        auto root_view = make("root", mouse_events());
        // The root's frame is the one the focus must come back to.
        root_view->frame = FocusFrameConfig{};  // the frame below the popup's
        const ViewId r = fresh.create_view(std::move(root_view));
        fresh.set_root(r);
        fresh.set_view_bounds(r, {0, 0, 400, 300});
        fresh.mount(r);
        const ViewId below =
            fresh.create_child_view_with_bounds(r, make("below", focus_events()), {0, 0, 100, 100});
        auto popup_view = make("popup", mouse_events());
        popup_view->frame = FocusFrameConfig{};
        const ViewId popup = fresh.create_overlay_view(std::move(popup_view));
        fresh.set_view_bounds(popup, {0, 0, 100, 100});
        auto item_view = make("item", focus_events());
        item_view->behaviour.commands = {command_ids::EDIT_COPY};
        // An enabled provider makes EDIT_COPY's enabled signal true while `item` is the focus.
        item_view->behaviour.enabled = reactive::MaybeReadSignal<bool>(true);
        const ViewId item =
            fresh.create_child_view_with_bounds(popup, std::move(item_view), {0, 0, 50, 50});
        fresh.set_focus(below);
        // Focusing inside the popup opens the popup's frame above the root's, giving two frames.
        fresh.set_focus(item);  // opens the popup's focus frame
        ASSERT_EQ(fresh.focus_stack().frames.size(), 2u);
        fresh.handle_mouse_move(10, 10);
        fresh.handle_mouse_input(true, MouseButton::left(), 10, 10, false, false, false, false);
        // `item` is now hovered, pressed and capturing the mouse, so every slot points into the
        // popup.
        fresh.capture_mouse(item);
        ASSERT_EQ(fresh.hovered(), item);
        ASSERT_EQ(fresh.pressed(), item);
        ASSERT_TRUE(command_enabled_signal(command_ids::EDIT_COPY)->get_untracked());
        take_log();

        if (in_flush) {
            fresh.remove_view_subtree(popup);
        } else {
            ASSERT_TRUE(fresh.destroy_view(popup).has_value());
        }
        // The popup unmounts before its child, and then the focus goes back to `below`.
        EXPECT_EQ(take_log(), (Strings{"popup unmount", "item unmount", "below Focus"}));
        EXPECT_TRUE(fresh.lifecycle(popup)->is<ViewLifecycleState::Destroyed>());
        EXPECT_TRUE(fresh.get_floating_views().empty());
        EXPECT_TRUE(fresh.get_escape_dismissable_overlays().empty());
        EXPECT_EQ(fresh.hovered(), std::nullopt);
        EXPECT_EQ(fresh.pressed(), std::nullopt);
        EXPECT_EQ(fresh.mouse_capture(), std::nullopt);
        EXPECT_EQ(fresh.command_target(), std::nullopt);
        ASSERT_EQ(fresh.focus_stack().frames.size(), 1u);
        EXPECT_EQ(fresh.focus_stack().frames[0].anchor, r);
        // The focus went back to the view focused before the popup's frame.
        EXPECT_EQ(fresh.focused(), below);
        // With its provider gone, EDIT_COPY is no longer enabled.
        EXPECT_FALSE(command_enabled_signal(command_ids::EDIT_COPY)->get_untracked());

        // Later input reaches the tree below.
        fresh.handle_mouse_move(20, 20);
        fresh.handle_mouse_input(true, MouseButton::left(), 20, 20, false, false, false, false);
        fresh.handle_mouse_input(false, MouseButton::left(), 20, 20, false, false, false, false);
        EXPECT_EQ(take_log(), (Strings{"below MouseEnter", "below MouseMove", "below MouseDown",
                                       "below MouseUp", "below Click"}));
        fresh.dispatch_event(view_event::KeyDown{});
        EXPECT_EQ(take_log(), Strings{"below KeyDown"});
    }
}

// The handler destroys its own view on MouseDown, so the release that follows must find no pressed
// view.
TEST_F(EventDispatchTest, AHandlerMayDestroyItsOwnView) {
    const ViewId r = root(make("root", mouse_events()));
    auto self = make("self", mouse_events());
    self->behaviour.on_event = [](const ViewEvent& event, ViewContext& ctx) {
        if (std::holds_alternative<view_event::MouseDown>(event)) {
            (void)ctx.tree.destroy_view(ctx.view_id);
        }
    };
    const ViewId s = child(r, std::move(self), {0, 0, 50, 50});
    move(10, 10);
    press();
    release();
    EXPECT_FALSE(tree.contains(s));
    EXPECT_EQ(tree.pressed(), std::nullopt);
    EXPECT_EQ(tree.hovered(), std::nullopt);
}

TEST_F(EventDispatchTest, CommandsGoToTheFocusedProviderThenTheCommandTarget) {
    const ViewId r = root(make("root"));
    auto editor = make("editor", focus_events());
    editor->behaviour.commands = {command_ids::EDIT_COPY};
    editor->behaviour.consumes = {"Command(edit.copy)"};
    const ViewId e = child(r, std::move(editor), {0, 0, 50, 50});
    tree.set_focus(e);
    take_log();
    // The editor consumes copy, so the tree answers Handled; paste still reaches the editor and is
    // logged, but nobody consumes it.
    EXPECT_EQ(tree.dispatch_command(command_ids::EDIT_COPY), EventResult::Handled);
    EXPECT_EQ(tree.dispatch_command(command_ids::EDIT_PASTE), EventResult::NotHandled);
    EXPECT_EQ(take_log(), (Strings{"editor Command(edit.copy)", "editor Command(edit.paste)"}));

    // Through the frame: a Cmd chord bound to a command reaches the view and ends there; a
    // chord that no view handles goes on to the tree as a plain key.
    EXPECT_EQ(key(KeyCode::KeyC, false, true), EventResult::Handled);
    EXPECT_EQ(take_log(), Strings{"editor Command(edit.copy)"});
    // Cmd+V goes first as paste, which the editor does not consume, and then as a plain KeyDown.
    EXPECT_EQ(key(KeyCode::KeyV, false, true), EventResult::NotHandled);
    EXPECT_EQ(take_log(), (Strings{"editor Command(edit.paste)", "editor KeyDown"}));
}

TEST_F(EventDispatchTest, QueuedCommandsWaitForTheDrain) {
    const ViewId r = root(make("root"));
    auto editor = make("editor", focus_events());
    // The editor consumes everything; on paste its handler queues FILE_SAVE.
    editor->behaviour.consumes = {"*"};
    editor->behaviour.on_event = [](const ViewEvent& event, ViewContext&) {
        if (const auto* c = std::get_if<view_event::Command>(&event);
            c && c->id == command_ids::EDIT_PASTE) {
            dispatch_command(command_ids::FILE_SAVE);
        }
    };
    const ViewId e = child(r, std::move(editor), {0, 0, 50, 50});
    tree.set_focus(e);
    take_log();
    // Both calls only queue: the log stays empty and the system is not stable until a drain.
    ASSERT_TRUE(execute_focused_command(command_ids::EDIT_COPY).handled());
    ASSERT_TRUE(dispatch_command(command_ids::EDIT_PASTE));
    EXPECT_TRUE(take_log().empty());
    EXPECT_FALSE(is_system_stable());
    // The first drain runs copy and paste in order; the save queued while paste ran waits for the
    // next drain.
    driver.drain();
    EXPECT_EQ(take_log(), (Strings{"editor Command(edit.copy)", "editor Command(edit.paste)"}));
    driver.drain();
    EXPECT_EQ(take_log(), Strings{"editor Command(file.save)"});
}

}  // namespace
}  // namespace zelkor::canvas
