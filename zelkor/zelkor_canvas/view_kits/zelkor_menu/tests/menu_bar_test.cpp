#include <gtest/gtest.h>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_bar_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/tests/bar_harness.h"

namespace zelkor::menu::testing {
namespace {

class Bar : public BarHarness {};

// Where a popup stands, in window coordinates.
Rect placed(canvas::ViewTree& tree, ViewId id) {
    const auto info = tree.get_absolute_view_info(id);
    EXPECT_TRUE(info);
    return info ? Rect{info->x, info->y, info->width, info->height} : Rect{};
}

TEST_F(Bar, BuildsTitleButtonsAccessKeysAndItsSize) {
    show(three_menus());
    MenuBarViewState& b = bar();
    EXPECT_EQ(b.display_titles(), (std::vector<std::string>{"Game", "Edit", "Theme"}));
    EXPECT_EQ(b.mnemonics(), (std::map<char32_t, std::size_t>{{U'G', 0}, {U'E', 1}, {U'T', 2}}));
    EXPECT_EQ(tree.get_view(bar_id)->intrinsic_height().get_untracked(), 28.0f);
    EXPECT_EQ(tree.get_view(bar_id)->intrinsic_width().get_untracked(), 800.0f);
    ASSERT_EQ(titles().size(), 3u);
    float last_right = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(tree.get_view(titles()[i])->type_name(), "DropdownButton");
        auto& title = state<DropdownButtonState>(titles()[i]);
        EXPECT_EQ(title.label_text().get_untracked(), b.display_titles()[i]);
        EXPECT_EQ(title.mnemonic_index(), 0u);  // the underlined first letter
        const Rect r = placed(tree, titles()[i]);
        EXPECT_GE(r.x, last_right);  // left to right, in title order
        last_right = r.x + r.width;
    }
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(b.session_active());
}

TEST_F(Bar, ClickOpensTheMenuUnderItsTitleAndPointingSwitchesMenus) {
    show(three_menus());
    click_title(1);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(bar().open_index(), 1u);
    EXPECT_TRUE(bar().session_active());
    EXPECT_EQ(pressed_title(), titles()[1]);
    const Rect title = placed(tree, titles()[1]);
    const Rect popup = placed(tree, popups()[0]);
    EXPECT_FLOAT_EQ(popup.x, title.x);
    EXPECT_FLOAT_EQ(popup.y, title.y + title.height);
    EXPECT_EQ(popup_rows(popups()[0]), 2u);
    EXPECT_EQ(tree.focused(), popups()[0]);

    // Pointing at another title moves the session there; the pressed look follows.
    const auto [x, y] = title_centre(2);
    hover(x, y);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(bar().open_index(), 2u);
    EXPECT_EQ(pressed_title(), titles()[2]);
    EXPECT_FLOAT_EQ(placed(tree, popups()[0]).x, placed(tree, titles()[2]).x);
    EXPECT_EQ(MenuStack::entries().size(), 1u);

    // Rows run their command and the click closes everything.
    const ViewId first_row = state<MenuViewState>(popups()[0]).child_ids().at(1);
    const auto [rx, ry] = centre(first_row);
    click_at(rx, ry);
    EXPECT_EQ(ran, (std::vector<std::string>{"Dark"}));
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(bar().session_active());
    EXPECT_EQ(pressed_title(), std::nullopt);

    // Without a session, pointing at a title opens nothing.
    const auto [gx, gy] = title_centre(0);
    hover(gx, gy);
    EXPECT_TRUE(popups().empty());
}

// The title of the open menu closes it on its click, whether or not frames run between the
// press and the release; it neither closes on the press nor opens again on the release.
TEST_F(Bar, ClickOnTheOpenTitleClosesItsMenu) {
    show(three_menus());
    click_title(0);
    ASSERT_EQ(popups().size(), 1u);

    const auto [x, y] = title_centre(0);
    press(x, y);
    frame();
    frame();
    EXPECT_EQ(popups().size(), 1u) << "the press alone closes nothing";
    release(x, y);
    frame();
    frame();
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(bar().session_active());
    EXPECT_EQ(pressed_title(), std::nullopt);

    // Press and release within one frame.
    click_title(0);
    ASSERT_EQ(popups().size(), 1u);
    press(x, y);
    release(x, y);
    frame();
    frame();
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(bar().coordinator()->state().session_active.get_untracked());

    // On its way to another title the pointer moves the session there; the click on that
    // title then closes it like any open title's, also when all of it happens in one frame.
    click_title(0);
    const auto [ox, oy] = title_centre(2);
    move_to(ox, oy);
    press(ox, oy);
    release(ox, oy);
    frame();
    frame();
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(bar().coordinator()->state().session_active.get_untracked());
    EXPECT_EQ(pressed_title(), std::nullopt);
}

TEST_F(Bar, PressOutsideClosesEverythingAndResetsTheDismissSignal) {
    show(three_menus());
    click_title(0);
    ASSERT_EQ(popups().size(), 1u);
    press(600.0f, 400.0f);
    frame();
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(bar().session_active());
    EXPECT_EQ(bar().menu_request(), std::nullopt);
    EXPECT_EQ(pressed_title(), std::nullopt);
    EXPECT_EQ(get_light_dismiss_signal()->get_untracked(), std::nullopt);
    release(600.0f, 400.0f);
    frame();
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(MenuStack::entries().empty());
}

// A press outside takes the popup away and the click that follows on the same title starts
// the session again within the same flush: the menu shows again, no session runs without it.
TEST_F(Bar, ASessionRestartedInTheFlushThatLostItsPopupShowsItAgain) {
    show(three_menus());
    click_title(1);
    ASSERT_EQ(popups().size(), 1u);
    const auto [x, y] = title_centre(1);
    press(600.0f, 400.0f);
    release(600.0f, 400.0f);
    move_to(x, y);
    press(x, y);
    release(x, y);
    frame();
    frame();
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(bar().open_index(), 1u);
    EXPECT_EQ(pressed_title(), titles()[1]);
    EXPECT_EQ(MenuStack::entries().size(), 1u);
}

TEST_F(Bar, KeysInThePopupWrapBetweenMenusAndEscapeCloses) {
    show(three_menus());
    click_title(0);
    struct Step {
        KeyCode key;
        std::size_t menu;
    };
    // Left from the first wraps to the last, Right from the last to the first.
    const Step steps[] = {{KeyCode::ArrowLeft, 2},
                          {KeyCode::ArrowLeft, 1},
                          {KeyCode::ArrowRight, 2},
                          {KeyCode::ArrowRight, 0}};
    for (const Step& s : steps) {
        key(s.key);
        ASSERT_EQ(popups().size(), 1u) << canvas::debug(s.key);
        EXPECT_EQ(bar().open_index(), s.menu);
        // One owner: the pressed title is always the open one, and the popup stands under it.
        EXPECT_EQ(pressed_title(), titles()[s.menu]);
        EXPECT_FLOAT_EQ(placed(tree, popups()[0]).x, placed(tree, titles()[s.menu]).x);
        EXPECT_EQ(tree.focused(), popups()[0]);
    }
    // Pointing still switches in a session moved by the keyboard.
    const auto [x, y] = title_centre(1);
    hover(x, y);
    EXPECT_EQ(bar().open_index(), 1u);

    key(KeyCode::Escape);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(bar().session_active());
    EXPECT_EQ(pressed_title(), std::nullopt);
}

TEST_F(Bar, AccessKeysOnTheFocusedBarOpenUnderTheRealTitle) {
    show(three_menus());
    tree.set_focus(bar_id);
    key(KeyCode::KeyE, /*alt=*/true);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(bar().open_index(), 1u);
    EXPECT_EQ(pressed_title(), titles()[1]);
    const Rect title = placed(tree, titles()[1]);
    EXPECT_FLOAT_EQ(placed(tree, popups()[0]).x, title.x);
    EXPECT_FLOAT_EQ(placed(tree, popups()[0]).y, title.y + title.height);

    // The session an access key started switches on pointing like a clicked one.
    const auto [x, y] = title_centre(2);
    hover(x, y);
    EXPECT_EQ(bar().open_index(), 2u);
    EXPECT_EQ(pressed_title(), titles()[2]);

    // With the bar focused: its own arrows and Escape, which takes the popup away too.
    tree.set_focus(bar_id);
    key(KeyCode::ArrowRight);
    EXPECT_EQ(bar().open_index(), 0u);
    EXPECT_EQ(pressed_title(), titles()[0]);
    key(KeyCode::ArrowLeft);
    EXPECT_EQ(bar().open_index(), 2u);
    tree.set_focus(bar_id);
    key(KeyCode::ArrowDown);
    EXPECT_EQ(queued_command_count(), 1u);
    key(KeyCode::Escape);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(bar().session_active());
    EXPECT_EQ(pressed_title(), std::nullopt);
    EXPECT_TRUE(MenuStack::entries().empty());

    // Shift does not matter; a letter no title marks is not handled.
    tree.set_focus(bar_id);
    key(KeyCode::KeyT, /*alt=*/true, /*cmd=*/false, /*shift=*/true);
    EXPECT_EQ(bar().open_index(), 2u);
    key(KeyCode::Escape);
    tree.set_focus(bar_id);
    key(KeyCode::KeyQ, /*alt=*/true);
    EXPECT_TRUE(popups().empty());
}

TEST_F(Bar, ClashingAccessKeysLogAndTheEarlierTitleWins) {
    log::Capture capture;
    show(MenuBarViewBuilder()
             .menu("&File", actions({"One"}))
             .menu("&Format", actions({"Two"}))
             .menu("View", actions({"Three"}))
             .build());
    EXPECT_TRUE(capture.contains(log::Level::Warn,
                                 "[MenuBarView] Mnemonic conflict: 'F' in '&File' (idx 0) and "
                                 "'&Format' (idx 1)"));
    EXPECT_TRUE(capture.contains(log::Level::Warn,
                                 "[MenuBarView] Using first occurrence mnemonics: {'F': 0}"));
    tree.set_focus(bar_id);
    key(KeyCode::KeyF, /*alt=*/true);
    EXPECT_EQ(bar().open_index(), 0u);
    key(KeyCode::Escape);
    tree.set_focus(bar_id);
    key(KeyCode::KeyV, /*alt=*/true);  // "View" marks no key
    EXPECT_TRUE(popups().empty());
}

// A title at the window's right edge opens its menu inside the window.
TEST_F(Bar, MenusStayInsideTheWindow) {
    MenuItems wide = actions({"A rather long entry that makes the menu wide indeed"});
    show(MenuBarViewBuilder()
             .menu("&Game", actions({"New"}))
             .menu("&Help", std::move(wide))
             .spacer_before(1)
             .build());
    click_title(1);
    ASSERT_EQ(popups().size(), 1u);
    const Rect popup = placed(tree, popups()[0]);
    EXPECT_GT(popup.width, 200.0f);
    EXPECT_LE(popup.x + popup.width, WIDTH);
    EXPECT_GE(popup.x, 0.0f);
}

TEST_F(Bar, AutoOpenShowsTheMenuAtTheFirstPaintAndEmptyMenusOpenNothing) {
    log::Capture capture;
    show(MenuBarViewBuilder()
             .menu("&Game", actions({"New"}))
             .menu("&Empty", {})
             .auto_open(0)
             .build());
    frame();
    EXPECT_TRUE(capture.contains(log::Level::Info, "[MenuBarView] Auto-opened menu 0 at ("));
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(pressed_title(), titles()[0]);
    // A menu without items: a session, no popup; it ends like any other.
    const auto [x, y] = title_centre(1);
    hover(x, y);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(bar().open_index(), 1u);
    EXPECT_TRUE(bar().session_active());
    click_title(1);
    EXPECT_FALSE(bar().session_active());
    click_title(1);
    EXPECT_EQ(bar().open_index(), 1u);
}

// The popup hangs from the bar, so a press on the bar's own empty part is no press outside
// it: the bar closes the menu itself. Pointing at that part changes nothing.
TEST_F(Bar, PressOnTheBarsEmptyPartClosesTheMenu) {
    show(three_menus());
    click_title(0);
    ASSERT_EQ(popups().size(), 1u);
    hover(WIDTH - 40.0f, 12.0f);
    EXPECT_EQ(bar().open_index(), 0u);
    click_at(WIDTH - 40.0f, 12.0f);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(bar().session_active());
    EXPECT_EQ(pressed_title(), std::nullopt);
    // Without a session the bar answers presses on its empty part as not handled.
    click_at(WIDTH - 40.0f, 12.0f);
    EXPECT_TRUE(popups().empty());
}

// Building a bar replaces the process's menu shortcuts with those of its items, fixed
// submenus included; an item with a shortcut and no command is not registered.
TEST_F(Bar, BuildingABarReplacesTheMenuShortcuts) {
    const auto chord = [](KeyCode key) {
        return canvas::try_dispatch_menu_shortcut(key, false, false, false, true);
    };
    MenuItems first = actions({"Old"});
    first[0].shortcut = KeyboardShortcut{false, false, false, true, KeyCode::KeyO};
    (void)MenuBarViewBuilder().menu("&File", std::move(first)).build();
    EXPECT_TRUE(chord(KeyCode::KeyO));
    EXPECT_EQ(ran, (std::vector<std::string>{"Old"}));

    MenuItems nested = actions({"Deep"});
    nested[0].shortcut = KeyboardShortcut{false, false, false, true, KeyCode::KeyD};
    MenuItem no_command = MenuItem::action("Nothing");
    no_command.shortcut = KeyboardShortcut{false, false, false, true, KeyCode::KeyN};
    (void)MenuBarViewBuilder()
        .menu("&Edit", {MenuItem::submenu("&More").submenu_items(nested), no_command})
        .build();
    EXPECT_FALSE(chord(KeyCode::KeyO));
    EXPECT_FALSE(chord(KeyCode::KeyN));
    EXPECT_TRUE(chord(KeyCode::KeyD));
    EXPECT_EQ(ran, (std::vector<std::string>{"Old", "Deep"}));
}

}  // namespace
}  // namespace zelkor::menu::testing
