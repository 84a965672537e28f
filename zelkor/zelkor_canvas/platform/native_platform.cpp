/*
 * Creates an SDL window with an OpenGL 3.3 core context, wraps that context in a GPU device and
 * surface, and hands out one render target per frame. GpuState owns the context, device, surface
 * and the current SurfaceConfig; NativePlatform holds the window and the GpuState, and open_window
 * must succeed before device, shared_device, surface_config or acquire_render_target, whose checks
 * fail otherwise. acquire_render_target compares the window's drawable size with the configured
 * size and reconfigures once on a lost or outdated surface, while resize_to_drawable records a
 * resize that take_pending_resize reports exactly once. The monitor helpers only log display
 * details and decide when a window move changes the scale.
 */
#include "zelkor/zelkor_canvas/platform/native_platform.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"

namespace zelkor::canvas::platform {

// Every enumerator has its own name; the return after the switch covers a value outside the
// enumeration, since the switch has no default.
std::string debug(SurfaceError error) {
    switch (error) {
        case SurfaceError::Timeout:
            return "Timeout";
        case SurfaceError::Outdated:
            return "Outdated";
        case SurfaceError::Lost:
            return "Lost";
        case SurfaceError::OutOfMemory:
            return "OutOfMemory";
        case SurfaceError::Other:
            return "Other";
    }
    return "Other";
}

// ---- GpuState ----

std::expected<std::unique_ptr<GpuState>, PlatformError> GpuState::create(SDL_Window* window,
                                                                         bool vsync) {
    std::unique_ptr<GpuState> state(new GpuState());
    // The context takes the profile, version and double-buffering attributes that open_window sets
    // before creating the window, which is why the error names a 3.3 core context.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        return std::unexpected(PlatformError::device_creation(
            fmt::format("OpenGL 3.3 core context: {}", SDL_GetError())));
    }
    state->context_ = context;
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        return std::unexpected(PlatformError::device_creation(SDL_GetError()));
    }
    // vsync_active_ is true only when vsync was requested and SDL accepted a swap interval of 1; a
    // refused request leaves it false while config_.vsync stays true. With vsync off, an interval
    // of 0 is set and its result ignored.
    state->vsync_active_ = vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) SDL_GL_SetSwapInterval(0);
    auto device = gpu::Device::create();
    if (!device) return std::unexpected(PlatformError::device_creation(device.error()));
    state->device_ = std::move(*device);

    int width = 0;
    int height = 0;
    // The drawable size is in physical pixels; each side is raised to at least 1, so a 0x0
    // drawable (for example a minimized window) is configured as 1x1.
    SDL_GL_GetDrawableSize(window, &width, &height);
    state->config_ = SurfaceConfig{
        .format = gpu::Surface::FORMAT,
        .width = static_cast<std::uint32_t>(std::max(width, 1)),
        .height = static_cast<std::uint32_t>(std::max(height, 1)),
        .vsync = vsync,
    };
    state->surface_ = std::make_unique<gpu::Surface>(state->device_, window);
    state->surface_->configure(state->config_.width, state->config_.height);
    // A surface with no current texture after configure is reported as a configuration failure
    // rather than a device failure.
    if (!state->surface_->current_texture()) {
        return std::unexpected(
            PlatformError::surface_configuration("the surface texture could not be created"));
    }
    return state;
}

GpuState::~GpuState() = default;

void GpuState::resize(std::uint32_t width, std::uint32_t height) {
    // A zero side leaves the previous configuration and surface untouched.
    if (width == 0 || height == 0) return;
    config_.width = width;
    config_.height = height;
    surface_->configure(width, height);
}

// ---- NativePlatform ----

std::pair<std::uint32_t, std::uint32_t> NativePlatform::window_size() const {
    // This is the configured surface size in physical pixels, {0, 0} before open_window or after
    // detach.
    return gpu_ ? gpu_->size() : std::pair<std::uint32_t, std::uint32_t>{0, 0};
}

gpu::Device& NativePlatform::device() {
    // Fails before open_window succeeds and after detach, when gpu_ is null.
    base::check(gpu_ != nullptr, "called `Option::unwrap()` on a `None` value: no GPU state");
    return gpu_->device();
}

std::shared_ptr<gpu::Device> NativePlatform::shared_device() {
    base::check(gpu_ != nullptr, "called `Option::unwrap()` on a `None` value: no GPU state");
    return gpu_->shared_device();
}

const gpu::Queue& NativePlatform::queue() {
    return device().queue();
}

SurfaceConfig NativePlatform::surface_config() const {
    base::check(gpu_ != nullptr, "called `Option::unwrap()` on a `None` value: no GPU state");
    return gpu_->config();
}

gpu::TextureFormat NativePlatform::texture_format() const {
    return surface_config().format;
}

