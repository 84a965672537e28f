#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"
#include "zelkor/zelkor_canvas/theme_context/theme_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"
#include "zelkor/zelkor_canvas/zelkshot/zelkshot.h"

namespace zelkor::canvas {
class FrameDriver;
class GpuRenderer;
class ViewTree;
}  // namespace zelkor::canvas

// Taking a zelkshot: the view tree painted a second time, offscreen, in a high-contrast debug
// theme at four times the window's logical size with four-sample multisampling, read back and
// paired with the tree's geometry.
namespace zelkor::canvas::zelkshot {

// Pixels per logical pixel of every capture; also the capture renderer's DPI scale.
inline constexpr std::uint32_t CAPTURE_SCALE = 4;
inline constexpr std::uint32_t CAPTURE_SAMPLES = 4;

// The view-tree theme "Debug": fixed, distinctive semantic colours on a black background.
view_tree::theme::ThemeContext create_debug_theme();

// The geometry of the whole tree from its last layout: "Full" when the tree has a root with
// bounds, else the "Minimal" placeholder view "empty".
GeometryContext extract_geometry(const ViewTree& tree);
// One view and its subtree; nothing when the id is not a live view or has no bounds. Children
// without bounds are left out, but their positions still count in their siblings' paths.
std::optional<ViewNode> extract_node(const ViewTree& tree, ViewId id, const std::string& path);

// The capture state: a renderer of its own and the offscreen targets, made on the first capture
// and re-made only when the capture size changes.
class ZelkshotCapture {
public:
    explicit ZelkshotCapture(std::shared_ptr<gpu::Device> device);
    ~ZelkshotCapture();
    ZelkshotCapture(const ZelkshotCapture&) = delete;
    ZelkshotCapture& operator=(const ZelkshotCapture&) = delete;

    // Paints the driver's tree (its last layout) in the debug theme at `CAPTURE_SCALE` times
    // the logical size and reads it back. The theme is written into the view-tree theme signal
    // and the reactive side drained so that the views paint with it, then the saved theme is
    // written back and drained again. A size beyond the device's texture limit is refused.
    std::expected<Zelkshot, ZelkshotError> capture(FrameDriver& driver, std::uint32_t logical_width,
                                                   std::uint32_t logical_height, Metadata metadata);

    // The pixel size the offscreen targets were made for; 0 before the first capture.
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

private:
    std::shared_ptr<gpu::Device> device_;
    std::unique_ptr<GpuRenderer> renderer_;
    std::shared_ptr<gpu::Texture> msaa_texture_;
    std::shared_ptr<gpu::TextureView> msaa_view_;
    std::shared_ptr<gpu::Texture> resolve_texture_;
    std::shared_ptr<gpu::TextureView> resolve_view_;
    gpu::TextureReader reader_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

// The application driver's side of a "zelkshot:PATH" action: logs, captures the window's
// logical size (physical size over the scale factor), creates the missing folders and saves.
// The error text says what failed, so that the sequence that asked for it fails too.
std::expected<void, std::string> capture_zelkshot_to_path(
    ZelkshotCapture& capture, FrameDriver* driver, std::uint32_t physical_width,
    std::uint32_t physical_height, double scale_factor, const std::string& path);

}  // namespace zelkor::canvas::zelkshot
