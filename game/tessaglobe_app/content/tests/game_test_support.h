#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/tests/temp_folder.h"
#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// What the game's test programs share, whether they hold the game screen alone or the whole
// shell window: HOME in a temporary folder, where a board cell shows on the screen, left
// button presses through the tree, the tree's views, and real GL frames read back as pixels.
namespace tessaglobe::app::testing {

// HOME points at a temporary folder for the holder's lifetime; the old value comes back after.
class TemporaryHome {
public:
    TemporaryHome() {
        if (const char* home = std::getenv("HOME")) old_ = home;
        ::setenv("HOME", folder_.path().c_str(), 1);
    }
    ~TemporaryHome() {
        if (old_) {
            ::setenv("HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempFolder folder_;
    std::optional<std::string> old_;
};

// The window position of a cell's centre, projected with the board view's camera.
// `toward_corner` moves the point from the centre that far towards the first corner (the
// letter covers the centre).
inline zelkor::canvas::Point project_cell(const TessaglobeContent& content, std::size_t cell,
                                          float toward_corner = 0.0f) {
    const zelkor::canvas::Rect view = content.viewport->get();
    const auto scene = content.scene.borrow();
    const auto board = content.board.borrow();
    const core::Cell& target = board->cells[cell];
    const core::Vec3 c = target.center + (target.corners[0] - target.center) * toward_corner;
    const auto vp = zelkor::scene3d::Mat4::mul(
        scene->camera_projection_matrix(view.width / std::max(view.height, 1.0f)),
        scene->camera_view_matrix());
    const auto clip = zelkor::scene3d::Mat4::transform(vp, {c.x, c.y, c.z, 1.0f});
    return {view.x + (clip.x / clip.w + 1.0f) * 0.5f * view.width,
            view.y + (1.0f - clip.y / clip.w) * 0.5f * view.height};
}

// Whether a cell's centre faces the camera well enough to be picked.
inline bool cell_faces_camera(const TessaglobeContent& content, std::size_t cell) {
    const auto scene = content.scene.borrow();
    const auto board = content.board.borrow();
    const core::Vec3 c = board->cells[cell].center;
    const auto view = scene->camera_view_matrix();
    const auto in_view = zelkor::scene3d::Mat4::transform_point(view, {c.x, c.y, c.z});
    const auto normal = zelkor::scene3d::Mat4::transform_direction(view, {c.x, c.y, c.z});
    // The centre faces the camera when its normal points back towards the eye.
    return zelkor::scene3d::dot(normal, in_view) < -0.35f * zelkor::scene3d::length(in_view);
}

// A chain of neighbouring cells facing the camera, starting from the one nearest the middle of
// the board view; shorter when the neighbourhood runs out.
inline std::vector<std::size_t> visible_chain(const TessaglobeContent& content,
                                              std::size_t length) {
    const std::size_t cells = content.board.borrow()->cells.size();
    const zelkor::canvas::Rect view = content.viewport->get();
    std::size_t start = 0;
    float best = 1e30f;
    for (std::size_t i = 0; i < cells; ++i) {
        if (!cell_faces_camera(content, i)) continue;
        const auto p = project_cell(content, i);
        const float dx = p.x - (view.x + view.width / 2);
        const float dy = p.y - (view.y + view.height / 2);
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            start = i;
        }
    }
    std::vector<std::size_t> chain{start};
    while (chain.size() < length) {
        bool extended = false;
        std::vector<std::size_t> neighbours =
            content.board.borrow()->sorted_neighbors(chain.back());
        for (std::size_t next : neighbours) {
            if (std::find(chain.begin(), chain.end(), next) != chain.end()) continue;
            if (!cell_faces_camera(content, next)) continue;
            chain.push_back(next);
            extended = true;
            break;
        }
        if (!extended) break;
    }
    return chain;
}

// A left press at the point (the pointer moves there first) and its release, through the
// tree's hit testing.
inline void press_left(zelkor::canvas::ViewTree& tree, zelkor::canvas::Point p, bool shift = false,
                       bool ctrl = false, bool alt = false) {
    tree.handle_mouse_move(p.x, p.y);
    tree.handle_mouse_input(true, zelkor::canvas::MouseButton::left(), p.x, p.y, shift, ctrl, alt,
                            false);
}
// The release comes where the pointer is, as the platform sends it.
inline void release_left(zelkor::canvas::ViewTree& tree) {
    const auto [x, y] = tree.mouse_position();
    tree.handle_mouse_input(false, zelkor::canvas::MouseButton::left(), x, y, false, false, false,
                            false);
}
inline zelkor::canvas::Point centre_of(const zelkor::canvas::ViewTree& tree,
                                       zelkor::canvas::ViewId id) {
    const auto info = tree.get_absolute_view_info(id);
    EXPECT_TRUE(info) << "no view " << zelkor::canvas::debug(id);
    return info ? zelkor::canvas::Point{info->x + info->width / 2, info->y + info->height / 2}
                : zelkor::canvas::Point{};
}

// Every view under `id`, depth first in child order, `id` first.
inline std::vector<zelkor::canvas::ViewId> views_under(const zelkor::canvas::ViewTree& tree,
                                                       zelkor::canvas::ViewId id) {
    std::vector<zelkor::canvas::ViewId> out;
    std::function<void(zelkor::canvas::ViewId)> walk = [&](zelkor::canvas::ViewId at) {
        out.push_back(at);
        for (zelkor::canvas::ViewId child : tree.children(at)) walk(child);
    };
    walk(id);
    return out;
}

// A window of a fixed size drawn for real: the tree's frame painted through the 2D renderer
// (and the board through the 3D one) on Mesa's software rasteriser, read back as pixels.
class GlFrames {
public:
    void create(float width, float height) {
        width_ = static_cast<std::uint32_t>(width);
        height_ = static_cast<std::uint32_t>(height);
        logical_ = {width, height};
        auto created = zelkor::canvas::gpu::HeadlessContext::create();
        ASSERT_TRUE(created) << created.error();
        context_ = std::move(*created);
        device_ = context_->device();
        renderer_ =
            zelkor::canvas::make_gpu_frame_renderer(device_, zelkor::canvas::gpu::Surface::FORMAT);
        surface_ =
            device_->create_texture({.label = "Test Surface",
                                     .size = {width_, height_, 1},
                                     .format = zelkor::canvas::gpu::Surface::FORMAT,
                                     .usage = zelkor::canvas::gpu::TextureUsage::RENDER_ATTACHMENT |
                                              zelkor::canvas::gpu::TextureUsage::COPY_SRC});
    }

    // One whole frame of the driver's tree.
    zelkor::canvas::RgbaImage frame(zelkor::canvas::FrameDriver& driver) {
        renderer_->update_surface_size(width_, height_);
        renderer_->set_logical_viewport_size(logical_.x, logical_.y);
        driver.begin_frame();
        driver.drain();
        driver.layout();
        driver.paint(renderer_->recorder(), width_, height_, device_.get(), &device_->queue());
        auto encoder = device_->create_command_encoder("Test Frame");
        renderer_->render_frame(encoder, surface_);
        device_->queue().submit(encoder);
        driver.end_frame();
        return zelkor::canvas::read_back_rgba(*device_, *surface_);
    }

    static std::array<int, 3> pixel(const zelkor::canvas::RgbaImage& image,
                                    zelkor::canvas::Point p) {
        const auto x = static_cast<std::uint32_t>(p.x);
        const auto y = static_cast<std::uint32_t>(p.y);
        const std::uint8_t* px = image.pixels.data() + (y * image.width + x) * 4;
        return {px[0], px[1], px[2]};
    }

    // Keeps a picture to look at when LEXORB_TEST_SHOTS names a folder.
    static void keep(const zelkor::canvas::RgbaImage& image, const std::string& name) {
        if (const char* dir = std::getenv("LEXORB_TEST_SHOTS")) {
            ASSERT_TRUE(zelkor::canvas::save_image(std::filesystem::path(dir) / name, image));
        }
    }

    const zelkor::canvas::gpu::Device& device() const { return *device_; }

private:
    // Released in reverse: the surface and the renderer before the device, the context last.
    std::unique_ptr<zelkor::canvas::gpu::HeadlessContext> context_;
    std::shared_ptr<zelkor::canvas::gpu::Device> device_;
    std::unique_ptr<zelkor::canvas::FrameRenderer> renderer_;
    std::shared_ptr<zelkor::canvas::gpu::Texture> surface_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    zelkor::canvas::Point logical_;
};

}  // namespace tessaglobe::app::testing
