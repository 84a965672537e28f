/*
 * Tests the theme menu built by create_theme_menu_items without a view tree, calling its radio
 * items' commands directly. Each row must be a radio labelled with its manifest name and valued by
 * its index. Choosing a row must install the theme in the registry, the view-tree signal and the
 * canvas theme context, and report it in status. Building the menu preselects the row whose name
 * matches the view-tree theme, or row 0 if none does. It sets the current id only when that theme
 * is really installed. Registry and theme state are process-wide, so one test skips itself when an
 * earlier one has already installed a theme.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "zelkor/themes/theme_dark.h"
#include "zelkor/themes/theme_light.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/template_menubar.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::menu {
namespace {

class ThemeMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // Do-nothing hooks let signal writes complete here, where there are no views to update.
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
        // Light and Dark are registered, but the tests read the manifest list rather than assuming
        // only these two, since other packs may already be registered in this process.
        canvas::register_theme(std::make_unique<themes::LightTheme>());
        canvas::register_theme(std::make_unique<themes::DarkTheme>());
    }

    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& m : canvas::list_theme_manifests()) out.push_back(m.name);
        return out;
    }

    reactive::RwSignal<std::string> status = reactive::create_signal(std::string());
};

TEST_F(ThemeMenu, ChoosingAThemeInstallsItEverywhere) {
    namespace vt = canvas::view_tree::theme;
    vt::set_view_tree_theme(tintora::create_theme("light")->to_theme_context());
    const auto manifests = canvas::list_theme_manifests();
    const MenuItems items = create_theme_menu_items(status);
    ASSERT_EQ(items.size(), manifests.size());
    std::size_t light = 0, dark = 0;
    for (std::size_t i = 0; i < manifests.size(); ++i) {
        EXPECT_EQ(items[i].kind, MenuItemKind::Radio);
        EXPECT_EQ(items[i].label.get_untracked(), "&" + manifests[i].name);
        // A radio's value is its row index, which the group signal holds when that row is chosen.
        EXPECT_EQ(items[i].radio_value, i);
        if (manifests[i].id == "light") light = i;
        if (manifests[i].id == "dark") dark = i;
    }
    // The mnemonic comes from the letter after "&" in "&Dark", lowercased.
    EXPECT_EQ(items[dark].mnemonic, U'd');
    ASSERT_TRUE(items[0].radio_group);
    const auto group = *items[0].radio_group;
    EXPECT_EQ(group.get_untracked(), light);
    EXPECT_EQ(canvas::get_current_theme_id(), "light");

    // Running the command directly is enough to switch every theme store and the radio group.
    items[dark].command->execute();
    EXPECT_EQ(group.get_untracked(), dark);
    EXPECT_EQ(canvas::get_current_theme_id(), "dark");
    EXPECT_EQ(vt::view_tree_theme().get_untracked().name, manifests[dark].name);
    EXPECT_EQ(canvas::get_current_theme_name(), manifests[dark].name);
    ASSERT_TRUE(canvas::theme::THEME_CONTEXT());
    const auto expected =
        canvas::theme::from_view_tree_context(vt::view_tree_theme().get_untracked());
    // The canvas theme must equal the conversion of the view-tree theme now installed, so the two
    // stay in step.
    EXPECT_EQ(canvas::theme::theme_strict().get_untracked().theme, expected);
    EXPECT_EQ(status.get_untracked(), "Switched to " + manifests[dark].name + " theme");

    status.set("");
    // Choosing the already selected row installs the theme again and rewrites the status.
    items[dark].command->execute();  // the selected one again: installed again
    EXPECT_EQ(status.get_untracked(), "Switched to " + manifests[dark].name + " theme");
}

// Before any theme is installed the menu preselects "Light" but must not make it the current
// theme: nothing installed it.
TEST_F(ThemeMenu, PreselectionNeverMakesAnUninstalledThemeCurrent) {
    // Both checks look at process-wide state, so this test can only run before another test has
    // installed a theme.
    if (canvas::theme::THEME_CONTEXT() ||
        canvas::view_tree::theme::is_view_tree_theme_initialized()) {
        GTEST_SKIP() << "a theme was installed earlier in this process";
    }
    canvas::set_current_theme_id("previous");
    const MenuItems items = create_theme_menu_items(status);
    const auto all = names();
    // The expected preselection is the index of the name "Light" in manifest order.
    const auto light = std::find(all.begin(), all.end(), "Light") - all.begin();
    EXPECT_EQ(items[0].radio_group->get_untracked(), static_cast<std::size_t>(light));
    EXPECT_EQ(canvas::get_current_theme_id(), "previous");
}

// A name that matches no pack: the first item is preselected, but the current theme id stays
// with what is really installed.
TEST_F(ThemeMenu, NoMatchingNameLeavesTheCurrentIdAlone) {
    // "Sepia" matches no manifest name, so preselection falls to row 0 and the current id is left
    // as set.
    auto sepia = canvas::view_tree::theme::create_minimal_test_theme();
    sepia.name = "Sepia";
    canvas::view_tree::theme::set_view_tree_theme(sepia);
    canvas::set_current_theme_id("previous");
    const MenuItems items = create_theme_menu_items(status);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].radio_group->get_untracked(), 0u);
    EXPECT_EQ(canvas::get_current_theme_id(), "previous");
}

}  // namespace
}  // namespace zelkor::menu
