#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_canvas/platform/platform_error.h"
#include "zelkor/zelkor_canvas/platform/zelkor_platform.h"

struct SDL_Window;

// The window, its OpenGL context and the GPU device over it.
namespace zelkor::canvas::platform {

// Everything the GPU needs of the window, created once per process from it.
class GpuState {
public:
    // Creates the OpenGL 3.3 core context on the window, the device and the surface at the
    // window's drawable size. Asks for vertical sync when `vsync` is set; a driver that cannot
    // give it (Xvfb, the offscreen driver) is no error.
    static std::expected<std::unique_ptr<GpuState>, PlatformError> create(SDL_Window* window,
                                                                          bool vsync);
    ~GpuState();
    GpuState(const GpuState&) = delete;
    GpuState& operator=(const GpuState&) = delete;

    // Reconfigures the surface for a new physical size; a zero width or height changes nothing.
    void resize(std::uint32_t width, std::uint32_t height);

    gpu::Device& device() { return *device_; }
    const std::shared_ptr<gpu::Device>& shared_device() const { return device_; }
    gpu::Surface& surface() { return *surface_; }
    const SurfaceConfig& config() const { return config_; }
    std::pair<std::uint32_t, std::uint32_t> size() const { return {config_.width, config_.height}; }
    // Whether the driver accepted a swap interval of 1. Even then Xvfb and the offscreen
    // driver do not wait, so the runner paces frames itself as well.
    bool vsync_active() const { return vsync_active_; }

private:
    GpuState() = default;

    void* context_ = nullptr;
    std::shared_ptr<gpu::Device> device_;
    std::unique_ptr<gpu::Surface> surface_;
    SurfaceConfig config_;
    bool vsync_active_ = false;
};

class NativePlatform : public ZelkorPlatform {
public:
    NativePlatform() = default;
    ~NativePlatform() override = default;

    void create_window(const WindowConfig& config) override { config_ = config; }
    std::pair<std::uint32_t, std::uint32_t> window_size() const override;
    double scale_factor() const override { return scale_factor_; }
    void request_redraw() override { redraw_requested_ = window_ != nullptr; }
    gpu::Device& device() override;
    std::shared_ptr<gpu::Device> shared_device() override;
    const gpu::Queue& queue() override;
    SurfaceConfig surface_config() const override;
    gpu::TextureFormat texture_format() const override;
    std::expected<RenderTarget, SurfaceError> acquire_render_target() override;
    void present(const RenderTarget& target) override;

    const WindowConfig& config() const { return config_; }
    SDL_Window* window() const { return window_; }
    bool has_gpu_state() const { return gpu_ != nullptr; }
    GpuState* gpu_state() { return gpu_.get(); }

    // The first resume: creates the window from the stored configuration, then the GPU state.
    std::expected<void, PlatformError> open_window();
    // The window's drawable size in physical pixels and the scale factor drawn from it.
    std::pair<std::uint32_t, std::uint32_t> drawable_size() const;
    void refresh_scale_factor();
    // Drawable pixels per window pixel as the window stands now; none without a window.
    std::optional<double> measured_scale_factor() const;
    void set_scale_factor(double scale) { scale_factor_ = scale; }
    // Resizes the surface (when there is a GPU state) to the drawable size; true when it changed.
    bool resize_to_drawable();
    // A size change noticed while acquiring a frame; the runner passes it to `on_resize`.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> take_pending_resize();
    bool take_redraw_request() { return std::exchange(redraw_requested_, false); }
    // Leaves the window and the GPU state to the end of the process (no teardown).
    void detach();

    // A fault a test asks for: the next acquisition's first attempt fails with it.
    void inject_surface_error(SurfaceError error) { injected_error_ = error; }

private:
    WindowConfig config_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<GpuState> gpu_;
    double scale_factor_ = 1.0;
    bool redraw_requested_ = false;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pending_resize_;
    std::optional<SurfaceError> injected_error_;
};

// Writes the monitor report ("=== Available Monitors ===" ...) to the log.
void log_available_monitors();

// The name of the display the window is on; "Unknown" when there is none.
std::string window_monitor_name(SDL_Window* window);

// Logs a window move with its monitor and, when a monitor is known and its scale differs from
// the platform's by more than 0.01, the start of a monitor scale change: then the new scale is
// returned for the caller to adopt and resize with.
std::optional<double> log_window_moved(int x, int y, std::optional<std::string> monitor_name,
                                       std::optional<double> monitor_scale,
                                       double platform_scale);

}  // namespace zelkor::canvas::platform
