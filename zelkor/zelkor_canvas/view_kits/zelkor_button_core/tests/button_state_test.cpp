/*
 * Drives single buttons through pointer, keyboard, focus and signal changes, and checks how clicks
 * are emitted and which visual state each step shows. The ButtonEvents fixture wires one button to
 * a click-list output, an on_click counter and a click signal, plus active and hover signals, so
 * one click can be checked on all three paths at once. Tests act through the inherited ButtonTree
 * helpers and call step() after each change to append the button's current look to trail. The
 * whole trail is compared at the end, and deliver() hands an event to the button by id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/tests/button_fixture.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::canvas {
namespace {

using button_testing::ButtonTree;
using Trail = std::vector<ButtonVisualState>;
using enum ButtonVisualState;

// One button that counts its clicks through all three outputs and records its look after
// every step of a test.
class ButtonEvents : public ButtonTree {
protected:
    // The builder is taken by value and moved from. The signals are assigned on the built view
    // after build(), and the shown button's id is kept for step(), deliver() and the checks.
    ViewId show_one(MomentaryButtonBuilder builder = MomentaryButtonBuilder("Play")) {
        ButtonView view =
            std::move(builder).output(clicks).on_click([this] { ++callbacks; }).build();
        view.click_signal = click_signal;
        view.active_signal = active;
        view.hover_signal = hover;
        id = show({std::move(view)})[0];
        return id;
    }
    void step() { trail.push_back(state(id).visual_state()); }
    // Counts entries in the output list, read without tracking so no dependency is recorded.
    std::size_t click_count() const { return clicks.get_untracked().size(); }
    // Delivers one event straight to the button.
    EventResult deliver(const ViewEvent& event) { return tree.dispatch_event_to_view(id, event); }

    reactive::RwSignal<ClickList> clicks = reactive::create_signal(ClickList{});
    reactive::RwSignal<Unit> click_signal = reactive::create_signal(Unit{});
    reactive::RwSignal<bool> active = reactive::create_signal(false);
    reactive::RwSignal<bool> hover = reactive::create_signal(false);
    int callbacks = 0;
    ViewId id;
    Trail trail;
};

TEST_F(ButtonEvents, PressAndReleaseClickOnceOnEveryOutput) {
    show_one();
    move_into(id);
    step();
    press();
    step();
    release();
    step();
    move_to(1, 199);
    step();
    // One press and release gives one list entry, one callback and one bump of the click signal's
    // version, which starts at 0.
    EXPECT_EQ(click_count(), 1u);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(click_signal.version(), 1u);
    // The press gave the button the focus, so leaving shows the focused look.
    EXPECT_EQ(trail, (Trail{Hover, Pressed, Hover, Focused}));
    EXPECT_EQ(tree.focused(), id);
}

TEST_F(ButtonEvents, LeavingCancelsAndComingBackDoesNotRestoreThePress) {
    show_one();
    move_into(id);
    press();
    step();
    // Moving out while pressed ends the press; the look falls to Focused because the press gave
    // the button focus.
    move_to(1, 199);
    step();
    // Coming back shows Hover, not Pressed, and the release that follows clicks nothing.
    move_into(id);
    step();
    release();
    step();
    EXPECT_EQ(click_count(), 0u);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(trail, (Trail{Pressed, Focused, Hover, Hover}));
    // With no press in flight, a further mouse-up is not handled.
    EXPECT_EQ(deliver(view_event::MouseUp{{MouseButton::left()}}), EventResult::NotHandled);
}

TEST_F(ButtonEvents, OnlyTheLeftButtonPresses) {
    show_one();
    move_into(id);
    // Right, middle and back buttons are refused on both down and up, and none of them sets the
    // pressed flag.
    for (MouseButton b : {MouseButton::right(), MouseButton::middle(), MouseButton::back()}) {
        EXPECT_EQ(deliver(view_event::MouseDown{{b}}), EventResult::NotHandled);
        EXPECT_EQ(deliver(view_event::MouseUp{{b}}), EventResult::NotHandled);
        EXPECT_FALSE(state(id).pressed());
    }
    EXPECT_EQ(click_count(), 0u);
}

TEST_F(ButtonEvents, ActivationKeysClickOnceOnKeyUpWhateverTheRepeatsAndModifiers) {
    show_one();
    ASSERT_TRUE(tree.set_focus(id));
    step();
    // Key-down only marks the button pressed; the click waits for the key-up.
    EXPECT_EQ(deliver(view_event::KeyDown{{KeyCode::Enter}}), EventResult::Handled);
    step();
    EXPECT_EQ(deliver(view_event::KeyDown{{KeyCode::Enter}}), EventResult::Handled);  // auto-repeat
    EXPECT_EQ(deliver(view_event::KeyDown{{KeyCode::Space, true}}), EventResult::Handled);
    EXPECT_EQ(click_count(), 0u);
    EXPECT_EQ(deliver(view_event::KeyUp{{KeyCode::Space}}),
              EventResult::Handled);  // the keys share one flag
    step();
    // Enter, a repeat and a Space down still add a single click, because the first key-up clears
    // the one shared flag.
    EXPECT_EQ(click_count(), 1u);
    EXPECT_EQ(trail, (Trail{Focused, Pressed, Focused}));

    // A key-up whose key-down went elsewhere is taken but clicks nothing; other keys pass on.
    EXPECT_EQ(deliver(view_event::KeyUp{{KeyCode::Enter}}), EventResult::Handled);
    // NumpadEnter is not treated as an activation key and goes unhandled like any letter key.
    EXPECT_EQ(deliver(view_event::KeyDown{{KeyCode::NumpadEnter}}), EventResult::NotHandled);
    EXPECT_EQ(deliver(view_event::KeyDown{{KeyCode::KeyA}}), EventResult::NotHandled);
    // Through the tree, with Shift held: the focused button clicks.
    key_down(KeyCode::Space);
    key_up(KeyCode::Space);
    // Two clicks in all: the Space up above and this one through the tree, each also running the
    // callback.
    EXPECT_EQ(click_count(), 2u);
    EXPECT_EQ(callbacks, 2);
}

TEST_F(ButtonEvents, BlurBetweenKeyDownAndKeyUpCancels) {
    show_one();
    ASSERT_TRUE(tree.set_focus(id));
    key_down(KeyCode::Enter);
    step();
    // Removing focus drops the key press, and the look turns Idle at once.
    tree.set_focus(std::nullopt);
    step();
    key_up(KeyCode::Enter);  // reaches nobody now
    // The key-up sent straight to the button is taken but clicks nothing, since the blur cleared
    // the press.
    EXPECT_EQ(deliver(view_event::KeyUp{{KeyCode::Enter}}), EventResult::Handled);
    EXPECT_EQ(click_count(), 0u);
    EXPECT_EQ(trail, (Trail{Pressed, Idle}));
}

TEST_F(ButtonEvents, HoverFocusAndPressLooksInTheirOrder) {
    show_one();
    ASSERT_TRUE(tree.set_focus(id));
    move_into(id);
    press();
    step();
    release();
    step();
    move_to(1, 199);
    step();
    tree.set_focus(std::nullopt);
    step();
    // Pressed outranks both hover and focus, hover outranks focus, and the look falls to Idle only
    // with none of them.
    EXPECT_EQ(trail, (Trail{Pressed, Hover, Focused, Idle}));
}

TEST_F(ButtonEvents, ActiveSignalShowsPressedUnlessDisabled) {
    auto enabled = reactive::create_signal(true);
    show_one(MomentaryButtonBuilder("Play").enabled(enabled));
    active.set(true);
    // Each signal change is followed by frame() before the look is read.
    frame();
    step();
    enabled.set(false);
    frame();
    step();
    active.set(false);
    enabled.set(true);
    frame();
    step();
    // The active signal forces Pressed, Disabled wins over it, and once both are reset the look is
    // Idle.
    EXPECT_EQ(trail, (Trail{Pressed, Disabled, Idle}));
}

TEST_F(ButtonEvents, ADisabledButtonTakesNoInputButKeepsItsFlags) {
    auto enabled = reactive::create_signal(false);
    show_one(MomentaryButtonBuilder("Play").enabled(enabled));
    EXPECT_EQ(state(id).visual_state(), Disabled);
    for (const ViewEvent& e : std::vector<ViewEvent>{
             view_event::MouseEnter{}, view_event::MouseDown{{MouseButton::left()}},
             view_event::MouseUp{{MouseButton::left()}}, view_event::KeyDown{{KeyCode::Enter}},
             view_event::KeyUp{{KeyCode::Enter}}}) {
        // Every pointer and key event that could press or hover is refused while disabled.
        EXPECT_EQ(deliver(e), EventResult::NotHandled) << debug(e);
    }
    // Focus, leave and blur are still taken, so the flags keep track of the tree, yet the look
    // stays Disabled throughout.
    EXPECT_EQ(deliver(view_event::Focus{}), EventResult::Handled);
    EXPECT_TRUE(state(id).focused());
    EXPECT_EQ(deliver(view_event::MouseLeave{}), EventResult::Handled);
    EXPECT_EQ(deliver(view_event::Blur{}), EventResult::Handled);
    EXPECT_FALSE(state(id).focused());
    EXPECT_EQ(state(id).visual_state(), Disabled);
    EXPECT_EQ(click_count(), 0u);

    // Disabling clears no flag: a press made while enabled still clicks after re-enabling.
    enabled.set(true);
    frame();
    move_into(id);
    press();
    enabled.set(false);
    frame();
    EXPECT_EQ(state(id).visual_state(), Disabled);
    enabled.set(true);
    frame();
    release();
    // The release after re-enabling clicks, because the pressed flag set while enabled survived
    // the disabled interval.
    EXPECT_EQ(click_count(), 1u);
}

TEST_F(ButtonEvents, HoverSignalIsWrittenOncePerRealChange) {
    show_one();
    ButtonState& s = state(id);
    // Writing the value hover already holds leaves the version at 0; two writes of true raise it
    // only once.
    s.set_hover(false);
    EXPECT_EQ(hover.version(), 0u);
    s.set_hover(true);
    s.set_hover(true);
    EXPECT_EQ(hover.version(), 1u);
    EXPECT_TRUE(hover.get_untracked());
}

TEST_F(ButtonEvents, AClickSignalReaderIsUpdatedBeforeTheEventReturns) {
    show_one();
    int seen = 0;
    // The effect runs once on creation and reads the click signal, so it depends on it. The
    // release must rerun it before release() returns, which brings seen to 2.
    reactive::create_effect_with_kind([&] {
        (void)click_signal.get();
        ++seen;
    });
    ASSERT_EQ(seen, 1);
    move_into(id);
    press();
    release();
    EXPECT_EQ(seen, 2);
}

TEST_F(ButtonTree, InertAndMemoOutputsWarnAndStillCallBack) {
    int calls = 0;
    auto source = reactive::create_signal(ClickList{});
    // The first output is a plain value and the second a memo; the test expects neither to take
    // the click.
    const std::vector<ViewId> ids = show(
        {MomentaryButtonBuilder("Inert").output(ClickList{}).on_click([&] { ++calls; }).build(),
         MomentaryButtonBuilder("Memo")
             .output(reactive::create_memo([source] { return source.get(); }))
             .on_click([&] { ++calls; })
             .build()});
    // The capture starts after show(), so only warnings raised by the clicks are checked.
    log::Capture capture;
    for (ViewId id : ids) {
        move_into(id);
        press();
        release();
    }
    // Both callbacks run, once each, even though neither output can record the click.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(capture.contains(log::Level::Warn, "[Button] Cannot emit to inert signal"));
    EXPECT_TRUE(capture.contains(log::Level::Warn, "[Button] Cannot emit to memo signal"));
}

// Without focus the keyboard cannot reach a button; without focus notifications a press gives
// it the focus and its keys, but not the focused look.
TEST_F(ButtonTree, FocusableAndNotifyOnFocusFlags) {
    auto clicks = reactive::create_signal(ClickList{});
    ButtonView silent = MomentaryButtonBuilder("Field").output(clicks).build();
    silent.notify_on_focus = false;
    const std::vector<ViewId> ids =
        show({MomentaryButtonBuilder("Plain").focusable(false).output(clicks).build(),
              std::move(silent)});
    const ViewId plain = ids[0], field = ids[1];

    move_into(plain);
    press();
    release();
    // The non-focusable button still clicks by mouse, but it takes no focus and cannot be given
    // it.
    EXPECT_EQ(clicks.get_untracked().size(), 1u);
    EXPECT_EQ(tree.focused(), std::nullopt);
    EXPECT_FALSE(tree.set_focus(plain));
    // Only the second button is in the focus order.
    EXPECT_EQ(tree.collect_focusable_views(), std::vector<ViewId>{field});
    EXPECT_EQ(tree.dispatch_event_to_view(plain, view_event::KeyDown{{KeyCode::Enter}}),
              EventResult::NotHandled);

    move_into(field);
    press();
    EXPECT_EQ(tree.focused(), field);
    release();
    move_to(1, 199);
    // After the release and leaving, the field's own focused flag is false and its look is Idle,
    // yet the keys below still reach it through the tree.
    EXPECT_EQ(state(field).visual_state(), ButtonVisualState::Idle);
    EXPECT_FALSE(state(field).focused());
    key_down(KeyCode::Enter);
    EXPECT_EQ(state(field).visual_state(), ButtonVisualState::Pressed);
    key_up(KeyCode::Enter);
    // Three clicks land in the shared list: one on the plain button, one by mouse on the field and
    // one by Enter on the field.
    EXPECT_EQ(clicks.get_untracked().size(), 3u);
}

TEST_F(ButtonTree, ButtonsLeaveNoLiveEffectsBehind) {
    auto enabled = reactive::create_signal(true);
    auto style = reactive::create_signal(ButtonStyle::primary());
    // Showing an empty list sets up the root, so effects counted from here on come only from the
    // loop.
    show({});
    const std::size_t before = reactive::effect_count();
    for (int i = 0; i < 1000; ++i) {
        ButtonView view = MomentaryButtonBuilder("Gone").enabled(enabled).build();
        view.active_signal = reactive::create_signal(false);
        view.style_signal = reactive::MaybeReadSignal<ButtonStyle>(style);
        // The view has enabled, active and style inputs, and is expected to hold three mount
        // effects as soon as it is created under the mounted root.
        const ViewId id =
            tree.create_child_view(root, std::make_unique<ButtonView>(std::move(view)));
        ASSERT_EQ(state(id).mount_effects().size(), 3u);  // mounted with its parent
        tree.remove_view_subtree(id);
    }
    // After a thousand create-and-remove rounds the live effect count is back to its starting
    // value, so removing a subtree leaves none of its effects alive.
    EXPECT_EQ(reactive::effect_count(), before);
}

}  // namespace
}  // namespace zelkor::canvas
