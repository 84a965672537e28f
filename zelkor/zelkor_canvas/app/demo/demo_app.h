/*
 * Defines the demo's views and how they are painted. DemoApp builds a grey column holding red, a
 * row of three swatches, and blue. Each ColorBox supplies its colour, grow factor, minimum size
 * and a flex layout with an 8-unit gap. Because the box's own state records nothing, the colours
 * reach the screen only through paint_color_boxes, which demo_frame_hooks installs as the frame
 * driver's paint hook.
 */
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/app/view_tree_app.h"
#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// A small application for the shell: a column of coloured containers, red above blue, with a
// row of three small swatches between them. Used by the demo program, the shell's tests and
// its benchmark.
namespace zelkor::canvas::demo {

// Records no drawing, so ColorBox views contribute nothing to the tree's own paint pass.
class InertState : public PaintOnlyState {
public:
    void record_render_ops(PaintContext&) override {}
};

// A flex container that paints its colour under its children.
class ColorBox : public View {
public:
    ColorBox(Color color, float grow, FlexDirection direction = FlexDirection::Column,
             float min_size = 0.0f)
        : color_(color), grow_(grow), direction_(direction), min_size_(min_size) {}

    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<InertState>();
    }
    std::string_view type_name() const override { return "ColorBox"; }
    float flex_grow() const override { return grow_; }
    // The same min_size is reported as both intrinsic width and intrinsic height, so the swatches
    // built with 40 report 40 by 40.
    reactive::MaybeReadSignal<float> intrinsic_width() const override { return min_size_; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return min_size_; }
    std::unique_ptr<LayoutAlgorithm> layout_algorithm() const override {
        auto flex = std::make_unique<FlexLayout>();
        flex->direction = direction_;
        flex->gap = 8.0f;
        return flex;
    }
    Color color() const { return color_; }

private:
    Color color_;
    float grow_ = 0.0f;
    FlexDirection direction_ = FlexDirection::Column;
    float min_size_ = 0.0f;
};

inline constexpr Color RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color GREY{0.3f, 0.3f, 0.3f, 1.0f};

class DemoApp : public ViewApp {
public:
    ViewId build_view(ViewTree& tree) override {
        const ViewId root =
            tree.create_view(std::make_unique<ColorBox>(GREY, 1.0f, FlexDirection::Column));
        tree.create_child_view(root, std::make_unique<ColorBox>(RED, 1.0f));
        // The row has grow 0, unlike the red and blue boxes beside it, which have grow 1.
        const ViewId row = tree.create_child_view(
            root, std::make_unique<ColorBox>(GREY, 0.0f, FlexDirection::Row, 40.0f));
        for (Color c : {Color{0.2f, 0.8f, 0.2f, 1.0f}, Color{1.0f, 0.8f, 0.0f, 1.0f},
                        Color{0.6f, 0.2f, 0.8f, 1.0f}}) {
            tree.create_child_view(row,
                                   std::make_unique<ColorBox>(c, 1.0f, FlexDirection::Row, 40.0f));
        }
        tree.create_child_view(root, std::make_unique<ColorBox>(BLUE, 1.0f));
        return root;
    }
};

// Paints every ColorBox at its window position, parents before children. Stands in for the
// view tree's own painting pass in the demo.
inline void paint_color_boxes(ViewTree& tree, ImmediateRenderer& renderer, std::uint32_t,
                              std::uint32_t) {
    const auto root = tree.root();
    if (!root) return;
    // Each entry pairs a view with its parent's window origin; bounds are relative to the parent,
    // so adding them gives window positions. A swatch at x 48 inside a row at y 300 is drawn at
    // (48, 300).
    std::vector<std::pair<ViewId, Point>> stack{{*root, Point{}}};
    while (!stack.empty()) {
        const auto [id, origin] = stack.back();
        stack.pop_back();
        const auto bounds = tree.get_bounds(id);
        // A view without bounds is skipped along with its whole subtree, because its children are
        // never pushed.
        if (!bounds) continue;
        const float x = origin.x + bounds->x;
        const float y = origin.y + bounds->y;
        if (const auto* box = tree.get_view(id) ? tree.get_view(id)->as<ColorBox>() : nullptr) {
            renderer.draw_rect(box->color(), x, y, bounds->width, bounds->height);
        }
        const auto& children = tree.children(id);
        // Children are pushed in reverse so the first child is popped and painted first; a parent
        // is always drawn before its children are pushed.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back({*it, Point{x, y}});
        }
    }
}

inline FrameDriver::Hooks demo_frame_hooks() {
    FrameDriver::Hooks hooks;
    // Only the paint hook is set; the other hooks keep their defaults.
    hooks.paint = paint_color_boxes;
    return hooks;
}

}  // namespace zelkor::canvas::demo
