/*
 * Drives ZelkshotCapture end to end: a real view tree is built, themed, mounted and run for one
 * frame, then captured through a headless GPU device at four times its logical size. The capture
 * paints under a debug theme and must restore the earlier theme afterwards; AccentState only shows
 * the debug colour if its effect ran under that theme. Further tests save through
 * capture_zelkshot_to_path, check channel order with fixed-colour swatches, and check the
 * placeholder geometry of an empty tree.
 */
#include "zelkor/zelkor_canvas/zelkshot/zelkshot_capture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/containers/view_tree_builder.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::canvas::zelkshot {
namespace {

namespace fs = std::filesystem;

// Keeps the theme's accent colour in its state, copied by an effect, as widgets keep theme
// values: only a drained reactive side brings a new theme into what it paints.
class AccentState : public ViewState {
public:
    // The effect's closure captures this, so it is disposed together with the state.
    ~AccentState() override { reactive::dispose_effect(effect_); }
    void on_mount(ViewContext&) override {
        // The effect reads the current theme and stores its primary colour; the debug accent in
        // the capture shows it ran again under the capture's theme.
        effect_ = reactive::create_effect_with_kind(
            [this] { fill_ = view_tree::theme::view_tree_theme_or_init().get().semantic.primary; });
    }
    EventResult on_event(const ViewEvent&, ViewContext&) override { return EventResult::Handled; }
    void record_render_ops(PaintContext& cx) override {
        // Fills the whole local bounds, so the view's full block has one colour.
        cx.renderer.draw_rect(Color{fill_.r, fill_.g, fill_.b, fill_.a}, 0, 0,
                              cx.local_bounds.width, cx.local_bounds.height);
    }

private:
    reactive::EffectId effect_{};
    view_tree::theme::ColorToken fill_;
};

struct Accent : View {
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<AccentState>();
    }
    std::string_view type_name() const override { return "Accent"; }
    // Ten by five logical units; in the column the second Accent starts at y = 5, as the geometry
    // check expects.
    reactive::MaybeReadSignal<float> intrinsic_width() const override { return 10.0f; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return 5.0f; }
};

class Capture : public ::testing::Test {
protected:
    // The order matters: the theme is set before mount_all so each effect first reads the test
    // theme, and one frame runs so layout exists before any capture.
    void SetUp() override {
        auto created = gpu::HeadlessContext::create();
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
        tree = (ViewTreeBuilder<>()
                    .dud_container(DUDContainerView::column(0),
                                   [](ViewTreeBuilder<HasRoot>& b) {
                                       b.add(Accent());
                                       b.add(Accent());
                                   })
                    .build());
        driver = std::make_unique<FrameDriver>(*tree);
        view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
        driver->set_viewport(40, 20);
        tree->mount_all();
        ImmediateRenderer recorder;
        driver->run_frame(recorder, 40, 20);
        // The process id keeps concurrent runs apart, and removing the folder first drops
        // leftovers from an earlier run.
        folder = fs::temp_directory_path() / ("zelkshot-capture-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override {
        // The driver was built from *tree, so it is destroyed first and never outlives the tree.
        driver.reset();
        tree.reset();
        fs::remove_all(folder);
    }

    std::unique_ptr<gpu::HeadlessContext> context;
    std::unique_ptr<ViewTree> tree;
    std::unique_ptr<FrameDriver> driver;
    fs::path folder;
};

// Scale 4 turns the 40 × 20 logical viewport into 160 × 80 pixels, read here as RGBA rows 160
// pixels wide.
TEST_F(Capture, PaintsTheDebugThemeAtFourTimesAndRestoresTheTheme) {
    const auto before = view_tree::theme::view_tree_theme().get_untracked();
    ZelkshotCapture capture(context->device());
    auto shot = capture.capture(*driver, 40, 20, Metadata::for_capture(40, 20, 4));
    ASSERT_TRUE(shot) << shot.error().text();
    EXPECT_EQ(shot->width(), 160u);
    EXPECT_EQ(shot->height(), 80u);
    auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = shot->pixels().data() + (static_cast<std::size_t>(y) * 160 + x) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // The second accent view sits at logical (0, 5): its block starts at pixel (0, 20), in the
    // debug accent (magenta), not the test theme's.
    EXPECT_EQ(pixel(0, 20), (std::array<int, 4>{255, 0, 255, 255}));
    // (3, 23) lies inside the same block, which spans 40 × 20 pixels; both views end at pixel row
    // 40, so (100, 60) shows only the background.
    EXPECT_EQ(pixel(3, 23), (std::array<int, 4>{255, 0, 255, 255}));
    // Outside the views: the debug background, opaque black.
    EXPECT_EQ(pixel(100, 60), (std::array<int, 4>{0, 0, 0, 255}));
    // Equality with the theme read before the capture shows the debug theme was swapped back.
    EXPECT_EQ(view_tree::theme::view_tree_theme().get_untracked(), before);

    // Full geometry holds the whole tree; paths name children by index from "root", and bounds
    // stay logical (y = 5, not 20).
    const auto& full = std::get<FullGeometry>(shot->geometry());
    ASSERT_EQ(full.view_tree.root.children.size(), 2u);
    EXPECT_EQ(full.view_tree.root.path, "root");
    EXPECT_EQ(full.view_tree.root.children[1].path, "root.child[1]");
    EXPECT_EQ(full.view_tree.root.children[1].type, "Accent");
    EXPECT_TRUE(full.view_tree.root.children[1].id.starts_with("ViewId("));
    EXPECT_EQ(full.view_tree.root.children[1].bounds.y, 5.0f);
    EXPECT_EQ(shot->metadata().dimensions, (Dimensions{160, 80}));
}

// The helper takes physical size and scale: 80 × 40 at 2.0 is 40 × 20 logical, which the capture
// renders at four times, 160 pixels wide.
TEST_F(Capture, DriverSideSavesAReadableArchiveAndRefusesWhatCannotBeMade) {
    ZelkshotCapture capture(context->device());
    const fs::path path = folder / "nested" / "shot.zip";
    // A window of 80 × 40 physical pixels at scale 2 is 40 × 20 logical.
    ASSERT_TRUE(capture_zelkshot_to_path(capture, driver.get(), 80, 40, 2.0, path.string()));
    auto read = read_zelkshot(path);
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->width, 160u);
    EXPECT_EQ(read->metadata["logical_dimensions"]["width"], 40u);
    // Same size again: the targets are kept.
    ASSERT_TRUE(capture_zelkshot_to_path(capture, driver.get(), 80, 40, 2.0, path.string()));
    EXPECT_EQ(capture.width(), 160u);

