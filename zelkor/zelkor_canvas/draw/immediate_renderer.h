#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/draw/coordinate_transform.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/draw/render_command.h"
#include "zelkor/zelkor_canvas/text/font_config.h"

namespace zelkor::canvas {

namespace gpu {
// The GPU layer's texture view; the recording side only keeps handles to it.
class TextureView;
}  // namespace gpu

// The recording side of the 2D renderer: views record their drawing here during painting, as
// plain commands in one frame list. Nothing here touches the GPU; the layer partition takes
// the list and the GPU back end executes it. UI thread only; recording takes no locks.
//
// Coordinates given to the recording operations are logical pixels in the coordinate system
// of the top transform; the recorded commands hold frame coordinates.
class ImmediateRenderer {
public:
    ImmediateRenderer();
    virtual ~ImmediateRenderer() = default;
    ImmediateRenderer(const ImmediateRenderer&) = delete;
    ImmediateRenderer& operator=(const ImmediateRenderer&) = delete;

    // ---- Recording ----
    void draw_rect(Color color, float x, float y, float width, float height);
    void draw_rect_with_custom_corners(Color fill, Color border, Color shadow, float x, float y,
                                       float width, float height, float radius_top_left,
                                       float radius_top_right, float radius_bottom_left,
                                       float radius_bottom_right, float border_width,
                                       float shadow_offset_x, float shadow_offset_y,
                                       float shadow_blur, float shadow_spread);
    void draw_rect_with_shadow(Color fill, Color border, Color shadow, float x, float y,
                               float width, float height, float radius, float border_width,
                               float shadow_offset_x, float shadow_offset_y, float shadow_blur,
                               float shadow_spread);
    void draw_glass_rect_with_custom_corners(const GlassParams& glass, float x, float y,
                                             float width, float height, float radius_top_left,
                                             float radius_top_right, float radius_bottom_left,
                                             float radius_bottom_right);
    // (x, y) is the top-left of the text's layout box. Invalid input is dropped with a warning.
    void draw_text(std::string_view text, const FontConfig& config, float x, float y, Color color,
                   std::uint32_t viewport_width, std::uint32_t viewport_height);
    // Records a run measured beforehand: by shared handle at scale 1, else for re-shaping at
    // the zoomed size.
    void draw_text_run(const MeasuredTextRun& run, Color color, float x, float y);
    void draw_svg_icon(std::string_view name, Color color, float x, float y, float size);
    // Takes over the caller's RGBA bytes (no copy).
    void draw_image(std::vector<std::uint8_t> pixels, std::uint32_t pixel_width,
                    std::uint32_t pixel_height, float x, float y, float width, float height);
    void draw_texture_view(std::shared_ptr<gpu::TextureView> view, float x, float y, float width,
                           float height);

    // ---- Transforms ----
    // Pushes the top transform moved by (dx, dy) × scale. A non-finite dx or dy counts as 0.
    // When the moved offset itself would not be finite, a copy of the top is pushed instead,
    // so that the caller's matching pop_transform still removes only its own entry. Returns
    // whether the requested offset was applied.
    bool push_transform(float dx, float dy);
    // Removes the top entry; the bottom entry is never removed.
    void pop_transform();
    const CoordinateTransform& top_transform() const;
    const std::vector<CoordinateTransform>& transform_stack() const { return transforms_; }

    // ---- Clips ----
    void queue_push_clip(float x, float y, float width, float height);
    void queue_pop_clip();
    const std::vector<Rect>& clip_stack() const { return clip_stack_; }
    // Removes the top of the recording clip stack when there is one (the painter appends its
    // own PopClip command).
    void pop_clip_stack();
    // The top clip in the coordinates of the top transform, or none without a clip.
    std::optional<Rect> current_clip_local() const;

    // ---- Frame lists ----
    std::vector<RenderCommand>& commands() { return commands_; }
    const std::vector<RenderCommand>& commands() const { return commands_; }
    void push_command(RenderCommand command) { commands_.push_back(std::move(command)); }
    // Takes the frame command list, leaving it empty.
    std::vector<RenderCommand> take_commands();
    const std::vector<std::shared_ptr<gpu::TextureView>>& frame_texture_views() const {
        return texture_views_;
    }
    // Releases the frame's per-frame resources after it was executed.
    virtual void clear_frame_resources();

    // The DPI scale (physical pixels per logical pixel) recorded with text runs.
    float dpi_scale() const { return dpi_scale_; }
    virtual void set_dpi_scale(float scale) { dpi_scale_ = scale; }

private:
    Rect transformed(float x, float y, float width, float height) const;

    std::vector<CoordinateTransform> transforms_;
    std::vector<Rect> clip_stack_;
    std::vector<RenderCommand> commands_;
    std::vector<std::shared_ptr<gpu::TextureView>> texture_views_;
    float dpi_scale_ = 1.0f;
};

}  // namespace zelkor::canvas
