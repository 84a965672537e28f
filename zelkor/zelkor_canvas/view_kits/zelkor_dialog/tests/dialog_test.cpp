#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/tests/dialog_fixture.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::dialog {
namespace {

using canvas::KeyCode;
using canvas::Rect;

const char* const MESSAGE = "Are you sure you want to end the game? This cannot be undone.";

class ConfirmDialogTest : public testing::DialogTree {
protected:
    DialogHandle open(std::string_view message = MESSAGE) {
        auto handle = show_confirm_dialog(
            "End game", message, [this] { seen_on_ok.push_back(snapshot()); },
            [this] { ++cancels; });
        current = std::make_unique<DialogHandle>(handle);
        frame();
        return handle;
    }

    // What the OK callback sees: the result and the open flag at that moment.
    std::pair<Result, bool> snapshot() const {
        return {current->result.get_untracked(), current->is_open.get_untracked()};
    }

    // The backdrop, the panel, and the panel's children (content, OK, Cancel, ...).
    struct Views {
        canvas::ViewId backdrop, panel;
        std::vector<canvas::ViewId> children;
    };
    Views views() const {
        const auto f = floating();
        EXPECT_EQ(f.size(), 2u);
        return {f.at(0), f.at(1), tree.children(f.at(1))};
    }

    std::unique_ptr<DialogHandle> current;
    std::vector<std::pair<Result, bool>> seen_on_ok;
    int cancels = 0;
};

TEST_F(ConfirmDialogTest, OpensCentredOverAWholeWindowBackdropWithTheFocusFrameOnTop) {
    log::Capture capture;
    const auto handle = open();
    const Views v = views();
    EXPECT_EQ(handle.view_id.get_untracked(), std::optional(v.panel));
    EXPECT_EQ(tree.get_view(v.backdrop)->type_name(),
              "zelkor_canvas::view_tree::dialog::backdrop::BackdropView");
    EXPECT_EQ(bounds(v.backdrop), (Rect{0, 0, 1500, 900}));
    EXPECT_EQ(bounds(v.panel), (Rect{544, 365, 412, 170}));
    ASSERT_EQ(v.children.size(), 3u);
    EXPECT_EQ(bounds(v.children[0]), (Rect{16, 40, 380, 74}));
    EXPECT_EQ(bounds(v.children[1]), (Rect{316, 126, 80, 32}));  // OK
    EXPECT_EQ(bounds(v.children[2]), (Rect{228, 126, 80, 32}));  // Cancel

    // The panel holds the focus inside its own frame, which routes Escape and Enter to it.
    EXPECT_EQ(tree.focused(), std::optional(v.panel));
    const auto stack = tree.focus_stack();
    const auto* top = stack.active_frame();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->anchor, v.panel);
    EXPECT_TRUE(top->config.escape_to_anchor);
    EXPECT_TRUE(top->config.enter_to_anchor);

    EXPECT_TRUE(capture.contains("[DialogBuilder] Viewport size: 1500x900 (from root bounds)"));
    EXPECT_TRUE(capture.contains(
        "[DialogContainer] Button positioning: bounds.width=412, padding=16, button_row_y=114, "
        "button_y=126"));
    EXPECT_TRUE(
        capture.contains("[DialogContainer] Positioning Cancel button at (228, 126) size 80x32"));

    // The panel paints its fill, title rule, title and the button rule above the backdrop.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < renderer.commands().size(); ++i) {
        const auto& c = renderer.commands()[i];
        if (const auto* r = std::get_if<canvas::commands::DrawRect>(&c);
            r && r->width == 1500 && r->height == 900) {
            order.push_back(i);
        }
        if (const auto* r = std::get_if<canvas::commands::DrawRoundedRect>(&c);
            r && r->width == 412) {
            order.push_back(i);
            EXPECT_EQ(r->shadow_blur, 8.0f);
            EXPECT_EQ(r->border_width, 1.0f);
        }
    }
    ASSERT_EQ(order.size(), 2u);
    EXPECT_LT(order[0], order[1]);
}

