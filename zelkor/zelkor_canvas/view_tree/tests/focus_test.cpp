/*
 * Tests keyboard focus in the view tree: the Tab order, the Focus, Blur and RestoreFocus events,
 * the command target that follows the focus, focus frames that confine Tab and give the focus
 * back, and handlers that remove the view the focus is moving to. FocusTest tests drive the tree
 * through the MotionFixture helpers key and click_at. They then compare the events that take_log
 * returns with the expected lines. FocusStackTest works on a FocusStack directly, with no tree.
 */
#include <gtest/gtest.h>

#include "zelkor/zelkor_canvas/view_tree/tests/event_views.h"

namespace zelkor::canvas {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

// The fixture supplies tree, driver, root, child, make and the event log that every FocusTest case
// checks.
class FocusTest : public ::testing::Test, public MotionFixture {
protected:
    // root > a, b, dialog > (c, d)
    void build(FocusFrameConfig dialog_frame = {}) {
        r = root(make("root"));
        a = child(r, make("a", focus_events()), {0, 0, 10, 10});
        b = child(r, make("b", focus_events()), {20, 0, 10, 10});
        auto dialog_view = make("dialog", focus_events());
        // The frame config is attached before the dialog enters the tree. The frames test relies
        // on it: focusing c then opens a frame anchored at the dialog.
        dialog_view->frame = dialog_frame;
        dialog = child(r, std::move(dialog_view), {100, 100, 100, 100});
        c = child(dialog, make("c", focus_events()), {0, 0, 10, 10});
        d = child(dialog, make("d", focus_events()), {20, 0, 10, 10});
        // Drops the events logged while the tree was built, so each test's first take_log sees
        // only its own moves.
        take_log();
    }

