#include "zelkor/zelkor_canvas/app/view_tree_app.h"

#include <algorithm>
#include <cmath>

#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/heap_pages.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/semop_exec/sequence.h"
#include "zelkor/zelkor_canvas/semop_exec/sequence_driver.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/input_hold.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::canvas {

namespace {

using Clock = std::chrono::steady_clock;

std::string took(Clock::time_point start) {
    return base::debug(Clock::now() - start);
}

Size logical_size(platform::ZelkorPlatform& platform) {
    const auto [width, height] = platform.window_size();
    const auto scale = static_cast<float>(platform.scale_factor());
    return {static_cast<float>(width) / scale, static_cast<float>(height) / scale};
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> WindowSizingConfig::calculate_window_size(
    std::uint32_t content_width, std::uint32_t content_height) const {
    base::check(min_width <= max_width && min_height <= max_height,
                "WindowSizingConfig: a minimum exceeds its maximum");
    const auto add = [](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t sum = static_cast<std::uint64_t>(a) + b;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX));
    };
    return {std::clamp(add(content_width, extra_width), min_width, max_width),
            std::clamp(add(content_height, extra_height), min_height, max_height)};
}

ViewTreeApp::ViewTreeApp(std::unique_ptr<ViewApp> app, std::unique_ptr<InstalledUiContext> context)
    : context_(std::move(context)),
      app_(std::move(app)),
      renderer_factory_(make_gpu_frame_renderer) {
    if (!context_ && !ui_context_installed()) context_ = std::make_unique<InstalledUiContext>();
    log::info("[ViewTreeApp] Creating new ViewTreeApp");
    msaa_level_ = get_msaa_level();
}

ViewTreeApp& ViewTreeApp::with_screenshot(std::string path) {
    log::info("[ViewTreeApp] Queueing screenshot via SemOp sequence: {}", path);
    screenshot_path_ = path;
    SemOpSequence("cli_screenshot").screenshot(std::move(path)).exit_when_done().run();
    return *this;
}

ViewTreeApp& ViewTreeApp::with_delayed_screenshot(std::string path, float delay_seconds) {
    log::info("[ViewTreeApp] Queueing delayed screenshot ({:.1f}s) via SemOp sequence: {}",
              delay_seconds, path);
    // The command line refuses delays too long for a duration; callers from code get the same
    // limit, and NaN, like a delay of 0 or less, waits not at all.
    double delay = std::isfinite(delay_seconds) ? delay_seconds : 0.0;
    delay = std::clamp(delay, 0.0, 1.0e9);
    screenshot_path_ = path;
    SemOpSequence("cli_delayed_screenshot")
        .wait_seconds(static_cast<float>(delay))
        .screenshot(std::move(path))
        .exit_when_done()
        .run();
    return *this;
}

ViewTreeApp& ViewTreeApp::with_input_indicators(InputIndicatorConfig config,
                                                InputIndicatorManager::Clock clock) {
    // Without switches every part of the overlay would stay hidden.
    if (!input_indicator_state()) init_input_indicator_system();
    input_indicators_ = std::make_shared<InputIndicatorManager>(config, std::move(clock));
    return *this;
}

ViewTreeApp& ViewTreeApp::with_frame_hooks(FrameDriver::Hooks hooks) {
    frame_hooks_ = std::move(hooks);
    return *this;
}

ViewTreeApp& ViewTreeApp::with_renderer_factory(FrameRendererFactory factory) {
    renderer_factory_ = std::move(factory);
    return *this;
}

// ---- Init ----

