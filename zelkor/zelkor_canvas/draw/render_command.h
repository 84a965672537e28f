#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"

// One recorded 2D drawing command. Commands are plain values that own their text and pixel
// bytes, so a frame's command list can be built, copied, compared and inspected without a GPU;
// the GPU side only reads them. Shared text is compared by handle. Positions and lengths are
// logical pixels in frame coordinates (the recording transform already applied); the DPI scale is
// applied when a layer is executed.
namespace zelkor::canvas {

// Shaped text belongs to the text module; commands only share handles to it.
struct ShapedBuffer;
struct MeasuredTextRun;

// The quarter turns of a rotated-text command, as seen on screen.
enum class TextRotation : std::uint8_t {
    Upright = 0,
    Clockwise90 = 1,
    UpsideDown = 2,
    CounterClockwise90 = 3,
};

// The parameters of a glass panel, in the order of the glass shader's uniform block.
struct GlassParams {
    Color tint;
    float ior = 1.5f;
    float refraction_strength = 0.0f;
    float fresnel_intensity = 0.0f;
    float blur_radius = 0.0f;
    float depth = 0.0f;
    float chromatic_aberration = 0.0f;
    float max_overlap_opacity = 0.0f;
    friend bool operator==(const GlassParams&, const GlassParams&) = default;
};

namespace commands {

struct PushClip {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PushClip&, const PushClip&) = default;
};

struct PopClip {
    friend bool operator==(const PopClip&, const PopClip&) = default;
};

struct DrawRect {
    float x = 0, y = 0, width = 0, height = 0;
    Color color;
    friend bool operator==(const DrawRect&, const DrawRect&) = default;
};

struct DrawRoundedRect {
    float x = 0, y = 0, width = 0, height = 0;
    float radius_top_left = 0, radius_top_right = 0, radius_bottom_left = 0,
          radius_bottom_right = 0;
    // 0 means no border.
    float border_width = 0;
    float shadow_offset_x = 0, shadow_offset_y = 0, shadow_blur = 0, shadow_spread = 0;
    Color fill_color;
    Color border_color;
    // A transparent shadow colour means no visible shadow.
    Color shadow_color;
    friend bool operator==(const DrawRoundedRect&, const DrawRoundedRect&) = default;
};

struct DrawText {
    std::uint8_t font_weight = 1;  // step: weight 300 + 100 × step
    std::uint8_t font_style = 0;   // 0 upright, 1 italic
    float x = 0, y = 0;            // top-left of the text's layout box
    float font_size = 0;
    float line_height = 1.2f;  // factor of the size, not scaled
    std::uint32_t viewport_width = 0, viewport_height = 0;
    std::string text;
    std::string family;
    Color color;
    friend bool operator==(const DrawText&, const DrawText&) = default;
};

// A run measured and shaped beforehand, drawn at transform scale 1 from its shared buffer.
struct DrawTextRun {
    float x = 0, y = 0;
    float dpi_scale = 1;  // the renderer's DPI scale when it was recorded
    Color color;
    std::shared_ptr<const ShapedBuffer> buffer;
    friend bool operator==(const DrawTextRun&, const DrawTextRun&) = default;
};

// A run recorded under a zoom transform: execution re-shapes it at the zoomed size. The run is
// immutable, so sharing it is the same as copying it (its text, layout and buffer).
struct DrawZoomedTextRun {
    float scale = 1;
    float x = 0, y = 0;
    float dpi_scale = 1;
    Color color;
    std::shared_ptr<const MeasuredTextRun> run;
    friend bool operator==(const DrawZoomedTextRun&, const DrawZoomedTextRun&) = default;
};

struct DrawSvgIcon {
    float x = 0, y = 0;
    float size = 0;  // the icon is square
    Color color;     // tint
    std::string name;
    friend bool operator==(const DrawSvgIcon&, const DrawSvgIcon&) = default;
};

struct DrawImage {
    std::uint32_t pixel_width = 0, pixel_height = 0;
    float x = 0, y = 0, width = 0, height = 0;
    // RGBA, 4 bytes per pixel, rows top to bottom.
    std::vector<std::uint8_t> pixels;
    friend bool operator==(const DrawImage&, const DrawImage&) = default;
};

struct RotatedText {
    std::uint8_t font_weight = 1;
    std::uint8_t font_style = 0;
    TextRotation rotation = TextRotation::Upright;
    float x = 0, y = 0;
    float font_size = 0;
    float line_height = 1.2f;
    // Carried like DrawText's viewport; not used when drawing.
    std::uint32_t viewport_width = 0, viewport_height = 0;
    std::string text;
    std::string family;
    Color color;
    friend bool operator==(const RotatedText&, const RotatedText&) = default;
};

struct DrawLineSegment {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float line_width = 1;
    Color color;
    friend bool operator==(const DrawLineSegment&, const DrawLineSegment&) = default;
};

struct DrawQuad {
    Color color;
    // Four corners in drawing order.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    friend bool operator==(const DrawQuad&, const DrawQuad&) = default;
};

// Splits the frame into stacking layers; each layer is one GPU pass.
struct LayerBoundary {
    friend bool operator==(const LayerBoundary&, const LayerBoundary&) = default;
};

struct DrawGlassRect {
    float x = 0, y = 0, width = 0, height = 0;
    float radius_top_left = 0, radius_top_right = 0, radius_bottom_left = 0,
          radius_bottom_right = 0;
    GlassParams glass;  // copied unscaled
    friend bool operator==(const DrawGlassRect&, const DrawGlassRect&) = default;
};

struct DrawTextureView {
    float x = 0, y = 0, width = 0, height = 0;
    // Index into the frame's texture-view list (ImmediateRenderer::frame_texture_views).
    std::size_t index = 0;
    friend bool operator==(const DrawTextureView&, const DrawTextureView&) = default;
};

}  // namespace commands

// The variant index is the command's kind number that the rest of the renderer tests
// (PushClip 0 ... DrawTextureView 14): keep the order.
using RenderCommand =
    std::variant<commands::PushClip, commands::PopClip, commands::DrawRect,
                 commands::DrawRoundedRect, commands::DrawText, commands::DrawTextRun,
                 commands::DrawZoomedTextRun, commands::DrawSvgIcon, commands::DrawImage,
                 commands::RotatedText, commands::DrawLineSegment, commands::DrawQuad,
                 commands::LayerBoundary, commands::DrawGlassRect, commands::DrawTextureView>;

}  // namespace zelkor::canvas
