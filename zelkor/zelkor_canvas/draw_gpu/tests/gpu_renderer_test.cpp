#include "zelkor/zelkor_canvas/draw_gpu/gpu_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw_gpu/glyph_atlas.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"

namespace zelkor::canvas {
namespace {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

constexpr Color RED{1, 0, 0, 1};
constexpr Color BLUE{0, 0, 1, 1};
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color GREY{0.2f, 0.2f, 0.2f, 1};
constexpr Rgba RED8{255, 0, 0, 255};
constexpr Rgba BLUE8{0, 0, 255, 255};
constexpr Rgba WHITE8{255, 255, 255, 255};
constexpr Rgba GREY8{51, 51, 51, 255};

class Renderer : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = gpu::HeadlessContext::create();
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
        device = context->device();
        resize(64, 64, 1.0f);
    }

    void resize(std::uint32_t w, std::uint32_t h, float dpi) {
        if (!renderer) renderer = std::make_unique<GpuRenderer>(device, gpu::Surface::FORMAT);
        surface = std::make_unique<gpu::Surface>(device, nullptr);
        surface->configure(w, h);
        renderer->set_clear_color(GREY);
        renderer->update_surface_size(w, h);
        renderer->set_logical_viewport_size(static_cast<float>(w) / dpi,
                                            static_cast<float>(h) / dpi);
        renderer->set_dpi_scale(dpi);
    }

    // Renders the recorded frame and reads the surface back.
    const gpu::ReadbackImage& frame() {
        auto encoder = device->create_command_encoder("Frame");
        renderer->render_frame(encoder, surface->current_texture());
        device->queue().submit(encoder);
        image = gpu::read_texture(*device, *surface->current_texture());
        return image;
    }

    Rgba at(int x, int y) const {
        const std::uint8_t* t =
            image.texel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        return {t[2], t[1], t[0], t[3]};
    }

    // Pixels of the rectangle for which `predicate` holds.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& predicate) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += predicate(at(x, y));
        return n;
    }

    std::unique_ptr<gpu::HeadlessContext> context;
    std::shared_ptr<gpu::Device> device;
    std::unique_ptr<GpuRenderer> renderer;
    std::unique_ptr<gpu::Surface> surface;
    gpu::ReadbackImage image;
};

TEST_F(Renderer, DrawsRectanglesOverTheClearColour) {
    renderer->draw_rect(RED, 10, 10, 20, 20);
    renderer->push_transform(30, 30);
    renderer->draw_rect(BLUE, 0, 0, 10, 10);
    renderer->pop_transform();
    frame();
    EXPECT_EQ(at(15, 15), RED8);
    EXPECT_EQ(at(35, 35), BLUE8);
    EXPECT_EQ(at(5, 5), GREY8);
    EXPECT_EQ(at(50, 15), GREY8);
    EXPECT_EQ(device->error_count(), 0u);
    EXPECT_TRUE(renderer->commands().empty());
}

TEST_F(Renderer, RoundedRectangleWithBorderAndShadow) {
    const Color shadow{0, 0, 0, 0.8f};
    renderer->draw_rect_with_shadow(WHITE, BLUE, shadow, 10, 10, 30, 30, 8, 2, 6, 6, 4, 0);
    frame();
    EXPECT_EQ(at(25, 25), WHITE8);  // fill
    EXPECT_EQ(at(25, 10), BLUE8);   // border along the top edge
    EXPECT_EQ(at(10, 25), BLUE8);
    EXPECT_EQ(at(10, 10), GREY8);  // outside the top-left corner's radius, no shadow there
    // The shadow darkens the background below and to the right of the panel.
    const Rgba below = at(30, 43);
    EXPECT_LT(below.r, GREY8.r);
    EXPECT_EQ(at(2, 60), GREY8);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, ShadowBlurZeroLeavesCleanCorners) {
    // An opaque shadow colour with blur 0 must not produce NaN pixels or a shadow.
    renderer->draw_rect_with_shadow(WHITE, BLUE, Color{0, 0, 0, 1}, 10, 10, 40, 40, 12, 0, 0, 0, 0,
                                    0);
    frame();
    EXPECT_EQ(at(30, 30), WHITE8);
    for (auto [x, y] : {std::pair{10, 10}, {49, 10}, {10, 49}, {49, 49}, {11, 11}}) {
        EXPECT_EQ(at(x, y), GREY8) << x << "," << y;
    }
}

