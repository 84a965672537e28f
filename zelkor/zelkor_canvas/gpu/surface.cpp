#include "zelkor/zelkor_canvas/gpu/surface.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "zelkor/zelkor_canvas/gpu/device_state.h"

namespace zelkor::canvas::gpu {

Surface::Surface(std::shared_ptr<Device> device, SDL_Window* window)
    : device_(std::move(device)), window_(window) {}

void Surface::configure(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return;
    if (texture_ && width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    texture_ = device_->create_texture({
        .label = "Surface Texture",
        .size = {width, height, 1},
        .format = FORMAT,
        .usage = TextureUsage::RENDER_ATTACHMENT | TextureUsage::COPY_SRC | TextureUsage::COPY_DST |
                 TextureUsage::TEXTURE_BINDING,
    });
    view_ = device_->create_view(texture_);
}

void Surface::present() {
    if (!texture_) return;
    if (!window_) {
        glFlush();
        return;
    }
    TextureView view(texture_);
    GLuint framebuffer = detail::make_framebuffer(*device_->state(), &view, nullptr);
    if (framebuffer) {
        [[maybe_unused]] detail::DriverAllocations driver;
        int drawable_width = 0;
        int drawable_height = 0;
        SDL_GL_GetDrawableSize(window_, &drawable_width, &drawable_height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        // The window's framebuffer stores its bottom row first; ours stores the top row first.
        glBlitFramebuffer(0, 0, static_cast<GLint>(width_), static_cast<GLint>(height_), 0,
                          drawable_height, drawable_width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glDeleteFramebuffers(1, &framebuffer);
    }
    detail::reset_state();
    [[maybe_unused]] detail::DriverAllocations driver;
    SDL_GL_SwapWindow(window_);
}

}  // namespace zelkor::canvas::gpu
