/*
 * Tests the tutorial sidebar inside a two-column window: a board-coloured column that grows to
 * fill the width, and the sidebar built from a controller over a shared tutorial engine. SetUp
 * registers the dark theme and its tintora pack before any view is built, then mounts the row and
 * runs one frame so the sidebar has bounds. Each test sets the controller's signals, shows or
 * hides the sidebar and runs frames before checking bounds. Clicks go straight to the tree through
 * the driver, and one case paints a real GPU frame and reads pixels back from a saved PNG.
 */
#include "game/tessaglobe_app/content/tutorial_sidebar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "zelkor/themes/theme_dark.h"
#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace tessaglobe::app {
namespace {

using namespace zelkor::canvas;

// A window of a plain board-coloured area with the sidebar at its right, in the dark pack,
// driven frame by frame through the headless frame driver.
class TutorialSidebarView : public ::testing::Test {
protected:
    static constexpr float WIDTH = 900.0f;
    static constexpr float HEIGHT = 420.0f;
    // The pixel checks expect this fill's green channel near 77, which is 0.3 of 255.
    static constexpr Color BOARD{0.1f, 0.3f, 0.2f, 1.0f};

    void SetUp() override {
        initialize_reactive_bridge();
        register_theme(std::make_unique<zelkor::themes::DarkTheme>());
        auto pack = zelkor::tintora::create_theme("dark");
        ASSERT_TRUE(pack);
        set_current_theme_id("dark");
        zelkor::tintora::set_current_tintora_theme(*pack);
        const auto context = pack->to_theme_context();
        view_tree::theme::set_view_tree_theme(context);
        theme::init_theme_system(theme::from_view_tree_context(context));

        engine = std::make_shared<SharedTutorialEngine>();
        controller =
            std::make_unique<TutorialSidebarController>(TutorialSidebarController::make(engine));
        auto board = DUDContainerView::column(0.0f).with_background(Background::solid(BOARD));
        // The board takes whatever width the sidebar leaves, so when the sidebar is folded away
        // the board reaches the right edge, as the pixel check at x = 895 relies on.
        board.flex_grow_factor = 1.0f;
        auto row = DUDContainerView::row(0.0f);
        root = tree.create_view(std::make_unique<DUDContainerView>(
            std::move(row)
                .with_child(std::move(board))
                .with_child(build_tutorial_sidebar(*controller))));
        tree.set_root(root);
        driver.set_viewport(WIDTH, HEIGHT);
        tree.mount_all();
        frame();
        // The sidebar is the row's second child, the view build_tutorial_sidebar returned; at
        // throws if the row has fewer children.
        sidebar = tree.children(root).at(1);
    }

    void frame() {
        // Clearing first keeps each frame's commands from piling onto the previous frame's.
        renderer.commands().clear();
        driver.run_frame(renderer, static_cast<std::uint32_t>(WIDTH),
                         static_cast<std::uint32_t>(HEIGHT));
    }

    // All four text signals are set before the sidebar is shown, so the first frames that lay it
    // out already carry the lesson text.
    void show_lesson() {
        controller->title.set("Playing a Word");
        controller->body.set("Select tiles that spell a word, then press Play.");
        controller->step_text.set("Step 2 of 5");
        controller->button_label.set("Next");
        show_tutorial_sidebar(*controller);
        frame();
        frame();
    }

    void click(ViewId id) {
        // Dereferencing the info assumes the view has been laid out; a click on a view with no
        // bounds is undefined.
        const auto info = *tree.get_absolute_view_info(id);
        const float x = info.x + info.width / 2;
        const float y = info.y + info.height / 2;
        driver.deliver_to_tree(view_event::MouseMove{x, y});
        driver.deliver_to_tree(view_event::MouseDown{{MouseButton::left(), x, y}});
        driver.deliver_to_tree(view_event::MouseUp{{MouseButton::left(), x, y}});
        frame();
    }

    // The Close and Next buttons, in that order.
    std::vector<ViewId> buttons() const {
        // The button row is the sidebar's last child, after title, body, step text and gap.
        const auto children = tree.children(sidebar);
        return tree.children(children.back());
    }

