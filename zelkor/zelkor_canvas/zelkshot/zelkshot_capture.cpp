/*
 * Builds the debug theme, turns the view tree's last layout into nested geometry nodes, and
 * renders a zelkshot offscreen. `ZelkshotCapture::capture` extracts the geometry first, swaps the
 * shared view-tree theme signal to the debug theme and drains, then paints, and restores the saved
 * theme before reading back. Its GPU work runs as one clear pass followed by one pass per
 * non-empty layer, all into a cached multisampled target that resolves into a copyable texture.
 * `capture_zelkshot_to_path` wraps this for an action: physical size to logical, capture, make
 * folders, save.
 */
#include "zelkor/zelkor_canvas/zelkshot/zelkshot_capture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw_gpu/gpu_renderer.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reduced_image.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas::zelkshot {

namespace {

using view_tree::theme::ColorToken;

// A colour text that does not parse gives the fixed colour {1, 0, 1, 1} rather than an error, so
// every theme slot always gets a value.
ColorToken hex(const char* text) {
    return ColorToken::from_hex(text).value_or(ColorToken{1, 0, 1, 1});
}

// Physical over the scale factor, truncated and saturated into u32.
std::uint32_t logical_extent(std::uint32_t physical, double scale_factor) {
    // The division is done in float, so 2560 at scale 2.0 gives 1280, and 1000 at scale 1.5 gives
    // 666.67, which truncates to 666.
    const float value = static_cast<float>(physical) / static_cast<float>(scale_factor);
    // Written as a negated comparison so that NaN (for example 0 over a scale of 0) and zero or
    // negative results all give 0.
    if (!(value > 0.0f)) return 0;
    // Converting a float at or beyond 2^32 to u32 is undefined, so such values, including infinity
    // from a zero scale, saturate here instead.
    if (value >= 4294967295.0f) return 4294967295u;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

view_tree::theme::ThemeContext create_debug_theme() {
    view_tree::theme::SemanticColors s;
    s.border = hex("#FF0000");
    s.border_hover = hex("#FF3333");
    s.focus_ring = hex("#00FFFF");
    s.border_disabled = hex("#880000");
    s.text_primary = hex("#FFFFFF");
    s.text_secondary = hex("#CCCCCC");
    s.text_placeholder = hex("#999999");
    s.text_disabled = hex("#666666");
    s.text_on_primary = hex("#000000");
    s.text_on_danger = hex("#FFFFFF");
    s.primary = hex("#FF00FF");
    s.secondary = hex("#00FFFF");
    s.danger = hex("#FF0000");
    s.success = hex("#00FF00");
    s.warning = hex("#FFFF00");
    s.background = hex("#000000");
    s.surface = hex("#1A1A1A");
    s.surface_variant = hex("#333333");
    s.input_background = hex("#222222");
    s.disabled_background = hex("#111111");
    // This slot alone is built directly rather than from hex text, so that it can carry an alpha
    // of 0.5.
    s.overlay_backdrop = ColorToken{1.0f, 0.0f, 1.0f, 0.5f};
    s.overlay_tooltip = hex("#FF00FF");
    s.menu_background = hex("#1A1A1A");
    // The semantic colours are handed to `ThemeContext::create` under the theme name "Debug".
    return view_tree::theme::ThemeContext::create("Debug", s);
}

// The id must be in the tree and must have both bounds and a view. Otherwise this node and its
// whole subtree are dropped.
std::optional<ViewNode> extract_node(const ViewTree& tree, ViewId id, const std::string& path) {
    if (!tree.contains(id)) return std::nullopt;
    const auto bounds = tree.get_bounds(id);
    const View* view = tree.get_view(id);
    if (!bounds || !view) return std::nullopt;
    ViewNode node;
    node.id = debug(id);
    node.type = std::string(view->type_name());
    node.bounds = {bounds->x, bounds->y, bounds->width, bounds->height};
    node.path = path;
    const ViewLifecycleState* lifecycle = tree.lifecycle(id);
    // A view with no lifecycle record counts as hidden. Only the Attached state counts as visible.
    node.visible = lifecycle && lifecycle->is<ViewLifecycleState::Attached>();
    const auto& children = tree.children(id);
    // `i` is the index in the tree's child list, not in `node.children`. If child 1 has no bounds,
    // the kept children are paths "….child[0]" and "….child[2]".
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (auto child = extract_node(tree, children[i], fmt::format("{}.child[{}]", path, i))) {
            node.children.push_back(std::move(*child));
        }
    }
    return node;
}

GeometryContext extract_geometry(const ViewTree& tree) {
    if (const auto root = tree.root()) {
        if (auto node = extract_node(tree, *root, "root")) {
            return FullGeometry{ViewTreeSnapshot{std::move(*node)}};
        }
    }
    // The placeholder is marked not visible and has zero bounds, so a reader sees that no view was
    // captured.
    return MinimalGeometry{
        ViewGeometry{"empty", "Empty", {0, 0, 0, 0}, "root", std::nullopt, false, std::nullopt}};
}

ZelkshotCapture::ZelkshotCapture(std::shared_ptr<gpu::Device> device)
    : device_(std::move(device)) {}

ZelkshotCapture::~ZelkshotCapture() = default;

std::expected<Zelkshot, ZelkshotError> ZelkshotCapture::capture(FrameDriver& driver,
                                                                std::uint32_t w, std::uint32_t h,
                                                                Metadata metadata) {
    // Widening to u64 keeps the ×4 from wrapping before the limit check. For example, w = 2^31
    // gives 2^33, not 0.
    const std::uint64_t big_w = static_cast<std::uint64_t>(w) * CAPTURE_SCALE;
    const std::uint64_t big_h = static_cast<std::uint64_t>(h) * CAPTURE_SCALE;
    log::info("[ZelkshotCapture] Capturing zelkshot at {}x{} ({}x{} at {}X DPI)", w, h, big_w,
              big_h, CAPTURE_SCALE);
    // The zero check comes after the log line, so a refused capture is still logged with its
    // sizes.
    if (w == 0 || h == 0) {
        return std::unexpected(ZelkshotError::image(
            fmt::format("a capture needs a window at least one logical pixel wide and high, "
                        "not {}x{}",
                        w, h)));
    }
    // Beyond the device's limit the offscreen targets cannot be made at all.
    const std::uint32_t limit = device_->info().max_texture_dimension_2d;
    if (big_w > limit || big_h > limit) {
        return std::unexpected(ZelkshotError::image(fmt::format(
            "a {}x{} capture exceeds the GPU's texture limit of {} pixels", big_w, big_h, limit)));
    }
    // Both values are at most the u32 limit here, so the narrowing loses nothing.
    const auto width = static_cast<std::uint32_t>(big_w);
    const auto height = static_cast<std::uint32_t>(big_h);
    const std::uint32_t samples = device_->clamp_sample_count(CAPTURE_SAMPLES);
    // The targets are reused across captures of the same pixel size. A new size replaces both
    // textures and their views together, and the new size is recorded only after they exist.
    if (width != width_ || height != height_ || !msaa_texture_) {
        log::info(
            "[ZelkshotCapture] Allocating {}x{} offscreen buffer ({}x{} logical at {}x DPI, MSAA "
            "{}x)",
            width, height, w, h, CAPTURE_SCALE, samples);
        msaa_texture_ = device_->create_texture({
            .label = "Zelkshot MSAA Texture",
            .size = {width, height, 1},
            .sample_count = samples,
            .format = gpu::TextureFormat::Rgba8Unorm,
            .usage = gpu::TextureUsage::RENDER_ATTACHMENT,
        });
        msaa_view_ = device_->create_view(msaa_texture_);
        // Only this single-sample texture is a copy source. The multisampled one is resolved into
        // it at the end of each pass, and the read-back copies from here.
        resolve_texture_ = device_->create_texture({
            .label = "Zelkshot Resolve Texture",
            .size = {width, height, 1},
            .format = gpu::TextureFormat::Rgba8Unorm,
            .usage = gpu::TextureUsage::RENDER_ATTACHMENT | gpu::TextureUsage::COPY_SRC,
        });
        resolve_view_ = device_->create_view(resolve_texture_);
        width_ = width;
        height_ = height;
    }
    // The renderer is made once, on the first capture, and kept for later captures.
    if (!renderer_) {
        renderer_ = std::make_unique<GpuRenderer>(device_, gpu::TextureFormat::Rgba8Unorm);
        // The capture draws into its own multisampled target; the renderer's pipelines follow
        // the pass, so it needs no window-sized target of its own.
        renderer_->set_msaa_level(MsaaLevel::Off);
    }

    ViewTree& tree = driver.tree();
    GeometryContext geometry = extract_geometry(tree);

    auto theme_signal = view_tree::theme::view_tree_theme_or_init();
    // The current theme is read untracked, so taking a copy does not subscribe this code to the
    // signal.
    const view_tree::theme::ThemeContext saved = theme_signal.get_untracked();
    const view_tree::theme::ThemeContext debug_theme = create_debug_theme();
    log::info("[ZelkshotCapture] Switching to DEBUG theme for capture");
    theme_signal.set(debug_theme);
    // Views take a new theme in their update, so the reactive side runs before painting.
    driver.drain();

    // The surface is the physical size (4w × 4h) while the viewport stays logical. With a DPI
    // scale of 4, layout units map onto the larger target.
    renderer_->update_surface_size(width, height);
    renderer_->set_logical_viewport_size(static_cast<float>(w), static_cast<float>(h));
    renderer_->set_dpi_scale(static_cast<float>(CAPTURE_SCALE));
    renderer_->clear_scissor_stack();
    // The taken commands are dropped, so nothing queued before this paint is mixed into it.
    renderer_->take_commands();
    {
        // Views that draw a reduced image while something moves draw their full one here.
        const CapturePainting painting;
        // The painting guard lives only for this call, so views return to their normal behaviour
        // before the commands are split by layer.
        driver.paint(*renderer_, width, height, device_.get(), &device_->queue());
    }
    auto layers = renderer_->partition_commands_by_layer();

    gpu::RenderPassColorAttachment color;
    color.view = msaa_view_;
    color.resolve_target = resolve_view_;
    const auto& bg = debug_theme.semantic.background;
    // The clear colour is the debug background, so uncovered pixels carry that colour.
    color.clear_value = {bg.r, bg.g, bg.b, bg.a};
    {
        auto encoder = device_->create_command_encoder("Zelkshot Clear Encoder");
        color.load = gpu::LoadOp::Clear;
        // A pass that only clears is submitted on its own first. After it, every layer pass loads
        // what is already in the target.
        encoder.begin_render_pass({"Zelkshot Clear Pass", color, std::nullopt}).end();
        device_->queue().submit(encoder);
    }
    // Layers are drawn in index order, each with Load over the previous ones. Empty layers get no
    // pass.
    color.load = gpu::LoadOp::Load;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].empty()) continue;
        auto encoder = device_->create_command_encoder(fmt::format("Zelkshot Layer {} Encoder", i));
        auto pass = encoder.begin_render_pass(
            {fmt::format("Zelkshot Layer {} Pass", i), color, std::nullopt});
        renderer_->execute_layer(pass, std::move(layers[i]));
        pass.end();
        device_->queue().submit(encoder);
    }
    renderer_->clear_frame_resources();
    renderer_->trim_atlas();

    log::info("[ZelkshotCapture] Restoring original theme '{}'", saved.name);
    // The saved theme is restored and drained before the read-back. A failed read-back therefore
    // still leaves the original theme in place, while the earlier size errors return before the
    // theme is ever changed.
    theme_signal.set(saved);
    driver.drain();

    gpu::ReadbackImage image = reader_.read(*device_, *resolve_texture_);
    // The check turns a short read into an error value, because the Zelkshot constructor would
    // stop the program instead. A logical size of 800×600 must give 3200 × 2400 × 4 = 30,720,000
    // bytes.
    if (image.bytes.size() != static_cast<std::size_t>(width) * height * 4) {
        return std::unexpected(ZelkshotError::image("Buffer mapping failed: short read-back"));
    }
    Zelkshot shot(std::move(image.bytes), width, height, std::move(geometry), std::move(metadata));
    log::info("[ZelkshotCapture] Zelkshot captured successfully");
    return shot;
}

