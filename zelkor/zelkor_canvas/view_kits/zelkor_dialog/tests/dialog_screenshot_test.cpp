#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/tests/dialog_fixture.h"

namespace zelkor::dialog {
namespace {

class DialogScreenshot : public testing::DialogTree {};

// Renders a real GL frame of a confirmation over the window of buttons and reads it back from
// the PNG it was saved to. Kept under LEXORB_SCREENSHOT_DIR when that is set, for a look.
TEST_F(DialogScreenshot, ConfirmationOverAWindowOfButtons) {
    auto created = canvas::gpu::HeadlessContext::create(1500, 900);
    ASSERT_TRUE(created) << created.error();
    const auto& device = (*created)->device();
    auto renderer = canvas::make_gpu_frame_renderer(device, canvas::gpu::TextureFormat::Rgba8Unorm);
    renderer->update_surface_size(1500, 900);
    renderer->set_logical_viewport_size(1500, 900);
    renderer->set_clear_color({1, 1, 1, 1});

    show_confirm_dialog("End game", "Are you sure you want to end the game? This cannot be undone.",
                        {}, {});
    frame();
    driver.paint(renderer->recorder(), 1500, 900, device.get(), &device->queue());
    auto texture = device->create_texture({.label = "Dialog frame",
                                           .size = {1500, 900, 1},
                                           .format = canvas::gpu::TextureFormat::Rgba8Unorm,
                                           .usage = canvas::gpu::TextureUsage::RENDER_ATTACHMENT |
                                                    canvas::gpu::TextureUsage::COPY_SRC});
    auto encoder = device->create_command_encoder("Dialog frame");
    renderer->render_frame(encoder, texture);
    device->queue().submit(encoder);

    const char* keep = std::getenv("LEXORB_SCREENSHOT_DIR");
    const std::filesystem::path dir =
        keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path();
    const auto path = dir / ("confirm_dialog_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(canvas::capture_screenshot_to_path(*device, *texture, path.string()));
    const auto image = canvas::load_png(path);
    if (!keep) std::filesystem::remove(path);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 1500u);
    ASSERT_EQ(image->height, 900u);
    auto pixel = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * 1500 + x) * 4;
        return std::array<int, 3>{image->pixels[at], image->pixels[at + 1], image->pixels[at + 2]};
    };
    // White dimmed by the half-transparent black backdrop, far from the panel.
    const auto dimmed = pixel(1400, 800);
    EXPECT_NEAR(dimmed[0], 128, 3);
    // The panel's light fill (0.95 grey) between the title rule and the message.
    const auto panel = pixel(544 + 300, 365 + 45);
    EXPECT_NEAR(panel[0], 242, 3);
    EXPECT_NEAR(panel[2], 242, 3);
}

}  // namespace
}  // namespace zelkor::dialog
