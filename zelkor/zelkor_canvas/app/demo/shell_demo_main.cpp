// The shell's demo: a window of coloured containers, driven by the framework command line.

#include <memory>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/app/demo/demo_app.h"
#include "zelkor/zelkor_canvas/app/view_tree_app.h"
#include "zelkor/zelkor_canvas/app/zelkor_args.h"
#include "zelkor/zelkor_canvas/platform/platform_runner.h"

int main(int argc, char** argv) {
    using namespace zelkor::canvas;
    // Options are parsed before anything else, because tracing and the screenshot settings below
    // depend on them.
    const ZelkorArgs args = ZelkorArgs::parse_args(argc, argv);
    init_tracing(args);
    warn_unused_options(args);
    // The demo reads none of the trailing arguments.
    warn_unknown_arguments(args.trailing);

    ViewTreeApp app(std::make_unique<demo::DemoApp>());
    app.set_dynamic_window_sizing(false);
    app.with_frame_hooks(demo::demo_frame_hooks());
    // A positive screenshot delay takes the delayed capture; zero or a negative delay captures
    // without waiting.
    if (args.screenshot) {
        if (args.screenshot_delay > 0.0f) {
            app.with_delayed_screenshot(*args.screenshot, args.screenshot_delay);
        } else {
            app.with_screenshot(*args.screenshot);
        }
    }
    if (args.show_input) app.with_input_indicators(InputIndicatorConfig{});
    platform::WindowConfig config;
    config.title = "Zelkor Shell Demo";
    config.width = 1500;
    config.height = 900;
    // The window may run without being shown only when a screenshot was requested.
    config.may_run_unseen = args.screenshot.has_value();
    auto result = platform::run_app(app, config);
    // A failure to run the app is logged and gives exit code 1; otherwise the app's own exit
    // status is returned.
    if (!result) {
        zelkor::log::error("Application error: {}", platform::display(result.error()));
        return 1;
    }
    return app.exit_status();
}
