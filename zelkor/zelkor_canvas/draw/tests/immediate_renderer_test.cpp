/*
 * Tests how the immediate renderer records commands. Each draw call appends one RenderCommand
 * alternative, with its position moved into frame coordinates by the top transform and its lengths
 * multiplied by the transform's scale. The tests also cover the order in which text is validated,
 * the balance of the transform and clip stacks, per-frame texture-view indices, and the cache key
 * for rotated text. `only` expects exactly one recorded command, so tests clear the list between
 * steps. log::Capture collects the warnings and errors logged during a draw.
 */
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw/rotated_text_key.h"
#include "zelkor/zelkor_canvas/text/measured_text_run.h"

namespace zelkor::canvas {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
const Color RED{1, 0, 0, 1};

// std::get throws if the command is a different alternative, and at(0) throws if nothing was
// recorded. Either way a wrong result fails the test rather than being read wrongly.
template <typename T>
const T& only(const ImmediateRenderer& r) {
    EXPECT_EQ(r.commands().size(), 1u);
    return std::get<T>(r.commands().at(0));
}

// Other tests compare raw index() values, 5 for a text run and 1 for a pop, so reordering the
// variant's alternatives changes what those numbers mean.
TEST(RenderCommand, VariantNumbersFollowTheCommandOrder) {
    EXPECT_EQ(RenderCommand(commands::PushClip{}).index(), 0u);
    EXPECT_EQ(RenderCommand(commands::PopClip{}).index(), 1u);
    EXPECT_EQ(RenderCommand(commands::DrawText{}).index(), 4u);
    EXPECT_EQ(RenderCommand(commands::RotatedText{}).index(), 9u);
    EXPECT_EQ(RenderCommand(commands::LayerBoundary{}).index(), 12u);
    EXPECT_EQ(RenderCommand(commands::DrawTextureView{}).index(), 14u);
    EXPECT_EQ(std::variant_size_v<RenderCommand>, 15u);
}

TEST(FontConfig, DefaultsAndWithSize) {
    FontConfig config;
    EXPECT_EQ(config.family, "sans-serif");
    EXPECT_EQ(config.size, 16.0f);
    EXPECT_EQ(config.line_height, 1.2f);
    EXPECT_EQ(config.font_style, 0);
    EXPECT_EQ(config.font_weight, 1);
    // with_size changes only the size and keeps the other defaults.
    EXPECT_EQ(FontConfig::with_size(13).size, 13.0f);
    EXPECT_EQ(FontConfig::with_size(13).family, "sans-serif");
}

TEST(ImmediateRenderer, ShapesAreRecordedInFrameCoordinates) {
    ImmediateRenderer r;
    r.push_transform(10, 20);
    r.push_transform(5, 5);
    // The nested offsets add: (10+5, 20+5) = (15, 25). The rect at (1, 2) is recorded at (16, 27)
    // with its size unchanged at scale 1.
    r.draw_rect(RED, 1, 2, 30, 40);
    const auto& rect = only<commands::DrawRect>(r);
    EXPECT_EQ(rect.x, 16.0f);
    EXPECT_EQ(rect.y, 27.0f);
    EXPECT_EQ(rect.width, 30.0f);
    EXPECT_EQ(rect.height, 40.0f);
    EXPECT_EQ(rect.color, RED);

    r.commands().clear();
    Color border{0, 1, 0, 1};
    Color shadow{0, 0, 0, 0.5f};
    // The renderer still has the offset 15, so x becomes 15. The single radius 4 fills every
    // corner, and the shadow's vertical offset 3 and spread -1 are recorded as given.
    r.draw_rect_with_shadow(RED, border, shadow, 0, 0, 10, 10, 4, 1, 2, 3, 8, -1);
    const auto& rounded = only<commands::DrawRoundedRect>(r);
    EXPECT_EQ(rounded.x, 15.0f);
    EXPECT_EQ(rounded.radius_top_left, 4.0f);
    EXPECT_EQ(rounded.radius_bottom_right, 4.0f);
    EXPECT_EQ(rounded.shadow_offset_y, 3.0f);
    EXPECT_EQ(rounded.shadow_spread, -1.0f);
    EXPECT_EQ(rounded.fill_color, RED);
    EXPECT_EQ(rounded.border_color, border);
    EXPECT_EQ(rounded.shadow_color, shadow);
}

// A zoomed view (as the zelkshot capture does with scale 2) scales lengths but not the glass
// parameters, which are physical properties of the material.
class ScaledRenderer : public ImmediateRenderer {
public:
    // Writes the scale of the bottom transform, standing in for the zoom a capture would set.
    // Later pushes inherit it, as the next test shows.
    void set_base_scale(float scale) {
        // The bottom entry is the only place a scale comes from.
        const_cast<std::vector<CoordinateTransform>&>(transform_stack())[0].scale = scale;
    }
};

// With scale 2, push(10, 10) gives offset (20, 20). The glass rect at x 1 lands at 20 + 1·2 = 22,
// its width 50 becomes 100, and the radii 1 to 4 become 2 to 8. The blur radius and depth stay at
// 12 and 3.
TEST(ImmediateRenderer, ScaleAppliesToLengthsOnly) {
    ScaledRenderer r;
    r.set_base_scale(2.0f);
    r.push_transform(10, 10);
    EXPECT_EQ(r.top_transform(), (CoordinateTransform{20, 20, 2}));

    GlassParams glass;
    glass.blur_radius = 12;
    glass.depth = 3;
    r.draw_glass_rect_with_custom_corners(glass, 1, 1, 50, 20, 1, 2, 3, 4);
    const auto& g = only<commands::DrawGlassRect>(r);
    EXPECT_EQ(g.x, 22.0f);
    EXPECT_EQ(g.width, 100.0f);
    EXPECT_EQ(g.radius_top_left, 2.0f);
    EXPECT_EQ(g.radius_bottom_right, 8.0f);
    EXPECT_EQ(g.glass.blur_radius, 12.0f);
    EXPECT_EQ(g.glass.depth, 3.0f);

    r.commands().clear();
    // The icon at (2, 3) becomes (20+4, 20+6) = (24, 26), and its size 24 becomes 48.
    r.draw_svg_icon("outline:plus", RED, 2, 3, 24);
    const auto& icon = only<commands::DrawSvgIcon>(r);
    EXPECT_EQ(icon.x, 24.0f);
    EXPECT_EQ(icon.y, 26.0f);
    EXPECT_EQ(icon.size, 48.0f);
    EXPECT_EQ(icon.name, "outline:plus");

    r.commands().clear();
    // The clip stack stores the clip in frame coordinates, (0, 0, 10, 5) becoming (20, 20, 20,
    // 10), and current_clip_local maps it back.
    r.queue_push_clip(0, 0, 10, 5);
    EXPECT_EQ(r.clip_stack().back(), (Rect{20, 20, 20, 10}));
    // The painter hands views their clip in local coordinates.
    EXPECT_EQ(r.current_clip_local(), (Rect{0, 0, 10, 5}));
}

// A 2×3 image at 4 bytes per pixel is 24 bytes. The recorded pixels keep the same data pointer, so
// the moved vector's buffer is taken over rather than copied.
TEST(ImmediateRenderer, ImagesTakeOverTheirBytes) {
    ImmediateRenderer r;
    std::vector<std::uint8_t> pixels(2 * 3 * 4, 7);
    const std::uint8_t* data = pixels.data();
    r.draw_image(std::move(pixels), 2, 3, 1, 1, 20, 30);
    const auto& image = only<commands::DrawImage>(r);
    EXPECT_EQ(image.pixel_width, 2u);
    EXPECT_EQ(image.pixel_height, 3u);
    EXPECT_EQ(image.pixels.data(), data);
}

// Checks run in order: coordinates, then viewport, then scaled font size. Only the first failure
// is logged and nothing is recorded. The NaN case also has a zero viewport and a negative size,
// yet only the coordinate warning appears. Accepted ranges, from the edge cases: |x| up to 100000,
// each viewport side from 1 to 100000, and a font size above 0 up to 10000.
TEST(ImmediateRenderer, DrawTextValidatesInOrder) {
    struct Case {
        const char* name;
        float x;
        float size;
        std::uint32_t vw, vh;
        const char* warning;  // nullptr: recorded
    };
    const Case cases[] = {
        {"edge x", 100000.0f, 14, 800, 600, nullptr},
        {"past x", 100000.1f, 14, 800, 600, "invalid coordinates"},
        {"nan x before bad viewport", NaN, -1, 0, 600, "invalid coordinates: (NaN"},
        {"zero viewport", 0, 14, 0, 600, "invalid viewport: 0x600"},
        {"wide viewport", 0, 14, 100001, 600, "invalid viewport: 100001x600"},
        {"largest viewport", 0, 14, 100000, 100000, nullptr},
        {"zero size", 0, 0, 800, 600, "invalid scaled font size: 0 (base: 0, scale: 1)"},
        {"negative size", 0, -3, 800, 600, "invalid scaled font size"},
        {"nan size", 0, NaN, 800, 600, "invalid scaled font size"},
        {"huge size", 0, 10000.5f, 800, 600, "invalid scaled font size"},
        {"largest size", 0, 10000.0f, 800, 600, nullptr},
    };
    for (const Case& c : cases) {
        ImmediateRenderer r;
        // A fresh capture per case, so the records checked come from this draw alone.
        log::Capture capture;
        r.draw_text("Hello", FontConfig::with_size(c.size), c.x, 0, RED, c.vw, c.vh);
        if (c.warning == nullptr) {
            EXPECT_EQ(r.commands().size(), 1u) << c.name;
            EXPECT_TRUE(capture.records().empty()) << c.name;
        } else {
            EXPECT_TRUE(r.commands().empty()) << c.name;
            ASSERT_EQ(capture.records().size(), 1u) << c.name;
            EXPECT_TRUE(capture.contains(log::Level::Warn, c.warning))
                << c.name << ": " << capture.records()[0].message;
        }
    }
}

// FontConfig's fields are family, size, line height, style and weight, in that order. At scale
// 1.5, (2, 4) becomes (3, 6) and size 12 becomes 18. The line height 1.4 is a factor and stays as
// given. The text is kept byte for byte.
TEST(ImmediateRenderer, DrawTextRecordsEveryField) {
    ScaledRenderer r;
    r.set_base_scale(1.5f);
    FontConfig config{"Geist", 12, 1.4f, 1, 3};
    r.draw_text("Größe", config, 2, 4, RED, 800, 600);
    const auto& text = only<commands::DrawText>(r);
    EXPECT_EQ(text.font_weight, 3);
    EXPECT_EQ(text.font_style, 1);
    EXPECT_EQ(text.x, 3.0f);
    EXPECT_EQ(text.y, 6.0f);
    EXPECT_EQ(text.font_size, 18.0f);
    EXPECT_EQ(text.line_height, 1.4f);
    EXPECT_EQ(text.viewport_width, 800u);
    EXPECT_EQ(text.viewport_height, 600u);
    EXPECT_EQ(text.text, "Größe");
    EXPECT_EQ(text.family, "Geist");
}

// A DPI scale of 2 is recorded on the command but moves nothing: (1+3, 2+4) = (4, 6). At base
// scale 1 the run's buffer is shared as is. A base scale of 4 instead records a zoomed run that
// carries the scale and the run, with the same buffer and layout pointers.
TEST(ImmediateRenderer, TextRunsAreSharedAtScaleOneAndZoomedOtherwise) {
    MeasuredTextRun run;
    run.text = "Play";
    run.buffer = std::make_shared<ShapedBuffer>();
    run.layout = std::make_shared<TextLayout>();
    run.id = 7;

    ScaledRenderer r;
    r.set_dpi_scale(2.0f);
    r.push_transform(1, 2);
    r.draw_text_run(run, RED, 3, 4);
    const auto& plain = only<commands::DrawTextRun>(r);
    EXPECT_EQ(plain.x, 4.0f);
    EXPECT_EQ(plain.y, 6.0f);
    EXPECT_EQ(plain.dpi_scale, 2.0f);
    EXPECT_EQ(plain.buffer, run.buffer);

    r.commands().clear();
    r.pop_transform();
    r.set_base_scale(1.0005f);  // within 0.001 of 1: still shared
    r.draw_text_run(run, RED, 0, 0);
    EXPECT_EQ(r.commands().at(0).index(), 5u);

    r.commands().clear();
    r.set_base_scale(4.0f);
    r.draw_text_run(run, RED, 0, 0);
    const auto& zoomed = only<commands::DrawZoomedTextRun>(r);
    EXPECT_EQ(zoomed.scale, 4.0f);
    EXPECT_EQ(zoomed.run->text, "Play");
    EXPECT_EQ(zoomed.run->id, 7u);
    EXPECT_EQ(zoomed.run->buffer, run.buffer);
    EXPECT_EQ(zoomed.run->layout, run.layout);

    r.commands().clear();
    log::Capture capture;
    // An empty run is dropped without any log, while the non-finite position below is dropped with
    // a warning.
    run.text.clear();
    r.draw_text_run(run, RED, 0, 0);
    EXPECT_TRUE(r.commands().empty());
    EXPECT_TRUE(capture.records().empty());

    run.text = "x";
    r.draw_text_run(run, RED, NaN, 0);
    EXPECT_TRUE(r.commands().empty());
    EXPECT_TRUE(
        capture.contains(log::Level::Warn, "Skipping draw_text_run with invalid coordinates"));
}

// A NaN offset is replaced by 0 and the push still succeeds, so the top becomes (10+0, 10+5) =
// (10, 15).
TEST(ImmediateRenderer, NonFiniteTransformOffsetsAreSanitised) {
    ImmediateRenderer r;
    r.push_transform(10, 10);
    log::Capture capture;
    EXPECT_TRUE(r.push_transform(NaN, 5));
    EXPECT_TRUE(capture.contains(
        log::Level::Warn,
        "[Renderer] push_transform: non-finite transform values (NaN, 5), using 0.0"));
    EXPECT_EQ(r.top_transform(), (CoordinateTransform{10, 15, 1}));
}

// The painter pops once per view whatever happened at the push: a refused push must not cost
// the parent its transform, or every later sibling would be drawn at the wrong place.
TEST(ImmediateRenderer, ARefusedPushKeepsThePaintersPopsBalanced) {
    // FAR + FAR overflows, so the second push is refused with an error. Once the painter's pop has
    // run, two entries remain with the parent on top, so the refused push must have added an entry
    // for that pop to remove.
    constexpr float FAR = std::numeric_limits<float>::max();
    ImmediateRenderer r;
    ASSERT_TRUE(r.push_transform(FAR, 0));  // the parent: far away but finite
    log::Capture capture;
    EXPECT_FALSE(r.push_transform(FAR, 0));  // the child would overflow
    EXPECT_TRUE(capture.contains(log::Level::Error,
                                 "[Renderer] Transform stack would become corrupted: current=("));
    r.pop_transform();  // the painter's pop for the child
    EXPECT_EQ(r.transform_stack().size(), 2u);
    EXPECT_EQ(r.top_transform().offset_x, FAR);
}

// Popping with only the bottom entry left does nothing, so extra pops cannot empty the stack.
TEST(ImmediateRenderer, TheBottomTransformIsNeverPopped) {
    ImmediateRenderer r;
    r.pop_transform();
    r.pop_transform();
    EXPECT_EQ(r.transform_stack().size(), 1u);
    EXPECT_EQ(r.top_transform(), CoordinateTransform{});
}

// The second clip, asked at local (0, 0) under offset 50, is stored as (50, 50, 100, 100). It is
// not intersected with the first, which would have given (50, 50, 50, 50).
TEST(ImmediateRenderer, ClipStackRecordsWhatWasAskedWithoutIntersecting) {
    ImmediateRenderer r;
    r.queue_push_clip(0, 0, 100, 100);
    r.push_transform(50, 50);
    r.queue_push_clip(0, 0, 100, 100);
    EXPECT_EQ(r.clip_stack().back(), (Rect{50, 50, 100, 100}));
    r.queue_pop_clip();
    r.queue_pop_clip();
    r.queue_pop_clip();  // nothing left to pop: the command is still recorded
    EXPECT_TRUE(r.clip_stack().empty());
    EXPECT_FALSE(r.current_clip_local().has_value());
    // Two pushes and three pops make five commands, and push_transform adds none. The last command
    // is a PopClip even though the stack was already empty.
    ASSERT_EQ(r.commands().size(), 5u);
    EXPECT_EQ(r.commands()[4].index(), 1u);
}

// Each texture-view draw takes the next index from 0 and adds an entry to frame_texture_views, and
// null views are accepted. The count starts again at 0 after take_commands and
// clear_frame_resources.
TEST(ImmediateRenderer, TextureViewsAreIndexedPerFrame) {
    ImmediateRenderer r;
    r.draw_texture_view(nullptr, 0, 0, 10, 10);
    r.draw_texture_view(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(std::get<commands::DrawTextureView>(r.commands()[0]).index, 0u);
    EXPECT_EQ(std::get<commands::DrawTextureView>(r.commands()[1]).index, 1u);
    EXPECT_EQ(r.frame_texture_views().size(), 2u);
    auto taken = r.take_commands();
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_TRUE(r.commands().empty());
    r.clear_frame_resources();
    r.draw_texture_view(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(std::get<commands::DrawTextureView>(r.commands()[0]).index, 0u);
}

TEST(ImmediateRenderer, CommandsCopyOwnedDataAndShareBuffers) {
    ImmediateRenderer r;
    r.draw_image(std::vector<std::uint8_t>(4, 1), 1, 1, 0, 0, 1, 1);
    // Changing the copy's pixels leaves the recorded command's bytes at 1, so copying a command
    // copies its pixel vector.
    RenderCommand copy = r.commands()[0];
    std::get<commands::DrawImage>(copy).pixels[0] = 9;
    EXPECT_EQ(std::get<commands::DrawImage>(r.commands()[0]).pixels[0], 1);
}

// Equal inputs give equal keys and equal hashes, and a different style or line height gives a
// different key. The weight argument 1 is stored as 400, and the colour is stored as bytes, red
// 1.0 becoming 255.
TEST(RotatedTextKey, StyleAndLineHeightAreKeyed) {
    auto key = [](std::uint8_t style, float line_height) {
        return RotatedTextKey::make("Vertical", 14, line_height, 1, style, "Inter", RED,
                                    TextRotation::Clockwise90, 2.0f);
    };
    RotatedTextKeyHash hash;
    EXPECT_EQ(key(0, 1.2f), key(0, 1.2f));
    EXPECT_EQ(hash(key(0, 1.2f)), hash(key(0, 1.2f)));
    EXPECT_NE(key(0, 1.2f), key(1, 1.2f));
    EXPECT_NE(key(0, 1.2f), key(0, 1.5f));
    EXPECT_EQ(key(0, 1.2f).weight, 400);
    EXPECT_EQ(key(0, 1.2f).red, 255);
}

}  // namespace
}  // namespace zelkor::canvas
