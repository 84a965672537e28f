/*
 * Tests the input indicator manager on a clock the fixture moves by hand: how long badges last and
 * how they fade, badge texts, the switches, the key display table, the painted geometry, and the
 * overlay inside a real view tree. The fixture's manager reads the `now` member, so a test moves
 * time by adding durations to it. Painting is checked through the rounded rectangles that
 * ImmediateRenderer records, in the order they were drawn.
 */
#include "zelkor/zelkor_canvas/input_indicator/input_indicator.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas {
namespace {

using namespace std::chrono_literals;

// A manager on a hand-moved clock, with the four switches on.
class InputIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both reactive hooks are no-ops, so setting a signal in these tests schedules no view
        // updates.
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
        init_input_indicator_system();
    }

    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const Notification& n : manager.notifications()) out.push_back(n.label());
        return out;
    }
    // The 200 ms hold and 800 ms fade match the config defaults. front() needs at least one
    // notification.
    float opacity_of_first() const {
        return manager.notifications().front().opacity(now, 200ms, 800ms);
    }
    static ViewEvent key_down(KeyCode key, bool shift = false, bool ctrl = false,
                              bool cmd = false) {
        // The fourth modifier flag always stays false here.
        return view_event::KeyDown{{key, shift, ctrl, false, cmd}};
    }
    static ViewEvent key_up(KeyCode key) { return view_event::KeyUp{{key}}; }
    static ViewEvent mouse_up(MouseButton button, bool cmd = false) {
        // The position is zero and the three flags in between are false, so cmd is the only
        // modifier that can be set.
        return view_event::MouseUp{{button, 0, 0, false, false, false, cmd}};
    }

    // A default time point. `now` is declared before the manager, and the manager's clock reads it
    // on every call.
    Instant now{};
    InputIndicatorManager manager{InputIndicatorConfig{}, [this] { return now; }};
};

TEST_F(InputIndicatorTest, HeldKeyStaysFullThenHoldsAndFades) {
    manager.observe_event(key_down(KeyCode::KeyA));
    now += 5s;
    // A second KeyDown for the held key adds no badge.
    manager.observe_event(key_down(KeyCode::KeyA));  // auto-repeat
    EXPECT_EQ(manager.notifications().size(), 1u);
    EXPECT_EQ(opacity_of_first(), 1.0f);
    manager.observe_event(key_up(KeyCode::KeyA));
    // Still inside the 200 ms hold after the release.
    now += 199ms;
    EXPECT_EQ(opacity_of_first(), 1.0f);
    // The 1 ms ends the hold. 400 ms into the 800 ms fade gives x = 0.5, so 1 − 0.25 = 0.75.
    now += 1ms + 400ms;  // half-way through the fade
    EXPECT_FLOAT_EQ(opacity_of_first(), 0.75f);
    now += 400ms;
    EXPECT_EQ(opacity_of_first(), 0.0f);
    const std::uint64_t before = manager.trigger().get_untracked();
    // The badge is fully faded, so tick drops it and bumps the trigger exactly once.
    manager.tick();
    EXPECT_TRUE(manager.notifications().empty());
    EXPECT_EQ(manager.trigger().get_untracked(), before + 1);  // something was dropped
    manager.tick();
    EXPECT_EQ(manager.trigger().get_untracked(), before + 1);  // nothing left, nothing fading
}

TEST_F(InputIndicatorTest, BadgeTextsAndModifierOnlyPresses) {
    // A press of a modifier key alone makes no badge but still updates the snapshot.
    manager.observe_event(key_down(KeyCode::ShiftLeft, true));
    EXPECT_TRUE(manager.notifications().empty());
    EXPECT_TRUE(manager.mouse_state().modifiers.shift);
    // Shift with ctrl becomes "⌃⇧A", because the prefix order is ⌃⌥⇧⌘.
    manager.observe_event(key_down(KeyCode::KeyA, true, true));
    manager.observe_event(key_down(KeyCode::KeyZ, true, false, true));
    // Clicks are recorded on MouseUp, and cmd gives the "⌘+" prefix.
    manager.observe_event(mouse_up(MouseButton::left(), true));
    manager.observe_event(mouse_up(MouseButton::right()));
    manager.observe_event(view_event::MouseWheel{0, 2});
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"⌃⇧A", "⇧⌘Z", "⌘+Click", "Right Click", "Scroll ↑"}));
    // Other button 2 has code 5 + 2 = 7. With max_notifications at 5, the oldest badge, "⌃⇧A", is
    // dropped.
    manager.observe_event(mouse_up(MouseButton::other(2)));
    EXPECT_EQ(labels().size(), 5u);  // only the five newest remain
    EXPECT_EQ(labels().back(), "Button 7");
    EXPECT_EQ(labels().front(), "⇧⌘Z");
}

