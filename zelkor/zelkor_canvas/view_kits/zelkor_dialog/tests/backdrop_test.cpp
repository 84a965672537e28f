/*
 * Tests the dialog backdrop and the dialog value types. The first part drives BackdropView states
 * directly with synthesized events. It checks which events are consumed, when the dismiss callback
 * runs, the layout and painting, the overlay dismiss flags, and the defaults of button configs and
 * results. The second part builds a real tree with a recording view covering the window, then
 * opens a backdrop and a modal panel from a structural effect. It checks that clicks on the
 * backdrop never reach the view behind.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/backdrop.h"

#include <gtest/gtest.h>

#include <variant>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/types.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {
namespace {

using dialog::BackdropView;
using dialog::BackdropViewState;
using dialog::create_backdrop_overlay_in_effect;
using dialog::dialog_overlay_dismiss;
using dialog::DialogButtonConfig;
using dialog::DialogResult;

class BackdropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No-op hooks let signal writes and view-update processing run without a live tree behind
        // them.
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
    }

    // Sends the event to a fresh state of `view`.
    EventResult send(const BackdropView& view, const ViewEvent& event) {
        // Each call makes a new state, so nothing carries over between events; the context pairs a
        // fixed id with the fixture's tree.
        auto state = view.create_state();
        ViewContext ctx{ViewId{0, 1}, tree};
        return state->on_event(event, ctx);
    }

    ViewTree tree;
    int dismissed = 0;
};

TEST_F(BackdropTest, PressCallsDismissOnlyWhenAskedAndIsAlwaysConsumed) {
    const view_event::MouseDown click{{MouseButton::left(), 5, 5}};
    struct Case {
        bool dismiss_on_click;
        bool with_callback;
        int expected_calls;
    };
    // Dismissal needs both the flag and a callback, yet the press is Handled in all three cases,
    // so the backdrop swallows presses even when it does nothing with them.
    for (const Case c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
        dismissed = 0;
        BackdropView view({0, 0, 0, 0.5f}, c.dismiss_on_click);
        // on_dismiss is called on an rvalue and returns the updated view, so the result is
        // assigned back.
        if (c.with_callback) view = std::move(view).on_dismiss([this] { ++dismissed; });
        EXPECT_EQ(send(view, click), EventResult::Handled);
        EXPECT_EQ(dismissed, c.expected_calls);
    }
}

TEST_F(BackdropTest, TakesTheMouseButtonsButLetsMovesKeysAndTheWheelPass) {
    BackdropView view({0, 0, 0, 0.5f}, true);
    view = std::move(view).on_dismiss([this] { ++dismissed; });
    EXPECT_TRUE(view.event_config().mask.mouse);
    EXPECT_TRUE(view.wants_events());
    // Click and MouseUp are consumed like MouseDown but never dismiss, which the zero count at the
    // end confirms.
    EXPECT_EQ(send(view, view_event::Click{{MouseButton::left(), 1, 1}}), EventResult::Handled);
    EXPECT_EQ(send(view, view_event::MouseUp{{MouseButton::left(), 1, 1}}), EventResult::Handled);
    // Moves, keys and the wheel return NotHandled, so they pass on to other handlers.
    EXPECT_EQ(send(view, view_event::MouseMove{1, 1}), EventResult::NotHandled);
    EXPECT_EQ(send(view, view_event::KeyDown{{KeyCode::Escape}}), EventResult::NotHandled);
    EXPECT_EQ(send(view, view_event::MouseWheel{0, -3}), EventResult::NotHandled);
    EXPECT_EQ(dismissed, 0);
}

TEST_F(BackdropTest, DescriptionAndPainting) {
    BackdropView view({0, 0, 0, 0}, false);
    EXPECT_EQ(view.type_name(), "zelkor_canvas::view_tree::dialog::backdrop::BackdropView");
    // The backdrop grows to fill its container, never shrinks and has no intrinsic width, so
    // layout sizes it purely from the space it is given.
    EXPECT_EQ(view.flex_grow(), 1.0f);
    EXPECT_EQ(view.flex_shrink(), 0.0f);
    EXPECT_EQ(view.intrinsic_width().get(), 0.0f);
    ImmediateRenderer renderer;
    // The 300 × 200 area passed to paint comes back as exactly one rectangle of that size.
    static_cast<BackdropViewState&>(*view.create_state()).paint(renderer, 300, 200);
    ASSERT_EQ(renderer.commands().size(), 1u);
    const auto& rect = std::get<commands::DrawRect>(renderer.commands()[0]);
    EXPECT_EQ(rect.width, 300.0f);
    EXPECT_EQ(rect.height, 200.0f);
    EXPECT_EQ(rect.color.a, 0.0f);  // a transparent backdrop still records its rectangle
}

TEST(DialogOverlayDismiss, ClickOutsideOnlyWhenAskedNeverEscape) {
    // true maps to click-outside dismissal and false to none; neither result includes Escape.
    EXPECT_EQ(dialog_overlay_dismiss(true), DISMISS_CLICK_OUTSIDE);
    EXPECT_EQ(dialog_overlay_dismiss(false), DISMISS_NONE);
}

TEST(DialogTypes, DefaultsAndResults) {
    const DialogButtonConfig config;
    EXPECT_EQ(config.ok_label.get(), "OK");
    EXPECT_EQ(config.cancel_label.get(), "Cancel");
    EXPECT_EQ(config.reset_label.get(), "Reset");
    EXPECT_TRUE(config.show_cancel);
    EXPECT_FALSE(config.show_reset);

    // The tags are pinned to 0, 1 and 2 for pending, confirmed and cancelled.
    EXPECT_EQ(static_cast<std::uint32_t>(DialogResult<>::pending().tag), 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(DialogResult<>::confirmed().tag), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(DialogResult<>::cancelled().tag), 2u);
    EXPECT_TRUE(DialogResult<>{}.is_pending());
    EXPECT_EQ(DialogResult<int>::confirmed(4).payload, 4);
}

TEST(DialogTypes, CopiesShareSignalLabelsAndCopyConstants) {
    // The hook is installed here because this plain test has no fixture and set() queues an
    // update.
    reactive::set_queue_updates_hook([](reactive::SignalId) {});
    auto label = reactive::create_signal(std::string("Yes"));
    DialogButtonConfig config;
    config.ok_label = label;
    // Copying the config copies the signal handle rather than its value, so a later set on the
    // original is seen through the copy.
    const DialogButtonConfig copy = config;
    label.set("Sure");
    EXPECT_EQ(copy.ok_label.get_untracked(), "Sure");
    EXPECT_TRUE(copy.cancel_label.is_constant());
}

}  // namespace
}  // namespace zelkor::canvas

namespace zelkor::canvas {
namespace {

// Records the events that reach it.
class RecordingState : public ViewState {
public:
    explicit RecordingState(std::shared_ptr<std::vector<std::string>> seen)
        : seen_(std::move(seen)) {}
    void on_mount(ViewContext&) override {}
    EventResult on_event(const ViewEvent& event, ViewContext&) override {
        // Keeps only the event's debug text before its first space, its leading word; with no
        // space, find returns npos and substr keeps the whole text.
        seen_->push_back(debug(event).substr(0, debug(event).find(' ')));
        return EventResult::Handled;
    }
    void record_render_ops(PaintContext&) override {}

private:
    std::shared_ptr<std::vector<std::string>> seen_;
};

// Every copy of the view shares one log through the shared pointer, and every state it creates
// writes into it, so the fixture keeps the log while the tree owns a copy of the view.
struct RecordingView : View {
    std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<RecordingState>(seen);
    }
    std::string_view type_name() const override { return "Recording"; }
    bool wants_events() const override { return true; }
    EventConfig event_config() const override {
        EventConfig config;
        config.mask.mouse = true;
        return config;
    }
};

// A window-sized button behind a modal backdrop and a dialog panel above it.
class ModalBackdropTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The in-effect creation calls below take no tree, so the bridge, the theme and the
        // current tree are set before anything is created.
        initialize_reactive_bridge();
        view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
        set_view_tree(&tree);
        RecordingView behind_view;
        behind = behind_view.seen;
        // The tree gets a copy of the view, but the copy shares the same log, so behind still sees
        // the events that reach the root.
        root = tree.create_view(std::make_unique<RecordingView>(behind_view));
        tree.set_root(root);
        tree.mount_all();
        tree.compute_layout(400, 300);
        // The root covers the whole 400 × 300 window, so any press off the panel would reach it if
        // the backdrop did not stop it.
        tree.set_view_bounds(root, Rect{0, 0, 400, 300});
        const bool dismiss_on_click = GetParam();
        // With an empty dependency list the effect runs once; it captures the fixture by
        // reference, which holds because it is flushed before SetUp returns.
        reactive::create_structural_effect_with_deps({}, [&, dismiss_on_click] {
            backdrop = create_backdrop_overlay_in_effect(
                BackdropView({0, 0, 0, 0.5f}, dismiss_on_click).on_dismiss([&] { ++dismissed; }));
            panel = create_overlay_on_layer_in_effect(RecordingView{}, Layer::Modal,
                                                      dialog_overlay_dismiss(dismiss_on_click));
            set_view_bounds_in_effect(backdrop, Rect{0, 0, 400, 300});
            set_view_bounds_in_effect(panel, Rect{100, 100, 200, 100});
        });
        // Runs the queued effect against the tree so both overlays exist before the test body
        // starts.
        flush_structural_effects_scoped(tree);
    }

    // A full press: the move comes first so hover is at the point, then down and up at the same
    // spot with every trailing flag false.
    void click(float x, float y) {
        tree.handle_mouse_move(x, y);
        tree.handle_mouse_input(true, MouseButton::left(), x, y, false, false, false, false);
        tree.handle_mouse_input(false, MouseButton::left(), x, y, false, false, false, false);
    }

    ViewTree tree;
    ViewId root, backdrop, panel;
    std::shared_ptr<std::vector<std::string>> behind;
    int dismissed = 0;
};

TEST_P(ModalBackdropTest, ClicksNeverReachTheViewsBehindAndDismissOnlyWhenAsked) {
    const bool dismiss_on_click = GetParam();
    ASSERT_FALSE(backdrop.is_null());
    // The point (10, 10) lies outside the panel's rectangle (100, 100, 200, 100), so it lands only
    // on the backdrop.
    click(10, 10);
    EXPECT_TRUE(behind->empty());
    EXPECT_EQ(dismissed, dismiss_on_click ? 1 : 0);
    // Without dismissal by click the panel stays; it closes through its own dismiss path.
    EXPECT_EQ(tree.contains(panel), !dismiss_on_click);
    // The backdrop stays in the tree in both cases; here dismissal removes only the panel.
    EXPECT_TRUE(tree.contains(backdrop));
}

// Runs the suite once with dismissal on click off and once with it on.
INSTANTIATE_TEST_SUITE_P(DismissOnClick, ModalBackdropTest, ::testing::Bool());

}  // namespace
}  // namespace zelkor::canvas
