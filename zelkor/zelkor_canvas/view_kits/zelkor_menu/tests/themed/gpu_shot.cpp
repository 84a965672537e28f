/*
 * Draws a list of recorded commands offscreen on a headless GPU device. It reads the frame back as
 * tightly packed RGBA rows and also writes it as a PNG. If the context cannot be created, it
 * returns at once with only error set. Otherwise the frame is drawn over a fixed dark clear
 * colour, and the device's error count is stored alongside the pixels.
 */
#include "gpu_shot.h"

#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/draw_gpu/gpu_renderer.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"

namespace zelkor::menu::testing {

Shot render_shot(std::vector<canvas::RenderCommand> commands, std::uint32_t width,
                 std::uint32_t height, const std::filesystem::path& png) {
    Shot shot;
    auto created = canvas::gpu::HeadlessContext::create();
    // Nothing is drawn without a context, so width, height and rgba stay zero and empty. Callers
    // must check error before calling at().
    if (!created) {
        shot.error = created.error();
        return shot;
    }
    auto context = std::move(*created);
    auto device = context->device();
    canvas::gpu::Surface surface(device, nullptr);
    surface.configure(width, height);
    canvas::GpuRenderer renderer(device, canvas::gpu::Surface::FORMAT);
    // This near-black clear colour is what tests see wherever no command painted, for example the
    // corner sample in the dark menu test.
    renderer.set_clear_color({0.09f, 0.1f, 0.12f, 1.0f});
    renderer.update_surface_size(width, height);
    renderer.set_logical_viewport_size(static_cast<float>(width), static_cast<float>(height));
    // The commands vector is taken by value, so moving each command into the renderer leaves the
    // caller's recording untouched.
    for (canvas::RenderCommand& c : commands) renderer.push_command(std::move(c));
    auto encoder = device->create_command_encoder("Menu shot");
    renderer.render_frame(encoder, surface.current_texture());
    device->queue().submit(encoder);
    const canvas::gpu::ReadbackImage image =
        canvas::gpu::read_texture(*device, *surface.current_texture());
    shot.width = image.width;
    shot.height = image.height;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* t = image.texel(x, y);
            // The readback texel is taken as B, G, R, A and reordered to R, G, B, A, so
            // Shot::at()[0] is red and [2] is blue.
            shot.rgba.insert(shot.rgba.end(), {t[2], t[1], t[0], t[3]});
        }
    }
    shot.gpu_errors = device->error_count();
    // A failed save only sets error. The pixels and error count are already filled and stay
    // usable.
    if (auto saved = canvas::save_image(png, {shot.width, shot.height, shot.rgba}); !saved) {
        shot.error = saved.error();
    }
    return shot;
}

}  // namespace zelkor::menu::testing
