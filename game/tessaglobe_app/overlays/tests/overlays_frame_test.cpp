// Real frames of the four overlays over a lit, lettered board, drawn on the GPU (Mesa's
// software renderer, headless) and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/tessaglobe_app/board3d/letter_nodes.h"
#include "game/tessaglobe_app/overlays/tests/overlay_fixture.h"
#include "game/tessaglobe_app/tests/temp_folder.h"
#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"

namespace tessaglobe::app {
namespace {

namespace canvas = zelkor::canvas;
namespace scene3d = zelkor::scene3d;

// Integer channels let mean() hold averages of 0 to 255; brightness then runs from 0 to 765, and
// differences between two frames can be compared directly.
struct Rgb {
    int r = 0, g = 0, b = 0;
    int brightness() const { return r + g + b; }
};

// Each test gets its own headless GPU context, renderer and W by H offscreen surface, plus a rig
// of the same size with the board already in the scene. The tests call mount themselves, so they
// can first choose which managers run.
class OverlaysFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = canvas::gpu::HeadlessContext::create();
        // Nothing below works without a context; a fatal failure here keeps the test body from
        // running.
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
        device = context->device();
        gpu_renderer = canvas::make_gpu_frame_renderer(device, canvas::gpu::Surface::FORMAT);
        // The surface is both a render target and a copy source, because every frame is read back
        // from it.
        surface = device->create_texture({.label = "Overlay Test Surface",
                                          .size = {W, H, 1},
                                          .format = canvas::gpu::Surface::FORMAT,
                                          .usage = canvas::gpu::TextureUsage::RENDER_ATTACHMENT |
                                                   canvas::gpu::TextureUsage::COPY_SRC});
        // The rig's logical size equals the pixel size, so the window coordinates used by the
        // checks are also pixel positions.
        rig.width = static_cast<float>(W);
        rig.height = static_cast<float>(H);
        deal_board();
    }

    // A level-3 board with letters and token groups, lit, seen from the home pose; a game two
    // words in, with a few locked tiles.
    void deal_board() {
        board = core::Tessaglobe::generate(3, 1.0f, 1.0f);
        WorldState world(board.cells.size());
        // A fixed seed gives the same letters on every run, and so the same pixels for the checks
        // to compare.
        auto rng = zelkor::base::Random::from_seed(11);
        world.populate_random_letters(board.cells, words::LetterDistribution::english(), rng);
        (void)world.apply_play(testing::neighbour_chain(board, 4, 5));
        *rig.rules.world.borrow_mut() = std::move(world);
        {
            auto game = rig.rules.game.borrow_mut();
            game->score = 42;
            game->coins = 473;
            game->words_played = 2;
            game->spent_since_last_play = 3;
        }
        auto scene = rig.scene.borrow_mut();
        atlas = SymbolAtlas::create_letters();
        add_board_to_scene(*scene, board, *rig.rules.world.borrow(), atlas, letter_material(),
                           1.25f);
        // A strong directional key light plus a weak ambient light make the sphere bright enough
        // that panels darkening or tinting it show in the means.
        scene3d::Light key;
        key.kind = scene3d::LightKind::Directional;
        key.intensity = 3.0f;
        const NodeId key_node = scene->add_light(key);
        scene->node(key_node).rotation = {-0.8f, 0.5f, 0.0f};
        scene3d::Light ambient;
        ambient.kind = scene3d::LightKind::Ambient;
        ambient.intensity = 0.4f;
        scene->add_light(ambient);
        // This is the home pose the toolbar test expects the camera to return to: yaw 0.6, pitch
        // 0.4, distance 3.
        scene->camera_mut().mode =
            scene3d::camera_mode::Orbit{.yaw = 0.6f, .pitch = 0.4f, .distance = 3.0f, .target = {}};
    }

    canvas::RgbaImage frame() {
        // The frame steps run one by one so that paint records into the GPU renderer with the
        // device and queue. The encoder is submitted before end_frame, and the surface is read
        // back last.
        rig.driver.set_viewport(rig.width, rig.height);
        gpu_renderer->update_surface_size(W, H);
        gpu_renderer->set_logical_viewport_size(rig.width, rig.height);
        rig.driver.begin_frame();
        rig.driver.drain();
        rig.driver.layout();
        rig.driver.paint(gpu_renderer->recorder(), W, H, device.get(), &device->queue());
        auto encoder = device->create_command_encoder("Overlay Test Frame");
        gpu_renderer->render_frame(encoder, surface);
        device->queue().submit(encoder);
        rig.driver.end_frame();
        return canvas::read_back_rgba(*device, *surface);
    }

