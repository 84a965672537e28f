/*
 * Tests the shell's starting-theme choice, the default root's rows and colours, where the knob
 * editor sits in the body row, status-bar truncation and the input-indicator settings. Each test
 * body runs through `on_fresh_thread`, and the test without an editor state relies on the knob
 * editor state not carrying over between tests. `ShellTree` builds an app's root into a tree of
 * fixed width and height and runs frames against a recording renderer. `TestApp` records its
 * menu-bar arguments, counts content builds and owns the status signal.
 */
#include "zelkor/zelkor_app_kit/exerciser_app.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/text/shaped_buffer.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/view_integration.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/visuals/background.h"

namespace zelkor::app_kit::testing {
namespace {

using canvas::Background;
using canvas::ViewId;
namespace vt = canvas::view_tree::theme;

// Reads without tracking, so the helper never subscribes the surrounding code to theme changes.
std::string current_view_tree_theme_name() {
    return vt::view_tree_theme_or_init().get_untracked().name;
}

TEST(StartingTheme, TheNameIsLowerCasedAndUnknownNamesFallBackToLightWithAWarning) {
    struct Case {
        std::string name;
        std::string theme;
        std::optional<std::string> warning;
    };
    // Matching is lower-cased but not trimmed: "DARK" finds Dark while "Dark " falls back. The
    // warning quotes the lower-cased name, and "ÉCLAIR" shows that non-ASCII letters are
    // lower-cased too. The empty name also falls back to Light.
    const std::vector<Case> cases{
        {"dark", "Dark", std::nullopt},
        {"DARK", "Dark", std::nullopt},
        {"Light", "Light", std::nullopt},
        {"MacOS-Dark", "MacOS-Dark", std::nullopt},
        {"macos-light", "MacOS-Light", std::nullopt},
        {"Dark ", "Light", "Unknown theme 'dark ', using Tintora light theme"},
        {"deep_purple", "Light", "Unknown theme 'deep_purple', using Tintora light theme"},
        {"ÉCLAIR", "Light", "Unknown theme 'éclair', using Tintora light theme"},
        {"", "Light", "Unknown theme '', using Tintora light theme"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh thread so one case's installed theme and log records cannot
        // satisfy the next case's checks.
        on_fresh_thread([&] {
            log::Capture capture;
            const canvas::theme::Theme made = create_tintora_theme(c.name);
            EXPECT_EQ(current_view_tree_theme_name(), c.theme) << c.name;
            EXPECT_EQ(canvas::get_current_theme_name(), c.theme) << c.name;
            EXPECT_TRUE(
                capture.contains(log::Level::Info, "Creating Tintora theme: '" + c.name + "'"));
            if (c.warning) {
                EXPECT_TRUE(capture.contains(log::Level::Warn, *c.warning)) << c.name;
            } else {
                // A recognised name must produce no warning of any kind, not just no unknown-theme
                // warning.
                for (const auto& r : capture.records())
                    EXPECT_NE(r.level, log::Level::Warn) << r.message;
            }
            // The canvas theme is the one made from the installed view-tree context.
            EXPECT_EQ(made,
                      canvas::theme::from_view_tree_context(vt::view_tree_theme().get_untracked()));
        });
    }
    // Every built-in pack is registered, the one no starting name reaches among them.
    for (const char* id : {"light", "dark", "deep_purple"})
        EXPECT_NE(canvas::get_theme(id), nullptr);
}

TEST(ExerciserRoot, MenuRowBodyAndStatusRowInTheThemesColours) {
    on_fresh_thread([] {
        ShellTree shell;
        init_global_knob_editor();
        TestApp app;
        shell.build(app);

        // The menu bar got the status text, the inspector and the knob editor's switch.
        ASSERT_EQ(app.menubar_args.size(), 1u);
        // The tuple holds the status text, the inspector flag and whether the knob editor's
        // visible signal was passed. It is true here because `init_global_knob_editor` ran first.
        EXPECT_EQ(app.menubar_args[0], std::make_tuple(std::string("Ready"), false, true));
        EXPECT_EQ(app.content_.builds, 1);

        // The root column's three rows: menu, body and status.
        const auto& rows = shell.tree.children(shell.root);
        ASSERT_EQ(rows.size(), 3u);
        const vt::ThemeContext theme = vt::view_tree_theme().get_untracked();
        const auto solid = [](const vt::ColorToken& c) {
            return Background::solid(canvas::Color{c.r, c.g, c.b, c.a});
        };
        // Root uses background, menu row uses surface, status row uses surface_variant.
        EXPECT_EQ(shell.container(shell.root).background.get_untracked(),
                  solid(theme.semantic.background));
        EXPECT_EQ(shell.container(rows[0]).background.get_untracked(),
                  solid(theme.semantic.surface));
        EXPECT_EQ(shell.container(rows[2]).background.get_untracked(),
                  solid(theme.semantic.surface_variant));

        // The knob editor starts hidden: the body row holds the content column alone.
        const auto& body = shell.tree.children(rows[1]);
        ASSERT_EQ(body.size(), 1u);
        const auto& column = shell.container(body[0]);
        EXPECT_EQ(column.background.get_untracked(), solid(theme.semantic.background));
        EXPECT_EQ(column.padding, (canvas::Padding{16, 16, 16, 16}));
        EXPECT_EQ(shell.container(rows[2]).padding, (canvas::Padding{4, 8, 4, 8}));

        // Menu row at the bar's height on top, status row at the bottom, the body between.
        const auto menu = *shell.tree.get_absolute_view_info(rows[0]);
        const auto body_info = *shell.tree.get_absolute_view_info(rows[1]);
        const auto status = *shell.tree.get_absolute_view_info(rows[2]);
        // The menu row sits at y 0 with height `MENU_ROW_HEIGHT` (28) and the status row ends at
        // the window's bottom. The body starts at 28 and fills exactly the space between the two.
        EXPECT_FLOAT_EQ(menu.y, 0.0f);
        EXPECT_FLOAT_EQ(menu.height, MENU_ROW_HEIGHT);
        EXPECT_FLOAT_EQ(menu.width, ShellTree::WIDTH);
        EXPECT_FLOAT_EQ(body_info.y, MENU_ROW_HEIGHT);
        EXPECT_FLOAT_EQ(status.y + status.height, ShellTree::HEIGHT);
        EXPECT_FLOAT_EQ(body_info.y + body_info.height, status.y);
        EXPECT_GT(status.height, 8.0f);
        EXPECT_EQ(shell.label_texts(rows[2]), std::vector<std::string>{"Ready"});

        // A theme switch reaches every row's background without a rebuild.
        const std::size_t views = shell.all_views(shell.root).size();
        const auto light = tintora::themes::light().to_theme_context();
        vt::set_view_tree_theme(light);
        shell.frame();
        EXPECT_EQ(shell.container(shell.root).background.get_untracked(),
                  solid(light.semantic.background));
        EXPECT_EQ(shell.container(rows[0]).background.get_untracked(),
                  solid(light.semantic.surface));
        EXPECT_EQ(shell.container(rows[2]).background.get_untracked(),
                  solid(light.semantic.surface_variant));
        EXPECT_EQ(shell.all_views(shell.root).size(), views);
        EXPECT_EQ(app.content_.builds, 1);

        // The status bar follows its text.
        app.status.set("Saved");
        shell.frame();
        EXPECT_EQ(shell.label_texts(rows[2]), std::vector<std::string>{"Saved"});
    });
}

TEST(ExerciserRoot, WithoutAKnobEditorStateTheMenuBarGetsNoSwitchAndNoPanelIsAdded) {
    on_fresh_thread([] {
        ShellTree shell;
        TestApp app;
        shell.build(app);
        ASSERT_EQ(app.menubar_args.size(), 1u);
        // With no state the optional is absent, so the recorded flag is false, and the body row
        // holds the content column alone.
        EXPECT_FALSE(std::get<2>(app.menubar_args[0]));
        EXPECT_EQ(shell.tree.children(shell.tree.children(shell.root)[1]).size(), 1u);
    });
}

TEST(ExerciserRoot, AVisibleKnobEditorStandsBeforeTheContentColumn) {
    on_fresh_thread([] {
        ShellTree shell;
        init_global_knob_editor();
        // Visibility is set before the build because the panel reads it without tracking at build
        // time.
        global_knob_editor_visible()->set(true);
        TestApp app;
        shell.build(app);
        const auto& body = shell.tree.children(shell.tree.children(shell.root)[1]);
        ASSERT_EQ(body.size(), 2u);
        EXPECT_EQ(shell.label_texts(body[0]).front(), "Knob Editor");
        const auto panel = *shell.tree.get_absolute_view_info(body[0]);
        const auto content = *shell.tree.get_absolute_view_info(body[1]);
        // The content column starts at the panel's right edge and still reaches the window's right
        // edge, so the panel takes width from the content rather than overflowing.
        EXPECT_FLOAT_EQ(content.x, panel.x + panel.width);
        EXPECT_FLOAT_EQ(content.x + content.width, ShellTree::WIDTH);
    });
}

// The texts of the frame's recorded text runs, in paint order.
std::vector<std::string> painted_texts(const ShellTree& shell) {
    // Only text-run commands that carry a shaped buffer contribute; other draw commands are
    // skipped.
    std::vector<std::string> out;
    for (const auto& command : shell.renderer.commands()) {
        if (const auto* run = std::get_if<canvas::commands::DrawTextRun>(&command)) {
            if (run->buffer) out.push_back(run->buffer->text);
        }
    }
    return out;
}

TEST(StatusBar, ATextLongerThanTheWindowEndsInAnEllipsisAndAShortOneIsShownWhole) {
    on_fresh_thread([] {
        ShellTree shell;
        TestApp app;
        shell.build(app);
        std::string long_text;
        // Sixty "status N " pieces make a text far wider than the window.
        for (int i = 0; i < 60; ++i) long_text += "status " + std::to_string(i) + " ";
        app.status.set(long_text);
        shell.frame();
        // The capture starts after the first frame, so it checks only the second frame for
        // label-layout warnings.
        log::Capture capture;
        shell.frame();
        // The status bar gives way to the window instead of running past its edge.
        const auto& rows = shell.tree.children(shell.root);
        const auto label = *shell.tree.get_absolute_view_info(shell.tree.children(rows[2])[0]);
        // The label's right edge must stay within the window width minus the status row's 8-pixel
        // side padding, with 0.01 tolerance.
        EXPECT_LE(label.x + label.width, ShellTree::WIDTH - 8.0f + 0.01f);
        EXPECT_FALSE(capture.contains(log::Level::Warn, "[LabelLayout]"));
        const std::vector<std::string> texts = painted_texts(shell);
        ASSERT_FALSE(texts.empty());
        // The test takes the last painted text run as the status bar's.
        const std::string& shown = texts.back();
        EXPECT_LT(shown.size(), long_text.size());
        EXPECT_TRUE(shown.ends_with("…")) << shown;
        // With the ellipsis removed, what remains is a prefix of the long text, so truncation
        // keeps the start of the text.
        EXPECT_TRUE(long_text.starts_with(shown.substr(0, shown.size() - std::string("…").size())));

        app.status.set("Short");
        shell.frame();
        // A text that fits is painted whole, with no ellipsis.
        EXPECT_EQ(painted_texts(shell).back(), "Short");
    });
}

TEST(InputIndicators, TheShellsConfigurationHoldsThenFadesInTheBottomRightCorner) {
    // The shell's indicators hold 800 ms then fade over 200 ms, show at most 5 notifications, put
    // the mouse badge in the bottom-right corner, and use a 16-pixel margin and 28-pixel badges.
    const canvas::InputIndicatorConfig c = exerciser_input_indicator_config();
    EXPECT_EQ(c.hold_duration, std::chrono::milliseconds(800));
    EXPECT_EQ(c.fade_duration, std::chrono::milliseconds(200));
    EXPECT_EQ(c.max_notifications, 5u);
    EXPECT_EQ(c.mouse_corner, canvas::ScreenCorner::BottomRight);
    EXPECT_EQ(c.margin, 16.0f);
    EXPECT_EQ(c.badge_height, 28.0f);
}

}  // namespace
}  // namespace zelkor::app_kit::testing
