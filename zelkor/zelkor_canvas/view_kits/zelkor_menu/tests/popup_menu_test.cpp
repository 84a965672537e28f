#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "menu_harness.h"
#include "zelkor/zelkor_canvas/text/text_shaper.h"

namespace zelkor::menu::testing {
namespace {

namespace cmd = canvas::commands;

// Action, separator, action, disabled action, radio and checkbox, with what each ran.
struct Fixture {
    std::vector<std::string> ran;
    reactive::RwSignal<std::size_t> size = reactive::create_signal<std::size_t>(2);
    reactive::RwSignal<bool> wrap = reactive::create_signal(true);

    MenuItems items() {
        MenuItem disabled =
            MenuItem::action("Paste").on_activate([this] { ran.push_back("paste"); });
        disabled.enabled = false;
        MenuItem wrap_item =
            MenuItem::checkbox("Wrap").on_activate([this] { ran.push_back("wrap"); });
        wrap_item.checked = wrap;
        return {MenuItem::action("&Cut && Paste")
                    .on_activate([this] { ran.push_back("cut"); })
                    .with_shortcut({true, false, false, true, KeyCode::KeyX}),
                MenuItemBuilder::separator(),
                MenuItem::action("Copy").on_activate([this] { ran.push_back("copy"); }),
                disabled,
                MenuItemBuilder::radio("Small", 0, size).on_activate([this] {
                    ran.push_back("small:" + std::to_string(size.get_untracked()));
                }),
                wrap_item};
    }
};

class PopupMenu : public MenuHarness {
protected:
    void SetUp() override {
        MenuHarness::SetUp();
        dismiss = get_or_create_light_dismiss_signal();
    }
    std::optional<std::size_t> selected(ViewId popup) { return menu(popup).selected(); }

    Fixture f;
    LightDismissSignal dismiss = get_or_create_light_dismiss_signal();
};

TEST_F(PopupMenu, RowsAreBuiltAtTheFirstStructuralFlushWithLinedUpColumns) {
    const ViewId popup = open_popup(f.items());
    MenuViewState& state = menu(popup);
    const std::vector<ViewId> rows = state.child_ids();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(tree.get_view(rows[1])->type_name(), "MenuSeparatorView");
    EXPECT_EQ(tree.get_view(rows[0])->type_name(), "MenuItemView");

    // Height: padding 6 + 5 rows of 28 + one separator of 9 + padding 6.
    const Rect panel = *bounds(popup);
    EXPECT_EQ(panel.height, 6 + 5 * 28 + 9 + 6);
    EXPECT_GE(panel.width, 150.0f);
    EXPECT_EQ(bounds(rows[0])->y, 6.0f);
    EXPECT_EQ(bounds(rows[2])->y, 6.0f + 28 + 9);
    for (const ViewId row : rows) EXPECT_EQ(bounds(row)->width, panel.width);

    // A checkable item gives every row a 20-pixel check column; no icons, no icon column.
    EXPECT_EQ(state.column_widths().check_width.get_untracked(), 20.0f);
    EXPECT_EQ(state.column_widths().icon_width.get_untracked(), 0.0f);

    // The label shows its display text; the shortcut and the check mark stand in their columns.
    EXPECT_EQ(row_texts(rows[0]), (std::vector<std::string>{"Cut & Paste", "Ctrl+Shift+X"}));
    EXPECT_EQ(row_texts(rows[5]), (std::vector<std::string>{"✓", "Wrap"}));
    EXPECT_EQ(row_texts(rows[4]), (std::vector<std::string>{"Small"}));  // group holds 2

    // Every label starts at the same x: 12 padding + 20 check + 4 gap + 0 icon + 4 gap.
    for (const std::size_t i : {0u, 2u, 5u}) {
        const std::vector<ViewId>& parts = tree.children(rows[i]);
        ASSERT_GE(parts.size(), 3u);
        EXPECT_EQ(bounds(parts[2])->x, 12.0f + 20 + 4 + 0 + 4) << i;
    }
}

TEST_F(PopupMenu, RepaintingAnOpenMenuShapesNoText) {
    const ViewId popup = open_popup(f.items());
    frame();
    const std::uint64_t shaped = canvas::shaped_text_count();
    frame(16ms);
    frame(16ms);
    EXPECT_EQ(canvas::shaped_text_count(), shaped);
    // A changed selection repaints the highlight, not the texts.
    key(KeyCode::ArrowDown);
    EXPECT_EQ(canvas::shaped_text_count(), shaped);
    EXPECT_EQ(popups(), std::vector<ViewId>{popup});
}

TEST_F(PopupMenu, KeysMoveOverSeparatorsAndWrap) {
    const ViewId popup = open_popup(f.items());
    EXPECT_EQ(selected(popup), 0u);  // focus selects the first row
    const std::vector<std::pair<KeyCode, std::size_t>> steps = {
        {KeyCode::ArrowDown, 2}, {KeyCode::ArrowDown, 3}, {KeyCode::End, 5},
        {KeyCode::ArrowDown, 0}, {KeyCode::ArrowUp, 5},   {KeyCode::Home, 0},
        {KeyCode::ArrowUp, 5},   {KeyCode::ArrowUp, 4},
    };
    for (const auto& [code, expected] : steps) {
        key(code);
        EXPECT_EQ(selected(popup), expected) << canvas::key_code_name(code);
    }
}

TEST_F(PopupMenu, EnterDoesWhatAClickDoes) {
    const ViewId popup = open_popup(f.items());
    // A disabled item does nothing, and the menu stays open.
    key(KeyCode::ArrowDown);
    key(KeyCode::ArrowDown);
    key(KeyCode::Enter);
    EXPECT_TRUE(f.ran.empty());
    EXPECT_EQ(dismiss.get_untracked(), std::nullopt);

    // A radio item chooses its value before its command runs, and closes the menus.
    key(KeyCode::ArrowDown);
    key(KeyCode::Enter);
    EXPECT_EQ(f.ran, std::vector<std::string>{"small:0"});
    EXPECT_EQ(dismiss.get_untracked(), CloseAllReason::ItemActivated);

    // A checkbox item runs its command, which does the toggling; the check is not touched.
    dismiss.set(std::nullopt);
    key(KeyCode::ArrowDown);
    key(KeyCode::Space);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"small:0", "wrap"}));
    EXPECT_TRUE(f.wrap.get_untracked());
    EXPECT_EQ(dismiss.get_untracked(), CloseAllReason::ItemActivated);

    dismiss.set(std::nullopt);
    key(KeyCode::Escape);
    EXPECT_EQ(dismiss.get_untracked(), CloseAllReason::Escape);
    EXPECT_EQ(popups(), std::vector<ViewId>{popup});  // the owner closes it, not the popup
}