TEST_F(Renderer, ScissorsFollowTheDpiScale) {
    struct Case {
        float dpi;
        Rgba inside_at_2_2;  // physical (2, 2)
        int last_inside;     // physical coordinate of the last covered column
    };
    for (const Case& c : {Case{1.0f, RED8, 10}, Case{2.0f, RED8, 20}}) {
        resize(64, 64, c.dpi);
        renderer->queue_push_clip(0.5f, 0.5f, 10, 10);
        renderer->draw_rect(RED, 0, 0, 30, 30);
        renderer->queue_pop_clip();
        renderer->draw_rect(BLUE, 25, 0, 4, 4);  // after the pop: unclipped
        frame();
        EXPECT_EQ(at(0, 0), GREY8) << c.dpi;
        EXPECT_EQ(at(2, 2), c.inside_at_2_2) << c.dpi;
        EXPECT_EQ(at(c.last_inside, c.last_inside), RED8) << c.dpi;
        EXPECT_EQ(at(c.last_inside + 1, c.last_inside + 1), GREY8) << c.dpi;
        EXPECT_EQ(at(static_cast<int>(26 * c.dpi), 1), BLUE8) << c.dpi;
        EXPECT_TRUE(renderer->scissor_stack().empty());
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, ClipsAreClampedAtTheSurfaceEdgeAndNestedClipsIntersect) {
    renderer->queue_push_clip(60, 0, 50, 50);  // reaches past the 64-pixel surface
    renderer->draw_rect(RED, 0, 0, 64, 64);
    renderer->queue_pop_clip();
    renderer->queue_push_clip(0, 0, 10, 64);
    renderer->queue_push_clip(20, 0, 10, 64);  // disjoint: nothing inside is drawn
    renderer->draw_rect(BLUE, 0, 0, 64, 64);
    // The layer leaves both clips open; they are closed at its end.
    frame();
    EXPECT_EQ(at(62, 10), RED8);
    EXPECT_EQ(at(59, 10), GREY8);
    EXPECT_EQ(at(5, 10), GREY8);
    EXPECT_EQ(at(25, 10), GREY8);
    EXPECT_TRUE(renderer->scissor_stack().empty());
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, TextIsDrawnAboveTheLayersShapes) {
    resize(160, 48, 1.0f);
    renderer->draw_text("Hello", FontConfig::with_size(28), 8, 4, WHITE, 160, 48);
    renderer->draw_rect(RED, 0, 0, 160, 48);  // recorded after the text, drawn below it
    frame();
    const int white = count(0, 0, 160, 48, [](Rgba c) { return c.g > 200 && c.r > 200; });
    EXPECT_GT(white, 40);
    EXPECT_EQ(at(150, 40), RED8);
    EXPECT_GT(renderer->glyph_atlas().glyph_count(), 3u);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, TextIsBoundedByTheClipAtItsCommand) {
    resize(160, 48, 1.0f);
    renderer->queue_push_clip(0, 0, 30, 48);
    renderer->draw_text("WWWWWW", FontConfig::with_size(28), 4, 4, WHITE, 160, 48);
    renderer->queue_pop_clip();
    frame();
    EXPECT_GT(count(0, 0, 30, 48, [](Rgba c) { return c.r > 128; }), 20);
    EXPECT_EQ(count(30, 0, 160, 48, [](Rgba c) { return c.r > 60; }), 0);
}

TEST_F(Renderer, TextFollowsTheDpiScaleAndZoom) {
    // The height of the lit rows of "H" drawn at 20 logical pixels, by DPI scale and zoom.
    auto lit_rows = [&](float dpi, float zoom) {
        resize(160, 120, dpi);
        TextMetrics metrics(SHARED_FONT_SYSTEM());
        auto run = std::make_shared<const MeasuredTextRun>(
            metrics.measure_run("H", SizedFontSpec{&BODY_FONT_NORMAL(), 20, 1.2f}, std::nullopt));
        if (zoom == 1.0f) {
            renderer->push_command(commands::DrawTextRun{4, 4, dpi, WHITE, run->buffer});
        } else {
            renderer->push_command(commands::DrawZoomedTextRun{zoom, 4, 4, dpi, WHITE, run});
        }
        frame();
        int rows = 0;
        for (int y = 0; y < 120; ++y)
            rows += count(0, y, 160, y + 1, [](Rgba c) { return c.r > 128; }) > 0;
        return rows;
    };
    const int base = lit_rows(1.0f, 1.0f);
    EXPECT_GT(base, 10);
    EXPECT_NEAR(lit_rows(2.0f, 1.0f), 2 * base, 3);
    EXPECT_NEAR(lit_rows(1.0f, 2.0f), 2 * base, 3);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, ImagesAreDrawnAndShortOnesSkipped) {
    // 2 × 2: red, blue / white, transparent.
    std::vector<std::uint8_t> pixels = {255, 0,   0,   255, 0, 0, 255, 255,
                                        255, 255, 255, 255, 0, 0, 0,   0};
    renderer->draw_image(pixels, 2, 2, 0, 0, 32, 32);
    log::Capture capture;
    renderer->draw_image(std::vector<std::uint8_t>(12, 255), 2, 2, 32, 32, 32, 32);  // 12 < 16
    renderer->draw_image({}, 0, 5, 32, 0, 32, 32);
    frame();
    EXPECT_EQ(at(4, 4), RED8);
    EXPECT_EQ(at(28, 4), BLUE8);
    EXPECT_EQ(at(4, 28), WHITE8);
    EXPECT_EQ(at(28, 28), GREY8);
    EXPECT_EQ(at(48, 48), GREY8);
    EXPECT_EQ(at(48, 16), GREY8);
    EXPECT_TRUE(capture.contains(log::Level::Warn, "Skipping DrawImage with 12 bytes for 2x2"));
    EXPECT_TRUE(capture.contains(log::Level::Warn, "Skipping DrawImage with 0 bytes for 0x5"));
    EXPECT_EQ(renderer->draw_counters().draw_calls, 1u);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, RecolouredOutlineIconIsVisibleWithoutDarkFringes) {
    renderer->set_clear_color(WHITE);
    renderer->draw_svg_icon("heroicons-outline:home", RED, 8, 8, 48);
    renderer->draw_svg_icon("heroicons-outline:home", BLUE, 0, 0, 0);  // size 0: nothing
    frame();
    const int red = count(8, 8, 56, 56, [](Rgba c) { return c.r > 240 && c.g < 60 && c.b < 60; });
    EXPECT_GT(red, 100);
    // Premultiplied icon pixels blended as such fade from red to white; straight blending of
    // premultiplied pixels would darken the red channel at anti-aliased edges.
    EXPECT_EQ(count(0, 0, 64, 64, [](Rgba c) { return c.r < 250; }), 0);
    EXPECT_EQ(renderer->icon_texture_count(), 1u);
    renderer->draw_svg_icon("heroicons-outline:home", BLUE, 8, 8, 48);
    frame();
    EXPECT_EQ(renderer->icon_texture_count(), 2u);
}

TEST_F(Renderer, UnknownIconLogsAtEveryExecution) {
    for (int i = 0; i < 2; ++i) {
        log::Capture capture;
        renderer->draw_svg_icon("heroicons-outline:rocket", RED, 1, 2, 16);
        // A frame that differs from the last, so that it is drawn.
        renderer->draw_rect(BLUE, 40.0f + static_cast<float>(i), 40, 4, 4);
        frame();
        EXPECT_TRUE(capture.contains(
            log::Level::Error,
            "Failed to render SVG icon 'heroicons-outline:rocket' at (1.0, 2.0) size 16: Icon not "
            "found: Unknown heroicons-outline icon: rocket\nValid format: 'library:icon-name'"));
    }
    EXPECT_EQ(at(8, 8), GREY8);
}

TEST_F(Renderer, RotatedTextTexturesAreTurnedAndCached) {
    auto upright = renderer->get_or_create_rotated_text_texture("Label", 20, 1.2f, 1, 0, "", WHITE,
                                                                TextRotation::Upright);
    auto turned = renderer->get_or_create_rotated_text_texture("Label", 20, 1.2f, 1, 0, "", WHITE,
                                                               TextRotation::Clockwise90);
    ASSERT_TRUE(upright && turned);
    EXPECT_GT(upright->width, upright->height);
    EXPECT_EQ(turned->width, upright->height);
    EXPECT_EQ(turned->height, upright->width);
    EXPECT_EQ(renderer->rotated_text_texture_count(), 2u);
    renderer->get_or_create_rotated_text_texture("Label", 20, 1.2f, 1, 0, "", WHITE,
                                                 TextRotation::Upright);
    EXPECT_EQ(renderer->rotated_text_texture_count(), 2u);
    renderer->get_or_create_rotated_text_texture("Label", 20, 1.2f, 1, 0, "", RED,
                                                 TextRotation::Upright);
    EXPECT_EQ(renderer->rotated_text_texture_count(), 3u);
    renderer->set_dpi_scale(1.0005f);
    EXPECT_EQ(renderer->rotated_text_texture_count(), 3u);
    renderer->set_dpi_scale(2.0f);
    EXPECT_EQ(renderer->rotated_text_texture_count(), 0u);
    auto doubled = renderer->get_or_create_rotated_text_texture("Label", 20, 1.2f, 1, 0, "", WHITE,
                                                                TextRotation::Clockwise90);
    EXPECT_NEAR(doubled->height, 2.0 * turned->height, 6.0);

    // Drawn as a rectangle of the texture's size over the DPI scale.
    resize(64, 128, 1.0f);
    commands::RotatedText command;
    command.text = "Label";
    command.font_size = 20;
    command.rotation = TextRotation::Clockwise90;
    command.color = WHITE;
    command.x = 10;
    command.y = 10;
    renderer->push_command(command);
    frame();
    const int lit = count(0, 0, 64, 128, [](Rgba c) { return c.r > 128; });
    EXPECT_GT(lit, 30);
    EXPECT_EQ(
        count(10 + static_cast<int>(turned->width), 0, 64, 128, [](Rgba c) { return c.r > 60; }),
        0);
    EXPECT_EQ(renderer->draw_counters().draw_calls, 1u);
}

TEST_F(Renderer, GlassPanelShowsTheBlurredBackdrop) {
    // Layer 1: red and blue halves. Layer 2: an untinted glass panel across the seam.
    renderer->draw_rect(RED, 0, 0, 32, 64);
    renderer->draw_rect(BLUE, 32, 0, 32, 64);
    renderer->push_command(commands::LayerBoundary{});
    GlassParams glass;
    glass.tint = {1, 1, 1, 0};
    glass.ior = 1.0f;  // no Fresnel highlight
    glass.blur_radius = 8;
    glass.depth = 1;
    glass.max_overlap_opacity = 1;
    renderer->draw_glass_rect_with_custom_corners(glass, 8, 8, 48, 48, 6, 6, 6, 6);
    frame();
    EXPECT_TRUE(renderer->has_backdrop());
    // At the seam the blur mixes both halves; away from the panel the halves are untouched.
    const Rgba seam = at(32, 32);
    EXPECT_GT(seam.r, 40);
    EXPECT_GT(seam.b, 40);
    EXPECT_EQ(at(2, 32), RED8);
    EXPECT_EQ(at(62, 32), BLUE8);
    EXPECT_EQ(renderer->draw_counters().draw_calls, 1u);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, GlassSamplesTheBackdropRightSideUp) {
    // Red on top, blue below; small panels inside each half must show their own half.
    for (float radius : {4.0f, 24.0f}) {
        renderer->draw_rect(RED, 0, 0, 64, 32);
        renderer->draw_rect(BLUE, 0, 32, 64, 32);
        renderer->push_command(commands::LayerBoundary{});
        GlassParams glass;
        glass.tint = {1, 1, 1, 0};
        glass.ior = 1.0f;
        glass.blur_radius = radius;
        glass.max_overlap_opacity = 1;
        renderer->draw_glass_rect_with_custom_corners(glass, 8, 2, 48, 12, 0, 0, 0, 0);
        renderer->draw_glass_rect_with_custom_corners(glass, 8, 50, 48, 12, 0, 0, 0, 0);
        frame();
        const Rgba top = at(32, 6);
        const Rgba bottom = at(32, 56);
        // A wide blur mixes the halves, but each panel stays closer to its own half.
        EXPECT_GT(top.r, top.b + 30) << radius;
        EXPECT_GT(bottom.b, bottom.r + 30) << radius;
        if (radius < 16.0f) {
            EXPECT_GT(top.r, 200);
            EXPECT_GT(bottom.b, 200);
        }
    }
}

TEST_F(Renderer, HalfResolutionBlurForLargeRadii) {
    renderer->draw_rect(RED, 0, 0, 32, 64);
    renderer->draw_rect(BLUE, 32, 0, 32, 64);
    renderer->push_command(commands::LayerBoundary{});
    GlassParams glass;
    glass.tint = {1, 1, 1, 0};
    glass.ior = 1.0f;
    glass.blur_radius = 24;
    glass.max_overlap_opacity = 0.5f;  // caps the panel's opacity
    renderer->draw_glass_rect_with_custom_corners(glass, 0, 0, 64, 64, 0, 0, 0, 0);
    frame();
    const Rgba inside = at(4, 32);
    // Half the blurred backdrop over the red half: still mostly red, never pure.
    EXPECT_GT(inside.r, 150);
    EXPECT_LT(inside.r, 255);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, GlassInTheFirstLayerWithoutBackdropIsSkipped) {
    log::Capture capture;
    GlassParams glass;
    glass.max_overlap_opacity = 1;
    renderer->draw_glass_rect_with_custom_corners(glass, 0, 0, 64, 64, 0, 0, 0, 0);
    frame();
    EXPECT_TRUE(capture.contains(log::Level::Warn, "DrawGlassRect skipped: no blurred backdrop"));
    EXPECT_EQ(at(32, 32), GREY8);
}

TEST_F(Renderer, EveryFrameStartsFromTheClearColour) {
    // The first layer's pass clears; a frame with nothing to draw clears in a pass of its own.
    // Each case follows a frame painted red all over, so a missed clear shows red.
    struct Case {
        const char* name;
        std::function<void(ImmediateRenderer&)> record;
    };
    const std::vector<Case> cases = {
        {"shapes in the first layer", [](ImmediateRenderer& r) { r.draw_rect(BLUE, 0, 0, 8, 8); }},
        {"nothing at all", [](ImmediateRenderer&) {}},
        {"only empty layers",
         [](ImmediateRenderer& r) {
             r.push_command(commands::LayerBoundary{});
             r.push_command(commands::LayerBoundary{});
         }},
        {"glass in the first layer, which has no backdrop and is skipped",
         [](ImmediateRenderer& r) {
             GlassParams glass;
             glass.tint = {1, 1, 1, 0};
             glass.ior = 1.0f;
             glass.blur_radius = 8;
             glass.max_overlap_opacity = 1;
             r.draw_glass_rect_with_custom_corners(glass, 16, 16, 40, 40, 0, 0, 0, 0);
         }},
    };
    for (MsaaLevel level : {MsaaLevel::X4, MsaaLevel::Off}) {
        renderer->set_msaa_level(level);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << to_string(level));
            renderer->draw_rect(RED, 0, 0, 64, 64);
            frame();
            ASSERT_EQ(at(40, 40), RED8);
            c.record(*renderer);
            frame();
            const Rgba inside = at(36, 36);
            EXPECT_NEAR(inside.r, GREY8.r, 2);
            EXPECT_NEAR(inside.g, GREY8.g, 2);
            EXPECT_NEAR(inside.b, GREY8.b, 2);
            EXPECT_EQ(at(60, 4), GREY8);
        }
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, SwitchingMultisamplingBetweenFramesWorks) {
    for (MsaaLevel level : {MsaaLevel::X4, MsaaLevel::Off, MsaaLevel::X2, MsaaLevel::X8,
                            MsaaLevel::X4, MsaaLevel::Off}) {
        renderer->set_msaa_level(level);
        EXPECT_LE(renderer->sample_count(), device->info().max_samples);
        renderer->draw_rect_with_shadow(RED, BLUE, Color{0, 0, 0, 0}, 8, 8, 40, 40, 6, 0, 0, 0, 0,
                                        0);
        renderer->draw_text("Ag", FontConfig::with_size(16), 10, 10, WHITE, 64, 64);
        renderer->draw_svg_icon("heroicons-solid:star", WHITE, 40, 40, 16);
        frame();
        EXPECT_EQ(at(30, 40), RED8) << to_string(level);
        EXPECT_EQ(renderer->msaa_texture_exists(), renderer->sample_count() > 1);
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, EveryLayerOfAMultisampledFrameReachesTheSurface) {
    // The frame is resolved once: layers before the last non-empty one and an empty frame
    // must still show, and an empty last layer must not leave the frame unresolved.
    ASSERT_EQ(renderer->msaa_level(), MsaaLevel::X4);
    frame();
    EXPECT_EQ(at(30, 30), GREY8);
    renderer->draw_rect(RED, 0, 0, 20, 20);
    renderer->push_command(commands::LayerBoundary{});
    renderer->draw_rect(BLUE, 30, 30, 20, 20);
    renderer->push_command(commands::LayerBoundary{});
    renderer->push_command(commands::LayerBoundary{});
    frame();
    EXPECT_EQ(at(10, 10), RED8);
    EXPECT_EQ(at(40, 40), BLUE8);
    EXPECT_EQ(at(25, 25), GREY8);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, LayersPlayIntoPassesTheCallerOpens) {
    // As an offscreen capture does: its own single-sampled pass while the level stays X4.
    ASSERT_EQ(renderer->msaa_level(), MsaaLevel::X4);
    renderer->draw_rect_with_shadow(RED, BLUE, Color{0, 0, 0, 0}, 8, 8, 40, 40, 6, 0, 0, 0, 0, 0);
    renderer->draw_svg_icon("heroicons-solid:star", WHITE, 40, 40, 16);
    auto encoder = device->create_command_encoder();
    {
        gpu::RenderPassColorAttachment color;
        color.view = device->create_view(surface->current_texture());
        color.clear_value = {0.2, 0.2, 0.2, 1};
        auto pass = encoder.begin_render_pass({"Capture Pass", color, std::nullopt});
        for (auto& layer : renderer->partition_commands_by_layer()) {
            renderer->execute_layer(pass, std::move(layer));
        }
    }
    image = gpu::read_texture(*device, *surface->current_texture());
    EXPECT_EQ(at(30, 40), RED8);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, SurfaceSizeEdgeCases) {
    ASSERT_TRUE(renderer->msaa_texture_exists());
    renderer->update_surface_size(0, 600);  // keeps the previous multisampled target
    EXPECT_TRUE(renderer->msaa_texture_exists());
    // A one-pixel-wide source still gets half-size blur textures (one pixel wide).
    resize(1, 40, 1.0f);
    auto encoder = device->create_command_encoder();
    renderer->capture_and_blur_backdrop(encoder, *surface->current_texture(), 20.0f);
    EXPECT_TRUE(renderer->has_backdrop());
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, TheMultisampledTargetIsRemadeOnlyWhenItsSizeOrLevelChanges) {
    auto first = renderer->msaa_texture();
    ASSERT_TRUE(first);
    // The application passes the size every frame.
    renderer->update_surface_size(64, 64);
    EXPECT_EQ(renderer->msaa_texture(), first);
    renderer->update_surface_size(80, 64);
    ASSERT_TRUE(renderer->msaa_texture());
    EXPECT_NE(renderer->msaa_texture(), first);
    EXPECT_EQ(renderer->msaa_texture()->width(), 80u);
    auto second = renderer->msaa_texture();
    renderer->set_msaa_level(MsaaLevel::X2);
    renderer->update_surface_size(80, 64);
    ASSERT_TRUE(renderer->msaa_texture());
    EXPECT_NE(renderer->msaa_texture(), second);
    EXPECT_EQ(renderer->msaa_texture()->sample_count(), renderer->sample_count());
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, TextureViewsAndLinesAndQuads) {
    auto texture = device->create_texture({
        .label = "View",
        .size = {4, 4, 1},
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::TEXTURE_BINDING | gpu::TextureUsage::COPY_DST,
    });
    std::vector<std::uint8_t> blue(64);
    for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    device->queue().write_texture(*texture, 0, {}, blue, 16, {4, 4, 1});
    renderer->draw_texture_view(device->create_view(texture), 0, 0, 16, 16);
    renderer->push_command(commands::DrawTextureView{40, 40, 8, 8, 7});  // out of range: skipped
    renderer->push_command(commands::DrawLineSegment{20, 30, 60, 30, 4, RED});
    renderer->push_command(commands::DrawLineSegment{20, 50, 20.0005f, 50, 4, RED});
    renderer->push_command(commands::DrawQuad{WHITE, 40, 40, 60, 40, 60, 60, 40, 60});
    frame();
    EXPECT_EQ(at(8, 8), BLUE8);
    EXPECT_EQ(at(40, 30), RED8);
    EXPECT_EQ(at(20, 50), GREY8);
    EXPECT_EQ(at(50, 50), WHITE8);
    EXPECT_TRUE(renderer->frame_texture_views().empty());
    EXPECT_EQ(renderer->draw_counters().draw_calls, 1u);
}

// A busy frame of every batched kind, interleaved with clips, a texture draw, text and a
// layer boundary, drawn at fractional positions with multisampling.
void record_mixed_frame(ImmediateRenderer& r) {
    static constexpr const char* ICONS[] = {"heroicons-outline:home", "heroicons-solid:star",
                                            "heroicons-outline:check"};
    for (int i = 0; i < 120; ++i) {
        const float x = static_cast<float>((i * 37) % 150) + 0.3f;
        const float y = static_cast<float>((i * 53) % 110) + 0.6f;
        const Color color{(i % 7) / 7.0f, (i % 5) / 5.0f, (i % 3) / 3.0f, i % 4 ? 1.0f : 0.5f};
        switch (i % 6) {
            case 0:
                r.draw_rect(color, x, y, 30, 12);
                break;
            case 1:
                r.draw_rect_with_custom_corners(color, {0, 0, 0, 1}, {0, 0, 0, 0.4f}, x, y, 34, 18,
                                                6, 2, 0, 8, 1, 1, 2, 4, 1);
                break;
            case 2:
                r.draw_svg_icon(ICONS[static_cast<std::size_t>(i / 6) % 3], color, x, y,
                                static_cast<float>(12 + i % 3 * 4));
                break;
            case 3:
                r.push_command(commands::DrawLineSegment{x, y, x + 25, y + 9, 2.5f, color});
                break;
            case 4:
                r.push_command(
                    commands::DrawQuad{color, x, y, x + 20, y + 3, x + 15, y + 18, x - 2, y + 12});
                break;
            case 5:
                r.draw_text("Ab", FontConfig{}, x, y, color, 200, 150);
                break;
        }
        if (i == 40) r.queue_push_clip(20.5f, 10, 100, 80);
        if (i == 70) r.queue_pop_clip();
        if (i == 80) r.push_command(commands::LayerBoundary{});
        if (i == 90) r.draw_image(std::vector<std::uint8_t>(16, 200), 2, 2, x, y, 10, 10);
    }
}

// Rows of cells, each a rectangle, a rounded rectangle casting its shadow 6 px down, an icon,
// a line, a line across that shadow and a quad: the kinds alternate in drawing order, and each
// shape lies a pixel or two beyond the reach of the shapes before it or just inside it, at
// fractional positions and a DPI scale of 1.5. The line across the shadow must stay above it.
void record_grid_frame(ImmediateRenderer& r) {
    for (int i = 0; i < 24; ++i) {
        const float x = static_cast<float>(i % 4) * 33.0f + 0.4f;
        const float y = static_cast<float>(i / 4) * 24.0f + 0.7f;
        const Color color{(i % 7) / 7.0f, (i % 5) / 5.0f, (i % 3) / 3.0f, i % 2 ? 1.0f : 0.6f};
        r.draw_rect(color, x, y, 6, 6);
        // Blur 1 and offset 6 reach 8 past the rectangle.
        r.draw_rect_with_shadow(color, {0, 0, 0, 1}, {0, 0, 0, 0.8f}, x + 10, y, 6, 6, 2, 1, 0, 6,
                                1, 0);
        r.draw_svg_icon("heroicons-solid:star", color, x + (i % 3 == 0 ? 17.0f : 20.5f), y, 6);
        r.push_command(commands::DrawLineSegment{x + 28, y, x + 30, y + 6, 1.5f, color});
        r.push_command(commands::DrawLineSegment{x + 9, y + 10, x + 17, y + 10, 1.0f, WHITE});
        r.push_command(commands::DrawQuad{color, x, y + 8, x + 6, y + 8, x + 6, y + 13, x, y + 12});
    }
}

TEST_F(Renderer, BatchedShapesMatchOneDrawPerCommand) {
    struct Case {
        const char* name;
        void (*record)(ImmediateRenderer&);
        float scale;
    };
    const Case cases[] = {
        {"interleaved and overlapping", record_mixed_frame, 1.0f},
        {"interleaved side by side", record_grid_frame, 1.5f},
        {"a line across a shadow cast away from its rectangle",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             r.draw_rect_with_shadow(BLUE, BLUE, {0, 0, 0, 0.8f}, 20, 0, 10, 10, 2, 0, 0, 10, 1, 0);
             r.push_command(commands::DrawLineSegment{19, 15, 31, 15, 1.0f, WHITE});
         },
         1.0f},
    };
    // Both frames record the same commands: a frame that redraws only what changed would
    // draw nothing the second time and compare the first image with itself.
    renderer->set_frame_redraw(FrameRedraw::Whole);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resize(200, 150, c.scale);
        std::vector<gpu::ReadbackImage> images;
        std::vector<std::uint64_t> draws;
        for (DrawBatching batching : {DrawBatching::PerCommand, DrawBatching::Batched}) {
            renderer->set_draw_batching(batching);
            renderer->reset_draw_counters();
            c.record(*renderer);
            images.push_back(frame());
            draws.push_back(renderer->draw_counters().gpu_draws);
        }
        ASSERT_EQ(images[0].width, images[1].width);
        // Same triangles, same colour maths, same blending, and a shape drawn out of order
        // only where it shares no pixel with what it passed: the images are identical.
        int differing = 0;
        for (std::uint32_t y = 0; y < images[0].height; ++y) {
            for (std::uint32_t x = 0; x < images[0].width; ++x) {
                differing += std::memcmp(images[0].texel(x, y), images[1].texel(x, y), 4) != 0;
            }
        }
        EXPECT_EQ(differing, 0);
        // The kinds change at almost every command, yet shapes join the runs of their kind,
        // and text is drawn once a layer.
        if (draws[0] > 10) {
            EXPECT_LT(draws[1], draws[0]) << draws[1] << " batched against " << draws[0];
        }
        EXPECT_EQ(device->error_count(), 0u);
    }
}

