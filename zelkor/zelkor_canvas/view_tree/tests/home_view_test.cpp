#include <gtest/gtest.h>

#include "zelkor/zelkor_canvas/view_tree/tests/event_views.h"
#include "zelkor/zelkor_reactive/effect.h"

// The home view: the view the keyboard comes back to, and that receives what the focused view
// leaves unused; and the menu bar, which receives the Alt presses nobody used.
namespace zelkor::canvas {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

bool flag(CommandId id) {
    return command_enabled_signal(id)->get_untracked();
}

// A window: the home view (a board that answers undo), a button beside it, a menu bar along
// the top, all under a root that takes no events.
class HomeViewTest : public ::testing::Test, public MotionFixture {
protected:
    void SetUp() override {
        r = root(make("root"));
        auto board_view = make("board", focus_events());
        board_view->behaviour.commands = {command_ids::EDIT_UNDO};
        board_view->behaviour.enabled = reactive::MaybeReadSignal<bool>(can_undo);
        board_view->behaviour.consumes = {"KeyDown", "Command(edit.undo)"};
        board = child(r, std::move(board_view), {0, 40, 200, 200});
        button = child(r, make("button", focus_events()), {300, 40, 50, 30});
        auto bar_view = make("bar", focus_events());
        bar_view->behaviour.consumes = {"KeyDown"};
        bar = child(r, std::move(bar_view), {0, 0, 400, 30});
        tree.set_home_view(board);
        tree.set_menu_bar(bar);
        frame();
    }

    void frame() { driver.run_frame(renderer, 400, 300); }
    EventResult press(KeyCode code, bool alt = false, bool cmd = false) {
        view_event::KeyDown down;
        down.key = code;
        down.alt = alt;
        down.cmd = cmd;
        return driver.route_event(down);
    }
    // A focusable popup floating over the window, as a menu opens.
    ViewId open_popup() {
        auto popup_view = make("popup", focus_events());
        const ViewId popup = overlay(std::move(popup_view), {300, 100, 80, 80});
        tree.set_focus(popup);
        return popup;
    }

