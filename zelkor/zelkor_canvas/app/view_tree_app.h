#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/input_indicator/input_indicator.h"
#include "zelkor/zelkor_canvas/platform/zelkor_platform.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_canvas/zelkshot/zelkshot_capture.h"

// The framework's application driver: it owns the view tree built from an application and the
// 2D renderer, and runs them once per frame for the platform runner. It owns the thread's UI
// context too, unless an owner from outside (a test fixture) installed one before it.
namespace zelkor::canvas {

// An application that can describe its views.
class ViewApp {
public:
    virtual ~ViewApp() = default;
    // Creates the application's views in the empty tree and returns the root.
    virtual ViewId build_view(ViewTree& tree) = 0;
    // Once, after the event loop has ended (the window and the tree still exist): the last
    // chance to keep what the application holds. Answers the exit status it asks for, 0 when
    // nothing went wrong (a run that was cut short asks for more).
    virtual int on_exit(const platform::LoopExit& exit) {
        (void)exit;
        return 0;
    }
};

// Turns a measured content size into a window size; logical pixels.
struct WindowSizingConfig {
    std::uint32_t min_width = 400;
    std::uint32_t min_height = 300;
    std::uint32_t max_width = 2560;
    std::uint32_t max_height = 1440;
    std::uint32_t extra_width = 0;
    std::uint32_t extra_height = 0;

    // Content plus extra, clamped into the limits; a minimum above its maximum stops the program.
    std::pair<std::uint32_t, std::uint32_t> calculate_window_size(
        std::uint32_t content_width, std::uint32_t content_height) const;
};

using FrameRendererFactory =
    std::function<std::unique_ptr<FrameRenderer>(std::shared_ptr<gpu::Device>, gpu::TextureFormat)>;

class ViewTreeApp : public platform::App {
public:
    // Keeps `context` (installed by whoever made it, for the start-up that comes before the
    // driver) for as long as the driver lives. Without one the driver uses the context installed
    // now, or installs one of its own when there is none.
    explicit ViewTreeApp(std::unique_ptr<ViewApp> app,
                         std::unique_ptr<InstalledUiContext> context = nullptr);

    // Starts a SemOp sequence whose one step screenshots the window once the system is stable;
    // once the sequence has finished the program ends after one more frame, with status 1 when
    // the capture failed. A run that ends before the screenshot was taken (a closed window, a
    // signal, a quit) says so and ends with `platform::interrupted_status`.
    // `with_delayed_screenshot` waits the delay (seconds, from the call) first; a delay of 0 or
    // less is none.
    ViewTreeApp& with_screenshot(std::string path);
    ViewTreeApp& with_delayed_screenshot(std::string path, float delay_seconds);
    // Shows the input-indicator overlay: every window event is shown to it before dispatch and
    // it fades its badges once per frame. Turns the indicator switches on when none exist yet.
    ViewTreeApp& with_input_indicators(InputIndicatorConfig config,
                                       InputIndicatorManager::Clock clock = {});
    // Steps of the frame in place of the tree's own: each hook set here replaces the frame
    // driver's, the others keep the driver's (the demo paints without the tree's painting
    // pass; tests watch the routing). Applied when `init` builds the tree.
    ViewTreeApp& with_frame_hooks(FrameDriver::Hooks hooks);
    ViewTreeApp& with_renderer_factory(FrameRendererFactory factory);
    void set_dynamic_window_sizing(bool on) { dynamic_window_sizing_ = on; }
    void set_window_sizing(WindowSizingConfig sizing) { window_sizing_ = sizing; }

    // ---- The runner's operations ----
    void init(platform::ZelkorPlatform& platform) override;
    void update(platform::ZelkorPlatform& platform) override;
    void render(platform::ZelkorPlatform& platform) override;
    EventResult on_event(const ViewEvent& event, platform::ZelkorPlatform& platform) override;
    void on_resize(std::uint32_t width, std::uint32_t height,
                   platform::ZelkorPlatform& platform) override;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> desired_window_size() const override {
        return desired_window_size_;
    }
    bool should_exit() const override;
    // The view tree's pending pointer shape, through the frame driver.
    std::optional<platform::CursorShape> take_cursor_request() override {
        return frame_driver_ ? frame_driver_->take_cursor_request() : std::nullopt;
    }
    // True until two frames are shown, after input or a resize, while the tree has work
    // pending (signals, invalidations, stable actions, a sequence), an exit or a new
    // multisampling level waits, when the last frame asked for another (an animation) and
    // when a frame asked for at a later instant (the next second of a clock) is due.
    bool needs_redraw() override;
    void on_loop_exit(const platform::LoopExit& exit) override;

    // The status the process should end with: the highest of the one an Exit action asked for,
    // 1 when a sequence that was to end the program (the command line's screenshot among
    // them) failed, the status of a screenshot run cut short and the one the application asked
    // for at its exit; 0 otherwise.
    int exit_status() const {
        const int requested = frame_driver_ ? frame_driver_->exit_status() : 0;
        return std::max({requested, sequence_failed_ ? 1 : 0, exit_status_at_loop_end_});
    }

    ViewTree* tree() { return tree_ ? &*tree_ : nullptr; }
    FrameDriver* frame_driver() { return frame_driver_.get(); }
    FrameRenderer* renderer() { return renderer_.get(); }
    // The frame driver's count and exit, which exist from `init` on.
    std::uint64_t frame_counter() const {
        return frame_driver_ ? frame_driver_->frame_number() : 0;
    }
    bool first_frame_presented() const {
        return frame_driver_ && frame_driver_->first_frame_presented();
    }
    std::optional<std::uint64_t> exit_at_frame() const {
        return frame_driver_ ? frame_driver_->exit_at_frame() : std::nullopt;
    }
    InputIndicatorManager* input_indicators() const { return input_indicators_.get(); }

private:
    void build_view_tree();
    // Takes the Screenshot or Zelkshot action from the frame just presented on `target`.
    std::expected<void, std::string> capture_frame(platform::ZelkorPlatform& platform,
                                                   const platform::RenderTarget& target,
                                                   const StableAction& action);

    // First, so that it goes last: everything below may reach the context on its way out.
    std::unique_ptr<InstalledUiContext> context_;
    std::unique_ptr<ViewApp> app_;
    std::optional<ViewTree> tree_;
    // Runs the tree's frame; declared after the tree, so it goes first.
    std::unique_ptr<FrameDriver> frame_driver_;
    std::unique_ptr<FrameRenderer> renderer_;
    FrameRendererFactory renderer_factory_;
    FrameDriver::Hooks frame_hooks_;
    WindowSizingConfig window_sizing_;
    bool dynamic_window_sizing_ = true;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> desired_window_size_;
    // Input or a resize arrived since the last frame was drawn.
    bool changed_since_frame_ = true;
    std::shared_ptr<InputIndicatorManager> input_indicators_;
    // A SemOp sequence that was to end the program failed.
    bool sequence_failed_ = false;
    // The command line's screenshot, until its sequence has finished.
    std::optional<std::string> screenshot_path_;
    int exit_status_at_loop_end_ = 0;
    std::unique_ptr<zelkshot::ZelkshotCapture> zelkshot_capture_;
    MsaaLevel msaa_level_ = MsaaLevel::X4;
};

}  // namespace zelkor::canvas