    std::shared_ptr<SharedTutorialEngine> engine;
    std::unique_ptr<TutorialSidebarController> controller;
    ViewTree tree;
    FrameDriver driver{tree};
    ImmediateRenderer renderer;
    ViewId root;
    ViewId sidebar;
};

TEST_F(TutorialSidebarView, FoldedAwayUntilShownThenAsWideAsItsSignal) {
    EXPECT_LT(tree.get_bounds(sidebar)->width, 0.01f);
    show_lesson();
    EXPECT_EQ(tree.get_bounds(sidebar)->width, 280.0f);
    EXPECT_EQ(tree.get_bounds(sidebar)->height, HEIGHT);
    // Title, body, step text, the gap and the button row, each inside the panel.
    const auto children = tree.children(sidebar);
    ASSERT_EQ(children.size(), 5u);
    for (ViewId child : children) {
        const auto info = *tree.get_absolute_view_info(child);
        // The panel spans the rightmost 280 pixels, so each child must start at or after x = 620
        // and end by 900, with half a pixel of slack.
        EXPECT_GE(info.x, WIDTH - 280.0f);
        EXPECT_LE(info.x + info.width, WIDTH + 0.5f);
    }
    hide_tutorial_sidebar(*controller);
    frame();
    frame();
    EXPECT_LT(tree.get_bounds(sidebar)->width, 0.01f);
}

TEST_F(TutorialSidebarView, ButtonsReportThroughThePendingEvent) {
    show_lesson();
    const auto b = buttons();
    ASSERT_EQ(b.size(), 2u);
    click(b[1]);
    // Next only leaves its event in pending_event; take_tutorial_event below returns the Close
    // event and empties the slot, so the second take gives nothing.
    EXPECT_EQ(controller->pending_event->get(), TutorialEvent::NextPressed);
    click(b[0]);
    EXPECT_EQ(take_tutorial_event(*controller), TutorialEvent::Closed);
    EXPECT_EQ(take_tutorial_event(*controller), std::nullopt);
    // Hidden, its buttons answer nothing.
    hide_tutorial_sidebar(*controller);
    frame();
    // b still holds the ids found while shown, so this clicks where Next was.
    click(b[1]);
    EXPECT_EQ(take_tutorial_event(*controller), std::nullopt);
}

// A real GL frame of the shown sidebar, read back from the PNG it was saved to; kept under
// LEXORB_SCREENSHOT_DIR when that is set, for a look.
TEST_F(TutorialSidebarView, RendersItsPanelBesideTheBoard) {
    auto created = gpu::HeadlessContext::create(WIDTH, HEIGHT);
    ASSERT_TRUE(created) << created.error();
    const auto& device = (*created)->device();
    auto frame_renderer = make_gpu_frame_renderer(device, gpu::TextureFormat::Rgba8Unorm);
    frame_renderer->update_surface_size(WIDTH, HEIGHT);
    frame_renderer->set_logical_viewport_size(WIDTH, HEIGHT);
    frame_renderer->set_clear_color({0, 0, 0, 1});

    const auto render = [&](const std::string& name) {
        frame();
        driver.paint(frame_renderer->recorder(), WIDTH, HEIGHT, device.get(), &device->queue());
        // The texture size matches WIDTH and HEIGHT; changing those needs this changed too.
        auto texture = device->create_texture(
            {.label = "Sidebar frame",
             .size = {900, 420, 1},
             .format = gpu::TextureFormat::Rgba8Unorm,
             .usage = gpu::TextureUsage::RENDER_ATTACHMENT | gpu::TextureUsage::COPY_SRC});
        auto encoder = device->create_command_encoder("Sidebar frame");
        frame_renderer->render_frame(encoder, texture);
        device->queue().submit(encoder);
        const char* keep = std::getenv("LEXORB_SCREENSHOT_DIR");
        const std::filesystem::path dir =
            keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path();
        // The process id keeps runs in different processes from writing the same file.
        const auto path = dir / (name + "_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(capture_screenshot_to_path(*device, *texture, path.string()));
        auto image = load_png(path);
        // The PNG is removed only when it was written to the temporary folder.
        if (!keep) std::filesystem::remove(path);
        return image;
    };
    const auto pixel = [](const RgbaImage& image, int x, int y) {
        // Pixels are row-major with four bytes each; for (895, 200) in a 900-wide image the red
        // byte is at (200 × 900 + 895) × 4 = 723580, followed by green and blue.
        const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return std::array<int, 3>{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
    };

    const auto hidden = render("tutorial_sidebar_hidden");
    ASSERT_TRUE(hidden) << hidden.error();
    // Folded away, the board reaches the window's right edge.
    EXPECT_NEAR(pixel(*hidden, 895, 200)[1], 77, 3);

    show_lesson();
    const auto shown = render("tutorial_sidebar_shown");
    ASSERT_TRUE(shown) << shown.error();
    ASSERT_EQ(shown->width, 900u);
    // x = 300 is left of the panel's edge at 620, so the board still shows there.
    EXPECT_NEAR(pixel(*shown, 300, 200)[1], 77, 3);
    // The panel's dark fill below the step text, and text drawn in its top part.
    const auto fill = pixel(*shown, 895, 200);
    // A green value under 60 tells the panel's fill apart from the board's 77.
    EXPECT_LT(fill[1], 60);
    int bright = 0;
    // Text shows as bright pixels: this scans 110 rows by 260 columns inside the panel and counts
    // those whose red exceeds 150.
    for (int y = 10; y < 120; ++y) {
        for (int x = 630; x < 890; ++x) bright += pixel(*shown, x, y)[0] > 150;
    }
    EXPECT_GT(bright, 50);
}

}  // namespace
}  // namespace tessaglobe::app
