#include <gtest/gtest.h>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"

namespace zelkor::canvas {
namespace {

// A view measures a run during layout and records it while painting: the renderer must draw
// exactly the buffer that was measured, not a re-shaped copy.
TEST(TextRunRecording, RecordsTheMeasuredBuffer) {
    TextMetrics metrics(SHARED_FONT_SYSTEM());
    MeasuredTextRun run = metrics.measure_run("Play word", {&UI_FONT_SEMIBOLD(), 18, 1.5f}, 120);
    ImmediateRenderer renderer;
    renderer.push_transform(10, 20);
    renderer.draw_text_run(run, Color{1, 1, 1, 1}, 4, 2);
    ASSERT_EQ(renderer.commands().size(), 1u);
    const auto& command = std::get<commands::DrawTextRun>(renderer.commands()[0]);
    EXPECT_EQ(command.buffer, run.buffer);
    EXPECT_EQ(command.x, 14.0f);
    EXPECT_EQ(command.y, 22.0f);
    ASSERT_EQ(command.buffer->lines.size(), run.layout->lines.size());
    EXPECT_EQ(command.buffer->lines[0].baseline, run.layout->lines[0].baseline);
    EXPECT_EQ(command.buffer->lines[0].width, run.layout->lines[0].width);
}

}  // namespace
}  // namespace zelkor::canvas