    ViewId r, a, b, dialog, c, d;
};

TEST_F(FocusTest, TabCyclesThroughTabStopsAndShiftTabGoesBack) {
    build();
    // The order is depth-first with each parent before its children, so the dialog itself is a
    // stop ahead of c and d.
    EXPECT_EQ(tree.collect_focusable_views(), (std::vector<ViewId>{a, b, dialog, c, d}));
    key(KeyCode::Tab);
    EXPECT_EQ(tree.focused(), a);
    key(KeyCode::Tab);
    EXPECT_EQ(tree.focused(), b);
    // The first Tab found nothing focused, so only "a Focus" was logged. The second Tab went to a
    // first as a KeyDown that a does not consume, and only then did the focus move, blurring a
    // before focusing b.
    EXPECT_EQ(take_log(), (Strings{"a Focus", "a KeyDown", "a Blur", "b Focus"}));
    key(KeyCode::Tab, true);
    // The first Shift+Tab goes from b back to a. This second one has no earlier stop, so it wraps
    // to d, the last stop.
    key(KeyCode::Tab, true);  // wraps to the last
    EXPECT_EQ(tree.focused(), d);
}

TEST_F(FocusTest, ShiftTabWithNothingFocusedTakesTheLastStopAndAConsumedTabStays) {
    r = root(make("root"));
    auto only = make("only", focus_events());
    // An empty consumes list leaves the Tab KeyDown unused, so Tab still moves the focus.
    only->behaviour.consumes = {};
    const ViewId o = child(r, std::move(only), {0, 0, 10, 10});
    key(KeyCode::Tab, true);
    EXPECT_EQ(tree.focused(), o);
    take_log();
    key(KeyCode::Tab);  // a single stop: Focus again, no Blur
    EXPECT_EQ(take_log(), (Strings{"only KeyDown", "only Focus"}));

    auto greedy = make("greedy", focus_events());
    // This view consumes KeyDown, so the Tab that reaches it moves nothing and the focus stays on
    // g.
    greedy->behaviour.consumes = {"KeyDown"};
    const ViewId g = child(r, std::move(greedy), {20, 0, 10, 10});
    tree.set_focus(g);
    key(KeyCode::Tab);
    EXPECT_EQ(tree.focused(), g);
}

TEST_F(FocusTest, TabMovesTheCommandTargetAndProviderWithTheFocus) {
    r = root(make("root"));
    auto copyable = [&](const std::string& name) {
        auto v = make(name, focus_events());
        v->behaviour.commands = {command_ids::EDIT_COPY};
        // Copy is enabled whenever a or c provides it. The disabled flag at b comes only from b
        // listing no commands.
        v->behaviour.enabled = reactive::MaybeReadSignal<bool>(true);
        v->behaviour.consumes = {"Command(edit.copy)"};
        return v;
    };
    a = child(r, copyable("a"), {0, 0, 10, 10});
    b = child(r, make("b", focus_events()), {20, 0, 10, 10});
    c = child(r, copyable("c"), {40, 0, 10, 10});
    click_at(5, 5);
    EXPECT_EQ(tree.command_target(), a);
    key(KeyCode::Tab);
    EXPECT_EQ(tree.focused(), b);
    EXPECT_EQ(tree.command_target(), b);
    EXPECT_FALSE(command_enabled_signal(command_ids::EDIT_COPY)->get_untracked());
    key(KeyCode::Tab);
    EXPECT_EQ(tree.command_target(), c);
    EXPECT_EQ(focus_command_registry().provider_view(), c);
    EXPECT_TRUE(command_enabled_signal(command_ids::EDIT_COPY)->get_untracked());
    take_log();
    // With the third flag set, KeyC reaches c as the copy command instead of as a KeyDown.
    key(KeyCode::KeyC, false, true);
    EXPECT_EQ(take_log(), Strings{"c Command(edit.copy)"});
}

TEST_F(FocusTest, SetFocusRunsTheProtocolOnlyForProtocolViews) {
    build();
    // Clearing an empty focus reports false, because nothing changes.
    EXPECT_FALSE(tree.set_focus(std::nullopt));
    EventConfig silent = focus_events();
    // Without the focus protocol the view takes the focus with no Focus event, and the command
    // target stays where it was.
    silent.focus_protocol = false;
    const ViewId quiet = child(r, make("quiet", silent), {50, 0, 10, 10});
    EventConfig unfocusable = focus_events();
    unfocusable.focusable = false;
    const ViewId never = child(r, make("never", unfocusable), {60, 0, 10, 10});

    EXPECT_TRUE(tree.set_focus(a));
    EXPECT_EQ(tree.command_target(), a);
    EXPECT_TRUE(tree.set_focus(quiet));
    EXPECT_EQ(tree.focused(), quiet);
    EXPECT_EQ(tree.command_target(), a);  // untouched
    EXPECT_FALSE(tree.set_focus(never));
    // An id that names no view in the tree is refused.
    EXPECT_FALSE(tree.set_focus(ViewId{77, 1}));
    EXPECT_TRUE(tree.set_focus(std::nullopt));
    EXPECT_EQ(tree.command_target(), std::nullopt);
    // quiet was focused silently; clearing the focus blurs it.
    EXPECT_EQ(take_log(), (Strings{"a Focus", "quiet Blur"}));
}

TEST_F(FocusTest, FramesConfineTabAndGiveTheFocusBack) {
    FocusFrameConfig config;
    config.background_focus = true;
    build(config);
    tree.set_focus(a);
    // The expected log below holds two Focus events for c as it enters the dialog.
    tree.set_focus(c);  // inside the dialog: its frame opens
    ASSERT_EQ(tree.focus_stack().frames.size(), 1u);
    EXPECT_EQ(tree.focus_stack().frames[0].anchor, dialog);
    EXPECT_EQ(take_log(), (Strings{"a Focus", "a Blur", "c Focus", "c Focus"}));

    // While the dialog's frame is active, only the frame anchor's subtree is collected.
    EXPECT_EQ(tree.collect_focusable_views(), (std::vector<ViewId>{dialog, c, d}));
    key(KeyCode::Tab);
    // Tab moves from c to d and also updates the focus the frame records.
    EXPECT_EQ(tree.focus_stack().frames[0].focused, d);

    // A second frame on the stack gets id 1. This one is anchored at c and focuses c.
    const std::uint64_t inner = tree.push_focus_frame(c, c, FocusFrameConfig{});
    EXPECT_EQ(inner, 1u);
    take_log();
    EXPECT_TRUE(tree.pop_focus_frame(c));
    // Popping the inner frame blurs c, tells the dialog that its focus comes back, and refocuses
    // d, the focus the dialog frame recorded.
    EXPECT_EQ(take_log(), (Strings{"c Blur", "dialog RestoreFocus", "d Focus"}));
    EXPECT_EQ(tree.focused(), d);
    // No frame is anchored at c any more, so a second pop reports false.
    EXPECT_FALSE(tree.pop_focus_frame(c));
    EXPECT_TRUE(tree.pop_focus_frame(dialog));  // the only frame: the focus is cleared
    EXPECT_EQ(tree.focused(), std::nullopt);
}

// A focus event's handler may remove the view the focus is moving to (a field whose blur
// closes the popup that was clicked, a view that closes itself when focused): the focus and
// the command target then name no view that is gone, and the home view takes the keyboard
// back at the next frame.
TEST_F(FocusTest, AFocusMoveWhoseTargetAHandlerRemovesLeavesNoGoneViewFocused) {
    // The test runs four cases: a click or a Tab, with b removed either by a's Blur handler or by
    // b's own Focus handler.
    enum class Move { Click, Tab };
    struct Case {
        const char* name;
        Move move;
        bool removed_on_blur;  // by a's Blur handler; otherwise by b's own Focus handler
    };
    for (const Case c : {Case{"click, blur removes", Move::Click, true},
                         Case{"tab, blur removes", Move::Tab, true},
                         Case{"click, focus removes", Move::Click, false},
                         Case{"tab, focus removes", Move::Tab, false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tree, so views from the previous case cannot affect it.
        if (tree.root()) tree.remove_view_subtree(*tree.root());
        r = root(make("root"));
        const ViewId board = child(r, make("board", focus_events()), {200, 200, 50, 50});
        tree.set_home_view(board);
        auto a_view = make("a", focus_events());
        auto b_view = make("b", focus_events());
        // The id is shared through a pointer because the handler must be built before b exists; it
        // is filled in once b is created.
        auto gone = std::make_shared<ViewId>();
        const auto remove_on = [gone](bool blur) {
            return [gone, blur](const ViewEvent& e, ViewContext& ctx) {
                const bool hit = blur ? std::holds_alternative<view_event::Blur>(e)
                                      : std::holds_alternative<view_event::Focus>(e);
                // The contains check keeps a second matching event from removing b again.
                if (hit && ctx.tree.contains(*gone)) ctx.tree.remove_view_subtree(*gone);
            };
        };
        (c.removed_on_blur ? a_view : b_view)->behaviour.on_event = remove_on(c.removed_on_blur);
        a = child(r, std::move(a_view), {0, 0, 10, 10});
        b = child(r, std::move(b_view), {20, 0, 10, 10});
        *gone = b;
        ImmediateRenderer renderer;
        // The first frame gives the home view, board, the focus.
        driver.run_frame(renderer, 400, 300);
        ASSERT_EQ(tree.focused(), board);

        click_at(5, 5);
        ASSERT_EQ(tree.focused(), a);
        if (c.move == Move::Click) {
            // The point (25, 5) lies inside b's rectangle {20, 0, 10, 10}, so this click targets
            // b.
            click_at(25, 5);
        } else {
            key(KeyCode::Tab);
        }
        ASSERT_FALSE(tree.contains(b));
        EXPECT_EQ(tree.focused(), std::nullopt);
        const std::optional<ViewId> commands = tree.command_target();
        // The command target may be empty or a view that still exists, but never the removed b.
        EXPECT_TRUE(!commands || tree.contains(*commands));

        driver.run_frame(renderer, 400, 300);
        EXPECT_EQ(tree.focused(), board);
        EXPECT_EQ(tree.command_target(), board);
        take_log();
        key(KeyCode::KeyA);
        EXPECT_EQ(take_log(), Strings{"board KeyDown"});
    }
}

// Traces of the cases: popping frame 2 with 2 active leaves 1 active. Popping frame 0 below active
// 2 shifts the index to 1. Popping above active 0 leaves 0. Popping the only frame leaves nothing
// active.
TEST(FocusStackTest, PoppingKeepsTheActiveIndexOnAFrame) {
    struct Case {
        std::size_t frames;
        std::size_t active;
        std::uint32_t pop;  // anchor index
        std::optional<std::size_t> expected_active;
    };
    const Case cases[] = {
        {1, 0, 0, std::nullopt}, {3, 2, 2, 1}, {3, 0, 0, 0}, {3, 2, 0, 1}, {3, 0, 2, 0},
    };
    for (const Case& c : cases) {
        FocusStack stack;
        for (std::uint32_t i = 0; i < c.frames; ++i) {
            // Each frame is built from the same index i, used for both ids and for the frame id.
            stack.frames.push_back({ViewId{i, 1}, ViewId{i, 1}, i, {}});
        }
        stack.active = c.active;
        ASSERT_TRUE(stack.pop_frame_by_anchor(ViewId{c.pop, 1}).has_value());
        EXPECT_EQ(stack.active, c.expected_active) << c.frames << " " << c.active << " " << c.pop;
    }
    FocusStack twice;
    twice.frames = {{ViewId{1, 1}, ViewId{1, 1}, 0, {}}, {ViewId{1, 1}, ViewId{2, 1}, 1, {}}};
    twice.active = 1;
    // Both frames here are built with ViewId{1, 1} first. Frame 1 is active, yet the pop takes the
    // frame with id 0.
    EXPECT_EQ(twice.pop_frame_by_anchor(ViewId{1, 1})->id, 0u);  // the lower one
}

TEST_F(FocusTest, CommandsWalkTheFramesThenTheCommandTarget) {
    r = root(make("root"));
    auto lister = [&](const std::string& name, bool consume) {
        auto v = make(name, focus_events());
        v->behaviour.commands = {command_ids::EDIT_UNDO};
        if (consume) v->behaviour.consumes = {"Command(edit.undo)"};
        return v;
    };
    const ViewId lower = child(r, lister("lower", true), {0, 0, 10, 10});
    const ViewId upper = child(r, lister("upper", false), {20, 0, 10, 10});
    FocusFrameConfig fall;
    fall.commands_fall_through = true;
    // Pushing lower first puts upper on top, so upper is the active frame where the command walk
    // starts.
    tree.push_focus_frame(lower, lower, {});
    tree.push_focus_frame(upper, upper, fall);
    take_log();
    EXPECT_EQ(tree.dispatch_command(command_ids::EDIT_UNDO), EventResult::Handled);
    // Upper does not consume undo. Its fall-through passes the command to lower, whose consuming
    // handler makes it Handled.
    EXPECT_EQ(take_log(), (Strings{"upper Command(edit.undo)", "lower Command(edit.undo)"}));

    // Without fall-through the active frame ends the walk; the command target is the fallback.
    tree.pop_focus_frame(upper);
    tree.push_focus_frame(upper, upper, {});
    take_log();
    // Upper leaves undo unconsumed and lower is never asked, so the dispatch reports NotHandled.
    EXPECT_EQ(tree.dispatch_command(command_ids::EDIT_UNDO), EventResult::NotHandled);
    EXPECT_EQ(take_log(), Strings{"upper Command(edit.undo)"});
}

}  // namespace
}  // namespace zelkor::canvas
