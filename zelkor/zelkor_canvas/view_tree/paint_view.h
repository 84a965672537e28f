#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// Views whose whole behaviour is their picture: nothing to do on mount, no events of their own.
namespace zelkor::canvas {

// The state of a view that only paints. Events pass on to the parent view.
class PaintOnlyState : public ViewState {
public:
    void on_mount(ViewContext&) override {}
    EventResult on_event(const ViewEvent&, ViewContext&) override {
        return EventResult::NotHandled;
    }
};

// Records a view's drawing into the paint pass; it captures whatever it reads.
using PaintFunction = std::function<void(PaintContext&)>;

// A view built from a paint function, with every other view setting at its default; its state
// paints with the function and does nothing else. The type name names it in paths, dumps and
// zelkshots.
class PaintView : public View {
public:
    PaintView(std::string type_name, PaintFunction paint)
        : type_name_(std::move(type_name)), paint_(std::move(paint)) {}

    std::unique_ptr<ViewState> create_state() const override;
    std::string_view type_name() const override { return type_name_; }

private:
    std::string type_name_;
    PaintFunction paint_;
};

}  // namespace zelkor::canvas
