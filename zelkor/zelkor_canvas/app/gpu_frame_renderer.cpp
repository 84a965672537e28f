/*
 * A FrameRenderer that forwards every call to a GpuRenderer it owns. recorder() hands out that
 * same GpuRenderer as the ImmediateRenderer, so views record directly into the object that later
 * plays the frame. The MSAA level, surface size, viewport, DPI scale and draw counters all pass
 * straight through.
 */
#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/draw_gpu/gpu_renderer.h"

namespace zelkor::canvas {

namespace {

class GpuFrameRenderer final : public FrameRenderer {
public:
    GpuFrameRenderer(std::shared_ptr<gpu::Device> device, gpu::TextureFormat format)
        : renderer_(std::move(device), format) {}

    // Returns the owned renderer itself, so commands recorded here are the ones render_frame plays
    // and clears.
    ImmediateRenderer& recorder() override { return renderer_; }
    void set_msaa_level(MsaaLevel level) override { renderer_.set_msaa_level(level); }
    void update_surface_size(std::uint32_t width, std::uint32_t height) override {
        renderer_.update_surface_size(width, height);
    }
    void set_logical_viewport_size(float width, float height) override {
        renderer_.set_logical_viewport_size(width, height);
    }
    void set_dpi_scale(float scale) override { renderer_.set_dpi_scale(scale); }
    void set_clear_color(Color color) override { renderer_.set_clear_color(color); }
    void render_frame(gpu::CommandEncoder& encoder,
                      const std::shared_ptr<gpu::Texture>& surface) override {
        renderer_.render_frame(encoder, surface);
    }
    DrawCounters draw_counters() const override { return renderer_.draw_counters(); }

private:
    GpuRenderer renderer_;
};

}  // namespace

// The device is moved into the GpuRenderer, which keeps it for the renderer's lifetime.
std::unique_ptr<FrameRenderer> make_gpu_frame_renderer(std::shared_ptr<gpu::Device> device,
                                                       gpu::TextureFormat surface_format) {
    return std::make_unique<GpuFrameRenderer>(std::move(device), surface_format);
}

}  // namespace zelkor::canvas
