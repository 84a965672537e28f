/*
 * Checks the menu kit against the dark pack. The token structs must read every colour without a
 * "not resolved" warning, keep their fixed metrics and give a dark panel. A GPU screenshot of a
 * popup with an open submenu must show painted panels and a bluish highlighted row.
 * install_dark_pack sets the registry id, the tintora snapshot and the view-tree theme, and the
 * token readers in types.cpp return plain defaults unless these are set. So it must run before any
 * from_theme call, and in the fixture before MenuHarness::SetUp.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../menu_harness.h"
#include "gpu_shot.h"
#include "zelkor/themes/theme_dark.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

namespace zelkor::menu::testing {
namespace {

// The dark pack made current everywhere a menu looks: registry id, snapshot, view-tree theme.
void install_dark_pack() {
    canvas::initialize_reactive_bridge();
    canvas::register_theme(std::make_unique<themes::DarkTheme>());
    // MenuBarThemeTokens::from_theme returns defaults while no current theme id is set, so without
    // this line the bar tokens would stay default.
    canvas::set_current_theme_id("dark");
    const std::optional<tintora::TintoraTheme> dark = tintora::create_theme("dark");
    // An ASSERT in a void helper returns only from the helper. A test calling this continues
    // afterwards, and its own expectations then fail.
    ASSERT_TRUE(dark);
    // The view and item token readers check has_current_tintora_theme before resolving anything,
    // so this snapshot is what lets them read the pack.
    tintora::set_current_tintora_theme(*dark);
    canvas::view_tree::theme::set_view_tree_theme(dark->to_theme_context());
}

TEST(DarkMenuTokens, EveryTokenResolvesFromTheDarkPackWithoutAWarning) {
    // The capture starts before the pack is installed, so warnings raised while installing and
    // while resolving are both recorded.
    log::Capture capture;
    install_dark_pack();
    const MenuItemThemeTokens item = MenuItemThemeTokens::from_theme();
    const MenuViewThemeTokens view = MenuViewThemeTokens::from_theme();
    const MenuBarThemeTokens bar = MenuBarThemeTokens::from_theme();
    // "not resolved" is the text resolve_color logs when a token gives no colour and the grey
    // fallback is used instead.
    for (const log::Record& r : capture.records()) {
        EXPECT_EQ(r.message.find("not resolved"), std::string::npos) << r.message;
    }
    // Inequality with a default-constructed struct shows that from_theme got past its early return
    // and filled in at least one field.
    EXPECT_NE(item, MenuItemThemeTokens{});
    // For the view tokens only the background is compared. The corner radius alone could match the
    // default.
    EXPECT_NE(view.background, MenuViewThemeTokens{}.background);
    EXPECT_NE(bar, MenuBarThemeTokens{});
    // The metrics the dark pack gives are the kit's own, and the fixed ones stay fixed.
    EXPECT_EQ(view.corner_radius, 10.0f);
    EXPECT_EQ(item.highlight_inset, 4.0f);
    EXPECT_EQ(item.highlight_corner_radius, 5.0f);
    // row_height is never resolved by from_theme, so this checks the struct's own default.
    EXPECT_EQ(item.row_height, 28.0f);
    // A dark panel.
    EXPECT_LT(view.background.r + view.background.g + view.background.b, 1.0f);
}

class DarkMenuShot : public MenuHarness {
protected:
    // The pack goes in first, so whatever MenuHarness::SetUp builds already sees the dark tokens.
    void SetUp() override {
        install_dark_pack();
        MenuHarness::SetUp();
    }
};

TEST_F(DarkMenuShot, APopupWithAnOpenSubmenu) {
    auto wrap = reactive::create_signal(true);
    auto zoom = reactive::create_signal<std::size_t>(1);
    // The bool signal is bound to the checkbox's checked state. true means the row paints checked.
    MenuItem wrap_item = MenuItem::checkbox("Word &Wrap");
    wrap_item.checked = wrap;
    MenuItem disabled = MenuItem::action("Paste Special");
    disabled.enabled = false;
    // The three radios share the zoom signal, whose value 1 selects "100 %".
    const MenuItems zoom_items{MenuItemBuilder::radio("75 %", 0, zoom),
                               MenuItemBuilder::radio("100 %", 1, zoom),
                               MenuItemBuilder::radio("150 %", 2, zoom)};
    // The rows run Undo, Redo, separator, Cut, the disabled row, Word Wrap, separator and Zoom.
    // The popup's origin is at (60, 40).
    const ViewId popup = open_popup(
        {MenuItem::action("&Undo").with_shortcut({false, false, false, true, KeyCode::KeyZ}),
         MenuItem::action("&Redo").with_shortcut({true, false, false, true, KeyCode::KeyZ}),
         MenuItemBuilder::separator(), MenuItem::action("Cu&t && Keep"), disabled, wrap_item,
         MenuItemBuilder::separator(), MenuItem::submenu("&Zoom").submenu_items(zoom_items)},
        60, 40);
    // End highlights the last row, the Zoom submenu. ArrowRight then opens it as a second popup.
    key(KeyCode::End);
    key(KeyCode::ArrowRight);
    ASSERT_EQ(popups().size(), 2u);
    key(KeyCode::ArrowDown);  // 100 % highlighted in the submenu

    // If TMPDIR is unset, the PNG goes under /tmp.
    const char* dir = std::getenv("TMPDIR");
    const std::filesystem::path path =
        std::filesystem::path(dir ? dir : "/tmp") / "zelkor_menu_dark_submenu.png";
    const Shot image = render_shot(recorded, static_cast<std::uint32_t>(WIDTH),
                                   static_cast<std::uint32_t>(HEIGHT), path);
    ASSERT_TRUE(image.error.empty()) << image.error;

    // The panels are painted over the window: a texel inside each differs from the clear colour,
    // and the highlighted submenu row carries the hover colour's blue.
    const auto texel = [&](float x, float y) { return image.at(x, y); };
    const Rect main = *bounds(popup);
    const Rect sub = *bounds(popups()[1]);
    EXPECT_GT(sub.x, main.x + main.width);
    // (5, 5) lies above and left of a popup opened at (60, 40), so it shows the renderer's clear
    // colour.
    const std::uint8_t* clear = texel(5, 5);
    // The sample is 6 px in from the main panel's right edge and 3 px below its top, so it falls
    // inside the panel.
    const std::uint8_t* panel = texel(main.x + main.width - 6, main.y + 3);
    EXPECT_NE(std::vector<int>(clear, clear + 3), std::vector<int>(panel, panel + 3));
    const auto [hx, hy] = row_centre(popups()[1], 1);
    // The row's centre plus half the panel width, less 8, puts the sample 8 px inside the right
    // edge of row 1, away from its label.
    const std::uint8_t* highlight = texel(hx + sub.width / 2 - 8, hy);
    // Shot stores texels as RGBA, so index 2 is blue and 0 is red.
    EXPECT_GT(highlight[2], highlight[0]);  // more blue than red
    EXPECT_EQ(image.gpu_errors, 0u);
}

}  // namespace
}  // namespace zelkor::menu::testing
