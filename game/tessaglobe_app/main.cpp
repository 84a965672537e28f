// The `lexorb` executable: regenerates the tutorial pages offline, or opens the game window
// (recording tutorial lessons when asked).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/tessaglobe_app/pedagogy.h"
#include "game/tessaglobe_app/run_modes.h"
#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/app/view_tree_app.h"
#include "zelkor/zelkor_canvas/app/zelkor_args.h"
#include "zelkor/zelkor_canvas/platform/platform_runner.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

namespace {

using namespace zelkor::canvas;
namespace app = tessaglobe::app;

// Fills the window until the game screen stands in its place.
class EmptyContentState : public ViewState {
public:
    // Does no mount work, handles no event and paints nothing.
    void on_mount(ViewContext&) override {}
    bool on_event(const ViewEvent&, ViewContext&) override { return false; }
    void record_render_ops(PaintContext&) override {}
};

class EmptyContent : public View {
public:
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<EmptyContentState>();
    }
    std::string_view type_name() const override { return "EmptyContent"; }
    // Grows to take all the free space, so the empty view fills the window.
    float flex_grow() const override { return 1.0f; }
};

class LexorbShell : public ViewApp {
public:
    // The shell's root view is the empty content view.
    ViewId build_view(ViewTree& tree) override {
        return tree.create_view(std::make_unique<EmptyContent>());
    }
};

int regenerate_markdown() {
    // Nothing else has set logging up in this mode; standard output stays free of log lines.
    zelkor::log::write_to_standard_error();
    zelkor::log::init(zelkor::log::Level::Info);
    const auto report = app::regenerate_all_markdown(app::tutorial_output_root());
    zelkor::log::info("Regenerated Markdown for {} tutorials.", report.regenerated);
    // The exit status is 0 only when every tutorial's Markdown was written; otherwise it is 1.
    return report.all_written ? 0 : 1;
}

bool asks_for_help(const std::vector<std::string>& args) {
    // Starts at 1 to skip the program name. A help flag anywhere after that counts.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-h" || args[i] == "--help" || args[i] == "--help-all") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    // A null argv entry becomes an empty string, so `args` keeps exactly argc entries.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");

    // Markdown mode is checked before the framework parses anything, so its arguments never reach
    // parse_zelkor_args.
    if (app::wants_markdown_mode(args)) return regenerate_markdown();

    auto parsed = parse_zelkor_args(args);
    if (!parsed) {
        if (parsed.error().status == 0 && asks_for_help(args)) {
            std::fputs(app::game_help_text().c_str(), stdout);
            std::fputs("Framework options:\n", stdout);
        }
        std::fputs(parsed.error().out.c_str(), stdout);
        std::fputs(parsed.error().err.c_str(), stderr);
        // The parser's status becomes the process's exit status.
        return parsed.error().status;
    }
    const ZelkorArgs& zelkor_args = *parsed;
    init_tracing(zelkor_args);

    // Unknown trailing arguments only produce a warning, quoted one by one. They never stop the
    // run.
    if (const auto unknown = app::unknown_arguments(zelkor_args.trailing); !unknown.empty()) {
        std::vector<std::string> quoted;
        for (const auto& arg : unknown) quoted.push_back(zelkor::base::debug(arg));
        zelkor::log::warn("Ignoring unknown arguments: {}", fmt::join(quoted, ", "));
    }

    const app::CaptureRequest request = app::read_capture_request(args);
    const auto queue = app::capture_queue_for(request);
    if (!queue) {
        zelkor::log::error("{}", queue.error());
        // A capture request that cannot become a queue ends the process with status 1 before any
        // window opens.
        std::exit(1);
    }
    if (request.capture_all) {
        zelkor::log::info("Auto-capture mode: {} scripts queued", queue->size());
    } else if (request.capture_id) {
        zelkor::log::info("Single-capture mode: tutorial '{}'", *request.capture_id);
    }
    // A non-empty queue only produces this warning. The queue is not used after this point.
    if (!queue->empty()) {
        zelkor::log::warn(
            "Tutorial capture needs the game screen, which this build does not "
            "have yet; the window opens without recording");
    }

    ViewTreeApp shell(std::make_unique<LexorbShell>());
    shell.set_dynamic_window_sizing(false);
    if (zelkor_args.screenshot) {
        // A positive delay schedules the screenshot after that delay; zero or a negative value
        // takes it without delay.
        if (zelkor_args.screenshot_delay > 0.0f) {
            shell.with_delayed_screenshot(*zelkor_args.screenshot, zelkor_args.screenshot_delay);
        } else {
            shell.with_screenshot(*zelkor_args.screenshot);
        }
    }
    if (zelkor_args.show_input) shell.with_input_indicators(InputIndicatorConfig{});
    platform::WindowConfig window;
    window.title = "Lexorb";
    window.width = 1500;
    window.height = 900;
    window.resizable = true;
    window.vsync = true;
    // A platform failure exits with 1. A normal run exits with whatever status the shell holds
    // when it finishes.
    if (auto result = platform::run_app(shell, window); !result) {
        zelkor::log::error("Application error: {}", platform::display(result.error()));
        return 1;
    }
    return shell.exit_status();
}
