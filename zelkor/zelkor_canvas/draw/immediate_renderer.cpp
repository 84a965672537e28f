/*
 * Records drawing calls as plain RenderCommand values in one frame list, mapping every position
 * and length through the top of a transform stack (offset plus value times scale), so the commands
 * hold frame coordinates. push_transform composes a new offset with the current scale and never
 * changes the scale, and pop_transform keeps the bottom entry. A clip push records a PushClip
 * command and keeps the same frame-space rectangle on a clip stack, which current_clip_local maps
 * back into local coordinates. Texture views are held in a per-frame list that DrawTextureView
 * commands reference by index until clear_frame_resources. The text calls drop invalid input with
 * a warning instead of recording it.
 */
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
// Only the run's plain fields are read here; no text-module code is called.
#include <cmath>
#include <utility>

#include "zelkor/zelkor_canvas/text/measured_text_run.h"

namespace zelkor::canvas {
namespace {

// Limits past which text commands are dropped: frame positions beyond ±100000 on either axis,
// viewport sides outside 1..100000 and scaled font sizes above 10000.
constexpr float MAX_TEXT_COORDINATE = 100000.0f;
constexpr std::uint32_t MAX_VIEWPORT = 100000;
constexpr float MAX_SCALED_FONT_SIZE = 10000.0f;

// NaN and infinities fail isfinite, and a finite position must also lie within the limit on both
// axes, so 100000 passes and 100000.5 does not.
bool valid_text_position(float x, float y) {
    return std::isfinite(x) && std::isfinite(y) && std::abs(x) <= MAX_TEXT_COORDINATE &&
           std::abs(y) <= MAX_TEXT_COORDINATE;
}

}  // namespace

// The stack starts with one default-constructed entry that pop_transform never removes, so
// top_transform's check holds from construction on.
ImmediateRenderer::ImmediateRenderer() : transforms_{CoordinateTransform{}} {}

const CoordinateTransform& ImmediateRenderer::top_transform() const {
    base::check(!transforms_.empty(), "Transform stack should never be empty");
    return transforms_.back();
}

// Scales and then offsets the origin, but only scales the extent. With offset (10, 20) and scale
// 2, the rectangle (5, 5, 30, 8) becomes (20, 30, 60, 16).
Rect ImmediateRenderer::transformed(float x, float y, float width, float height) const {
    const CoordinateTransform& t = top_transform();
    return {t.offset_x + x * t.scale, t.offset_y + y * t.scale, width * t.scale, height * t.scale};
}

// ---- Recording ----

void ImmediateRenderer::draw_rect(Color color, float x, float y, float width, float height) {
    Rect r = transformed(x, y, width, height);
    commands_.push_back(commands::DrawRect{r.x, r.y, r.width, r.height, color});
}

void ImmediateRenderer::draw_rect_with_custom_corners(Color fill, Color border, Color shadow,
                                                      float x, float y, float width, float height,
                                                      float radius_top_left, float radius_top_right,
                                                      float radius_bottom_left,
                                                      float radius_bottom_right, float border_width,
                                                      float shadow_offset_x, float shadow_offset_y,
                                                      float shadow_blur, float shadow_spread) {
    Rect r = transformed(x, y, width, height);
    // Corner radii, border width and every shadow length are scaled by the same factor as the
    // rectangle; the three colours are recorded as given.
    float s = top_transform().scale;
    commands::DrawRoundedRect command;
    command.x = r.x;
    command.y = r.y;
    command.width = r.width;
    command.height = r.height;
    command.radius_top_left = radius_top_left * s;
    command.radius_top_right = radius_top_right * s;
    command.radius_bottom_left = radius_bottom_left * s;
    command.radius_bottom_right = radius_bottom_right * s;
    command.border_width = border_width * s;
    command.shadow_offset_x = shadow_offset_x * s;
    command.shadow_offset_y = shadow_offset_y * s;
    command.shadow_blur = shadow_blur * s;
    command.shadow_spread = shadow_spread * s;
    command.fill_color = fill;
    command.border_color = border;
    command.shadow_color = shadow;
    commands_.push_back(std::move(command));
}

void ImmediateRenderer::draw_rect_with_shadow(Color fill, Color border, Color shadow, float x,
                                              float y, float width, float height, float radius,
                                              float border_width, float shadow_offset_x,
                                              float shadow_offset_y, float shadow_blur,
                                              float shadow_spread) {
    // One radius fills all four corners, so this records the same DrawRoundedRect as the
    // custom-corner call.
    draw_rect_with_custom_corners(fill, border, shadow, x, y, width, height, radius, radius, radius,
                                  radius, border_width, shadow_offset_x, shadow_offset_y,
                                  shadow_blur, shadow_spread);
}

void ImmediateRenderer::draw_glass_rect_with_custom_corners(
    const GlassParams& glass, float x, float y, float width, float height, float radius_top_left,
    float radius_top_right, float radius_bottom_left, float radius_bottom_right) {
    Rect r = transformed(x, y, width, height);
    float s = top_transform().scale;
    // The radii are scaled, but the glass parameters go in unscaled.
    commands_.push_back(commands::DrawGlassRect{r.x, r.y, r.width, r.height, radius_top_left * s,
                                                radius_top_right * s, radius_bottom_left * s,
                                                radius_bottom_right * s, glass});
}

void ImmediateRenderer::draw_text(std::string_view text, const FontConfig& config, float x, float y,
                                  Color color, std::uint32_t viewport_width,
                                  std::uint32_t viewport_height) {
    const CoordinateTransform& t = top_transform();
    float fx = t.offset_x + x * t.scale;
    float fy = t.offset_y + y * t.scale;
    // Checked after the transform, so a local position that looks fine can still be dropped under
    // a large offset or scale.
    if (!valid_text_position(fx, fy)) {
        log::warn("[Renderer] Skipping draw_text with invalid coordinates: ({}, {})",
                  base::display(fx), base::display(fy));
        return;
    }
    if (viewport_width < 1 || viewport_width > MAX_VIEWPORT || viewport_height < 1 ||
        viewport_height > MAX_VIEWPORT) {
        log::warn("[Renderer] Skipping draw_text with invalid viewport: {}x{}", viewport_width,
                  viewport_height);
        return;
    }
    float scaled = config.size * t.scale;
    // The negated comparison also rejects NaN, which fails every comparison, along with zero and
    // negative sizes. A size of 14 under scale 2 records 28.
    if (!(scaled > 0.0f) || std::isinf(scaled) || scaled > MAX_SCALED_FONT_SIZE) {
        log::warn(
            "[Renderer] Skipping draw_text with invalid scaled font size: {} (base: {}, "
            "scale: {})",
            base::display(scaled), base::display(config.size), base::display(t.scale));
        return;
    }
    commands::DrawText command;
    command.font_weight = config.font_weight;
    command.font_style = config.font_style;
    command.x = fx;
    command.y = fy;
    command.font_size = scaled;
    command.line_height = config.line_height;
    command.viewport_width = viewport_width;
    command.viewport_height = viewport_height;
    command.text = std::string(text);
    command.family = config.family;
    command.color = color;
    commands_.push_back(std::move(command));
}

void ImmediateRenderer::draw_text_run(const MeasuredTextRun& run, Color color, float x, float y) {
    // An empty run records nothing, not even a warning.
    if (run.text.empty()) {
        return;
    }
    const CoordinateTransform& t = top_transform();
    float fx = t.offset_x + x * t.scale;
    float fy = t.offset_y + y * t.scale;
    if (!valid_text_position(fx, fy)) {
        log::warn("[Renderer] Skipping draw_text_run with invalid coordinates: ({}, {})",
                  base::display(fx), base::display(fy));
        return;
    }
    // A scale within 0.001 of 1 counts as unzoomed: at 1.0005 the run's shaped buffer is shared as
    // is, while 1.25 takes the zoomed path below.
    if (std::abs(t.scale - 1.0f) < 0.001f) {
        commands_.push_back(commands::DrawTextRun{fx, fy, dpi_scale_, color, run.buffer});
        return;
    }
    // The run arrives by reference, so a copy is made and owned through the command's shared
    // handle.
    commands_.push_back(commands::DrawZoomedTextRun{t.scale, fx, fy, dpi_scale_, color,
                                                    std::make_shared<const MeasuredTextRun>(run)});
}

void ImmediateRenderer::draw_svg_icon(std::string_view name, Color color, float x, float y,
                                      float size) {
    const CoordinateTransform& t = top_transform();
    // Unlike the text calls, icons are recorded without any validation; the square size is scaled
    // along with the position.
    commands_.push_back(commands::DrawSvgIcon{t.offset_x + x * t.scale, t.offset_y + y * t.scale,
                                              size * t.scale, color, std::string(name)});
}

void ImmediateRenderer::draw_image(std::vector<std::uint8_t> pixels, std::uint32_t pixel_width,
                                   std::uint32_t pixel_height, float x, float y, float width,
                                   float height) {
    Rect r = transformed(x, y, width, height);
    // Only the destination rectangle is transformed; pixel_width and pixel_height describe the
    // bytes and stay as given.
    commands_.push_back(commands::DrawImage{pixel_width, pixel_height, r.x, r.y, r.width, r.height,
                                            std::move(pixels)});
}

void ImmediateRenderer::draw_texture_view(std::shared_ptr<gpu::TextureView> view, float x, float y,
                                          float width, float height) {
    Rect r = transformed(x, y, width, height);
    // The command stores the position the view was just appended at, so the third view of a frame
    // gets index 2. take_commands does not clear this list; only clear_frame_resources does, so
    // indices stay valid until then.
    texture_views_.push_back(std::move(view));
    commands_.push_back(
        commands::DrawTextureView{r.x, r.y, r.width, r.height, texture_views_.size() - 1});
}

// ---- Transforms ----

bool ImmediateRenderer::push_transform(float dx, float dy) {
    // Each non-finite component is replaced by 0 on its own, so (NaN, 5) is applied as (0, 5).
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        log::warn("[Renderer] push_transform: non-finite transform values ({}, {}), using 0.0",
                  base::display(dx), base::display(dy));
        if (!std::isfinite(dx)) dx = 0.0f;
        if (!std::isfinite(dy)) dy = 0.0f;
    }
    CoordinateTransform top = top_transform();
    // The offset moves by the delta in the top entry's scale, and the scale is carried over: a top
    // offset of (10, 0) at scale 2 plus (5, 3) gives offset (20, 6) at scale 2.
    CoordinateTransform next{top.offset_x + dx * top.scale, top.offset_y + dy * top.scale,
                             top.scale};
    // Finite inputs can still overflow to infinity when they are scaled and added to an already
    // large offset.
    if (!std::isfinite(next.offset_x) || !std::isfinite(next.offset_y)) {
        log::error(
            "[Renderer] Transform stack would become corrupted: current=({}, {}), adding=({}, {})",
            base::display(top.offset_x), base::display(top.offset_y), base::display(dx),
            base::display(dy));
        // The painter pops once per push: an unchanged copy keeps the pops balanced, so the
        // parent's transform survives for the later siblings.
        transforms_.push_back(top);
        return false;
    }
    transforms_.push_back(next);
    return true;
}