TEST_F(Renderer, ShaderResolveMatchesTheBlitResolve) {
    // A multisampled frame is resolved by drawing (every rasteriser thread shades it) rather
    // than by the driver's framebuffer blit. Both average the same samples in float; only the
    // rounding of the mean to a byte may differ between them, so the images agree within one
    // level per channel. The frame has two layers, text, icons, slanted edges and a clip, so
    // many pixels are partly covered.
    resize(200, 150, 1.0f);
    ASSERT_GT(renderer->sample_count(), 1u);
    // The second frame records the same commands: it must be drawn, not found unchanged.
    renderer->set_frame_redraw(FrameRedraw::Whole);
    std::vector<gpu::ReadbackImage> images;
    for (auto method : {gpu::MultisampleResolve::Blit, gpu::MultisampleResolve::Shader}) {
        device->set_multisample_resolve(method);
        record_mixed_frame(*renderer);
        images.push_back(frame());
    }
    ASSERT_EQ(images[0].bytes.size(), images[1].bytes.size());
    int worst = 0;
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < images[0].bytes.size(); ++i) {
        worst = std::max(worst, std::abs(images[0].bytes[i] - images[1].bytes[i]));
    }
    for (std::size_t i = 0; i + 4 <= images[1].bytes.size(); i += 4) {
        std::uint32_t packed = 0;
        std::memcpy(&packed, &images[1].bytes[i], 4);
        colours.insert(packed);
    }
    EXPECT_LE(worst, 1);
    // Not a blank or flat frame: edges and text give many colours.
    EXPECT_GT(colours.size(), 200u);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(Renderer, BatchesEndAtOverlapsScissorChangesAndTextureDraws) {
    struct Case {
        const char* name;
        std::function<void(ImmediateRenderer&)> record;
        std::uint64_t gpu_draws;
    };
    const std::vector<Case> cases = {
        {"rectangles, lines and quads are one flat run",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             r.push_command(commands::DrawLineSegment{0, 0, 10, 10, 2, BLUE});
             r.push_command(commands::DrawQuad{WHITE, 0, 0, 4, 0, 4, 4, 0, 4});
             r.draw_rect(BLUE, 2, 2, 4, 4);
         },
         1},
        {"a batch ends where the kind changes",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             r.draw_svg_icon("heroicons-solid:star", BLUE, 4, 4, 16);
             r.draw_svg_icon("heroicons-outline:home", RED, 20, 4, 16);
             r.draw_rect_with_shadow(RED, BLUE, WHITE, 8, 8, 10, 10, 3, 1, 0, 0, 2, 0);
             r.draw_rect_with_shadow(BLUE, RED, WHITE, 30, 8, 10, 10, 3, 1, 0, 0, 2, 0);
             r.push_command(commands::DrawQuad{WHITE, 0, 0, 4, 0, 4, 4, 0, 4});
         },
         4},
        {"a clip splits the run",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             r.queue_push_clip(0, 0, 20, 20);
             r.draw_rect(RED, 0, 0, 4, 4);
             r.queue_pop_clip();
             r.draw_rect(RED, 0, 0, 4, 4);
         },
         3},
        {"an image splits the run and draws itself",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             r.draw_image(std::vector<std::uint8_t>(16, 255), 2, 2, 0, 0, 4, 4);
             r.draw_rect(RED, 0, 0, 4, 4);
         },
         3},
        {"text does not split the run and draws once after it",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             r.draw_text("a", FontConfig{}, 0, 0, WHITE, 64, 64);
             r.draw_rect(RED, 0, 0, 4, 4);
             r.draw_text("b", FontConfig{}, 10, 0, WHITE, 64, 64);
         },
         2},
        {"a shape joins the run of its kind when it touches nothing drawn since",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             r.draw_svg_icon("heroicons-solid:star", BLUE, 20, 20, 16);
             r.draw_rect(RED, 50, 50, 4, 4);
             r.draw_svg_icon("heroicons-solid:star", RED, 0, 40, 16);
         },
         2},
        {"a shape that overlaps a later kind starts a run of its own",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             r.draw_svg_icon("heroicons-solid:star", BLUE, 0, 0, 16);
             r.draw_rect(RED, 2, 2, 4, 4);
         },
         3},
        {"a shadow's reach counts as drawn",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             // Blur 4 reaches 8 past the rectangle: to x = 48.
             r.draw_rect_with_shadow(RED, BLUE, WHITE, 30, 30, 10, 10, 3, 1, 0, 0, 4, 0);
             r.draw_rect(RED, 46, 30, 2, 2);
             r.draw_rect(RED, 60, 30, 2, 2);
         },
         3},
        {"a layer boundary ends the batch",
         [](ImmediateRenderer& r) {
             r.draw_rect(RED, 0, 0, 4, 4);
             r.push_command(commands::LayerBoundary{});
             r.draw_rect(RED, 0, 0, 4, 4);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->reset_draw_counters();
        c.record(*renderer);
        frame();
        EXPECT_EQ(renderer->draw_counters().gpu_draws, c.gpu_draws);
    }
}

}  // namespace
}  // namespace zelkor::canvas

