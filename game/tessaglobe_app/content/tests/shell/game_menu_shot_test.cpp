#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "game/tessaglobe_app/content/tests/shell/shell_game.h"
#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"

namespace tessaglobe::app::testing {
namespace {

using zelkor::menu::MenuBarViewState;

// The running game's window drawn for real on Mesa's software rasteriser: the menu row with
// the game's bar, the board and the Actions column.
class GameMenuShot : public ShellGame {
protected:
    void SetUp() override {
        ShellGame::SetUp();
        auto created = zelkor::canvas::gpu::HeadlessContext::create();
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
        device = context->device();
        gpu_renderer =
            zelkor::canvas::make_gpu_frame_renderer(device, zelkor::canvas::gpu::Surface::FORMAT);
        surface = device->create_texture(
            {.label = "Shell Surface",
             .size = {static_cast<std::uint32_t>(WIDTH), static_cast<std::uint32_t>(HEIGHT), 1},
             .format = zelkor::canvas::gpu::Surface::FORMAT,
             .usage = zelkor::canvas::gpu::TextureUsage::RENDER_ATTACHMENT |
                      zelkor::canvas::gpu::TextureUsage::COPY_SRC});
    }

    zelkor::canvas::RgbaImage gpu_frame() {
        const auto w = static_cast<std::uint32_t>(WIDTH);
        const auto h = static_cast<std::uint32_t>(HEIGHT);
        gpu_renderer->update_surface_size(w, h);
        gpu_renderer->set_logical_viewport_size(WIDTH, HEIGHT);
        driver.begin_frame();
        driver.drain();
        driver.layout();
        driver.paint(gpu_renderer->recorder(), w, h, device.get(), &device->queue());
        auto encoder = device->create_command_encoder("Shell Frame");
        gpu_renderer->render_frame(encoder, surface);
        device->queue().submit(encoder);
        driver.end_frame();
        return zelkor::canvas::read_back_rgba(*device, *surface);
    }

    static std::array<int, 3> pixel(const zelkor::canvas::RgbaImage& image, float x, float y) {
        const std::uint8_t* px =
            image.pixels.data() +
            (static_cast<std::uint32_t>(y) * image.width + static_cast<std::uint32_t>(x)) * 4;
        return {px[0], px[1], px[2]};
    }

    // Keeps a picture to look at when LEXORB_TEST_SHOTS names a folder.
    static void keep(const zelkor::canvas::RgbaImage& image, const std::string& name) {
        if (const char* dir = std::getenv("LEXORB_TEST_SHOTS")) {
            ASSERT_TRUE(zelkor::canvas::save_image(std::filesystem::path(dir) / name, image));
        }
    }

    std::unique_ptr<zelkor::canvas::gpu::HeadlessContext> context;
    std::shared_ptr<zelkor::canvas::gpu::Device> device;
    std::unique_ptr<zelkor::canvas::FrameRenderer> gpu_renderer;
    std::shared_ptr<zelkor::canvas::gpu::Texture> surface;
};

TEST_F(GameMenuShot, TheGameMenuOpensOverTheBoardFromTheMenuRow) {
    const auto bar_id = first_view_named("MenuBarView");
    ASSERT_TRUE(bar_id);
    auto* bar = state<MenuBarViewState>(*bar_id);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->display_titles(), (std::vector<std::string>{"Lexorb", "Game", "Edit", "Theme"}));
    // The bar is the window's top row; the board lies below it.
    const auto bar_bounds = bounds(*bar_id);
    EXPECT_EQ(bar_bounds.y, 0.0f);
    EXPECT_GT(content().viewport->get().y, bar_bounds.y + bar_bounds.height);

    const auto closed = gpu_frame();
    // The Game title, pressed as the player presses it.
    const auto titles = bar->title_ids();
    ASSERT_EQ(titles.size(), 4u);
    click(titles[1]);
    ASSERT_EQ(bar->open_index(), std::optional<std::size_t>(1));
    ASSERT_EQ(popups().size(), 1u);
    const auto menu = bounds(popups()[0]);
    // The menu hangs from its title and holds its four rows.
    EXPECT_NEAR(menu.x, bounds(titles[1]).x, 1.0f);
    EXPECT_GE(menu.y, bar_bounds.y + bar_bounds.height - 1.0f);
    EXPECT_EQ(tree.children(popups()[0]).size(), 4u);

    const auto open = gpu_frame();
    // Right opens New Game's sizes beside the menu.
    key(zelkor::canvas::KeyCode::ArrowRight);
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(tree.children(popups()[1]).size(), 7u);
    EXPECT_GE(bounds(popups()[1]).x, menu.x + menu.width - 8.0f);
    const auto sizes = gpu_frame();
    keep(closed, "game_menu_closed.png");
    keep(open, "game_menu_open.png");
    keep(sizes, "game_menu_sizes.png");
    EXPECT_EQ(device->error_count(), 0u);
    // Where the menu now lies, the picture changed from what the window showed before.
    const float x = menu.x + menu.width / 2;
    const float y = menu.y + menu.height / 2;
    EXPECT_NE(pixel(open, x, y), pixel(closed, x, y));
}

}  // namespace
}  // namespace tessaglobe::app::testing
