#include "zelkor/zelkor_canvas/gpu/surface.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <utility>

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
    int drawable_width = 0;
    int drawable_height = 0;
    SDL_GL_GetDrawableSize(window_, &drawable_width, &drawable_height);
    [[maybe_unused]] detail::DriverAllocations driver;
    // A window of the texture's size gets a drawn copy (see surface_present.glsl); one of another
    // size, in the moment before the texture follows it, a scaling blit.
    // The texture already holds the bytes to show. A window whose framebuffer is sRGB-capable
    // would encode them a second time and wash the picture out, brighter than a screenshot.
    glDisable(GL_FRAMEBUFFER_SRGB);
    const detail::FullScreenProgram* program =
        std::cmp_equal(drawable_width, width_) && std::cmp_equal(drawable_height, height_)
            ? device_->state()->present_copy_program()
            : nullptr;
    if (program) {
        program->draw(0, width_, height_, GL_TEXTURE_2D, texture_->gl_name());
    } else {
        TextureView view(texture_);
        GLuint framebuffer = detail::make_framebuffer(*device_->state(), &view, nullptr);
        if (framebuffer) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            // The window's framebuffer stores its bottom row first; ours stores the top row
            // first.
            glBlitFramebuffer(0, 0, static_cast<GLint>(width_), static_cast<GLint>(height_), 0,
                              drawable_height, drawable_width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glDeleteFramebuffers(1, &framebuffer);
        }
    }
    glEnable(GL_FRAMEBUFFER_SRGB);
    detail::reset_state();
    SDL_GL_SwapWindow(window_);
}

}  // namespace zelkor::canvas::gpu
