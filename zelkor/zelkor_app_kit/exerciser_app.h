#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zelkor/zelkor_canvas/app/view_tree_app.h"
#include "zelkor/zelkor_canvas/app/zelkor_args.h"
#include "zelkor/zelkor_canvas/containers/view_tree_builder.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme.h"
#include "zelkor/zelkor_canvas/input_indicator/input_indicator.h"
#include "zelkor/zelkor_canvas/platform/zelkor_platform.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/signal.h"

// The exerciser shell: the framework's ready-made way to start an application. One call sets up
// logging, the reactive bridge, the theme, multisampling, the knob editor and the input
// indicators, creates the application and runs it in the view-tree driver until the window
// closes. Its applications get a default root view: the menu bar on top, the optional knob
// editor beside the content, and a status bar at the bottom, all in the theme's colours.
namespace zelkor::app_kit {

using Builder = canvas::ViewTreeBuilder<canvas::HasRoot>;

// The application's content area.
class ExerciserContent {
public:
    virtual ~ExerciserContent() = default;
    // Adds the application's views to the builder's current container (the content column).
    virtual Builder& build_content(Builder& builder) = 0;
};

// An application that runs in the shell.
class ExerciserApp : public canvas::ViewApp {
public:
    virtual ExerciserContent& content() = 0;
    // Shown by the status bar; the knob editor and the menus write messages into it.
    virtual reactive::RwSignal<std::string> status_text() const = 0;
    // Flipped by the application menu's inspector switch.
    virtual reactive::RwSignal<bool> inspector_visible() const = 0;
    // The application's menu bar. The knob editor's visible signal is absent when the editor
    // state was never created.
    virtual std::unique_ptr<canvas::View> build_menubar(
        reactive::RwSignal<std::string> status, reactive::RwSignal<bool> inspector,
        std::optional<reactive::RwSignal<bool>> knob_editor_visible) = 0;

    // The default root: a column of the menu row, the body row (knob editor panel when shown,
    // then the content column) and the status row, in the current theme's background, surface
    // and raised-surface colours, which follow theme changes without a rebuild.
    Builder build_root(canvas::ViewTreeBuilder<canvas::NoRoot> builder);

    // The driver's entry: the default root built into the driver's tree.
    canvas::ViewId build_view(canvas::ViewTree& tree) final;
};

using CreateApp = std::function<std::unique_ptr<ExerciserApp>()>;

// The height of an application's menu row when its bar has no view of its own yet.
inline constexpr float MENU_ROW_HEIGHT = 28.0f;

// The input indicators as the shell shows them with "--show-input".
canvas::InputIndicatorConfig exerciser_input_indicator_config();

// Registers the built-in theme packs, builds the named starting theme ("dark", "light",
// "macos-dark", "macos-light", compared lower-cased; anything else is the light theme with a
// warning), makes it current in the theme engine and the view tree, and returns the canvas
// theme record made from it.
canvas::theme::Theme create_tintora_theme(std::string_view name);

// Lower-cases a text for theme-name matching; bytes that are not UTF-8 stay as they are.
std::string lowercase_name(std::string_view name);

// Everything after the command line: logging, bridge, theme (the caller's name; "--theme" is not
// consulted), multisampling X4, the hidden knob editor, the input indicators when asked, the
// application, the driver (window kept at the configured size, screenshots and indicators as
// asked) and the event loop. Returns the status the process should end with: 0, or 1 when a
// run that was to end the program (a command-line capture) failed. A runner failure is logged
// as "Application error: {}" and ends the process with status 1.
int run_exerciser_with_args(const canvas::ZelkorArgs& args,
                            const canvas::platform::WindowConfig& config,
                            std::string_view theme_name, const CreateApp& create_app);

// The same, reading the process's command line first; command-line errors end the process
// with status 2, "--help" and "--version" with status 0.
int run_exerciser_with_theme(int argc, const char* const* argv,
                             const canvas::platform::WindowConfig& config,
                             std::string_view theme_name, const CreateApp& create_app);

}  // namespace zelkor::app_kit