std::expected<void, std::string> capture_zelkshot_to_path(
    ZelkshotCapture& capture, FrameDriver* driver, std::uint32_t physical_width,
    std::uint32_t physical_height, double scale_factor, const std::string& path) {
    log::info("[ViewTreeApp] Capturing zelkshot to: {}", path);
    // The logical sizes are computed before the driver check, so they appear in nothing when there
    // is no driver.
    const std::uint32_t w = logical_extent(physical_width, scale_factor);
    const std::uint32_t h = logical_extent(physical_height, scale_factor);
    if (!driver) {
        log::error("[ViewTreeApp] Cannot capture zelkshot: no view tree");
        return std::unexpected(std::string("Cannot capture zelkshot: no view tree"));
    }
    // `for_capture` with CAPTURE_SCALE records image dimensions of 4w × 4h. That matches the
    // pixels the capture produces, which is what a reader's dimension check compares.
    auto shot = capture.capture(*driver, w, h, Metadata::for_capture(w, h, CAPTURE_SCALE));
    if (!shot) {
        log::error("[ViewTreeApp] Failed to capture zelkshot: {}", shot.error().text());
        return std::unexpected(fmt::format("Failed to capture zelkshot: {}", shot.error().text()));
    }
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        // Failure to create the folders is ignored here. If the folder is still missing, `save`
        // reports it as its own error.
        std::error_code ignored;
        std::filesystem::create_directories(target.parent_path(), ignored);
    }
    if (auto saved = shot->save(target); !saved) {
        log::error("[ViewTreeApp] Failed to save zelkshot: {}", saved.error().text());
        return std::unexpected(fmt::format("Failed to save zelkshot: {}", saved.error().text()));
    }
    log::info("[ViewTreeApp] Zelkshot saved successfully: {} ({} bytes pixels)", path,
              shot->pixels().size());
    return {};
}

}  // namespace zelkor::canvas::zelkshot