TEST_F(InputIndicatorTest, ClicksSwitchedOffStillMoveTheSilhouette) {
    input_indicator_state()->show_clicks.set(false);
    // The silhouette tracks held buttons even when click badges are off.
    manager.observe_event(view_event::MouseDown{{MouseButton::middle()}});
    EXPECT_TRUE(manager.mouse_state().middle_held);
    manager.observe_event(mouse_up(MouseButton::middle()));
    EXPECT_FALSE(manager.mouse_state().middle_held);
    EXPECT_TRUE(manager.notifications().empty());
}

TEST(KeyDisplayString, Table) {
    const std::vector<std::pair<KeyCode, std::string>> cases = {
        {KeyCode::Backquote, "`"},       {KeyCode::Backslash, "\\"},    {KeyCode::Comma, ","},
        {KeyCode::Digit7, "7"},          {KeyCode::KeyQ, "Q"},          {KeyCode::Backspace, "⌫"},
        {KeyCode::Enter, "↩"},           {KeyCode::Space, "␣"},         {KeyCode::Escape, "⎋"},
        {KeyCode::PageDown, "PgDn"},     {KeyCode::ArrowUp, "↑"},       {KeyCode::F12, "F12"},
        {KeyCode::CapsLock, "CapsLock"}, {KeyCode::Numpad5, "Numpad5"},
    };
    // Streaming the expected text names the failing case.
    for (const auto& [key, text] : cases) EXPECT_EQ(key_display_string(key), text) << text;
}

// The rounded rectangles recorded, as (x, y, width, height).
std::vector<std::array<float, 4>> rects_of(const ImmediateRenderer& r) {
    // Keeps only DrawRoundedRect commands, in the order they were recorded.
    std::vector<std::array<float, 4>> out;
    for (const RenderCommand& c : r.commands()) {
        if (const auto* rr = std::get_if<commands::DrawRoundedRect>(&c)) {
            out.push_back({rr->x, rr->y, rr->width, rr->height});
        }
    }
    return out;
}

TEST_F(InputIndicatorTest, PanelGeometryFollowsTheSwitches) {
    const Rect area{0, 0, 800, 600};
    {
        ImmediateRenderer r;
        // Both the mouse and the bar are on. The panel is 4 × 24 + 3 × 4 = 108 wide and 60 + 8 +
        // 24 = 92 high, anchored 16 from the bottom right.
        manager.paint(r, area, 800, 600);
        // Mouse and bar on: panel 108 × 92 at the bottom right; body centred in it.
        const auto rects = rects_of(r);
        ASSERT_EQ(rects.size(), 3u + 4u);  // body, divider, wheel, four caps
        // The 34 is (108 − 40) / 2, which centres the body horizontally.
        EXPECT_EQ(rects[0], (std::array<float, 4>{800 - 16 - 108 + 34, 600 - 16 - 92, 40, 60}));
        // The first cap sits at the panel's left edge, on its bottom row.
        EXPECT_EQ(rects[3], (std::array<float, 4>{800 - 16 - 108, 600 - 16 - 24, 24, 24}));
    }
    input_indicator_state()->show_mouse.set(false);
    {
        ImmediateRenderer r;
        manager.paint(r, area, 800, 600);
        // Bar alone: 108 wide, 24 high, the bar at the panel's top.
        const auto rects = rects_of(r);
        ASSERT_EQ(rects.size(), 4u);
        EXPECT_EQ(rects[0], (std::array<float, 4>{800 - 16 - 108, 600 - 16 - 24, 24, 24}));
        // The fourth cap, three 24 + 4 = 28 steps to the right.
        EXPECT_EQ(rects[3][0], 800 - 16 - 108 + 3 * 28);
    }
}