namespace zelkor::canvas {
namespace {

// A frame that differs from the one before it in a few drawing commands redraws only the part
// they reach; the surface then holds exactly what drawing the whole frame gives.
TEST_F(Renderer, RedrawingWhatChangedGivesTheWholeFramesPixels) {
    enum class Redrawn { Part, Nothing, Whole };
    auto texture = device->create_texture({
        .label = "View",
        .size = {4, 4, 1},
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::TEXTURE_BINDING | gpu::TextureUsage::COPY_DST,
    });
    const auto fill_texture = [&](std::uint8_t red) {
        std::vector<std::uint8_t> texels(64, 255);
        for (std::size_t i = 0; i < texels.size(); i += 4) texels[i] = red;
        device->queue().write_texture(*texture, 0, {}, texels, 16, {4, 4, 1});
    };
    const auto label = [](const char* text) {
        return [text](ImmediateRenderer& r) {
            r.queue_push_clip(10, 100, 60, 24);
            r.draw_text(text, FontConfig::with_size(14), 12, 102, WHITE, 200, 150);
            r.queue_pop_clip();
        };
    };
    const auto rect_at = [](float x) {
        return [x](ImmediateRenderer& r) { r.draw_rect(RED, x, 40.5f, 20, 10); };
    };
    const auto clip_of = [](float width) {
        return [width](ImmediateRenderer& r) {
            r.queue_push_clip(0, 0, width, 150);
            r.draw_rect(BLUE, 0, 0, 200, 20);
            r.queue_pop_clip();
        };
    };
    const auto view = [&](ImmediateRenderer& r) {
        r.draw_texture_view(device->create_view(texture), 120.25f, 20, 30, 30);
    };
    struct Case {
        const char* name;
        std::function<void(ImmediateRenderer&)> before;
        std::function<void(ImmediateRenderer&)> after;
        // Runs between the two frames.
        std::function<void()> between;
        Redrawn redrawn;
    };
    const std::vector<Case> cases = {
        {"a rectangle moves", rect_at(60), rect_at(63.5f), [] {}, Redrawn::Part},
        {"a label in its clip changes", label("12:01"), label("12:02"), [] {}, Redrawn::Part},
        {"a texture view's content changes", view, view, [&] { fill_texture(40); }, Redrawn::Part},
        {"nothing changes", rect_at(60), rect_at(60), [] {}, Redrawn::Nothing},
        {"a clip changes", clip_of(100), clip_of(120), [] {}, Redrawn::Whole},
    };
    resize(200, 150, 1.0f);
    for (MsaaLevel level : {MsaaLevel::X4, MsaaLevel::Off}) {
        for (const Case& c : cases) {
            renderer->set_frame_redraw(FrameRedraw::Changes);
            SCOPED_TRACE(std::string(c.name) + " at " + std::string(to_string(level)));
            renderer->set_msaa_level(level);
            fill_texture(200);
            // The frame before, drawn whole on a fresh surface.
            resize(200, 150, 1.0f);
            record_mixed_frame(*renderer);
            c.before(*renderer);
            frame();
            EXPECT_FALSE(renderer->last_redrawn_area());
            c.between();
            record_mixed_frame(*renderer);
            c.after(*renderer);
            const gpu::ReadbackImage redrawn = frame();
            const auto& area = renderer->last_redrawn_area();
            switch (c.redrawn) {
                case Redrawn::Part:
                    ASSERT_TRUE(area);
                    EXPECT_GT(area->width, 0u);
                    EXPECT_LT(std::uint64_t{area->width} * area->height, 200u * 150u / 4);
                    break;
                case Redrawn::Nothing:
                    ASSERT_TRUE(area);
                    EXPECT_EQ(area->width, 0u);
                    break;
                case Redrawn::Whole:
                    EXPECT_FALSE(area);
                    break;
            }
            // The same frame drawn whole by a renderer of its own.
            GpuRenderer whole(device, gpu::Surface::FORMAT);
            whole.set_msaa_level(level);
            whole.set_clear_color(GREY);
            whole.update_surface_size(200, 150);
            whole.set_logical_viewport_size(200, 150);
            gpu::Surface other(device, nullptr);
            other.configure(200, 150);
            record_mixed_frame(whole);
            c.after(whole);
            auto encoder = device->create_command_encoder("Whole Frame");
            whole.render_frame(encoder, other.current_texture());
            device->queue().submit(encoder);
            const gpu::ReadbackImage expected =
                gpu::read_texture(*device, *other.current_texture());
            ASSERT_EQ(expected.bytes.size(), redrawn.bytes.size());
            int differing = 0;
            for (std::uint32_t y = 0; y < expected.height; ++y) {
                for (std::uint32_t x = 0; x < expected.width; ++x) {
                    differing += std::memcmp(expected.texel(x, y), redrawn.texel(x, y), 4) != 0;
                }
            }
            EXPECT_EQ(differing, 0);
            // Asked to, the renderer draws the same frame whole.
            renderer->set_frame_redraw(FrameRedraw::Whole);
            record_mixed_frame(*renderer);
            c.after(*renderer);
            const gpu::ReadbackImage again = frame();
            EXPECT_FALSE(renderer->last_redrawn_area());
            EXPECT_EQ(again.bytes, redrawn.bytes);
        }
    }
    EXPECT_EQ(device->error_count(), 0u);
}

}  // namespace
}  // namespace zelkor::canvas
