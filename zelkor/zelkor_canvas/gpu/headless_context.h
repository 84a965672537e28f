#pragma once

#include <expected>
#include <memory>
#include <string>

#include "zelkor/zelkor_canvas/gpu/device.h"

struct SDL_Window;

namespace zelkor::canvas::gpu {

// A hidden SDL window with a current OpenGL 3.3 core context, for tests, benchmarks and
// offscreen tools. Without a display it runs on SDL's offscreen driver (an EGL pbuffer on
// Mesa's software renderer); SDL_VIDEODRIVER chooses otherwise when set.
class HeadlessContext {
public:
    static std::expected<std::unique_ptr<HeadlessContext>, std::string> create(int width = 64,
                                                                               int height = 64);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    SDL_Window* window() const { return window_; }
    // The GPU device over this context.
    const std::shared_ptr<Device>& device() const { return device_; }

private:
    HeadlessContext() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::shared_ptr<Device> device_;
};

}  // namespace zelkor::canvas::gpu