    // A width of 100000 pixels is refused with the texture-limit message, and the archive from the
    // earlier call still reads back.
    auto huge = capture_zelkshot_to_path(capture, driver.get(), 100000, 40, 1.0, path.string());
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().find("exceeds the GPU's texture limit"), std::string::npos);
    EXPECT_TRUE(read_zelkshot(path)) << "the earlier archive is kept";
    // A null driver is refused as well.
    EXPECT_FALSE(capture_zelkshot_to_path(capture, nullptr, 80, 40, 2.0, path.string()));
    // A folder where the file should go: the save fails and says so.
    fs::create_directories(folder / "taken.zip" / "x");
    // The error puts the archive writer's IO error text after the helper's own prefix.
    auto blocked = capture_zelkshot_to_path(capture, driver.get(), 80, 40, 2.0,
                                            (folder / "taken.zip").string());
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().starts_with("Failed to save zelkshot: IO error: "))
        << blocked.error();
}

// Paints one fixed colour whatever the theme.
struct Swatch : View {
    // The colour is stored on the view and handed to each State it creates.
    explicit Swatch(Color c) : color(c) {}
    struct State : ViewState {
        explicit State(Color c) : color(c) {}
        void on_mount(ViewContext&) override {}
        EventResult on_event(const ViewEvent&, ViewContext&) override {
            return EventResult::Handled;
        }
        void record_render_ops(PaintContext& cx) override {
            cx.renderer.draw_rect(color, 0, 0, cx.local_bounds.width, cx.local_bounds.height);
        }
        Color color;
    };
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<State>(color);
    }
    std::string_view type_name() const override { return "Swatch"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override { return 10.0f; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return 5.0f; }
    Color color;
};

// Three 10 × 5 swatches in a row make 30 × 5 logical, 120 × 20 pixels at scale 4. Row 10 is
// mid-height, and x = 20, 60 and 100 are the centres of the three 40-pixel swatches. Scaled by
// 255, the channels 0.2, 0.6 and 0.4 give exactly 51, 153 and 102.
TEST(CaptureChannels, PixelsAreRedGreenBlueAlphaInThatOrder) {
    auto context = gpu::HeadlessContext::create();
    ASSERT_TRUE(context) << context.error();
    auto tree = ViewTreeBuilder<>()
                    .dud_container(DUDContainerView::row(0),
                                   [](ViewTreeBuilder<HasRoot>& b) {
                                       b.add(Swatch({1.0f, 0.0f, 0.0f, 1.0f}));
                                       b.add(Swatch({0.0f, 0.0f, 1.0f, 1.0f}));
                                       b.add(Swatch({0.2f, 0.6f, 0.4f, 1.0f}));
                                   })
                    .build();
    FrameDriver driver(*tree);
    view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
    driver.set_viewport(30, 5);
    tree->mount_all();
    ImmediateRenderer recorder;
    driver.run_frame(recorder, 30, 5);
    // context is a result holding a pointer, hence the double dereference.
    ZelkshotCapture capture((*context)->device());
    auto shot = capture.capture(driver, 30, 5, Metadata::for_capture(30, 5, 4));
    ASSERT_TRUE(shot) << shot.error().text();
    const auto pixel = [&](std::uint32_t x) {
        const std::uint8_t* p =
            shot->pixels().data() + (static_cast<std::size_t>(10) * 120 + x) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(20), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(60), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(100), (std::array<int, 4>{51, 153, 102, 255}));
}

// A tree with nothing in it yields MinimalGeometry with a placeholder view: id "empty", type
// "Empty", not visible.
TEST(CaptureGeometry, EmptyTreeGivesTheMinimalPlaceholder) {
    ViewTree tree;
    const auto geometry = extract_geometry(tree);
    const auto& minimal = std::get<MinimalGeometry>(geometry);
    EXPECT_EQ(minimal.target_view.id, "empty");
    EXPECT_EQ(minimal.target_view.type, "Empty");
    EXPECT_FALSE(minimal.target_view.visible);
    // The debug theme the capture paints with is named "Debug".
    EXPECT_EQ(create_debug_theme().name, "Debug");
}

}  // namespace
}  // namespace zelkor::canvas::zelkshot
