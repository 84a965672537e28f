/*
 * Builds the states behind the menu row leaves and the shared row font. The text state reads its
 * text and colour tracked on mount and update, then shapes its run lazily at paint and keeps it
 * until the text changes. The icon state draws a named icon centred vertically in its box, and the
 * spacer's state keeps nothing and draws nothing. Layout measures text with the same font spec
 * that paint draws with, so the measured width fits the drawn run.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/row_parts.h"

#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"

namespace zelkor::menu {

namespace {

// The spacer's state: it holds no data and records no paint ops, so only the size the layout gives
// it matters.
class NothingState : public canvas::ViewState {
public:
    void on_mount(canvas::ViewContext&) override {}
    bool on_event(const canvas::ViewEvent&, canvas::ViewContext&) override { return true; }
    void record_render_ops(canvas::PaintContext&) override {}
};

class IconState : public canvas::ViewState {
public:
    explicit IconState(const RowIconView& view)
        : name_(view.name), size_(view.size), color_(view.color) {}
    // One tracked read of the colour at mount, like the text state's; the paint below reads it
    // untracked.
    void on_mount(canvas::ViewContext&) override { color_.get(); }
    bool on_event(const canvas::ViewEvent&, canvas::ViewContext&) override { return true; }
    void record_render_ops(canvas::PaintContext& paint) override {
        // Centred vertically: a 16-pixel icon in a 28-pixel row gets y = (28 - 16) / 2 = 6.
        const float y = (paint.size.second - size_) / 2.0f;
        paint.renderer.draw_svg_icon(name_, color_.get_untracked(), 0.0f, y, size_);
    }

private:
    std::string name_;
    float size_;
    reactive::MaybeReadSignal<canvas::Color> color_;
};

// Menu texts are measured at this line height, so a row's text is centred the same way
// whatever its size.
constexpr float ROW_LINE_HEIGHT = 17.0f / 13.0f;

}  // namespace

// Normal body font at the caller's size with the fixed row line height, shared by measurement and
// drawing so the two agree.
canvas::SizedFontSpec row_font(float font_size) {
    return canvas::SizedFontSpec{&canvas::BODY_FONT_NORMAL(), font_size, ROW_LINE_HEIGHT};
}

RowTextView::RowTextView(reactive::MaybeReadSignal<std::string> text,
                         reactive::MaybeReadSignal<canvas::Color> color, float font_size,
                         std::shared_ptr<canvas::TextMetrics> metrics)
    : text(std::move(text)),
      color(std::move(color)),
      font_size(font_size),
      metrics(std::move(metrics)) {}

std::unique_ptr<canvas::ViewState> RowTextView::create_state() const {
    return std::make_unique<RowTextState>(*this);
}

reactive::MaybeReadSignal<float> RowTextView::intrinsic_width() const {
    // The text is read untracked here and measured with the same font spec paint uses.
    return metrics->measure_sized(text.get_untracked(), row_font(font_size), std::nullopt)
        ->bounds.width;
}

reactive::MaybeReadSignal<float> RowTextView::intrinsic_height() const {
    // The line box: a 13-pixel font gives 13 * 17 / 13 = 17 pixels.
    return font_size * ROW_LINE_HEIGHT;
}

RowTextState::RowTextState(const RowTextView& view)
    : text_(view.text), color_(view.color), font_size_(view.font_size), metrics_(view.metrics) {}

void RowTextState::on_mount(canvas::ViewContext&) {
    // Tracked reads: a change of either brings on_update, then new layout and paint.
    text_.get();
    color_.get();
}

// Reads both again tracked, as on mount, so later changes still reach this state.
void RowTextState::on_update(canvas::ViewContext&) {
    text_.get();
    color_.get();
}

void RowTextState::record_render_ops(canvas::PaintContext& paint) {
    std::string text = text_.get_untracked();
    // Reshapes only when no run exists yet or the text differs from the one last shaped; a colour
    // change alone reuses the cached run.
    if (!run_ || text != run_text_) {
        run_ = metrics_->measure_run(text, row_font(font_size_), std::nullopt);
        run_text_ = std::move(text);
    }
    // A run without a layout falls back to the line-box height, the same value intrinsic_height
    // reports, so the text still centres.
    const float height = run_->layout ? run_->layout->bounds.height : font_size_ * ROW_LINE_HEIGHT;
    // A 17-pixel line in a 28-pixel row starts at y = (28 - 17) / 2 = 5.5.
    const float y = (paint.size.second - height) / 2.0f;
    paint.renderer.draw_text_run(*run_, color_.get_untracked(), 0.0f, y);
}

std::unique_ptr<canvas::ViewState> RowIconView::create_state() const {
    return std::make_unique<IconState>(*this);
}

std::unique_ptr<canvas::ViewState> RowSpacerView::create_state() const {
    return std::make_unique<NothingState>();
}

}  // namespace zelkor::menu