void ViewTreeApp::init(platform::ZelkorPlatform& platform) {
    log::info("[ViewTreeApp] Initializing application");
    msaa_level_ = get_msaa_level();
    log::info("[ViewTreeApp] Initial MSAA level: {}", to_string(msaa_level_));

    auto start = Clock::now();
    renderer_ = renderer_factory_(platform.shared_device(), platform.texture_format());
    log::info("[STARTUP] ImmediateRenderer::new took {}", took(start));
    if (msaa_level_ != MsaaLevel::X4) renderer_->set_msaa_level(msaa_level_);

    const auto scale = static_cast<float>(platform.scale_factor());
    const auto [width, height] = platform.window_size();
    const auto [logical_width, logical_height] = logical_size(platform);
    log::info("[DPI INIT] Physical: {}x{}, Logical: {:.1f}x{:.1f}, Scale: {:.1f}", width, height,
              logical_width, logical_height, scale);
    renderer_->set_clear_color(Color{0.1f, 0.1f, 0.1f, 1.0f});
    renderer_->update_surface_size(width, height);
    renderer_->set_logical_viewport_size(logical_width, logical_height);
    renderer_->set_dpi_scale(scale);

    build_view_tree();
    if (input_indicators_) InputIndicatorManager::init(input_indicators_);

    start = Clock::now();
    tree_->compute_layout(logical_width, logical_height);
    frame_driver_->set_viewport(logical_width, logical_height);
    log::info("[STARTUP] initial compute_layout took {}", took(start));
    log::info("[STARTUP] ViewTreeApp init complete");
}

void ViewTreeApp::build_view_tree() {
    const auto total = Clock::now();
    auto start = Clock::now();
    tree_.emplace();
    // The bridge goes in before any view exists, so that signals read while the views are
    // built and mounted become their dependencies.
    frame_driver_ = std::make_unique<FrameDriver>(*tree_);
    // SemOp sequences advance once per frame; their steps and captures run as stable actions.
    // SemOp sequences advance once per frame; their steps and captures run as stable actions,
    // the captures reading the frame `render` hands them.
    FrameDriver::Hooks hooks = sequence_driver_hooks();
    hooks.override_with(frame_hooks_);
    frame_driver_->set_hooks(std::move(hooks));
    // Painting reads the view-tree theme; an application that installed none paints with the
    // tree's built-in one rather than stopping at its first frame.
    if (!view_tree::theme::is_view_tree_theme_initialized()) {
        view_tree::theme::set_view_tree_theme(tree_->theme().get_untracked());
    }
    const ViewId root = app_->build_view(*tree_);
    tree_->set_root(root);
    log::info("[STARTUP] Step 1 (build tree structure) took {}", took(start));

    start = Clock::now();
    tree_->mount_all();
    log::info("[STARTUP] Step 3 (mount_all) took {}", took(start));

    start = Clock::now();
    const std::size_t effects = tree_->flush_structural_effects_scoped();
    log::info("[STARTUP] Step 4 (flush structural effects) ran {} effects in {}", effects,
              took(start));

    start = Clock::now();
    if (dynamic_window_sizing_ && !desired_window_size_) {
        if (auto content = tree_->measure_intrinsic_size()) {
            const auto size = window_sizing_.calculate_window_size(content->first, content->second);
            log::info("[ViewTreeApp] Intrinsic content size: {}x{}, desired window size: {}x{}",
                      content->first, content->second, size.first, size.second);
            desired_window_size_ = size;
        } else {
            log::warn("[ViewTreeApp] Failed to measure intrinsic size - using default window size");
        }
    }
    log::info("[STARTUP] Step 5 (measure intrinsic) took {}", took(start));
    log::info("[STARTUP] build_view_tree total took {}", took(total));
}

// ---- Frame ----

void ViewTreeApp::update(platform::ZelkorPlatform& platform) {
    (void)platform;
    // The structural flush and layout belong to the frame's drain and layout steps.
    const auto start = Clock::now();
    if (input_indicators_) input_indicators_->tick();
    const auto elapsed = Clock::now() - start;
    if (elapsed > std::chrono::milliseconds(5)) {
        log::info("[PERF] update() frame {} took {}", frame_counter(), base::debug(elapsed));
    }
}

