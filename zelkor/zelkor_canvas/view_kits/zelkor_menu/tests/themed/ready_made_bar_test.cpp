/*
 * Drives the application's bar of ready-made menus in the light pack through the bar harness. Its
 * titles are Lexorb (0), &Game (1), &Edit (2) and &Theme (3). The tests choose a theme by mouse
 * and by keyboard and quit through the exit handler. They send the edit chords to a registered
 * provider and take screenshots of the Edit and Theme menus in two packs. The fixture's inspector
 * and status signals are handed to the menu builders, and the tests read status to see which
 * command ran. Rows are found by matching label lists to the open popup's child views by index.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../bar_harness.h"
#include "gpu_shot.h"
#include "packs.h"
#include "zelkor/themes/deep_purple.h"
#include "zelkor/themes/theme_dark.h"
#include "zelkor/themes/theme_light.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/template_menubar.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

namespace zelkor::menu::testing {
namespace {

// This provider claims all six edit commands and reports each one enabled, so the chords in the
// edit test are not stopped by a disabled or unsupported command.
struct AllEdits : canvas::FocusCommandProvider {
    std::vector<canvas::CommandId> supported_commands() const override {
        namespace ids = canvas::command_ids;
        return {ids::EDIT_UNDO, ids::EDIT_REDO,  ids::EDIT_CUT,
                ids::EDIT_COPY, ids::EDIT_PASTE, ids::EDIT_SELECT_ALL};
    }
    std::optional<reactive::MaybeReadSignal<bool>> command_enabled(
        canvas::CommandId) const override {
        return reactive::MaybeReadSignal<bool>(true);
    }
};

// The application's bar of ready-made menus: the application menu, "&Game", "&Edit" and
// "&Theme", over a window in the light pack.
class ReadyMadeBar : public BarHarness {
protected:
    // Order matters: the harness comes first, then the reactive bridge and the light pack. Only
    // then is the bar built, so its menus read the light tokens.
    void SetUp() override {
        BarHarness::SetUp();
        canvas::initialize_reactive_bridge();
        use_pack("light");
        show(MenuBarViewBuilder()
                 .menu("Lexorb", create_app_menu_items("Lexorb", inspector, status))
                 .menu("&Game", actions({"New Game", "Save Log"}))
                 .menu("&Edit", create_edit_menu_items(status))
                 .menu("&Theme", create_theme_menu_items(status))
                 .build());
    }
    // The quit handler in one test captures a local by reference, and the edit test registers a
    // stack-held provider. Both are cleared so later tests never reach them.
    void TearDown() override {
        set_quit_handler({});
        canvas::focus_command_registry().clear_provider();
        BarHarness::TearDown();
    }

    // The row of the open popup whose item has this label.
    ViewId row_of(const std::string& label, std::size_t menu) {
        // Labels map to rows by position. This works only because menu_labels lists separators as
        // empty strings, which keeps each index in line with the popup's children.
        const auto& rows = state<MenuViewState>(popups().at(0)).child_ids();
        const std::vector<std::string> labels = menu_labels(menu);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (labels[i] == label) return rows.at(i);
        }
        ADD_FAILURE() << "no row " << label;
        return ViewId::null();
    }
    // The labels of the application menu (0) or the theme menu (3), separators empty.
    std::vector<std::string> menu_labels(std::size_t menu) {
        std::vector<std::string> out;
        // The application menu's labels are fixed here. Any other index gets the theme menu's
        // labels.
        if (menu == 0) return {"About Lexorb", "", "Toggle Inspector", "", "&Quit"};
        // The theme menu shows "&" plus each manifest name, in manifest order.
        for (const auto& m : canvas::list_theme_manifests()) out.push_back("&" + m.name);
        return out;
    }
    std::size_t theme_index(const std::string& name) {
        const auto manifests = canvas::list_theme_manifests();
        for (std::size_t i = 0; i < manifests.size(); ++i) {
            if (manifests[i].name == name) return i;
        }
        ADD_FAILURE() << name;
        // 0 is only a placeholder after the failure is recorded, so the caller can go on.
        return 0;
    }
    // What the window paints behind everything, as the theme gives it now.
    Color window_background() {
        const auto c =
            canvas::view_tree::theme::view_tree_theme().get_untracked().semantic.background;
        return Color{c.r, c.g, c.b, c.a};
    }

    static Color border_of(std::string_view token) {
        const auto value = canvas::resolve_tintora_token(token);
        // A missing token, or one that is not a colour, gives a default Color. The bar-border
        // expectation then fails visibly.
        return value && value->as_color() ? *value->as_color() : Color{};
    }

    Shot shoot(const std::string& name) {
        const char* dir = std::getenv("TMPDIR");
        const std::filesystem::path path = std::filesystem::path(dir ? dir : "/tmp") / name;
        Shot shot = render_shot(recorded, static_cast<std::uint32_t>(WIDTH),
                                static_cast<std::uint32_t>(HEIGHT), path);
        EXPECT_TRUE(shot.error.empty()) << shot.error;
        EXPECT_EQ(shot.gpu_errors, 0u);
        return shot;
    }

    // Both signals are passed to the application menu. status also goes to the Edit and Theme
    // menus.
    reactive::RwSignal<bool> inspector = reactive::create_signal(false);
    reactive::RwSignal<std::string> status = reactive::create_signal(std::string());
};

TEST_F(ReadyMadeBar, ChoosingAThemeWithTheMouseAndTheKeyboardInstallsIt) {
    const Color light = window_background();
    // Title 3 is &Theme.
    click_title(3);
    ASSERT_EQ(popups().size(), 1u);
    const auto [x, y] = centre(row_of("&Dark", 3));
    click_at(x, y);
    EXPECT_EQ(canvas::get_current_theme_id(), "dark");
    EXPECT_EQ(canvas::view_tree::theme::view_tree_theme().get_untracked().name, "Dark");
    EXPECT_EQ(status.get_untracked(), "Switched to Dark theme");
    EXPECT_TRUE(popups().empty());
    // A frame is needed before the new background and border can be read from the repainted bar.
    frame();
    // The window follows: its fill and the bar's line come from the theme signal.
    const Color dark = window_background();
    EXPECT_EQ(bar().border_color(), border_of("components.menu.bar.border"));
    EXPECT_NE(dark, light);
    EXPECT_LT(dark.r + dark.g + dark.b, light.r + light.g + light.b);

    // The keyboard: Alt+T on the focused bar, down to Light, Enter.
    tree.set_focus(bar_id);
    // Alt+T reaches the &Theme title by its mnemonic.
    key(KeyCode::KeyT, /*alt=*/true);
    ASSERT_EQ(popups().size(), 1u);
    const std::size_t target = theme_index("Light");
    // Home moves the highlight to row 0, so target presses of ArrowDown land on the Light row.
    // This relies on the theme menu holding only radio rows, one per manifest.
    key(KeyCode::Home);
    for (std::size_t i = 0; i < target; ++i) key(KeyCode::ArrowDown);
    key(KeyCode::Enter);
    EXPECT_EQ(canvas::get_current_theme_id(), "light");
    EXPECT_EQ(status.get_untracked(), "Switched to Light theme");
    EXPECT_TRUE(popups().empty());
    // Choosing by Enter must close the whole menu session, not just the popup.
    EXPECT_FALSE(bar().session_active());
    frame();
    EXPECT_EQ(window_background(), light);
}