    // Mean colour of a window rectangle.
    static Rgb mean(const canvas::RgbaImage& image, float x, float y, float w, float h) {
        // n counts the pixels read, and the means divide by it, so callers pass a non-empty
        // rectangle that lies inside the image.
        long r = 0, g = 0, b = 0, n = 0;
        for (auto py = static_cast<std::uint32_t>(y); py < static_cast<std::uint32_t>(y + h);
             ++py) {
            for (auto px = static_cast<std::uint32_t>(x); px < static_cast<std::uint32_t>(x + w);
                 ++px) {
                // Rows are image.width pixels of four bytes each. For example, pixel (2, 1) of a
                // 1100-wide image starts at byte (1100 + 2) * 4 = 4408.
                const std::size_t i = (static_cast<std::size_t>(py) * image.width + px) * 4;
                r += image.pixels[i];
                g += image.pixels[i + 1];
                b += image.pixels[i + 2];
                ++n;
            }
        }
        return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }

    // The frame as a PNG file, read back; kept in OVERLAY_SHOT_DIR when that is set.
    canvas::RgbaImage saved(const canvas::RgbaImage& image, const std::string& name) {
        // Without OVERLAY_SHOT_DIR the file goes to the fixture's temporary folder. Either way it
        // is loaded back, so the checks run on the decoded PNG; a failed load gives an empty
        // image.
        const char* keep = std::getenv("OVERLAY_SHOT_DIR");
        const std::filesystem::path path =
            (keep ? std::filesystem::path(keep) : folder.path()) / name;
        auto written = canvas::save_image(path, image);
        EXPECT_TRUE(written) << written.error();
        auto loaded = canvas::load_png(path);
        EXPECT_TRUE(loaded) << loaded.error();
        return loaded ? *loaded : canvas::RgbaImage{};
    }

    static constexpr std::uint32_t W = 1100;
    static constexpr std::uint32_t H = 640;
    testing::OverlayRig rig;
    testing::TempFolder folder;
    core::Tessaglobe board;
    SymbolAtlas atlas;
    std::unique_ptr<canvas::gpu::HeadlessContext> context;
    std::shared_ptr<canvas::gpu::Device> device;
    std::unique_ptr<canvas::FrameRenderer> gpu_renderer;
    std::shared_ptr<canvas::gpu::Texture> surface;
};

TEST_F(OverlaysFrameTest, AllFourOverlaysDrawOverTheBoard) {
    rig.mount();
    // The first frame paints the board alone: the overlays are created by the next one.
    const canvas::RgbaImage bare = frame();
    EXPECT_TRUE(rig.tree.get_floating_views().empty());
    rig.scroll.borrow_mut()->push_message("Token earned: Double Play!");
    words::ScoreBreakdown b;
    b.word = "QUIZ";
    b.total = 31;
    b.hits = {words::PropertyHit{words::WordProperty::HighValue, 0, 1.0, 3, 3}};
    rig.scroll.borrow_mut()->push_breakdown(b, 3);
    // In this second frame the ticks create the overlays from the viewport the first frame
    // published, and the two pushed entries are drawn.
    const canvas::RgbaImage image = saved(frame(), "overlays.png");
    ASSERT_EQ(image.width, W);

    const float left = testing::SIDE_PANEL_WIDTH;
    const float board_width = static_cast<float>(W) - left;
    // The dock's panel darkens the board at the bottom centre.
    const float dock_x = left + (board_width - 648.0f) / 2.0f;
    const float dock_y = static_cast<float>(H) - 16.0f - 92.0f;
    // The +1 lets an unchanged strip pass, so the check asks only that the panel never brightens
    // the board.
    EXPECT_LT(mean(image, dock_x + 2.0f, dock_y + 88.0f, 640.0f, 3.0f).brightness(),
              mean(bare, dock_x + 2.0f, dock_y + 88.0f, 640.0f, 3.0f).brightness() + 1);
    // Its first slot's glow square is Tactical blue.
    const Rgb swap = mean(image, dock_x + 6.0f + 20.0f, dock_y + 6.0f + 24.0f, 20.0f, 20.0f);
    EXPECT_GT(swap.b, swap.r + 60);
    // The score scroll's newest panel has the bonus square in HighValue gold.
    const float panel_x = static_cast<float>(W) - 16.0f - 260.0f;
    const Rgb gold = mean(image, panel_x + 19.0f, 16.0f + 6.0f + 19.2f + 4.0f + 5.8f, 4.0f, 4.0f);
    EXPECT_GT(gold.r, 180);
    EXPECT_GT(gold.r, gold.b + 80);
    // The HUD's white score in the top-left corner brightens its patch.
    EXPECT_GT(mean(image, left + 86.0f, 16.0f + 31.2f + 23.2f, 40.0f, 30.0f).brightness(),
              mean(bare, left + 86.0f, 16.0f + 31.2f + 23.2f, 40.0f, 30.0f).brightness() + 30);
    // The toolbar's grey buttons lie over the dark background at the top centre, the gap
    // between them does not.
    const canvas::Rect bar = *rig.tree.get_bounds(*rig.overlay_of(rig.toolbar));
    // The bar is centred on the board: 120 + 490 - 46 = 564.
    EXPECT_FLOAT_EQ(bar.x, left + board_width / 2.0f - 46.0f);
    EXPECT_FLOAT_EQ(bar.y, 6.0f);
    const float bar_x = bar.x;
    // Returns the brightness gained over the bare frame in a 4-pixel column down the bar's height;
    // 0 means the overlay left those pixels unchanged.
    const auto tint = [&](float x) {
        return mean(image, x, bar.y + 3.0f, 4.0f, 36.0f).brightness() -
               mean(bare, x, bar.y + 3.0f, 4.0f, 36.0f).brightness();
    };
    EXPECT_GT(tint(bar_x + 2.0f), 5);
    EXPECT_GT(tint(bar_x + 86.0f), 5);
    EXPECT_EQ(tint(bar_x + 44.0f), 0);
}

