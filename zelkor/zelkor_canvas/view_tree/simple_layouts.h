#pragma once

#include <memory>
#include <string_view>

#include "zelkor/zelkor_canvas/view_tree/layout.h"

// The simple layout algorithms: a view sized by its content, a view that places one child over
// its whole area, and a view whose children keep the bounds they were given explicitly.
namespace zelkor::canvas {

// Sizes the view to (width, height) clamped into its constraints; children are not touched.
struct ContentSizedLayout : LayoutAlgorithm {
    float width = 0.0f;
    float height = 0.0f;

    ContentSizedLayout() = default;
    ContentSizedLayout(float width, float height) : width(width), height(height) {}

    void compute_layout(LayoutContext& ctx) override;
    std::string_view name() const override { return "ContentSizedLayout"; }
    std::unique_ptr<LayoutAlgorithm> try_clone_box() const override {
        return std::make_unique<ContentSizedLayout>(*this);
    }
};

// Lays out the first visible child over the view's area; an indefinite dimension takes the
// child's measured size.
struct SingleChildLayout : LayoutAlgorithm {
    void compute_layout(LayoutContext& ctx) override;
    std::string_view name() const override { return "SingleChildLayout"; }
    std::unique_ptr<LayoutAlgorithm> try_clone_box() const override {
        return std::make_unique<SingleChildLayout>(*this);
    }
};

// Takes the size its constraints allow; children keep whatever bounds they were given.
struct ManualLayout : LayoutAlgorithm {
    void compute_layout(LayoutContext& ctx) override;
    std::string_view name() const override { return "ManualLayout"; }
    std::unique_ptr<LayoutAlgorithm> try_clone_box() const override {
        return std::make_unique<ManualLayout>(*this);
    }
};

}  // namespace zelkor::canvas
