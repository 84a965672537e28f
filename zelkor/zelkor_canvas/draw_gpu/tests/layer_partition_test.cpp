/*
 * Tests that partition_commands_by_layer splits a command list into layers at LayerBoundary
 * commands and before the first glass command, and that clips still open at that split are closed
 * and re-opened. It also tests the glass queries and the clip math that turns logical clips into
 * device scissors. Each table-driven case is compared through the compact string that shape
 * builds, so one expected string covers both the layer count and the order of commands.
 */
#include "zelkor/zelkor_canvas/draw_gpu/layer_partition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zelkor/zelkor_canvas/draw_gpu/clip_math.h"

namespace zelkor::canvas {
namespace {

// A compact picture of a layer list: one letter per command, layers separated by '|'.
// R rect (its x as a digit), G glass, P push clip, O pop clip.
std::string shape(const std::vector<CommandLayer>& layers) {
    std::string out;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // The separator goes before every layer but the first, so an empty trailing layer still
        // shows, as in "R1|".
        if (i) out += '|';
        for (const auto& c : layers[i]) {
            // The x is truncated to an int, which is enough because the helpers below only use
            // whole-number x values as labels.
            if (auto* r = std::get_if<commands::DrawRect>(&c))
                out += 'R' + std::to_string(int(r->x));
            else if (std::holds_alternative<commands::DrawGlassRect>(c))
                out += 'G';
            else if (auto* p = std::get_if<commands::PushClip>(&c))
                out += 'P' + std::to_string(int(p->x));
            else if (std::holds_alternative<commands::PopClip>(c))
                out += 'O';
            else
                out += '?';
        }
    }
    return out;
}

// Only x varies; it labels the rect so shape can tell rects apart.
RenderCommand rect(float x) {
    return commands::DrawRect{x, 0, 1, 1, {}};
}
RenderCommand glass(float radius = 0) {
    commands::DrawGlassRect g;
    g.glass.blur_radius = radius;
    return g;
}
// Boundaries never appear in shape's output; the expected strings show only where the splits fall.
RenderCommand boundary() {
    return commands::LayerBoundary{};
}
// The x labels the clip, so a re-opened clip in a later layer can be matched to its original.
RenderCommand push(float x) {
    return commands::PushClip{x, 0, 10, 10};
}
RenderCommand pop() {
    return commands::PopClip{};
}

TEST(LayerPartition, SplitsAtBoundariesAndBeforeTheFirstGlass) {
    struct Case {
        std::vector<RenderCommand> commands;
        const char* layers;
    };
    // Consecutive and leading boundaries make no empty layer, while a trailing one does; a glass
    // that opens the list makes no split, and only the first glass splits, even right after a
    // boundary ("R1|R2|G").
    const Case cases[] = {
        {{}, ""},
        {{rect(1), boundary(), boundary(), rect(2)}, "R1|R2"},
        {{boundary(), rect(1)}, "R1"},
        {{rect(1), boundary()}, "R1|"},
        {{push(5), rect(1), glass(), rect(2), pop()}, "P5R1O|P5GR2O"},
        {{glass(), rect(1)}, "GR1"},
        {{rect(1), glass(), rect(2), glass()}, "R1|GR2G"},
        // A clip closed before the glass is not re-opened; nested open clips are, in order.
        {{push(1), pop(), push(2), push(3), glass(), pop(), pop()}, "P1OP2P3OO|P2P3GOO"},
        {{rect(1), boundary(), rect(2), glass()}, "R1|R2|G"},
    };
    for (const auto& c : cases) {
        // The copy is needed because partition_commands_by_layer takes its input by rvalue.
        std::vector<RenderCommand> commands = c.commands;
        EXPECT_EQ(shape(partition_commands_by_layer(std::move(commands))), c.layers);
    }
}

// The expected values show negative and NaN radii reading as 0, and a list with no glass also
// giving 0.
TEST(LayerPartition, GlassQueries) {
    EXPECT_FALSE(has_glass_commands({rect(1)}));
    EXPECT_TRUE(has_glass_commands({rect(1), glass()}));
    EXPECT_EQ(max_glass_blur_radius({glass(8), rect(1), glass(24)}), 24.0f);
    EXPECT_EQ(max_glass_blur_radius({glass(-5)}), 0.0f);
    EXPECT_EQ(max_glass_blur_radius({glass(std::nanf(""))}), 0.0f);
    EXPECT_EQ(max_glass_blur_radius({rect(1)}), 0.0f);
}

// The device scissor is the clip scaled by dpi, rounded, clamped to the 800x600 target and
// intersected with the enclosing scissor. For example, {0.5, 0.5, 10, 10} at dpi 2 gives {1, 1,
// 20, 20}. An origin past the target edge collapses to a zero size there, and a huge width
// saturates at the edge.
TEST(ClipMath, ScissorsRoundScaleIntersectAndClamp) {
    struct Case {
        Rect clip;
        float dpi;
        std::optional<gpu::ScissorRect> enclosing;
        gpu::ScissorRect expected;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 10, 10}, 2.0f, std::nullopt, {1, 1, 20, 20}},
        {{0.5f, 0.5f, 10, 10}, 1.0f, std::nullopt, {1, 1, 10, 10}},
        {{790, 0, 50, 50}, 1.0f, std::nullopt, {790, 0, 10, 50}},
        {{900, 700, 50, 50}, 1.0f, std::nullopt, {800, 600, 0, 0}},
        {{-20, -5, 30, 30}, 1.0f, std::nullopt, {0, 0, 30, 30}},
        {{std::nanf(""), 0, 5, 5}, 1.0f, std::nullopt, {0, 0, 5, 5}},
        {{0, 0, 100, 100}, 1.0f, gpu::ScissorRect{10, 20, 30, 40}, {10, 20, 30, 40}},
        // Nested clips that do not overlap leave nothing.
        {{100, 100, 10, 10}, 1.0f, gpu::ScissorRect{0, 0, 50, 50}, {100, 100, 0, 0}},
        {{1e12f, 0, 1e12f, 10}, 1.0f, std::nullopt, {800, 0, 0, 10}},
    };
    for (const auto& c : cases) {
        // A null pointer means there is no enclosing scissor to intersect with.
        const gpu::ScissorRect* enclosing = c.enclosing ? &*c.enclosing : nullptr;
        const auto s = clip_to_scissor(c.clip, c.dpi, enclosing, 800, 600);
        EXPECT_EQ(s, c.expected) << c.clip.x << "," << c.clip.y << " dpi " << c.dpi;
    }
}

TEST(ClipMath, LogicalIntersection) {
    // Without overlap the result keeps the first rect's origin with a zero size, and a NaN x takes
    // the other rect's x.
    EXPECT_EQ(intersect({5, 5, 10, 10}, {0, 0, 8, 8}), (Rect{5, 5, 3, 3}));
    EXPECT_EQ(intersect({20, 20, 5, 5}, {0, 0, 8, 8}), (Rect{20, 20, 0, 0}));
    EXPECT_EQ(intersect({std::nanf(""), 2, 4, 4}, {1, 1, 8, 8}).x, 1.0f);
    // Conversion truncates toward zero (-2.7 gives -2), maps NaN to 0 and saturates at the int32
    // maximum.
    EXPECT_EQ(to_i32_saturating(std::nanf("")), 0);
    EXPECT_EQ(to_i32_saturating(1e20f), 2147483647);
    EXPECT_EQ(to_i32_saturating(-2.7f), -2);
}

}  // namespace
}  // namespace zelkor::canvas
