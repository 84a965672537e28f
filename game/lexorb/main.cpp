// The `lexorb` executable: regenerates the tutorial pages offline, or opens the game window
// (recording tutorial lessons when asked).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/content/game_screen.h"
#include "game/tessaglobe_app/content/run_modes.h"
#include "game/tessaglobe_app/rules/version.h"
#include "game/tessaglobe_app/tutorial/markdown.h"
#include "zelkor/zelkor_app_kit/exerciser_app.h"
#include "zelkor/zelkor_base/heap_pages.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/app/zelkor_args.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/signal.h"

namespace {

using namespace zelkor::canvas;
namespace app = tessaglobe::app;
namespace app_kit = zelkor::app_kit;

int regenerate_markdown() {
    // Nothing else has set logging up in this mode; standard output stays free of log lines.
    zelkor::log::write_to_standard_error();
    zelkor::log::init(zelkor::log::Level::Info);
    const auto report = app::regenerate_all_markdown(app::tutorial_output_root());
    zelkor::log::info("Regenerated Markdown for {} tutorials.", report.regenerated);
    return report.all_written ? 0 : 1;
}

bool asks_for_help(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-h" || args[i] == "--help" || args[i] == "--help-all") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Before the window and its renderers allocate their targets.
    zelkor::base::prepare_heap();
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");

    if (app::wants_markdown_mode(args)) return regenerate_markdown();

    ArgsPresentation presentation{.name = std::string(app::GAME_NAME),
                                  .version = std::string(app::GAME_VERSION),
                                  .ignored_options = {}};
    for (std::string_view option : app::IGNORED_FRAMEWORK_OPTIONS) {
        presentation.ignored_options.emplace_back(option);
    }
    auto parsed = parse_zelkor_args(args, presentation);
    if (!parsed) {
        if (parsed.error().status == 0 && asks_for_help(args)) {
            std::fputs(app::game_help_text().c_str(), stdout);
            std::fputs("Framework options:\n", stdout);
        }
        std::fputs(parsed.error().out.c_str(), stdout);
        std::fputs(parsed.error().err.c_str(), stderr);
        return parsed.error().status;
    }
    const ZelkorArgs& zelkor_args = *parsed;
    const app::CaptureRequest request = app::read_capture_request(args);
    if (const auto conflict = app::conflicting_modes(request, zelkor_args.screenshot.has_value())) {
        std::fprintf(stderr, "error: %s\n\nFor more information, try '--help'.\n",
                     conflict->c_str());
        return 2;
    }

    // Runs once the shell has set up logging, the theme and the process settings.
    const app_kit::CreateApp create_app = [&]() -> std::unique_ptr<app_kit::ExerciserApp> {
        warn_unknown_arguments(app::unknown_arguments(zelkor_args.trailing));
        for (const std::string& option : zelkor_args.ignored) {
            zelkor::log::warn("Ignoring {}: the game does not use it", option);
        }
        const auto queue = app::capture_queue_for(request);
        if (!queue) {
            zelkor::log::error("{}", queue.error());
            std::exit(1);
        }
        if (request.capture_all) {
            zelkor::log::info("Auto-capture mode: {} scripts queued", queue->size());
        } else if (request.capture_id) {
            zelkor::log::info("Single-capture mode: tutorial '{}'", *request.capture_id);
        }
        auto game = std::make_unique<app::TessaglobeApp>();
        if (!queue->empty()) game->set_capture_queue(*queue);
        return game;
    };

    platform::WindowConfig window;
    window.title = "Lexorb";
    window.width = 1500;
    window.height = 900;
    window.resizable = true;
    window.min_width = app::MIN_WINDOW_WIDTH;
    window.min_height = app::MIN_WINDOW_HEIGHT;
    window.vsync = true;
    // A recording ends by itself, so it may run without a display (a screenshot likewise, which
    // the shell sees to).
    window.may_run_unseen = request.capture_all || request.capture_id.has_value();
    // The game says at its exit what a capture cut short left undone, and fails it.
    return app_kit::run_exerciser_with_args(zelkor_args, window, "dark", create_app);
}
