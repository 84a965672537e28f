/*
 * Gives each PaintView state its own copy of the view's paint function and calls it for the
 * state's recording.
 */
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"

#include <utility>

namespace zelkor::canvas {

namespace {

class PaintViewState : public PaintOnlyState {
public:
    explicit PaintViewState(PaintFunction paint) : paint_(std::move(paint)) {}

    void record_render_ops(PaintContext& paint) override {
        // An empty function records nothing.
        if (paint_) paint_(paint);
    }

private:
    PaintFunction paint_;
};

}  // namespace

std::unique_ptr<ViewState> PaintView::create_state() const {
    return std::make_unique<PaintViewState>(paint_);
}

}  // namespace zelkor::canvas