TEST_F(InputIndicatorTest, BadgesStackNewestFirstAndCountBytesForTheirWidth) {
    input_indicator_state()->show_mouse.set(false);
    input_indicator_state()->show_modifiers.set(false);
    manager.observe_event(key_down(KeyCode::KeyA));
    manager.observe_event(key_down(KeyCode::KeyS, false, false, true));
    ImmediateRenderer r;
    // The area's origin (10, 20) offsets every badge.
    manager.paint(r, Rect{10, 20, 800, 600}, 800, 600);
    const auto rects = rects_of(r);
    ASSERT_EQ(rects.size(), 2u);
    // 4 × 0.6 × 14 + 24 = 57.6.
    const float cmd_s = 4 * 0.6f * 14 + 24;  // "⌘S": three bytes and one
    EXPECT_EQ(rects[0], (std::array<float, 4>{10 + 800 - 16 - cmd_s, 20 + 16, cmd_s, 28}));
    const float a = 1 * 0.6f * 14 + 24;
    // The second row is 28 + 6 = 34 lower. Both badges end at the same right edge.
    EXPECT_EQ(rects[1], (std::array<float, 4>{10 + 800 - 16 - a, 20 + 16 + 34, a, 28}));
}

// A root that paints nothing, so any text recorded in the tree comes from the overlay.
class PlainState : public PaintOnlyState {
public:
    void record_render_ops(PaintContext&) override {}
};
struct PlainView : View {
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<PlainState>();
    }
    std::string_view type_name() const override { return "Plain"; }
};

TEST(InputIndicatorOverlay, CoversTheRootAndLetsTheMousePassAndPaintsInTheTree) {
    initialize_reactive_bridge();
    view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
    init_input_indicator_system();
    ViewTree tree;
    set_view_tree(&tree);
    const ViewId root = tree.create_view(std::make_unique<PlainView>());
    tree.set_root(root);
    tree.mount_all();
    tree.compute_layout(640, 480);

    Instant now{};
    auto manager =
        std::make_shared<InputIndicatorManager>(InputIndicatorConfig{}, [&now] { return now; });
    // init only sets up the effect. The overlay appears once the structural effects are flushed.
    InputIndicatorManager::init(manager);
    flush_structural_effects_scoped(tree);
    ASSERT_TRUE(manager->overlay());
    const ViewId overlay = *manager->overlay();
    const auto* floating = tree.lifecycle(overlay)->get<ViewLifecycleState::Floating>();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->layer, Layer::InputIndicator);
    EXPECT_EQ(floating->dismiss, DISMISS_NONE);
    // The overlay floats on its own layer, is never dismissed, and lets mouse events through to
    // the views below.
    EXPECT_TRUE(tree.is_mouse_transparent(overlay));
    // The layout pass lays it over the whole window, and again at the window's next size.
    tree.compute_layout(640, 480);
    EXPECT_EQ(tree.get_bounds(overlay), (Rect{0, 0, 640, 480}));
    tree.compute_layout(800, 600);
    EXPECT_EQ(tree.get_bounds(overlay), (Rect{0, 0, 800, 600}));
    EXPECT_EQ(tree.get_view(overlay)->type_name(), "InputIndicatorView");

    // A key press bumps the trigger; the effect runs again and creates no second overlay.
    manager->observe_event(view_event::KeyDown{{KeyCode::KeyK}});
    // Flushing the reactive system lets the bumped trigger schedule the effect again.
    reactive::flush_sync();
    EXPECT_EQ(flush_structural_effects_scoped(tree), 1u);
    // The effect ran again but kept its single overlay.
    EXPECT_EQ(tree.get_floating_views().size(), 1u);

    ImmediateRenderer renderer;
    tree.compute_layout(640, 480);
    // The overlay is laid out again before painting, so the badge for K is drawn within its
    // bounds.
    tree.paint(renderer, nullptr, nullptr, 640, 480);
    bool badge_text = false;
    for (const RenderCommand& c : renderer.commands()) {
        if (std::holds_alternative<commands::DrawText>(c)) badge_text = true;
    }
    EXPECT_TRUE(badge_text);
}

}  // namespace
}  // namespace zelkor::canvas
