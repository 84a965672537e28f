/*
 * Checks `frame_damage` against a table of before and now frames on a 200 × 100 surface. Each case
 * gives both command lists and the texture view versions that go with each. It expects Nothing, an
 * Area with its exact rectangle, or Everything. Recolouring, moving, clipping, text, shadows and
 * texture views bound the area. Changes in structure or glass mean everything.
 */
#include "zelkor/zelkor_canvas/draw_gpu/frame_damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "zelkor/zelkor_canvas/text/shaped_buffer.h"

namespace zelkor::canvas {
namespace {

using namespace commands;
using Kind = FrameDamage::Kind;

// The surface also serves as the outermost clip, as the no-size and non-finite cases show.
constexpr Rect SURFACE{0, 0, 200, 100};
constexpr Color RED{1, 0, 0, 1};
constexpr Color BLUE{0, 0, 1, 1};

// The shadow case expects the union of the old and new rectangles grown by 11 on every side: x
// 50..80 becomes 39..91, and y 50..60 becomes 39..71.
DrawRoundedRect rounded(float x, float y) {
    DrawRoundedRect c;
    c.x = x;
    c.y = y;
    c.width = 20;
    c.height = 10;
    c.shadow_offset_x = 2;
    c.shadow_offset_y = -3;
    c.shadow_blur = 4;
    c.shadow_color = {0, 0, 0, 0.5f};
    return c;
}

DrawText text(float x, float y, float size, const char* content) {
    DrawText c;
    c.x = x;
    c.y = y;
    c.font_size = size;
    c.text = content;
    return c;
}

TEST(FrameDamage, ReachOfWhatChanged) {
    struct Case {
        const char* name;
        std::vector<RenderCommand> before;
        std::vector<RenderCommand> now;
        std::vector<std::uint64_t> before_views;
        std::vector<std::uint64_t> now_views;
        Kind kind;
        Rect area;  // for Area
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One shaped run of a single 30 × 12 line at size 10, shared by both frames. Its area {10, 20,
    // 50, 32} is the run at (20, 30) grown by one em of 10 on each side.
    auto run = std::make_shared<ShapedBuffer>();
    run->font_size = 10;
    ShapedLine line;
    line.baseline = 9;
    line.height = 12;
    line.width = 30;
    run->lines.push_back(line);
    // Example for the moved rectangle: {10, 20, 30, 10} and {50, 30, 30, 10} join to x 10..80 and
    // y 20..40, which is {10, 20, 70, 20}.
    const std::vector<Case> cases = {
        {"the same frame",
         {DrawRect{1, 2, 3, 4, RED}},
         {DrawRect{1, 2, 3, 4, RED}},
         {},
         {},
         Kind::Nothing,
         {}},
        {"a recoloured rectangle",
         {DrawRect{10, 20, 30, 40, RED}},
         {DrawRect{10, 20, 30, 40, BLUE}},
         {},
         {},
         Kind::Area,
         {10, 20, 30, 40}},
        {"a moved rectangle reaches its old and new place",
         {DrawRect{10, 20, 30, 10, RED}},
         {DrawRect{50, 30, 30, 10, RED}},
         {},
         {},
         Kind::Area,
         {10, 20, 70, 20}},
        {"a moved rectangle is bounded by its clip",
         {PushClip{0, 0, 40, 100}, DrawRect{10, 20, 60, 10, RED}, PopClip{}},
         {PushClip{0, 0, 40, 100}, DrawRect{12, 20, 60, 10, RED}, PopClip{}},
         {},
         {},
         Kind::Area,
         {10, 20, 30, 10}},
        {"nested clips intersect and a pop restores the outer one",
         {PushClip{0, 0, 100, 100}, PushClip{50, 0, 100, 20}, PopClip{},
          DrawRect{90, 10, 40, 10, RED}, PopClip{}},
         {PushClip{0, 0, 100, 100}, PushClip{50, 0, 100, 20}, PopClip{},
          DrawRect{90, 10, 40, 10, BLUE}, PopClip{}},
         {},
         {},
         Kind::Area,
         {90, 10, 10, 10}},
        {"changed text takes its clip",
         {PushClip{5, 6, 70, 20}, text(8, 8, 12, "12:01"), PopClip{}},
         {PushClip{5, 6, 70, 20}, text(8, 8, 12, "12:02"), PopClip{}},
         {},
         {},
         Kind::Area,
         {5, 6, 70, 20}},
        {"changed text of no size takes its clip, here the surface",
         {text(0, 0, 0, "a")},
         {text(0, 0, 0, "b")},
         {},
         {},
         Kind::Area,
         SURFACE},
        {"changed text reaches an em around two ems a byte",
         {text(100, 50, 10, "ab")},
         {text(100, 50, 10, "ac")},
         {},
         {},
         Kind::Area,
         {90, 40, 60, 32}},
        {"a shaped run reaches an em around its lines",
         {DrawTextRun{.x = 20, .y = 30, .color = RED, .buffer = run}},
         {DrawTextRun{.x = 20, .y = 30, .color = BLUE, .buffer = run}},
         {},
         {},
         Kind::Area,
         {10, 20, 50, 32}},
        {"a layer boundary closes the clips",
         {PushClip{0, 0, 10, 10}, LayerBoundary{}, DrawRect{50, 50, 10, 10, RED}},
         {PushClip{0, 0, 10, 10}, LayerBoundary{}, DrawRect{50, 50, 10, 10, BLUE}},
         {},
         {},
         Kind::Area,
         {50, 50, 10, 10}},
        {"a shadow reaches its full expansion",
         {rounded(50, 50)},
         {rounded(60, 50)},
         {},
         {},
         Kind::Area,
         {39, 39, 52, 32}},
        {"a texture view whose texture was drawn again",
         {DrawTextureView{10, 10, 50, 50, 0}},
         {DrawTextureView{10, 10, 50, 50, 0}},
         {7},
         {9},
         Kind::Area,
         {10, 10, 50, 50}},
        {"a texture view whose texture kept its content",
         {DrawTextureView{10, 10, 50, 50, 0}},
         {DrawTextureView{10, 10, 50, 50, 0}},
         {7},
         {7},
         Kind::Nothing,
         {}},
        {"a texture view without a texture",
         {DrawTextureView{10, 10, 50, 50, 3}},
         {DrawTextureView{10, 10, 50, 50, 3}},
         {},
         {},
         Kind::Area,
         {10, 10, 50, 50}},
        {"a change outside the surface",
         {DrawRect{300, 20, 30, 40, RED}},
         {DrawRect{300, 20, 30, 40, BLUE}},
         {},
         {},
         Kind::Nothing,
         {}},
        {"a rectangle of no finite size takes its clip",
         {DrawRect{nan, 0, 5, 5, RED}},
         {DrawRect{1, 0, 5, 5, RED}},
         {},
         {},
         Kind::Area,
         SURFACE},
        {"another number of commands",
         {DrawRect{}},
         {DrawRect{}, DrawRect{}},
         {},
         {},
         Kind::Everything,
         {}},
        {"another kind of command", {DrawRect{}}, {DrawQuad{}}, {}, {}, Kind::Everything, {}},
        {"a moved clip",
         {PushClip{0, 0, 10, 10}, PopClip{}},
         {PushClip{0, 0, 11, 10}, PopClip{}},
         {},
         {},
         Kind::Everything,
         {}},
        {"glass samples its surroundings",
         {DrawGlassRect{}},
         {DrawGlassRect{}},
         {},
         {},
         Kind::Everything,
         {}},
    };
    // The scoped trace names the failing case in every assertion message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameDamage damage =
            frame_damage(c.before, c.before_views, c.now, c.now_views, SURFACE);
        // A wrong kind is an ASSERT, so it ends the whole test and skips the remaining cases.
        ASSERT_EQ(damage.kind, c.kind);
        if (c.kind == Kind::Area) {
            // `debug` prints the actual area next to the failure.
            EXPECT_EQ(damage.area, c.area) << debug(damage.area);
        }
    }
}

}  // namespace
}  // namespace zelkor::canvas
