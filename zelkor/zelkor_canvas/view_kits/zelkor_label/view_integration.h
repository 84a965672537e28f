#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/semops/capabilities.h"
#include "zelkor/zelkor_canvas/text/selection_state.h"
#include "zelkor/zelkor_canvas/text/text_cache_policy.h"
#include "zelkor/zelkor_canvas/text/text_layout.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/text/text_overflow.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/types.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/memo.h"
#include "zelkor/zelkor_reactive/signal.h"

// The label as the view tree sees it: the description (`LabelView`), its live state and its
// layout algorithm. Descriptions are made by `LabelBuilder`; every handle in them is shared, so
// copies of a label and its state see the same signals and the same text measurer.
namespace zelkor::label {

using reactive::MaybeReadSignal;

// What a label shows and its access key: markers removed when mnemonics are on.
struct DisplayText {
    std::string text;
    std::optional<char32_t> mnemonic_char;      // as written, case kept
    std::optional<std::size_t> mnemonic_index;  // character position in `text`
    friend bool operator==(const DisplayText&, const DisplayText&) = default;
};

// "&&" is a literal ampersand, "&c" makes c the access key (the last marker wins), and a
// trailing "&" stays as it is.
DisplayText parse_mnemonic(std::string_view raw);

// The text shortened with "…" to fit `max_width`, each candidate measured in the font the
// label draws with.
std::string apply_ellipsis_truncation(std::string_view text, const canvas::FontSpec& spec,
                                      float font_size, float line_height,
                                      const canvas::TextMetrics& metrics, float max_width);

class LabelView : public canvas::View {
public:
    MaybeReadSignal<std::string> text{std::string()};
    MaybeReadSignal<canvas::TextOverflowPolicy> overflow{canvas::TextOverflowPolicy::clip()};
    std::optional<float> max_width;
    std::optional<float> width;
    MaybeReadSignal<TextAlign> align{TextAlign::Start};
    MaybeReadSignal<LabelVariant> variant{LabelVariant::Primary};
    MaybeReadSignal<LabelSize> size{LabelSize::Medium};
    MaybeReadSignal<bool> ellipsis{false};
    MaybeReadSignal<bool> selectable{false};
    MaybeReadSignal<bool> mnemonic{false};
    std::optional<reactive::Memo<canvas::Color>> color;
    std::optional<reactive::Memo<float>> font_size;
    std::optional<reactive::Memo<FontWeight>> weight;
    std::optional<reactive::Memo<float>> line_height;
    reactive::RwSignal<LabelInteractionState> interaction =
        reactive::create_signal(LabelInteractionState::Normal);
    std::optional<reactive::RwSignal<canvas::SelectionState>> selection;
    std::shared_ptr<const canvas::TextMetrics> text_metrics;
    float flex_grow_value = 0.0f;

    static reactive::Memo<FontWeight> create_weight_memo(FontWeight weight);

    // The current values, with tracking, and the fallbacks of a label made without a builder.
    float current_font_size() const;
    float current_line_height() const;
    FontWeight current_weight() const;

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "LabelView"; }
    MaybeReadSignal<float> intrinsic_width() const override;
    MaybeReadSignal<float> intrinsic_height() const override;
    std::optional<float> baseline() const override;
    std::unique_ptr<canvas::LayoutAlgorithm> layout_algorithm() const override;
    // A truncating label without a width of its own stays on one line, gives way when its row is
    // too narrow and ends in "…" at the width it is given; any other label keeps its text's width.
    bool fits_by_ellipsis() const {
        return !width && !max_width && overflow.get_untracked().shortens_with_ellipsis();
    }
    float flex_shrink() const override { return fits_by_ellipsis() ? 1.0f : 0.0f; }
    float flex_grow() const override { return flex_grow_value; }
    bool wants_events() const override { return selectable.get(); }
    // A selectable text shows the text cursor.
    std::optional<canvas::CursorShape> cursor() const override {
        if (!selectable.get_untracked()) return std::nullopt;
        return canvas::CursorShape::Text;
    }
    canvas::EventConfig event_config() const override;
};

class LabelViewState : public canvas::ViewState, public canvas::Focusable {
public:
    explicit LabelViewState(const LabelView& view);

    void on_mount(canvas::ViewContext& ctx) override;
    void on_update(canvas::ViewContext& ctx) override;
    canvas::EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;
    std::vector<canvas::SemOpDescriptor> supported_semops() const override;
    canvas::SemOpResult execute_semop(const canvas::SemOp& op) override;
    canvas::SemOpResult execute_local_semop(std::string_view name,
                                            const canvas::SemOpParams& params) override;

    // Focusable: only a selectable label takes the focus.
    void focus() override;
    void blur() override;

    // The raw text laid out at `max_width`; none without a measurer.
    std::shared_ptr<const canvas::TextLayout> get_or_compute_layout();

    bool is_selectable() const { return selectable_.get_untracked(); }
    bool is_focused() const {
        return interaction_.get_untracked() == LabelInteractionState::Focused;
    }
    const DisplayText& display() const { return display_; }
    LabelInteractionState interaction() const { return interaction_.get_untracked(); }
    const std::optional<reactive::RwSignal<canvas::SelectionState>>& selection() const {
        return selection_;
    }

private:
    struct LayoutCacheKey {
        std::string text;
        std::optional<std::uint32_t> max_width;
        std::uint32_t font_size = 0;
        std::uint32_t line_height_percent = 0;
        friend bool operator==(const LayoutCacheKey&, const LayoutCacheKey&) = default;
    };

    void refresh_display_text();

    MaybeReadSignal<std::string> text_;
    MaybeReadSignal<canvas::TextOverflowPolicy> overflow_;
    std::optional<float> max_width_;
    MaybeReadSignal<bool> selectable_;
    MaybeReadSignal<bool> mnemonic_;
    reactive::RwSignal<LabelInteractionState> interaction_;
    std::optional<reactive::RwSignal<canvas::SelectionState>> selection_;
    std::shared_ptr<const canvas::TextMetrics> text_metrics_;
    std::optional<reactive::Memo<float>> font_size_;
    std::optional<reactive::Memo<float>> line_height_;
    std::optional<reactive::Memo<FontWeight>> weight_;
    std::optional<reactive::Memo<canvas::Color>> color_;
    MaybeReadSignal<TextAlign> align_;
    DisplayText display_;
    std::chrono::steady_clock::time_point last_activity_;
    std::unique_ptr<canvas::TextLayoutCachePolicy> cache_policy_;
    std::optional<LayoutCacheKey> layout_cache_key_;
    std::shared_ptr<const canvas::TextLayout> cached_layout_;
    // The run last drawn and what it was shaped from: an unchanged label repaints without
    // shaping its text again.
    std::optional<canvas::MeasuredTextRun> drawn_run_;
};

// Sizes a label: a fixed or maximum width, or the text's natural width; the height of the text
// wrapped at that width.
class LabelLayoutAlgorithm : public canvas::LayoutAlgorithm {
public:
    explicit LabelLayoutAlgorithm(const LabelView& view) : view_(view) {}

    void compute_layout(canvas::LayoutContext& ctx) override;
    std::string_view name() const override { return "LabelLayout"; }
    std::unique_ptr<canvas::LayoutAlgorithm> try_clone_box() const override { return nullptr; }
    float content_padding_top() const override { return 0.0f; }

private:
    // The tree keeps one algorithm per view for the view's life, so it reads the label's
    // current text, font and overflow on every run rather than copies taken when it was made.
    LabelView view_;
};

}  // namespace zelkor::label