TEST_F(PopupMenu, ABoundaryHandlerHearsCloseAndTheArrowsAtTheEdges) {
    std::vector<MenuBoundaryEvent> heard;
    auto view = std::make_shared<MenuView>(f.items());
    view->boundary_handler =
        MenuBoundaryHandler{root, std::make_shared<std::function<void(MenuBoundaryEvent)>>(
                                      [&](MenuBoundaryEvent e) { heard.push_back(e); })};
    ViewId popup;
    in_structural_flush([&] {
        popup = canvas::create_overlay_on_layer_in_effect(std::move(*view), MENU_LAYER,
                                                          canvas::DISMISS_CLICK_OUTSIDE);
        canvas::set_view_bounds_in_effect(popup, Rect{10, 10, 200, 200});
        canvas::set_focus_in_effect(popup);
    });
    frame();
    key(KeyCode::ArrowLeft);
    key(KeyCode::ArrowRight);
    key(KeyCode::Escape);
    key(KeyCode::Enter);
    EXPECT_EQ(heard, (std::vector<MenuBoundaryEvent>{
                         MenuBoundaryEvent::previous_menu(), MenuBoundaryEvent::next_menu(),
                         MenuBoundaryEvent::close(MenuBoundaryEvent::CloseFlag::Escape),
                         MenuBoundaryEvent::close(MenuBoundaryEvent::CloseFlag::ItemActivated)}));
    EXPECT_EQ(dismiss.get_untracked(), std::nullopt);  // the handler decides, not the signal
    EXPECT_EQ(f.ran, std::vector<std::string>{"cut"});
}