    reactive::RwSignal<bool> can_undo = reactive::create_signal(true);
    ImmediateRenderer renderer;
    ViewId r, board, button, bar;
};

TEST_F(HomeViewTest, TheHomeViewTakesTheFocusAtTheFirstFrameAndTheEditFlagsFollowIt) {
    EXPECT_EQ(tree.focused(), board);
    EXPECT_EQ(tree.command_target(), board);
    EXPECT_TRUE(flag(command_ids::EDIT_UNDO));
    can_undo.set(false);
    frame();
    EXPECT_FALSE(flag(command_ids::EDIT_UNDO));
}

// A button took the focus: keys and commands it leaves unused reach the board after the
// focus path, the Edit flags still show what the board can do, and the button keeps the focus.
TEST_F(HomeViewTest, KeysAndCommandsTheFocusedViewLeavesReachTheHomeView) {
    click_at(310, 50);
    ASSERT_EQ(tree.focused(), button);
    EXPECT_TRUE(flag(command_ids::EDIT_UNDO));
    take_log();

    EXPECT_EQ(press(KeyCode::KeyS), EventResult::NotHandled);  // routed into the tree
    EXPECT_EQ(take_log(), (Strings{"button KeyDown", "board KeyDown"}));
    // Ctrl+Z: the button does not take undo; the board does.
    EXPECT_EQ(press(KeyCode::KeyZ, false, true), EventResult::Handled);
    EXPECT_EQ(take_log(), (Strings{"button Command(edit.undo)", "board Command(edit.undo)"}));
    // The Edit menu's Undo, queued for the next frame, arrives the same way.
    EXPECT_TRUE(execute_focused_command(command_ids::EDIT_UNDO).handled());
    frame();
    EXPECT_EQ(take_log(), (Strings{"button Command(edit.undo)", "board Command(edit.undo)"}));
    EXPECT_EQ(tree.focused(), button);

    // Keys the focus path uses stop there.
    take_log();
    tree.set_focus(board);
    take_log();
    press(KeyCode::KeyS);
    EXPECT_EQ(take_log(), Strings{"board KeyDown"});
}

// An open menu keeps its keys but not the commands, and the focus comes back to the board at
// the frame after it closes.
TEST_F(HomeViewTest, AnOpenPopupKeepsItsKeysAndTheFocusComesBackWhenItCloses) {
    const ViewId popup = open_popup();
    ASSERT_EQ(tree.focused(), popup);
    EXPECT_TRUE(flag(command_ids::EDIT_UNDO));  // the Edit menu shows the board's undo
    take_log();
    press(KeyCode::KeyS);
    EXPECT_EQ(take_log(), Strings{"popup KeyDown"});
    press(KeyCode::KeyG, true);
    EXPECT_EQ(take_log(), Strings{"popup KeyDown"});  // no menu bar either
    EXPECT_EQ(press(KeyCode::KeyZ, false, true), EventResult::Handled);
    EXPECT_EQ(take_log(), (Strings{"popup Command(edit.undo)", "board Command(edit.undo)"}));

    ASSERT_TRUE(tree.destroy_view(popup));
    EXPECT_EQ(tree.focused(), std::nullopt);
    frame();
    EXPECT_EQ(tree.focused(), board);
    EXPECT_EQ(tree.command_target(), board);
}

// A modal frame keeps keys, Alt presses and the focus to itself; once it closes the board has
// the focus again.
TEST_F(HomeViewTest, AModalFrameKeepsTheKeyboardAndGivesItBackWhenItCloses) {
    auto dialog_view = make("dialog", focus_events());
    const ViewId dialog = overlay(std::move(dialog_view), {50, 50, 200, 100});
    tree.push_focus_frame(dialog, dialog, FocusFrameConfig{});
    take_log();
    press(KeyCode::KeyS);
    press(KeyCode::KeyG, true);
    EXPECT_EQ(take_log(), (Strings{"dialog KeyDown", "dialog KeyDown"}));
    frame();
    EXPECT_EQ(tree.focused(), dialog);

    tree.pop_focus_frame(dialog);
    ASSERT_TRUE(tree.destroy_view(dialog));
    frame();
    EXPECT_EQ(tree.focused(), board);
}

// Alt with a letter that nobody on the focus path (nor the board) used opens the bar's menu,
// whether the board, a button or nothing has the focus; other keys never reach the bar.
TEST_F(HomeViewTest, AltKeysNobodyUsedReachTheMenuBarWhereverTheFocusSits) {
    struct Case {
        std::string focus;
        std::optional<ViewId> focused;
        Strings before_bar;
    };
    // The board here uses nothing, as the game's board uses no Alt+G.
    tree.remove_view_subtree(board);
    auto board_view = make("board", focus_events());
    board = child(r, std::move(board_view), {0, 40, 200, 200});
    tree.set_home_view(board);
    const Case cases[] = {
        {"board", board, {"board KeyDown"}},
        {"button", button, {"button KeyDown", "board KeyDown"}},
        {"nothing", std::nullopt, {"board KeyDown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        tree.set_focus(c.focused);
        ASSERT_EQ(tree.focused(), c.focused);
        take_log();
        press(KeyCode::KeyG, true);
        Strings expected = c.before_bar;
        expected.push_back("bar KeyDown");
        EXPECT_EQ(take_log(), expected);
        // Without Alt, or with Command held, the bar is left alone.
        press(KeyCode::KeyG);
        press(KeyCode::KeyG, true, true);
        for (const std::string& line : take_log()) EXPECT_NE(line, "bar KeyDown");
    }
}

TEST_F(HomeViewTest, AHomeViewThatGoesIsForgotten) {
    tree.remove_view_subtree(board);
    EXPECT_EQ(tree.home_view(), std::nullopt);
    tree.remove_view_subtree(bar);
    EXPECT_EQ(tree.menu_bar(), std::nullopt);
    frame();
    EXPECT_EQ(tree.focused(), std::nullopt);
    EXPECT_FALSE(flag(command_ids::EDIT_UNDO));
    take_log();
    press(KeyCode::KeyS, true);
    EXPECT_TRUE(take_log().empty());
}

// The pointer's shape follows the view under it: the nearest shape at or above the hit view,
// the arrow where none is; the request waits for the platform, which takes it once.
class CursorTest : public ::testing::Test, public MotionFixture {};

TEST_F(CursorTest, ThePointerShapeFollowsTheViewUnderItThroughTheFrameDriver) {
    const ViewId r = root(make("root", mouse_events()));
    auto link = make("link", mouse_events());
    link->pointer = CursorShape::Pointer;
    const ViewId l = child(r, std::move(link), {0, 0, 100, 100});
    child(l, make("inside", mouse_events()), {10, 10, 20, 20});  // no shape: its parent's
    auto text = make("text", mouse_events());
    text->pointer = CursorShape::Text;
    child(r, std::move(text), {200, 0, 100, 100});
    ImmediateRenderer renderer;
    driver.run_frame(renderer, 400, 300);
    EXPECT_EQ(driver.take_cursor_request(), std::nullopt);

    struct Step {
        float x, y;
        std::optional<CursorShape> request;
    };
    const Step steps[] = {
        {50, 50, CursorShape::Pointer}, {60, 60, std::nullopt},  // still over the link
        {15, 15, std::nullopt},                                  // its child takes the link's shape
        {250, 50, CursorShape::Text},   {350, 50, CursorShape::Default},  // the root shapes nothing
        {500, 500, std::nullopt},  // outside every view: still the arrow
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(fmt::format("({}, {})", s.x, s.y));
        move(s.x, s.y);
        EXPECT_EQ(driver.take_cursor_request(), s.request);
        EXPECT_EQ(driver.take_cursor_request(), std::nullopt);  // taken once
    }

    // A drag keeps its shape; a state's own request replaces a pending one.
    move(50, 50);
    driver.take_cursor_request();
    tree.capture_mouse(l);
    move(250, 50);
    EXPECT_EQ(driver.take_cursor_request(), std::nullopt);
    tree.release_mouse();
    tree.request_cursor(CursorShape::Move);
    tree.request_cursor(CursorShape::Crosshair);
    EXPECT_EQ(driver.take_cursor_request(), CursorShape::Crosshair);
}

}  // namespace
}  // namespace zelkor::canvas