void ViewTreeApp::render(platform::ZelkorPlatform& platform) {
    const bool first_frame = !first_frame_presented();
    begin_frame();
    if (frame_driver_) frame_driver_->begin_frame();
    const auto frame_start = Clock::now();

    const MsaaLevel level = get_msaa_level();
    if (level != msaa_level_) {
        log::info("[ViewTreeApp] MSAA level changed: {} -> {}", to_string(msaa_level_),
                  to_string(level));
        if (renderer_) renderer_->set_msaa_level(level);
        msaa_level_ = level;
    }

    changed_since_frame_ = false;
    auto target = platform::get_render_target(platform);
    if (!target) {
        log::error("Failed to get render target: {}", platform::debug(target.error()));
        changed_since_frame_ = true;
        return;
    }
    if (!renderer_) {
        log::error("Renderer not initialized!");
        return;
    }

    const auto [width, height] = platform.window_size();
    if (!frame_driver_) {
        log::warn("[ViewTreeApp::render] No view_tree to paint!");
    } else {
        frame_driver_->drain();
        frame_driver_->layout();
        frame_driver_->advance_sequence();
        frame_driver_->paint(renderer_->recorder(), width, height, &platform.device(),
                             &platform.queue());
        // A replaced painting pass does not draw floating views; the indicator overlay still
        // goes on top of the frame.
        if (frame_driver_->hooks().paint && input_indicators_) {
            const auto [logical_width, logical_height] = logical_size(platform);
            input_indicators_->paint(renderer_->recorder(),
                                     Rect{0.0f, 0.0f, logical_width, logical_height}, width,
                                     height);
        }
    }

    gpu::CommandEncoder encoder =
        platform.device().create_command_encoder("Zelkor Command Encoder");
    const DrawCounters before = renderer_->draw_counters();
    renderer_->render_frame(encoder, target->texture);
    platform.queue().submit(encoder);
    const DrawCounters after = renderer_->draw_counters();
    record_draws(after.draw_calls - before.draw_calls, after.vertex_count - before.vertex_count,
                 after.gpu_draws - before.gpu_draws);

    if (frame_driver_) {
        frame_driver_->run_stable_actions(
            [&](const StableAction& action) { return capture_frame(platform, *target, action); });
        if (take_sequence_exit_status()) sequence_failed_ = true;
    }
    platform.present(*target);

    if (frame_counter() <= 5) {
        log::info("[STARTUP] render frame {} took {}", frame_counter(), took(frame_start));
    }
    if (frame_driver_) frame_driver_->end_frame();
    end_frame();
    if (first_frame) {
        // The first frame compiles the driver's shader variants and makes every renderer's
        // targets; the scratch memory that takes (some 34 MB on the software rasteriser) is
        // freed by then but stays in the allocator's heap, resident, until it is handed back.
        // After the present, so the frame itself waits for none of it.
        base::trim_heap();
    }
}

std::expected<void, std::string> ViewTreeApp::capture_frame(platform::ZelkorPlatform& platform,
                                                            const platform::RenderTarget& target,
                                                            const StableAction& action) {
    if (const auto* z = std::get_if<StableAction::Zelkshot>(&action.kind)) {
        // Made on the first zelkshot and kept: its targets are reused at the same size.
        if (!zelkshot_capture_) {
            zelkshot_capture_ =
                std::make_unique<zelkshot::ZelkshotCapture>(platform.shared_device());
        }
        const auto [width, height] = platform.window_size();
        return zelkshot::capture_zelkshot_to_path(*zelkshot_capture_, frame_driver_.get(), width,
                                                  height, platform.scale_factor(), z->output_path);
    }
    const auto* shot = std::get_if<StableAction::Screenshot>(&action.kind);
    if (!shot) return std::unexpected(std::string("Unknown capture"));
    return capture_screenshot_to_path(platform.device(), *target.texture, shot->output_path);
}

