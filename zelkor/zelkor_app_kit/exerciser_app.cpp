/*
 * Starts a framework application for the exerciser shell and builds its fixed window layout.
 * run_exerciser_with_theme parses the command line and hands off to run_exerciser_with_args. That
 * function sets up tracing, the reactive bridge, the theme chosen by create_tintora_theme, MSAA
 * and the knob editor before it calls the app factory, then runs a ViewTreeApp driver in a
 * platform window. The driver calls build_view, and build_root stacks a menu row, a body row (an
 * optional knob editor panel beside the app's content column) and a status row. Their backgrounds
 * follow theme colours through theme_background, and the app's status and inspector signals are
 * shared by the menu bar and the status bar.
 */
#include "zelkor/zelkor_app_kit/exerciser_app.h"

#include <clocale>
#include <cwctype>
#include <locale>
#include <utility>

#include "zelkor/themes/deep_purple.h"
#include "zelkor/themes/theme_dark.h"
#include "zelkor/themes/theme_light.h"
#include "zelkor/zelkor_app_kit/knob_editor_panel.h"
#include "zelkor/zelkor_app_kit/template_statusbar.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/platform/platform_runner.h"
#include "zelkor/zelkor_canvas/theme/system_colors.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/memo.h"

namespace zelkor::app_kit {

using canvas::Background;
using canvas::DUDContainerView;
using reactive::RwSignal;

namespace {

// A background signal that follows one colour of the view tree's theme: a memo over the theme
// signal, and an effect that copies each new value into the signal the containers hold.
using canvas::view_tree::theme::ColorToken;
using canvas::view_tree::theme::SemanticColors;

// The colour is chosen by a pointer to a SemanticColors member, for example
// &SemanticColors::surface. The signal is seeded with the memo's current value, so it already
// holds the right colour before the effect has run.
RwSignal<Background> theme_background(ColorToken SemanticColors::*colour) {
    auto memo = reactive::create_memo([colour] {
        const auto theme = canvas::view_tree::theme::view_tree_theme_or_init().get();
        const ColorToken& c = theme.semantic.*colour;
        return Background::solid(canvas::Color{c.r, c.g, c.b, c.a});
    });
    RwSignal<Background> signal = reactive::create_signal(memo.get_untracked());
    // memo.get() is read inside the effect, so each theme change reruns it and pushes the new
    // background into the returned signal. The memo and signal are captured by value, so the
    // effect keeps its own handles.
    reactive::create_effect_with_kind([memo, signal] { signal.set(memo.get()); });
    return signal;
}

// Unicode's simple case mappings come from the C library's UTF-8 locale; where it is missing,
// ASCII letters are still lowered.
const std::ctype<wchar_t>* unicode_ctype() {
    // The lookup runs once, on the first call. If the named locale is unavailable, std::locale's
    // constructor throws std::runtime_error, which is caught here so the cached result becomes
    // nullptr.
    static const std::ctype<wchar_t>* facet = []() -> const std::ctype<wchar_t>* {
        try {
            // The locale is static because the facet reference from use_facet is only valid while
            // its locale exists.
            static const std::locale utf8("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(utf8);
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return facet;
}

}  // namespace

// Walks the UTF-8 text one decoded sequence at a time, and the result has the same form. Invalid
// bytes are copied unchanged for the length the decoder reports, so malformed input passes through
// and is not dropped. For example, "MacOS-Dark" becomes "macos-dark".
std::string lowercase_name(std::string_view name) {
    const auto* ctype = unicode_ctype();
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto d = base::utf8::decode_at(name, i);
        if (!d.valid) {
            out.append(name.substr(i, d.length));
        } else {
            char32_t c = d.code_point;
            if (ctype) {
                // ctype::tolower returns the character unchanged when it has no lowercase mapping,
                // so digits and '-' come through as they are.
                c = static_cast<char32_t>(ctype->tolower(static_cast<wchar_t>(c)));
            } else if (c >= U'A' && c <= U'Z') {
                c += U'a' - U'A';
            }
            base::utf8::append(out, c);
        }
        // Both branches advance by the decoder's length, so each input byte is consumed once.
        i += d.length;
    }
    return out;
}

// ---- Theme ----

canvas::theme::Theme create_tintora_theme(std::string_view name) {
    // System colours are initialised and the three packs registered before any name is matched, so
    // the registry holds them whatever name is passed.
    canvas::init_system_colors();
    canvas::register_theme(std::make_unique<themes::LightTheme>());
    canvas::register_theme(std::make_unique<themes::DarkTheme>());
    canvas::register_theme(std::make_unique<themes::DeepPurpleTheme>());
    log::info("Creating Tintora theme: '{}'", name);

    // Matching is case-insensitive, so "Dark" or "DARK" picks the dark theme. Any other name,
    // empty included, logs a warning and falls back to light.
    const std::string lowered = lowercase_name(name);
    tintora::TintoraTheme theme = [&] {
        if (lowered == "dark") {
            log::info("Using Tintora dark theme (universal)");
            return tintora::themes::dark();
        }
        if (lowered == "light") {
            log::info("Using Tintora light theme (universal)");
            return tintora::themes::light();
        }
        if (lowered == "macos-dark") {
            log::info("Using Tintora MacOS-Dark theme (tracks native system colors)");
            return tintora::themes::macos_dark();
        }
        if (lowered == "macos-light") {
            log::info("Using Tintora MacOS-Light theme (tracks native system colors)");
            return tintora::themes::macos_light();
        }
        log::warn("Unknown theme '{}', using Tintora light theme", lowered);
        return tintora::themes::light();
    }();
    // The chosen theme is installed in this order: as the current Tintora theme, then as the view
    // tree's theme (which the theme_background memos read), and finally converted into the canvas
    // theme returned to the caller.
    tintora::set_current_tintora_theme(theme);
    auto context = theme.to_theme_context();
    canvas::view_tree::theme::set_view_tree_theme(context);
    return canvas::theme::from_view_tree_context(context);
}

// ---- Root view ----

Builder ExerciserApp::build_root(canvas::ViewTreeBuilder<canvas::NoRoot> builder) {
    RwSignal<std::string> status = status_text();
    RwSignal<bool> inspector = inspector_visible();
    std::optional<RwSignal<bool>> knob_visible = global_knob_editor_visible();
    // The menu bar is built before the layout so the lambdas below can move it into the menu row.
    std::unique_ptr<canvas::View> menubar = build_menubar(status, inspector, knob_visible);

    // base backs the outer column and the content column, surface backs the menu row, and
    // surface_variant backs the status row.
    RwSignal<Background> base = theme_background(&SemanticColors::background);
    RwSignal<Background> surface = theme_background(&SemanticColors::surface);
    RwSignal<Background> raised = theme_background(&SemanticColors::surface_variant);

    return std::move(builder).dud_container(
        DUDContainerView::column(0.0f).with_background_signal(base), [&](Builder& root) {
            root.container(DUDContainerView::row(0.0f).with_background_signal(surface),
                           [&](Builder& row) { row.add(std::move(menubar)); });

            DUDContainerView body = DUDContainerView::row(0.0f);
            // With a grow factor of 1, the body row fills whatever height the menu and status rows
            // leave.
            body.flex_grow_factor = 1.0f;
            root.container(std::move(body), [&](Builder& row) {
                // The knob editor panel sits left of the content only when a global knob editor
                // config is returned for this status signal.
                if (auto config = global_knob_editor_config(status)) {
                    build_knob_editor_panel(row, *config);
                }
                DUDContainerView column =
                    DUDContainerView::column(8.0f).with_background_signal(base);
                column.padding = {16.0f, 16.0f, 16.0f, 16.0f};
                // The content column also grows, so it takes the body row's remaining width beside
                // the panel.
                column.flex_grow_factor = 1.0f;
                row.container(std::move(column), [&](Builder& content_column) {
                    content().build_content(content_column);
                });
            });

            DUDContainerView status_row =
                DUDContainerView::row(0.0f).with_background_signal(raised);
            status_row.padding = {4.0f, 8.0f, 4.0f, 8.0f};
            root.container(std::move(status_row),
                           [&](Builder& row) { row.add(create_statusbar(status)); });
        });
}

canvas::ViewId ExerciserApp::build_view(canvas::ViewTree& tree) {
    Builder built = build_root(canvas::ViewTreeBuilder<canvas::NoRoot>(tree));
    // The root is the outer column created by dud_container, and its id is what the driver
    // receives.
    return *built.root();
}

// ---- Start-up ----

canvas::InputIndicatorConfig exerciser_input_indicator_config() {
    canvas::InputIndicatorConfig config;
    // The indicator durations and sizes are fixed here, and the mouse is drawn in the bottom-right
    // corner.
    config.hold_duration = std::chrono::milliseconds(800);
    config.fade_duration = std::chrono::milliseconds(200);
    config.max_notifications = 5;
    config.margin = 16.0f;
    config.badge_height = 28.0f;
    config.badge_gap = 6.0f;
    config.badge_font_size = 14.0f;
    config.badge_radius = 6.0f;
    config.mouse_width = 40.0f;
    config.mouse_height = 60.0f;
    config.modifier_key_size = 24.0f;
    config.modifier_key_gap = 4.0f;
    config.mouse_corner = canvas::ScreenCorner::BottomRight;
    return config;
}

int run_exerciser_with_args(const canvas::ZelkorArgs& args,
                            const canvas::platform::WindowConfig& config,
                            std::string_view theme_name, const CreateApp& create_app) {
    canvas::init_tracing(args);
    canvas::warn_unused_options(args);
    // The driver's UI context, installed before the start-up below fills it.
    auto context = std::make_unique<canvas::InstalledUiContext>();
    canvas::initialize_reactive_bridge();
    // The canvas theme lives on in the thread's slot; the handle returned is not needed.
    (void)canvas::theme::init_theme_system(create_tintora_theme(theme_name));
    canvas::init_msaa_system();
    init_global_knob_editor();
    // The input indicator system is initialised only when the arguments ask for it, which matches
    // the driver option set further down.
    if (args.show_input) canvas::init_input_indicator_system();

    // The factory runs only after the reactive bridge, theme and knob editor are set up, so the
    // app's signals and theme reads find them ready.
    std::unique_ptr<ExerciserApp> app = create_app();
    canvas::ViewTreeApp driver(std::move(app), std::move(context));
    // The window keeps the configured size; the content is not measured to resize it.
    driver.set_dynamic_window_sizing(false);
    if (args.screenshot) {
        // A positive delay takes the delayed path; a delay of zero or less takes the screenshot at
        // once.
        if (args.screenshot_delay > 0.0f) {
            driver.with_delayed_screenshot(*args.screenshot, args.screenshot_delay);
        } else {
            driver.with_screenshot(*args.screenshot);
        }
    }
    if (args.show_input) driver.with_input_indicators(exerciser_input_indicator_config());

    canvas::platform::WindowConfig window = config;
    // A screenshot request lets the window run unseen even when the config did not allow it, and a
    // config that already allows it keeps that setting.
    window.may_run_unseen = window.may_run_unseen || args.screenshot.has_value();
    if (auto result = canvas::platform::run_app(driver, window); !result) {
        log::error("Application error: {}", canvas::platform::display(result.error()));
        // A platform failure ends the process with status 1 instead of returning, so exit_status
        // is reached only after a normal run.
        std::exit(1);
    }
    return driver.exit_status();
}

int run_exerciser_with_theme(int argc, const char* const* argv,
                             const canvas::platform::WindowConfig& config,
                             std::string_view theme_name, const CreateApp& create_app) {
    const canvas::ZelkorArgs args = canvas::ZelkorArgs::parse_args(argc, argv);
    // The application never sees the command line here, so nothing reads the trailing
    // arguments; logging is up by the time the application is created.
    return run_exerciser_with_args(args, config, theme_name, [&] {
        canvas::warn_unknown_arguments(args.trailing);
        return create_app();
    });
}

}  // namespace zelkor::app_kit