void ImmediateRenderer::pop_transform() {
    // Extra pops are ignored, so an unbalanced pop cannot remove the bottom entry.
    if (transforms_.size() > 1) {
        transforms_.pop_back();
    }
}

// ---- Clips ----

void ImmediateRenderer::queue_push_clip(float x, float y, float width, float height) {
    // The clip is kept in frame coordinates, both in the command and on the recording stack.
    Rect r = transformed(x, y, width, height);
    commands_.push_back(commands::PushClip{r.x, r.y, r.width, r.height});
    clip_stack_.push_back(r);
}

void ImmediateRenderer::queue_pop_clip() {
    // The PopClip command is recorded even when the recording stack is already empty.
    commands_.push_back(commands::PopClip{});
    pop_clip_stack();
}

void ImmediateRenderer::pop_clip_stack() {
    if (!clip_stack_.empty()) {
        clip_stack_.pop_back();
    }
}

std::optional<Rect> ImmediateRenderer::current_clip_local() const {
    if (clip_stack_.empty()) {
        return std::nullopt;
    }
    const CoordinateTransform& t = top_transform();
    const Rect& c = clip_stack_.back();
    // Inverts the transform by subtracting the offset and then dividing by the scale. A clip of
    // (20, 30, 60, 16) under offset (10, 20) and scale 2 comes back as (5, 5, 30, 8).
    return Rect{(c.x - t.offset_x) / t.scale, (c.y - t.offset_y) / t.scale, c.width / t.scale,
                c.height / t.scale};
}

// ---- Frame lists ----

std::vector<RenderCommand> ImmediateRenderer::take_commands() {
    return std::exchange(commands_, {});
}

void ImmediateRenderer::clear_frame_resources() {
    // Only the texture-view list is released; commands, transforms and clips are left as they are.
    texture_views_.clear();
}

}  // namespace zelkor::canvas