void ViewTreeApp::on_loop_exit(const platform::LoopExit& exit) {
    // The screenshot's sequence ends the program itself once it has finished; still running,
    // it was cut short.
    if (screenshot_path_ && has_active_sequence()) {
        log::error(
            "[ViewTreeApp] Run ended before the screenshot was taken ({}): {} was not "
            "written",
            platform::describe(exit), *screenshot_path_);
        exit_status_at_loop_end_ = std::max(1, platform::interrupted_status(exit));
    }
    const int app_status = app_ ? app_->on_exit(exit) : 0;
    exit_status_at_loop_end_ = std::max(exit_status_at_loop_end_, app_status);
}

// ---- Events ----

EventResult ViewTreeApp::on_event(const ViewEvent& event, platform::ZelkorPlatform& platform) {
    (void)platform;
    changed_since_frame_ = true;
    // The indicators see every event, also those the tree or a shortcut consumes.
    if (input_indicators_) input_indicators_->observe_event(event);
    if (!tree_ || !frame_driver_) return EventResult::NotHandled;
    // A scripted run owns the window: the player's input goes nowhere meanwhile.
    if (player_input_held() && is_player_input(event)) return EventResult::Handled;
    if (const auto* key = std::get_if<view_event::KeyDown>(&event); key && key->cmd) {
        switch (frame_driver_->route_command_chord(*key)) {
            case FrameDriver::ChordOutcome::Quit:
            case FrameDriver::ChordOutcome::Handled:
            case FrameDriver::ChordOutcome::MenuShortcut:
                return EventResult::Handled;
            case FrameDriver::ChordOutcome::None:
                break;
        }
    }
    if (const auto* down = std::get_if<view_event::MouseDown>(&event)) {
        // The press is hit-tested where it happened; a differing tree position means a move
        // was lost or never sent (a touch tap), which is worth seeing in the log.
        const Point last = tree_->mouse_position();
        if (std::abs(down->x - last.x) > 0.5f || std::abs(down->y - last.y) > 0.5f) {
            log::error(
                "[COORD MISMATCH] MouseDown coords ({:.1f}, {:.1f}) != last_mouse_pos "
                "({:.1f}, {:.1f})",
                down->x, down->y, last.x, last.y);
        }
    }
    frame_driver_->deliver_to_tree(event);
    return EventResult::NotHandled;
}

void ViewTreeApp::on_resize(std::uint32_t width, std::uint32_t height,
                            platform::ZelkorPlatform& platform) {
    const auto scale = static_cast<float>(platform.scale_factor());
    const float logical_width = static_cast<float>(width) / scale;
    const float logical_height = static_cast<float>(height) / scale;
    log::info("[DPI RESIZE] Physical: {}x{}, Scale: {:.2f}x, Logical: {:.1f}x{:.1f}", width, height,
              scale, logical_width, logical_height);
    changed_since_frame_ = true;
    if (renderer_) {
        renderer_->update_surface_size(width, height);
        renderer_->set_logical_viewport_size(logical_width, logical_height);
        renderer_->set_dpi_scale(scale);
    }
    // The next frame's layout step lays the tree out at the new size.
    if (frame_driver_) {
        frame_driver_->set_viewport(logical_width, logical_height);
        frame_driver_->request_layout();
    }
}

bool ViewTreeApp::needs_redraw() {
    // Taken every turn: a request made while a frame was drawn asks for the next one.
    const bool animating = base::take_animation_frame_request();
    // Stable work starts with the second frame: the first two are always drawn.
    if (animating || changed_since_frame_ || frame_counter() < 2 || !first_frame_presented() ||
        exit_at_frame()) {
        return true;
    }
    if (get_msaa_level() != msaa_level_) return true;
    return !frame_driver_ || frame_driver_->has_pending_work();
}

bool ViewTreeApp::should_exit() const {
    return frame_driver_ && frame_driver_->should_exit();
}

}  // namespace zelkor::canvas
