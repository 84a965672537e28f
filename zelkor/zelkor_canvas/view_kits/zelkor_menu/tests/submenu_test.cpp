#include <gtest/gtest.h>

#include "menu_harness.h"

namespace zelkor::menu::testing {
namespace {

// File: New, Open Recent ▸ (a.txt, b.txt, More ▸ (x, y)), separator, Export ▸ (PNG, PDF), Quit.
MenuItems file_menu() {
    MenuItems more{MenuItem::action("x"), MenuItem::action("y")};
    MenuItems recent{MenuItem::action("a.txt"), MenuItem::action("b.txt"),
                     MenuItem::submenu("More").submenu_items(more)};
    return {MenuItem::action("New"), MenuItem::submenu("Open &Recent").submenu_items(recent),
            MenuItemBuilder::separator(),
            MenuItem::submenu("Export").submenu_items(
                {MenuItem::action("PNG"), MenuItem::action("PDF")}),
            MenuItem::action("Quit")};
}

class Submenus : public MenuHarness {
protected:
    // Closes a popup with everything opened from it, as its owner would.
    void close_chain(ViewId popup) {
        in_structural_flush([popup] {
            for (const auto& [id, index] : cascade_close_menu(popup)) {
                canvas::destroy_view_in_effect(id);
            }
        });
    }
    std::optional<ViewId> open_submenu_of(ViewId popup) {
        return menu(popup).submenu_manager()->active_submenu_view_id();
    }
};

TEST_F(Submenus, HoverOpensAfterTheDelayOfPaintedFramesAndMovingOnClosesAtOnce) {
    const ViewId popup = open_popup(file_menu(), 40, 30, false);
    const auto [rx, ry] = row_centre(popup, 1);
    move_to(rx, ry);
    EXPECT_EQ(menu(popup).selected(), 1u);
    frame(100ms);
    frame(49ms);
    EXPECT_EQ(popups().size(), 1u);
    frame(1ms);  // 150 ms: this paint asks, the next frame opens it
    frame();
    ASSERT_EQ(popups().size(), 2u);
    const ViewId sub = popups()[1];
    EXPECT_TRUE(std::holds_alternative<HoverIntentManager::Open>(menu(popup).hover_state()));

    // Beside its row: the popup's right edge plus the 2-pixel gap, level with the row.
    const Rect panel = *bounds(popup);
    const auto row = *absolute(menu(popup).child_ids()[1]);
    EXPECT_EQ(bounds(sub)->x, panel.x + panel.width + 2);
    EXPECT_EQ(bounds(sub)->y, row.y);
    EXPECT_EQ(bounds(sub)->height, 6 + 3 * 28 + 6);
    EXPECT_EQ(MenuStack::get_entry(sub)->parent_menu_id, popup);
    EXPECT_EQ(MenuStack::get_entry(sub)->parent_item_index, 1u);

    // The next row closes it at once and is armed for its own delay.
    const auto [nx, ny] = row_centre(popup, 0);
    move_to(nx, ny);
    frame();
    EXPECT_EQ(popups(), std::vector<ViewId>{popup});
    EXPECT_FALSE(MenuStack::get_entry(sub));
    EXPECT_TRUE(std::holds_alternative<HoverIntentManager::PendingOpen>(menu(popup).hover_state()));
}

TEST_F(Submenus, RightAndEnterOpenAtOnceWithTheFocusAndLeftComesBack) {
    const ViewId popup = open_popup(file_menu());
    key(KeyCode::ArrowDown);
    key(KeyCode::ArrowRight);
    ASSERT_EQ(popups().size(), 2u);
    const ViewId sub = *open_submenu_of(popup);
    EXPECT_EQ(tree.focused(), sub);
    EXPECT_EQ(menu(sub).selected(), 0u);  // focus arriving selects the first row

    key(KeyCode::ArrowLeft);
    EXPECT_EQ(tree.focused(), popup);
    EXPECT_EQ(popups(), std::vector<ViewId>{popup});  // the parent's focus closed it
    EXPECT_FALSE(menu(popup).submenu_manager()->active_index().get_untracked());

    key(KeyCode::Enter);
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(tree.focused(), *open_submenu_of(popup));
}

TEST_F(Submenus, AClickOnASubmenuRowOpensItAtOnceAndClosesNothing) {
    install_click_outside_dismiss();
    const LightDismissSignal dismiss = get_or_create_light_dismiss_signal();
    const ViewId popup = open_popup(file_menu(), 40, 30, false);
    const auto [rx, ry] = row_centre(popup, 1);
    click_at(rx, ry);
    frame();
    ASSERT_EQ(popups().size(), 2u) << "no submenu without the hover delay";
    const ViewId sub = *open_submenu_of(popup);
    EXPECT_EQ(menu(popup).selected(), 1u);
    EXPECT_EQ(dismiss.get_untracked(), std::nullopt);
    // Clicked again, the same submenu stays; a row of it is still a click away.
    click_at(rx, ry);
    frame();
    EXPECT_EQ(popups(), (std::vector<ViewId>{popup, sub}));
    const auto [ax, ay] = row_centre(sub, 0);
    click_at(ax, ay);
    EXPECT_EQ(dismiss.get_untracked(), CloseAllReason::ItemActivated);
}

TEST_F(Submenus, ASecondSubmenuClosesTheFirstChainDeepestFirst) {
    const ViewId popup = open_popup(file_menu());
    key(KeyCode::ArrowDown);
    key(KeyCode::ArrowRight);
    const ViewId recent = *open_submenu_of(popup);
    key(KeyCode::End);
    key(KeyCode::ArrowRight);
    ASSERT_EQ(popups().size(), 3u);
    const ViewId more = *open_submenu_of(recent);
    EXPECT_EQ(MenuStack::entries().size(), 3u);

    // The pointer on Export: Open Recent's chain closes at once, Export opens after the delay.
    const auto [ex, ey] = row_centre(popup, 3);
    move_to(ex, ey);
    frame();
    EXPECT_EQ(popups(), std::vector<ViewId>{popup});
    EXPECT_FALSE(tree.contains(more));
    EXPECT_FALSE(tree.contains(recent));
    frame(150ms);
    frame();
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(row_texts(menu(*open_submenu_of(popup)).child_ids()[1]),
              std::vector<std::string>{"PDF"});
    EXPECT_EQ(MenuStack::entries().size(), 2u);
}

TEST_F(Submenus, APressInsideTheChainKeepsItAllAndOneOutsideClosesItAll) {
    install_click_outside_dismiss();
    const LightDismissSignal dismiss = get_or_create_light_dismiss_signal();
    const ViewId popup = open_popup(file_menu());
    key(KeyCode::ArrowDown);
    key(KeyCode::ArrowRight);
    const ViewId sub = *open_submenu_of(popup);

    // On the padding above the first row of each popup: inside, but on no row.
    for (const ViewId target : {sub, popup}) {
        const Rect b = *bounds(target);
        click_at(b.x + 20, b.y + 2);
        EXPECT_EQ(popups().size(), 2u);
        EXPECT_EQ(dismiss.get_untracked(), std::nullopt);
    }

    click_at(WIDTH - 10, HEIGHT - 10);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(dismiss.get_untracked(), CloseAllReason::ClickOutside);
    EXPECT_TRUE(MenuStack::entries().empty());
}

TEST_F(Submenus, ADismissedSubmenuIsForgottenByItsManager) {
    const ViewId popup = open_popup(file_menu());
    key(KeyCode::ArrowDown);
    key(KeyCode::ArrowRight);
    const ViewId sub = *open_submenu_of(popup);
    // The tree takes the submenu away by itself.
    tree.destroy_view(sub);
    tree.set_focus(popup);
    frame();
    EXPECT_FALSE(menu(popup).submenu_manager()->active_index().get_untracked());
    EXPECT_FALSE(menu(popup).submenu_manager()->is_submenu_visible(1));
    EXPECT_FALSE(MenuStack::get_entry(sub));
    EXPECT_FALSE(menu(popup).submenu_request().get_untracked());
    // And opens it again on request.
    key(KeyCode::ArrowRight);
    EXPECT_EQ(popups().size(), 2u);
}

TEST_F(Submenus, ARequestBeforeTheFirstPaintOpensAtTheNextPaint) {
    auto view = std::make_shared<MenuView>(file_menu());
    ViewId popup;
    job = [&] {
        popup = canvas::create_overlay_on_layer_in_effect(std::move(*view), MENU_LAYER,
                                                          canvas::DISMISS_CLICK_OUTSIDE);
        canvas::set_view_bounds_in_effect(popup, Rect{40, 30, 200, 160});
    };
    job_trigger.set(1);
    driver.begin_frame();
    driver.drain();
    menu(popup).open_submenu_for_item(1);
    driver.drain();  // the submenu effect runs with no bounds yet and declines
    EXPECT_EQ(popups().size(), 1u);
    driver.layout();
    canvas::ImmediateRenderer renderer;
    driver.paint(renderer, 900, 600);
    driver.end_frame();
    frame();
    EXPECT_EQ(popups().size(), 2u);
}

TEST_F(Submenus, SubmenusStayInsideTheRealWindow) {
    // Near the right edge of a 900-wide window: the right side has no room, so it opens left.
    const ViewId popup = open_popup(file_menu(), WIDTH - 200, 300);
    key(KeyCode::ArrowDown);
    key(KeyCode::ArrowRight);
    const Rect sub = *bounds(*open_submenu_of(popup));
    EXPECT_EQ(sub.x, bounds(popup)->x - sub.width - 2);
    EXPECT_LE(sub.y + sub.height, HEIGHT - 8);
}

TEST(SubmenuPlacement, PreferredFallbacksFlipAndClamp) {
    const canvas::OverlayPositionConfig config = submenu_position_config();
    const Rect viewport{0, 0, 1200, 800};
    struct Case {
        Rect anchor;
        float w, h;
        canvas::Point at;
    };
    const std::vector<Case> cases = {
        {{100, 50, 200, 28}, 180, 120, {302, 50}},    // right, level with the row
        {{900, 50, 200, 28}, 180, 120, {718, 50}},    // no room right: left
        {{100, 700, 200, 28}, 180, 120, {302, 608}},  // no room below: right, bottoms aligned
        {{100, 50, 200, 28}, 1300, 120, {8, 50}},     // fits nowhere: clamped, near edge wins
        {{1100, 780, 90, 20}, 400, 900, {792, 8}},    // too tall: the top edge wins
    };
    for (const Case& c : cases) {
        const canvas::Point at =
            canvas::compute_overlay_position(c.anchor, viewport, config, c.w, c.h);
        EXPECT_EQ(at.x, c.at.x) << c.anchor.x << "," << c.anchor.y;
        EXPECT_EQ(at.y, c.at.y) << c.anchor.x << "," << c.anchor.y;
    }
}

TEST(HoverIntent, SelectionMovesArmCancelAndClose) {
    std::chrono::steady_clock::time_point now{};
    set_menu_clock([&] { return now; });
    const ViewId menu{1, 1}, a{2, 1}, b{3, 1};
    HoverIntentManager hover;
    using C = HoverIntentCommand;
    EXPECT_TRUE(hover.on_item_hover_start(a, menu).empty());
    now += 149ms;
    EXPECT_TRUE(hover.tick().empty());
    EXPECT_TRUE(hover.on_item_hover_start(a, menu).empty());  // the same row keeps its clock
    now += 1ms;
    const std::vector<C> open{{C::OpenSubmenu{a, menu}}};
    EXPECT_EQ(hover.tick(), open);
    EXPECT_EQ(hover.tick(), open);  // again on every tick until something changes
    EXPECT_EQ(hover.on_item_hover_start(b, menu), std::vector<C>{{C::CancelPendingOpen{a}}});
    hover.set_state(HoverIntentManager::Open{b});
    EXPECT_TRUE(hover.tick().empty());
    EXPECT_TRUE(hover.on_item_hover_start(b, menu).empty());
    EXPECT_EQ(hover.on_item_hover_start(a, menu), std::vector<C>{{C::CloseSubmenu{b}}});
    EXPECT_EQ(debug(C{C::CloseSubmenu{b}}), "CloseSubmenu { item_id: " + canvas::debug(b) + " }");
    set_menu_clock({});
}

TEST_F(Submenus, ClosingAPopupLeavesNoViewOrEffectBehind) {
    const std::size_t views = tree.view_count();
    const std::size_t effects = reactive::effect_count();
    for (int round = 0; round < 3; ++round) {
        const ViewId popup = open_popup(file_menu());
        key(KeyCode::ArrowDown);
        key(KeyCode::ArrowRight);
        ASSERT_EQ(popups().size(), 2u);
        EXPECT_GT(menu(popup).live_effect_count(), 0u);
        close_chain(popup);
        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(tree.view_count(), views);
        EXPECT_EQ(reactive::effect_count(), effects) << round;
    }
}

}  // namespace
}  // namespace zelkor::menu::testing