TEST_F(ConfirmDialogTest, PanelSizeFollowsTheLinesAndIsNotClampedToTheWindow) {
    open("Short.");
    EXPECT_EQ(bounds(views().panel), (Rect{544, 375.5f, 412, 149}));
    current->close->operator()();
    frame();
    driver.set_viewport(300, 100);
    frame();
    open();
    EXPECT_EQ(bounds(views().panel), (Rect{-56, -35, 412, 170}));
}

TEST_F(ConfirmDialogTest, KeysAnswerOnceAndCloseWhateverHasTheFocus) {
    struct Case {
        KeyCode key;
        Result result;
        int ok_calls;
        int cancel_calls;
    };
    for (const Case c : {Case{KeyCode::Enter, Result::confirmed(), 1, 0},
                         Case{KeyCode::NumpadEnter, Result::confirmed(), 1, 0},
                         Case{KeyCode::Escape, Result::cancelled(), 0, 1}}) {
        seen_on_ok.clear();
        cancels = 0;
        const auto handle = open();
        const Views v = views();
        // Even with a button focused, the frame sends these keys to the panel.
        tree.set_focus(v.children[2]);
        key(c.key);
        // A repeated key, or the other answer, before the teardown runs changes nothing.
        key(c.key);
        key(c.key == KeyCode::Escape ? KeyCode::Enter : KeyCode::Escape);
        EXPECT_EQ(handle.result.get_untracked(), c.result);
        EXPECT_EQ(static_cast<int>(seen_on_ok.size()), c.ok_calls);
        EXPECT_EQ(cancels, c.cancel_calls);
        if (c.ok_calls) {
            // The OK callback sees the result confirmed while the dialog is still open.
            EXPECT_EQ(seen_on_ok[0], std::pair(Result::confirmed(), true));
        }
        EXPECT_FALSE(handle.is_open.get_untracked());
        frame();
        EXPECT_TRUE(floating().empty());
        EXPECT_FALSE(tree.contains(v.panel));
        const auto stack = tree.focus_stack();
        EXPECT_TRUE(stack.active_frame() == nullptr || stack.active_frame()->anchor != v.panel);
        // Closing again after the answer keeps it.
        (*handle.close)();
        EXPECT_EQ(handle.result.get_untracked(), c.result);
    }
    EXPECT_EQ(window_clicks, 0);
}

TEST_F(ConfirmDialogTest, ButtonsAnswerAndABackdropPressCancelsWithoutCallbacks) {
    auto handle = open();
    click(views().children[1]);
    EXPECT_EQ(handle.result.get_untracked(), Result::confirmed());
    EXPECT_EQ(seen_on_ok.size(), 1u);
    frame();

    handle = open();
    click(views().children[2]);
    EXPECT_EQ(handle.result.get_untracked(), Result::cancelled());
    EXPECT_EQ(cancels, 1);
    frame();

    // A press anywhere behind the panel lands on the backdrop, never on the window's buttons.
    handle = open();
    click_at(30, 25);
    EXPECT_EQ(handle.result.get_untracked(), Result::cancelled());
    EXPECT_FALSE(handle.is_open.get_untracked());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(seen_on_ok.size(), 1u);
    frame();
    EXPECT_TRUE(floating().empty());
    EXPECT_EQ(window_clicks, 0);
    click_at(30, 25);
    EXPECT_EQ(window_clicks, 1);  // the window is usable again
}

// The window grows while the dialog is open: the backdrop grows with it, so the part of the
// window that was not there before is covered too and a press on it reaches no view behind.
TEST_F(ConfirmDialogTest, TheBackdropFollowsTheWindowWhenItGrows) {
    auto handle = open();
    const Views v = views();
    driver.set_viewport(1920, 1200);
    driver.run_frame(renderer, 1920, 1200);
    EXPECT_EQ(bounds(v.backdrop), (Rect{0, 0, 1920, 1200}));
    EXPECT_EQ(tree.hit_test(1800, 1100), std::optional(v.backdrop));
    click_at(1800, 1100);
    EXPECT_EQ(handle.result.get_untracked(), Result::cancelled());
    EXPECT_FALSE(handle.is_open.get_untracked());
}

