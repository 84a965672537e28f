#pragma once

#include <memory>
#include <optional>
#include <string>

#include "zelkor/zelkor_canvas/render/color.h"
#include "zelkor/zelkor_canvas/text/measured_text_run.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

// The leaves a menu row is made of: one line of text, an icon and a spacer. They take no
// events, so the pointer reaches the row itself.
namespace zelkor::menu {

// One line of text in a colour; its size is the measured text's.
class RowTextView : public canvas::View {
public:
    RowTextView(reactive::MaybeReadSignal<std::string> text,
                reactive::MaybeReadSignal<canvas::Color> color, float font_size,
                std::shared_ptr<canvas::TextMetrics> metrics);

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "MenuRowText"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override;
    reactive::MaybeReadSignal<float> intrinsic_height() const override;
    float flex_shrink() const override { return 1.0f; }

    reactive::MaybeReadSignal<std::string> text;
    reactive::MaybeReadSignal<canvas::Color> color;
    float font_size = 14.0f;
    std::shared_ptr<canvas::TextMetrics> metrics;
};

class RowTextState : public canvas::ViewState {
public:
    explicit RowTextState(const RowTextView& view);

    void on_mount(canvas::ViewContext& ctx) override;
    void on_update(canvas::ViewContext& ctx) override;
    bool on_event(const canvas::ViewEvent&, canvas::ViewContext&) override { return true; }
    void record_render_ops(canvas::PaintContext& paint) override;

    // The text as drawn; empty before the first paint.
    const std::string& drawn_text() const { return run_text_; }

private:
    reactive::MaybeReadSignal<std::string> text_;
    reactive::MaybeReadSignal<canvas::Color> color_;
    float font_size_;
    std::shared_ptr<canvas::TextMetrics> metrics_;
    // Shaped once per text, so repainting an unchanged menu shapes nothing.
    std::optional<canvas::MeasuredTextRun> run_;
    std::string run_text_;
};

// A square icon of the built-in sets, tinted.
class RowIconView : public canvas::View {
public:
    RowIconView(std::string name, float size, reactive::MaybeReadSignal<canvas::Color> color)
        : name(std::move(name)), size(size), color(std::move(color)) {}

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "MenuRowIcon"; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override { return size; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return size; }
    float flex_shrink() const override { return 0.0f; }

    std::string name;
    float size = 16.0f;
    reactive::MaybeReadSignal<canvas::Color> color;
};

// Empty space: of no size, or taking every free pixel of its row when flexible.
class RowSpacerView : public canvas::View {
public:
    explicit RowSpacerView(bool flexible) : flexible(flexible) {}

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "MenuRowSpacer"; }
    float flex_grow() const override { return flexible ? 1.0f : 0.0f; }
    float flex_shrink() const override { return flexible ? 1.0f : 0.0f; }

    bool flexible = false;
};

// The font every row text is measured and drawn with.
canvas::SizedFontSpec row_font(float font_size);

}  // namespace zelkor::menu
