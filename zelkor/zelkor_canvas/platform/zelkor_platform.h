#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_canvas/gpu/gpu_types.h"
#include "zelkor/zelkor_canvas/view_tree/cursor_shape.h"
#include "zelkor/zelkor_canvas/view_tree/event_result.h"
#include "zelkor/zelkor_canvas/view_tree/view_event.h"

// The seam between an application and the window system: the services a running application
// may use (`ZelkorPlatform`) and the operations the platform runner drives it through (`App`).
// Sizes are physical pixels unless a name says logical.
namespace zelkor::canvas::platform {

struct WindowConfig {
    std::string title = "Zelkor Canvas";
    // Requested inner size in logical pixels.
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    bool resizable = true;
    // The least inner size the user may resize the window to, in logical pixels; 0 leaves a
    // side free.
    std::uint32_t min_width = 0;
    std::uint32_t min_height = 0;
    // Presents in step with the display. Without working vertical sync (Xvfb, the offscreen
    // driver) the runner paces frames to the display rate instead; off renders flat out.
    bool vsync = true;
    // The run ends by itself (a screenshot, a recording), so a window nobody sees will do.
    // Otherwise the runner refuses to start when SDL found no display and fell back on its own
    // to a driver that shows nothing: the program would wait unseen for input that never comes.
    bool may_run_unseen = false;
};

// The pointer shapes an application may ask for.
using CursorShape = canvas::CursorShape;

// Why the frame's target could not be had.
enum class SurfaceError : std::uint8_t { Timeout, Outdated, Lost, OutOfMemory, Other };
// Timeout, Outdated, ...
std::string debug(SurfaceError error);

struct SurfaceConfig {
    gpu::TextureFormat format = gpu::TextureFormat::Bgra8Unorm;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    bool vsync = true;
};

// The frame's colour target: drawn into, optionally read back, then presented.
struct RenderTarget {
    std::shared_ptr<gpu::Texture> texture;
    std::shared_ptr<gpu::TextureView> view;
};

class ZelkorPlatform {
public:
    virtual ~ZelkorPlatform() = default;

    // Stores the configuration of the window that the runner creates; never fails here.
    virtual void create_window(const WindowConfig& config) = 0;
    // The surface size in physical pixels; (0, 0) before the GPU state exists.
    virtual std::pair<std::uint32_t, std::uint32_t> window_size() const = 0;
    // Physical pixels per logical pixel.
    virtual double scale_factor() const = 0;
    virtual void request_redraw() = 0;
    // The GPU accessors stop the program when called before the GPU state exists; the runner
    // never calls the application that early.
    virtual gpu::Device& device() = 0;
    // The same device as a shared handle, for renderers that keep it.
    virtual std::shared_ptr<gpu::Device> shared_device() = 0;
    virtual const gpu::Queue& queue() = 0;
    virtual SurfaceConfig surface_config() const = 0;
    virtual gpu::TextureFormat texture_format() const = 0;
    // The next frame's target. A lost or outdated surface is configured again at the window's
    // current size and asked once more; a surface that still fails is reported.
    virtual std::expected<RenderTarget, SurfaceError> acquire_render_target() = 0;
    // Shows the target's frame in the window.
    virtual void present(const RenderTarget& target) = 0;
};

inline std::expected<RenderTarget, SurfaceError> get_render_target(ZelkorPlatform& platform) {
    return platform.acquire_render_target();
}

// Why the event loop ended.
enum class LoopEnd : std::uint8_t {
    // The application's own exit check (a quit command, a finished run).
    Requested,
    // The window's close button, or the window system asking the program to quit.
    Closed,
    // A termination signal: SIGINT (Ctrl+C in a terminal), SIGTERM or SIGHUP (the terminal gone).
    Signal,
};

struct LoopExit {
    LoopEnd cause = LoopEnd::Requested;
    // The signal's number when `cause` is Signal, else 0.
    int signal = 0;
};

// "the window was closed", "SIGTERM", "SIGINT", "SIGHUP", "the program's own exit": what a message
// names as the reason a run ended.
std::string describe(const LoopExit& exit);

// The exit status conventional for an interrupted run: 128 + the signal's number for a
// signal, 1 for a closed window, 0 for the program's own exit.
int interrupted_status(const LoopExit& exit);

// What the runner drives. Each call receives the platform; all run on the main thread.
class App {
public:
    virtual ~App() = default;

    // Once, after the window and the GPU state exist.
    virtual void init(ZelkorPlatform& platform) = 0;
    // Every redraw: update, then render.
    virtual void update(ZelkorPlatform& platform) = 0;
    virtual void render(ZelkorPlatform& platform) = 0;
    // Every translated input or lifecycle event; the runner ignores the result.
    virtual EventResult on_event(const ViewEvent& event, ZelkorPlatform& platform) = 0;
    // After every change of the surface's physical size or of the scale factor.
    virtual void on_resize(std::uint32_t width, std::uint32_t height, ZelkorPlatform& platform) = 0;
    // Asked once, right after init: a logical inner size the window should take.
    virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> desired_window_size() const {
        return std::nullopt;
    }
    // Asked after every pointer move; taking the request clears it.
    virtual std::optional<CursorShape> take_cursor_request() { return std::nullopt; }
    // Asked after every render; true ends the event loop.
    virtual bool should_exit() const = 0;
    // Asked at the end of every loop turn, after the turn's events: false when a new frame
    // would show the same picture as the last, so the runner waits for the next event instead
    // of drawing. An application that cannot tell draws every turn.
    virtual bool needs_redraw() { return true; }
    // Once, when the loop has ended for good (the window still exists): why it ended.
    virtual void on_loop_exit(const LoopExit& exit) { (void)exit; }
};

}  // namespace zelkor::canvas::platform