TEST_F(ConfirmDialogTest, TabKeepsTheFocusInsideTheDialog) {
    open();
    const Views v = views();
    for (int i = 0; i < 6; ++i) {
        key(KeyCode::Tab);
        ASSERT_TRUE(tree.focused());
        EXPECT_TRUE(inside(*tree.focused(), v.panel)) << i;
    }
}

TEST_F(ConfirmDialogTest, ResetAndButtonConfiguration) {
    int resets_seen = 0;
    DialogButtonConfig config;
    config.show_reset = true;
    config.show_cancel = false;
    config.ok_label = "Apply";
    auto handle = DialogBuilder(ConfirmDialogContent("Choose."))
                      .with_buttons(config)
                      .on_cancel([&] { ++resets_seen; })
                      .show();
    frame();
    const Views v = views();
    ASSERT_EQ(v.children.size(), 3u);                            // content, OK, Reset
    EXPECT_EQ(bounds(v.children[2]), (Rect{228, 105, 80, 32}));  // at the Cancel position
    click(v.children[2]);
    frame();
    EXPECT_TRUE(handle.is_open.get_untracked());
    EXPECT_EQ(handle.result.get_untracked(), Result::pending());
    EXPECT_EQ(floating().size(), 2u);
    // Without a Cancel button Escape still cancels; the title defaults to "Dialog".
    key(KeyCode::Escape);
    EXPECT_EQ(handle.result.get_untracked(), Result::cancelled());
    EXPECT_EQ(resets_seen, 1);
}

TEST_F(ConfirmDialogTest, ADialogClosedBeforeItOpenedNeverAppears) {
    const auto handle = show_confirm_dialog("Gone", "Never shown.", {}, {});
    (*handle.close)();
    EXPECT_EQ(handle.result.get_untracked(), Result::cancelled());
    frame();
    frame();
    EXPECT_TRUE(floating().empty());
    EXPECT_EQ(tree.focused(), std::nullopt);
}

TEST_F(ConfirmDialogTest, DeferredCreationsAreTrackedByTheirRealIds) {
    // Run the show effect without the tree's context: its creations are queued and answer the
    // null id; the views report their real ids once the queue runs.
    const auto handle = show_confirm_dialog("Later", "Queued.", {}, {});
    reactive::flush_structural_effects();
    EXPECT_TRUE(floating().empty());
    EXPECT_GT(canvas::pending_structural_command_count(), 0u);
    frame();
    const Views v = views();
    EXPECT_EQ(handle.view_id.get_untracked(), std::optional(v.panel));
    EXPECT_FALSE(v.panel.is_null());
    EXPECT_EQ(bounds(v.backdrop), (Rect{0, 0, 1500, 900}));
    EXPECT_EQ(tree.focused(), std::optional(v.panel));
    key(KeyCode::Escape);
    frame();
    EXPECT_TRUE(floating().empty());

    // Closed while its creations wait in the queue: the views remove themselves.
    const auto late = show_confirm_dialog("Later", "Queued.", {}, {});
    reactive::flush_structural_effects();
    (*late.close)();
    frame();
    frame();
    EXPECT_TRUE(floating().empty());
}

TEST_F(ConfirmDialogTest, OpeningAndClosingLeavesViewsAndEffectsAsTheyWere) {
    open();
    key(KeyCode::Escape);
    frame();
    const std::size_t views_before = tree.view_count();
    const std::size_t effects_before = reactive::effect_count();
    for (int i = 0; i < 20; ++i) {
        open();
        key(i % 2 ? KeyCode::Enter : KeyCode::Escape);
        frame();
    }
    EXPECT_EQ(tree.view_count(), views_before);
    EXPECT_EQ(reactive::effect_count(), effects_before);
}

}  // namespace
}  // namespace zelkor::dialog
