#pragma once

#include <cstdint>
#include <memory>

#include "zelkor/zelkor_canvas/gpu/device.h"

struct SDL_Window;

namespace zelkor::canvas::gpu {

// The frame's colour target. It is an offscreen bgra8unorm texture that can be rendered to,
// copied from and sampled; `present` copies it to the window (when there is one) and swaps.
// Read-back and copies therefore behave the same with or without a window.
class Surface {
public:
    // `window` may be null (headless): presenting then only flushes.
    Surface(std::shared_ptr<Device> device, SDL_Window* window);

    static constexpr TextureFormat FORMAT = TextureFormat::Bgra8Unorm;
    TextureFormat format() const { return FORMAT; }

    // Re-creates the texture at a new physical size; a zero extent keeps the previous one.
    void configure(std::uint32_t width, std::uint32_t height);
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    const std::shared_ptr<Texture>& current_texture() const { return texture_; }
    const std::shared_ptr<TextureView>& current_view() const { return view_; }

    void present();

private:
    std::shared_ptr<Device> device_;
    SDL_Window* window_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<TextureView> view_;
};

}  // namespace zelkor::canvas::gpu