TEST_F(OverlaysFrameTest, TheHomeButtonSwingsTheCameraBackOverLaterFrames) {
    // Only the toolbar is ticked, so no other overlay adds to the frames or to the animation's
    // wait.
    rig.with_hud = rig.with_scroll = rig.with_dock = false;
    rig.mount();
    {
        auto scene = rig.scene.borrow_mut();
        // A yaw of 2.6 moves the camera away from home, giving the button something to undo.
        std::get<scene3d::camera_mode::Orbit>(scene->camera_mut().mode).yaw = 2.6f;
    }
    frame();
    frame();
    const canvas::Rect bar = *rig.tree.get_bounds(*rig.overlay_of(rig.toolbar));
    // A hover, a press and a release at the same point inside the first button make the click.
    rig.tree.handle_mouse_move(bar.x + 21.0f, bar.y + 21.0f);
    rig.tree.handle_mouse_input(true, canvas::MouseButton::left(), bar.x + 21.0f, bar.y + 21.0f,
                                false, false, false, false);
    rig.tree.handle_mouse_input(false, canvas::MouseButton::left(), bar.x + 21.0f, bar.y + 21.0f,
                                false, false, false, false);
    const canvas::RgbaImage moving = saved(frame(), "toolbar_home_started.png");
    // The move lasts 0.8 s of the frame clock; frames keep coming until it is over.
    const auto start = std::chrono::steady_clock::now();
    // Frames run until the toolbar's animation cell empties, with a 10-second wall-clock cap so
    // that a stuck animation fails the checks instead of hanging.
    while (rig.toolbar.borrow()->animation.get() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        frame();
    }
    const auto orbit = std::get<scene3d::camera_mode::Orbit>(rig.scene.borrow()->camera().mode);
    EXPECT_FLOAT_EQ(orbit.yaw, 0.6f);
    EXPECT_FLOAT_EQ(orbit.pitch, 0.4f);
    EXPECT_FLOAT_EQ(orbit.distance, 3.0f);
    const canvas::RgbaImage home = saved(frame(), "toolbar_home_done.png");
    // The board turned: the two frames differ around the sphere.
    const Rgb a = mean(moving, 300.0f, 200.0f, 300.0f, 200.0f);
    const Rgb b = mean(home, 300.0f, 200.0f, 300.0f, 200.0f);
    // Packs each mean colour into one integer, so a single inequality detects a change in any
    // channel; the means stay under 256, so the channels cannot overlap.
    EXPECT_NE(a.r * 1000000 + a.g * 1000 + a.b, b.r * 1000000 + b.g * 1000 + b.b);
}

}  // namespace
}  // namespace tessaglobe::app