std::pair<std::uint32_t, std::uint32_t> NativePlatform::drawable_size() const {
    if (!window_) return {0, 0};
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    // Negative sizes from SDL are clamped to 0, and no window gives {0, 0}.
    return {static_cast<std::uint32_t>(std::max(width, 0)),
            static_cast<std::uint32_t>(std::max(height, 0))};
}

// The ratio of physical to logical width: a 2560-pixel drawable in a 1280-point window gives 2.0.
// No value when the window is absent or either width is zero.
std::optional<double> NativePlatform::measured_scale_factor() const {
    if (!window_) return std::nullopt;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const std::uint32_t physical_width = drawable_size().first;
    if (width <= 0 || physical_width == 0) return std::nullopt;
    return static_cast<double>(physical_width) / static_cast<double>(width);
}

void NativePlatform::refresh_scale_factor() {
    // A failed measurement keeps the previous scale_factor_.
    if (const auto measured = measured_scale_factor()) scale_factor_ = *measured;
}

bool NativePlatform::resize_to_drawable() {
    if (!gpu_) return false;
    const auto [width, height] = drawable_size();
    if (width == 0 || height == 0) return false;
    // A surface that lost its texture counts as changed even at the same size, so it gets
    // reconfigured and reported.
    const bool changed =
        std::pair{width, height} != gpu_->size() || !gpu_->surface().current_texture();
    // The surface is reconfigured even when nothing changed; only a real change is recorded for
    // take_pending_resize.
    gpu_->resize(width, height);
    if (changed) pending_resize_ = std::pair{width, height};
    return changed;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> NativePlatform::take_pending_resize() {
    // Returns the recorded size and clears it, so each change is handed out once.
    return std::exchange(pending_resize_, std::nullopt);
}

std::expected<RenderTarget, SurfaceError> NativePlatform::acquire_render_target() {
    base::check(gpu_ != nullptr, "called `Option::unwrap()` on a `None` value: no GPU state");
    auto attempt = [this]() -> std::expected<RenderTarget, SurfaceError> {
        // An injected error is returned once, before any real check, and then cleared.
        if (injected_error_) {
            const SurfaceError error = *injected_error_;
            injected_error_.reset();
            return std::unexpected(error);
        }
        gpu::Surface& surface = gpu_->surface();
        if (!surface.current_texture()) return std::unexpected(SurfaceError::Lost);
        // The window changed size and the resize event has not been handled yet.
        const auto [width, height] = drawable_size();
        // A zero drawable side skips this check, so a minimized window is not reported as
        // outdated.
        if (width != 0 && height != 0 && std::pair{width, height} != gpu_->size()) {
            return std::unexpected(SurfaceError::Outdated);
        }
        return RenderTarget{surface.current_texture(), surface.current_view()};
    };
    // Only Lost and Outdated get one retry; Timeout, OutOfMemory and Other are returned at once,
    // and a second failure is returned as it is.
    auto target = attempt();
    if (!target &&
        (target.error() == SurfaceError::Lost || target.error() == SurfaceError::Outdated)) {
        // A stale surface would fail every frame until the next resize; configure it for the
        // window as it is now and try once more.
        log::warn("[Platform] Surface {}; reconfiguring at the current window size",
                  debug(target.error()));
        resize_to_drawable();
        target = attempt();
    }
    return target;
}

// The target is not used: presenting shows the surface's current texture, and nothing happens
// without GPU state.
void NativePlatform::present(const RenderTarget& target) {
    (void)target;
    if (gpu_) gpu_->surface().present();
}

std::expected<void, PlatformError> NativePlatform::open_window() {
    // A second call keeps the existing window and returns success.
    if (window_) return {};
    // These attributes are read when GpuState::create makes the context, so they must be set
    // before the window is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // With SDL_WINDOW_ALLOW_HIGHDPI the drawable can be larger than the window, which is what
    // measured_scale_factor measures.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config_.resizable) flags |= SDL_WINDOW_RESIZABLE;

    log_available_monitors();
    window_ =
        SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(config_.width), static_cast<int>(config_.height), flags);
    if (!window_) {
        const std::string text = SDL_GetError();
        log::error("Failed to create window: {}", text);
        return std::unexpected(PlatformError::window_creation(text));
    }
    // The minimum size is set only when either side is configured; a zero side becomes 1.
    if (config_.min_width > 0 || config_.min_height > 0) {
        SDL_SetWindowMinimumSize(window_,
                                 static_cast<int>(std::max<std::uint32_t>(1, config_.min_width)),
                                 static_cast<int>(std::max<std::uint32_t>(1, config_.min_height)));
    }
    refresh_scale_factor();
    // A negative display index means SDL cannot tell the window's display, and the monitor line is
    // skipped.
    if (SDL_GetWindowDisplayIndex(window_) >= 0) {
        log::info("[Platform] Window created on monitor: {} (scale_factor: {:.2f})",
                  base::debug(window_monitor_name(window_)), scale_factor_);
    }

    const auto start = std::chrono::steady_clock::now();
    auto gpu = GpuState::create(window_, config_.vsync);
    log::info("[STARTUP] GPU state creation took {}",
              base::debug(std::chrono::steady_clock::now() - start));
    if (!gpu) {
        log::error("Failed to create GPU state: {}", display(gpu.error()));
        return std::unexpected(gpu.error());
    }
    // The window is raised only after GPU state exists; on failure the window stays open with gpu_
    // null.
    gpu_ = std::move(*gpu);
    SDL_RaiseWindow(window_);
    return {};
}

