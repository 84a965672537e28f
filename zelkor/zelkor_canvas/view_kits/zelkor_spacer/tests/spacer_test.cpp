/*
 * Lays out rows and columns that mix labels, an icon and spacers in a 300 × 200 frame, then checks
 * the child bounds. A flexible spacer must fill the free space, and a fixed one must keep its
 * exact size. The second test also checks the spacer's flex factors, its type name and that its
 * state ignores events and semantic operations.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_spacer/spacer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_icon/builder.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::spacer {
namespace {

using canvas::DUDContainerView;
using canvas::Rect;

class SpacerTest : public ::testing::Test {
protected:
    // Installs the minimal test theme before any label or icon is built.
    void SetUp() override {
        canvas::view_tree::theme::set_view_tree_theme(
            canvas::view_tree::theme::create_minimal_test_theme());
    }

    // Mounts the container as the root of a 300 × 200 window and runs one frame; the bounds
    // of its children in order.
    std::vector<Rect> lay_out(DUDContainerView container) {
        const auto root =
            tree.create_view(std::make_unique<DUDContainerView>(std::move(container)));
        tree.set_root(root);
        tree.mount_all();
        // The viewport is set before the frame runs, so the root lays out against 300 × 200.
        driver.set_viewport(300, 200);
        canvas::ImmediateRenderer renderer;
        driver.run_frame(renderer, 300, 200);
        std::vector<Rect> out;
        // Children are read in tree order, which matches their with_child order.
        for (const auto child : tree.children(root)) out.push_back(*tree.get_bounds(child));
        return out;
    }

    canvas::ViewTree tree;
    canvas::FrameDriver driver{tree};
};

TEST_F(SpacerTest, FlexibleSpacerPushesTheRestToTheFarEndAndFixedOnesKeepTheirGap) {
    const auto row = lay_out(DUDContainerView::row(0)
                                 .with_child(label::LabelBuilder("Save").build())
                                 .with_child(Spacer::flexible_space())
                                 .with_child(label::LabelBuilder("Ctrl+S").build()));
    ASSERT_EQ(row.size(), 3u);
    // The last label must end exactly at the right edge.
    EXPECT_FLOAT_EQ(row[2].x + row[2].width, 300.0f);
    // The row starts at x 0 with no gap, so the spacer starts where the first label ends.
    EXPECT_FLOAT_EQ(row[1].x, row[0].width);
    // The spacer takes all the rest. For example, labels 40 and 60 wide leave it 200.
    EXPECT_FLOAT_EQ(row[1].width, 300.0f - row[0].width - row[2].width);

    const auto fixed = lay_out(DUDContainerView::row(0)
                                   .with_child(icon::IconBuilder("check").size(16).build())
                                   .with_child(Spacer::fixed(8, 0))
                                   .with_child(label::LabelBuilder("Copy").build()));
    ASSERT_EQ(fixed.size(), 3u);
    EXPECT_EQ(fixed[0].width, 16.0f);
    EXPECT_EQ(fixed[1].width, 8.0f);
    // The children sit edge to edge, so 16 + 8 = 24.
    EXPECT_EQ(fixed[2].x, 24.0f);
}

TEST_F(SpacerTest, ColumnsStackWithFixedAndFlexibleSpacers) {
    const auto column = lay_out(DUDContainerView::column(0)
                                    .with_child(Spacer::fixed(0, 10))
                                    .with_child(label::LabelBuilder("Top").build())
                                    .with_child(Spacer(0.0f, 0.0f, true))
                                    .with_child(label::LabelBuilder("Bottom").build()));
    ASSERT_EQ(column.size(), 4u);
    // The 10-pixel spacer pushes "Top" down to y 10.
    EXPECT_EQ(column[1].y, 10.0f);
    // The flexible spacer pushes "Bottom" down to the column's bottom edge at 200.
    EXPECT_FLOAT_EQ(column[3].y + column[3].height, 200.0f);

    const Spacer spacer(4.0f, 5.0f, false);
    EXPECT_EQ(spacer.type_name(), "Spacer");
    EXPECT_EQ(spacer.flex_grow(), 0.0f);
    // Spacer does not override flex_shrink, so this checks the value it gets from View.
    EXPECT_EQ(spacer.flex_shrink(), 1.0f);
    EXPECT_EQ(Spacer::flexible_space().flex_grow(), 1.0f);
    const auto state = spacer.create_state();
    canvas::ViewContext ctx{canvas::ViewId{0, 1}, tree};
    EXPECT_EQ(state->on_event(canvas::view_event::MouseDown{}, ctx),
              canvas::EventResult::NotHandled);
    EXPECT_EQ(state->execute_local_semop("anything", {}),
              canvas::SemOpResult::unsupported("anything"));
}

}  // namespace
}  // namespace zelkor::spacer