TEST_F(ReadyMadeBar, QuitGoesThroughTheExitHandlerWithStatusZero) {
    std::optional<int> exit_status;
    // The handler records the code instead of exiting the process.
    set_quit_handler([&](int code) { exit_status = code; });
    click_title(0);
    ASSERT_EQ(popups().size(), 1u);
    const auto [x, y] = centre(row_of("&Quit", 0));
    click_at(x, y);
    EXPECT_EQ(exit_status, 0);
}

TEST_F(ReadyMadeBar, EditChordsRunTheEditCommandsThroughTheWindowsKeys) {
    AllEdits provider;
    canvas::focus_command_registry().register_provider(provider, content_id);
    // Flushing lets the provider's registration settle before the keys are sent.
    reactive::flush_sync();
    struct Chord {
        KeyCode key;
        bool shift;
        const char* status;
    };
    for (const Chord& c :
         {Chord{KeyCode::KeyZ, false, "Undo"}, Chord{KeyCode::KeyZ, true, "Redo"},
          Chord{KeyCode::KeyX, false, "Cut"}, Chord{KeyCode::KeyC, false, "Copy"},
          Chord{KeyCode::KeyV, false, "Paste"}, Chord{KeyCode::KeyA, false, "Select All"}}) {
        status.set("");
        // The Cmd modifier, with Shift for Redo, forms the chord.
        key(c.key, /*alt=*/false, /*cmd=*/true, c.shift);
        // Only a prefix of the status is compared, so text the handler adds after the command name
        // does not matter.
        EXPECT_EQ(status.get_untracked().substr(0, std::string(c.status).size()), c.status);
    }
}

TEST_F(ReadyMadeBar, ScreenshotsOfTheEditAndThemeMenus) {
    click_title(2);
    ASSERT_EQ(popups().size(), 1u);
    frame();
    const Shot edit = shoot("zelkor_menu_bar_edit_light.png");
    const Rect popup = *tree.get_bounds(popups()[0]);
    // One sample is 8 px inside the popup's right edge and the other 40 px beyond it, on the same
    // row.
    const std::uint8_t* inside = edit.at(popup.x + popup.width - 8, popup.y + popup.height / 2);
    const std::uint8_t* outside = edit.at(popup.x + popup.width + 40, popup.y + popup.height / 2);
    EXPECT_NE(std::vector<int>(inside, inside + 3), std::vector<int>(outside, outside + 3));

    for (const char* pack : {"light", "dark"}) {
        // If a popup is still open, clicking its own title again closes it before the pack
        // changes. When no index is known, 3 is used.
        if (popups().size() == 1u) click_title(bar().open_index().value_or(3));
        use_pack(pack);
        frame();
        click_title(3);
        ASSERT_EQ(popups().size(), 1u) << pack;
        // ArrowDown highlights a row, so the screenshot shows a hover fill.
        key(KeyCode::ArrowDown);
        frame();
        const Shot shot = shoot(std::string("zelkor_menu_bar_theme_") + pack + ".png");
        // The window's fill is the pack's: dark in the dark pack, light in the light one.
        const std::uint8_t* bar_fill = shot.at(WIDTH - 20, HEIGHT - 20);
        const int sum = bar_fill[0] + bar_fill[1] + bar_fill[2];
        if (std::string(pack) == "dark") {
            // 3 × 128 is the sum of three mid-grey channels, used as the line between dark and
            // light.
            EXPECT_LT(sum, 3 * 128);
        } else {
            EXPECT_GT(sum, 3 * 128);
        }
    }
}

}  // namespace
}  // namespace zelkor::menu::testing