void NativePlatform::detach() {
    // Tearing down GL objects at exit buys nothing and costs time; the process end frees them.
    // The holder is never destroyed, so no teardown runs after SDL has gone either.
    static auto* detached = new std::vector<std::unique_ptr<GpuState>>();
    // After detach gpu_ and window_ are null, so window_size and drawable_size give {0, 0}, device
    // checks fail, and open_window would create a new window.
    if (gpu_) detached->push_back(std::move(gpu_));
    window_ = nullptr;
}

// ---- Monitors ----

std::string window_monitor_name(SDL_Window* window) {
    // Gives "Unknown" for a null window, an unknown display index, or a display with no name.
    const int index = window ? SDL_GetWindowDisplayIndex(window) : -1;
    const char* name = index >= 0 ? SDL_GetDisplayName(index) : nullptr;
    return name ? name : "Unknown";
}

std::optional<double> log_window_moved(int x, int y, std::optional<std::string> monitor_name,
                                       std::optional<double> monitor_scale, double platform_scale) {
    log::info(
        "[WINDOW MOVED] Position: ({}, {}) | Monitor: {} | Monitor Scale: {:.2f}x | Platform "
        "Scale: {:.2f}x",
        x, y, monitor_name.value_or("Unknown"), monitor_scale.value_or(1.0), platform_scale);
    // A scale is returned only when both the monitor name and scale are known and the scale
    // differs from the platform scale by more than 0.01: 2.0 against 1.0 returns 2.0, while 1.005
    // against 1.0 returns nothing.
    if (!monitor_name || !monitor_scale || std::abs(*monitor_scale - platform_scale) <= 0.01) {
        return std::nullopt;
    }
    log::info("[DPI MONITOR CHANGE] Scale: {:.2f}x -> {:.2f}x | Triggering resize", platform_scale,
              *monitor_scale);
    return monitor_scale;
}

void log_available_monitors() {
    log::info("=== Available Monitors ===");
    const int count = SDL_GetNumVideoDisplays();
    // The primary display is matched by name, so a display sharing the first display's name is
    // also marked primary.
    const char* primary = count > 0 ? SDL_GetDisplayName(0) : nullptr;
    for (int i = 0; i < count; ++i) {
        const char* raw_name = SDL_GetDisplayName(i);
        const std::string name = raw_name ? raw_name : "Unknown";
        // SDL lists the primary display first; two displays without a name count as equal.
        const bool is_primary = (raw_name == nullptr && primary == nullptr) ||
                                (raw_name && primary && std::string_view(raw_name) == primary);
        log::info("  Monitor {}: {} {}", i, name, is_primary ? "(PRIMARY)" : "");
        SDL_Rect bounds{};
        SDL_GetDisplayBounds(i, &bounds);
        // SDL2 reports display geometry in points and no per-display scale: 1.0.
        const double scale = 1.0;
        log::info("    Size: {}x{} physical pixels", bounds.w, bounds.h);
        log::info("    Position: ({}, {})", static_cast<int>(std::lround(bounds.x * scale)),
                  static_cast<int>(std::lround(bounds.y * scale)));
        log::info("    Scale Factor (DPI): {:.2f}x", scale);
        log::info("    Logical Size: {:.0f}x{:.0f}", bounds.w / scale, bounds.h / scale);
        SDL_DisplayMode mode{};
        // A refresh rate of 0 is logged as unknown, as is a failed query.
        if (SDL_GetCurrentDisplayMode(i, &mode) == 0 && mode.refresh_rate > 0) {
            log::info("    Refresh Rate: {:.2f} Hz", static_cast<double>(mode.refresh_rate));
        } else {
            log::info("    Refresh Rate: Unknown");
        }
        const int modes = SDL_GetNumDisplayModes(i);
        if (modes > 0) {
            log::info("    Video Modes (first 3):");
            // At most three modes are listed; a mode that fails to load is skipped without a
            // replacement.
            for (int m = 0; m < std::min(modes, 3); ++m) {
                if (SDL_GetDisplayMode(i, m, &mode) != 0) continue;
                log::info("      {}x{} @ {} Hz, {} bpp", mode.w, mode.h, mode.refresh_rate,
                          SDL_BITSPERPIXEL(mode.format));
            }
        }
    }
    log::info("==========================");
}

}  // namespace zelkor::canvas::platform
