/*
 * Builds a hidden window, an OpenGL 3.3 core context and a Device over it, in that order, and
 * tears them down in reverse. create brings up SDL video, preferring the offscreen driver unless
 * the environment already names one, sets the context attributes, makes the context current and
 * only then creates the Device. Any failure returns a message instead of a context. The destructor
 * releases its reference to the device before deleting the context and window, and then quits the
 * video subsystem.
 */
#include "zelkor/zelkor_canvas/gpu/headless_context.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdlib>

namespace zelkor::canvas::gpu {

std::expected<std::unique_ptr<HeadlessContext>, std::string> HeadlessContext::create(int width,
                                                                                     int height) {
    // Only a default: a caller that asks for a real driver keeps it.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return std::unexpected(fmt::format("SDL video init failed: {}", SDL_GetError()));
    }
    // Made right after the subsystem is up: every later early return destroys it, and its
    // destructor skips the null handles and still calls SDL_QuitSubSystem, balancing the init.
    std::unique_ptr<HeadlessContext> context(new HeadlessContext());
    // Attributes apply to the next context SDL creates, so they must precede SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    context->window_ =
        SDL_CreateWindow("zelkor headless", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                         height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!context->window_) {
        return std::unexpected(fmt::format("SDL window creation failed: {}", SDL_GetError()));
    }
    context->context_ = SDL_GL_CreateContext(context->window_);
    if (!context->context_) {
        return std::unexpected(
            fmt::format("OpenGL 3.3 context creation failed: {}", SDL_GetError()));
    }
    // Device::create issues GL calls, so the context must be current before it runs.
    SDL_GL_MakeCurrent(context->window_, static_cast<SDL_GLContext>(context->context_));
    auto device = Device::create();
    if (!device) return std::unexpected(device.error());
    context->device_ = std::move(*device);
    return context;
}

HeadlessContext::~HeadlessContext() {
    device_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace zelkor::canvas::gpu