TEST_F(PopupMenu, HoverSelectsAndAClickActivatesInOrder) {
    const ViewId popup = open_popup(f.items(), 40, 30, false);
    // The radio's command sees the chosen value and the closed menus: both were flushed first.
    std::vector<std::string> order;
    const reactive::EffectId watcher = reactive::create_effect_with_kind([&] {
        if (dismiss.get()) order.push_back("dismissed");
    });

    const auto [dx, dy] = row_centre(popup, 3);
    move_to(dx, dy);
    EXPECT_EQ(selected(popup), std::nullopt);  // a disabled row does not take the hover
    click_at(dx, dy);
    EXPECT_TRUE(f.ran.empty());

    const auto [cx, cy] = row_centre(popup, 2);
    move_to(cx, cy);
    EXPECT_EQ(selected(popup), 2u);
    // Painted: the highlight spans the row less the inset, in the linear hover colour.
    const Rect row = *bounds(menu(popup).child_ids()[2]);
    const Color hover = srgb_to_linear(MenuItemThemeTokens{}.bg_hover);
    EXPECT_NEAR(hover.r, 0.0331f, 1e-4);
    EXPECT_NEAR(hover.b, 0.7874f, 1e-4);
    const auto highlight = std::find_if(recorded.begin(), recorded.end(), [&](const auto& c) {
        const auto* r = std::get_if<cmd::DrawRoundedRect>(&c);
        return r && r->fill_color == hover;
    });
    ASSERT_NE(highlight, recorded.end());
    const auto& h = std::get<cmd::DrawRoundedRect>(*highlight);
    EXPECT_EQ(h.width, row.width - 8);
    EXPECT_EQ(h.height, 28.0f);
    EXPECT_EQ(h.radius_top_left, 5.0f);

    const auto [rx, ry] = row_centre(popup, 4);
    click_at(rx, ry);
    EXPECT_EQ(selected(popup), 4u);
    EXPECT_EQ(f.size.get_untracked(), 0u);
    order.insert(order.end(), f.ran.begin(), f.ran.end());
    EXPECT_EQ(order, (std::vector<std::string>{"dismissed", "small:0"}));
    reactive::dispose_effect(watcher);

    // The pointer leaving a row keeps the selection where it is.
    move_to(WIDTH - 5, HEIGHT - 5);
    EXPECT_EQ(selected(popup), 4u);
}

TEST_F(PopupMenu, SeparatorsDrawAnInsetHairline) {
    const ViewId popup = open_popup(f.items());
    const float width = bounds(popup)->width;
    const auto line = std::find_if(recorded.begin(), recorded.end(), [](const auto& c) {
        const auto* r = std::get_if<cmd::DrawRect>(&c);
        return r && r->height == 1.0f;
    });
    ASSERT_NE(line, recorded.end());
    const auto& l = std::get<cmd::DrawRect>(*line);
    EXPECT_EQ(l.width, width - 32);
    EXPECT_EQ(l.x, 40.0f + 16);          // the popup's x plus the inset
    EXPECT_EQ(l.y, 30.0f + 6 + 28 + 4);  // in the middle of the 9-pixel row
}

TEST_F(PopupMenu, ASizedMenuIsAsWideAsItsLongestLabelWithinLimits) {
    EXPECT_EQ(
        MenuView({MenuItem::action("A"), MenuItem::action("B")}).intrinsic_width().get_untracked(),
        150.0f);
    EXPECT_EQ(MenuView({MenuItem::action(std::string(300, 'W'))}).intrinsic_width().get_untracked(),
              400.0f);
    EXPECT_EQ(
        MenuView({MenuItem::action("A"), MenuItem::action("B")}).intrinsic_height().get_untracked(),
        68.0f);
    EXPECT_EQ(MenuView({}).intrinsic_height().get_untracked(), 12.0f);
    // A checkable item widens the check column from 4 to 24.
    const std::string label(12, 'm');
    const float plain = MenuView({MenuItem::action(label)}).intrinsic_width().get_untracked();
    const float checked = MenuView({MenuItem::checkbox(label)}).intrinsic_width().get_untracked();
    EXPECT_EQ(checked - plain, 20.0f);
}

TEST_F(PopupMenu, AnIconSignalTurningOnWidensEveryRowsIconColumn) {
    auto icon = reactive::create_signal(MenuItemIcon{});
    MenuItem with_icon = MenuItem::action("Pinned");
    with_icon.icon = icon;
    const ViewId popup = open_popup({with_icon, MenuItem::action("Other")});
    EXPECT_EQ(menu(popup).column_widths().icon_width.get_untracked(), 0.0f);
    icon.set(MenuItemIcon{MenuItemIcon::Named{"star"}});
    frame();
    EXPECT_EQ(menu(popup).column_widths().icon_width.get_untracked(), 24.0f);
}

}  // namespace
}  // namespace zelkor::menu::testing
