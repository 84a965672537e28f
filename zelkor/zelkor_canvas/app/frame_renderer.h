#pragma once

#include <cstdint>
#include <memory>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/draw/msaa_level.h"
#include "zelkor/zelkor_canvas/draw_gpu/gpu_renderer.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/device.h"

// What the application driver needs of a 2D renderer: a recorder that views paint into and a
// back end that plays the recorded frame on the GPU, layer by layer.
namespace zelkor::canvas {

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;

    // Where views record the frame's drawing.
    virtual ImmediateRenderer& recorder() = 0;

    virtual void set_msaa_level(MsaaLevel level) = 0;
    // Physical pixels.
    virtual void update_surface_size(std::uint32_t width, std::uint32_t height) = 0;
    virtual void set_logical_viewport_size(float width, float height) = 0;
    virtual void set_dpi_scale(float scale) = 0;
    virtual void set_clear_color(Color color) = 0;

    // Clears the surface, plays every recorded command into it and releases the frame's
    // per-frame resources; the command list is empty afterwards.
    virtual void render_frame(gpu::CommandEncoder& encoder,
                              const std::shared_ptr<gpu::Texture>& surface) = 0;
    // The draws played so far, counted as the frame statistics count them; a renderer that
    // counts none answers zeros.
    virtual DrawCounters draw_counters() const { return {}; }
};

// The 2D renderer over the GPU layer (layers, clips, text, icons, glass, multisampling).
std::unique_ptr<FrameRenderer> make_gpu_frame_renderer(std::shared_ptr<gpu::Device> device,
                                                       gpu::TextureFormat surface_format);

}  // namespace zelkor::canvas
