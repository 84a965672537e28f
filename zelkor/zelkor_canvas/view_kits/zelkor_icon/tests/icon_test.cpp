/*
 * Checks the icon view: the name and tint are snapshotted when the state is created while the size
 * stays a live signal, the icon is painted as one square at the box's top-left corner, and the
 * state offers no semantic operations. SetUp installs the minimal test theme before each test.
 * paint_in_box mounts one icon in the fixture's tree, builds a PaintContext by hand and keeps only
 * the DrawSvgIcon commands that the renderer recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_icon/builder.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::icon {
namespace {

class IconTest : public ::testing::Test {
protected:
    // Runs before each test, ahead of any view creation or painting.
    void SetUp() override {
        canvas::view_tree::theme::set_view_tree_theme(
            canvas::view_tree::theme::create_minimal_test_theme());
    }

    // Paints the icon alone in a box of the given size; the icon commands recorded.
    std::vector<canvas::commands::DrawSvgIcon> paint_in_box(Icon icon, canvas::Rect box) {
        const auto id = tree.create_view(std::make_unique<Icon>(std::move(icon)));
        tree.mount(id);
        canvas::ImmediateRenderer renderer;
        tree.with_view_state(id, [&](canvas::ViewState& state, canvas::ViewContext&) {
            // The local bounds start at 0,0 with the box's size, while the box's x and y go in
            // separately; record_render_ops reads only the local width and height, so a box at 5,5
            // still draws at 0,0.
            canvas::PaintContext paint{{0, 0, box.width, box.height},
                                       {box.x, box.y},
                                       {box.width, box.height},
                                       id,
                                       renderer,
                                       nullptr,
                                       nullptr,
                                       tree.theme().get_untracked(),
                                       tree,
                                       0,
                                       0,
                                       std::nullopt};
            state.record_render_ops(paint);
        });
        std::vector<canvas::commands::DrawSvgIcon> out;
        // Any other command kinds the renderer recorded are dropped.
        for (const auto& c : renderer.commands()) {
            if (const auto* icon_cmd = std::get_if<canvas::commands::DrawSvgIcon>(&c)) {
                out.push_back(*icon_cmd);
            }
        }
        return out;
    }

    canvas::ViewTree tree;
    // Declared after tree, which it binds to; members are initialised in declaration order.
    canvas::FrameDriver driver{tree};
};

TEST_F(IconTest, DrawsTheSmallerSideAtTheTopLeftWithTheNameAndTintTakenAtCreation) {
    auto name = reactive::create_signal(std::string("check"));
    auto tint = reactive::create_signal(canvas::Color{0.1f, 0.2f, 0.3f, 1});
    const Icon icon = IconBuilder(name).color(tint).build();
    // With no size set the Icon keeps its 24-pixel default.
    EXPECT_EQ(icon.size.get(), 24.0f);
    EXPECT_FALSE(icon.wants_events());
    EXPECT_EQ(icon.type_name(), "Icon");

    // Created now; later changes of the name or tint do not reach the existing state.
    auto state = icon.create_state();
    // Both signals change only after create_state, so the state must still show "check" and the
    // first tint.
    name.set("close");
    tint.set(canvas::Color{1, 0, 0, 1});
    const auto* icon_state = state->as<IconViewState>();
    EXPECT_EQ(icon_state->name(), "check");
    EXPECT_EQ(icon_state->tint(), (canvas::Color{0.1f, 0.2f, 0.3f, 1}));

    // A 40-by-24 box at 5,5 gives side fmin(40, 24) = 24, drawn at 0,0 and in the default black
    // because no colour was set.
    const auto drawn = paint_in_box(IconBuilder("check").build(), {5, 5, 40, 24});
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 0.0f);
    EXPECT_EQ(drawn[0].y, 0.0f);
    EXPECT_EQ(drawn[0].size, 24.0f);
    EXPECT_EQ(drawn[0].name, "check");
    EXPECT_EQ(drawn[0].color, (canvas::Color{0, 0, 0, 1}));

    // The height stands in for a width that is not a number; unknown names are still recorded.
    const auto odd = paint_in_box(IconBuilder("no-such-icon").build(), {0, 0, NAN, 18});
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].size, 18.0f);
    EXPECT_EQ(odd[0].name, "no-such-icon");
}

TEST_F(IconTest, SizeSignalDrivesTheIntrinsicSquare) {
    auto side = reactive::create_signal(16.0f);
    const Icon icon = IconBuilder("check").size(side).build();
    EXPECT_EQ(icon.intrinsic_width().get(), 16.0f);
    // intrinsic_width returns the size signal itself, so reading it after the set gives 32 without
    // rebuilding the icon.
    side.set(32.0f);
    EXPECT_EQ(icon.intrinsic_width().get(), 32.0f);
    EXPECT_EQ(icon.intrinsic_height().get(), 32.0f);
    EXPECT_EQ(IconBuilder("x").size(12).build().intrinsic_height().get(), 12.0f);

    const auto state = icon.create_state();
    // A paint-only icon lists no operations, and a focus request is answered as unsupported under
    // the name "focus".
    EXPECT_TRUE(state->supported_semops().empty());
    EXPECT_EQ(state->execute_semop(canvas::SemOp(canvas::SemOpKind::Focus)),
              canvas::SemOpResult::unsupported("focus"));
}

}  // namespace
}  // namespace zelkor::icon
