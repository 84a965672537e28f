/*
 * Puts the label into the view tree. LabelView reports intrinsic size, baseline, flex and event
 * behaviour from its signals and the shared text measurer. LabelLayoutAlgorithm sizes it inside
 * the parent's constraints. LabelViewState rebuilds the shown text on mount and update, handles
 * focus for selectable labels, and paints with ellipsis truncation, reusing the last shaped run
 * when its inputs are unchanged. record_render_ops and execute_local_semop read the display text
 * that on_mount and on_update have stored, so those two must run first. Where a memo is absent,
 * every path falls back to 14 for the font size, 1.5 for the line height and Normal for the
 * weight.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/view_integration.h"

#include <cmath>
#include <limits>
#include <utility>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/semops.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::label {
namespace {

// Padding around the natural width, so that glyph overhang is never clipped.
constexpr float TEXT_PADDING = 8.0f;
// Room under the text for an access-key underline.
constexpr float MNEMONIC_EXTRA_HEIGHT = 6.0f;

// Minimum and maximum that take the other operand when one is NaN.
float min_num(float a, float b) {
    // A NaN bound counts as no bound. For example, min_num(NaN, 120) gives 120, so an unset
    // constraint does not turn a width into NaN.
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a < b ? a : b;
}
float max_num(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a > b ? a : b;
}

// Half away from zero; negative values and NaN give 0.
std::uint32_t round_key(float value) {
    // Comparisons with NaN are false, so this one test sends both NaN and values of zero or less
    // to 0.
    if (!(value > 0.0f)) return 0;
    const float rounded = std::round(value);
    // Keeps the cast within the range of uint32_t. Near 2^32 a float cannot hold the exact value,
    // so anything that large saturates to the maximum.
    if (rounded >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(rounded);
}

// Offset and length are byte positions in the source text; the code point is the decoded value.
struct Char {
    char32_t code_point;
    std::size_t offset;
    std::size_t length;
};

// The characters of the text; a malformed sequence stands as one character of its own.
std::vector<Char> chars_of(std::string_view text) {
    std::vector<Char> out;
    // The loop advances only by the decoded length, so decode_at must report at least one byte at
    // each step.
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = base::utf8::decode_at(text, at);
        out.push_back({decoded.code_point, at, decoded.length});
        at += decoded.length;
    }
    return out;
}

// The result keeps a pointer to spec, so spec must outlive it.
canvas::SizedFontSpec sized(const canvas::FontSpec& spec, float size, float line_height) {
    return canvas::SizedFontSpec{&spec, size, line_height};
}

}  // namespace

// ---- Display text ----

DisplayText parse_mnemonic(std::string_view raw) {
    // Example "Save &As": S, a, v, e and the space advance shown to 5. The "&" then emits "A",
    // records mnemonic 'A' at index 5 and skips the "A". The result is "Save As". "A&&B" gives
    // "A&B" with no mnemonic.
    DisplayText out;
    const auto chars = chars_of(raw);
    std::size_t shown = 0;  // characters already in out.text
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const auto piece = raw.substr(chars[i].offset, chars[i].length);
        // A final "&" has no following character, so it fails this test and is copied as plain
        // text.
        if (chars[i].code_point == U'&' && i + 1 < chars.size()) {
            const auto& next = chars[i + 1];
            out.text += raw.substr(next.offset, next.length);
            if (next.code_point != U'&') {
                out.mnemonic_char = next.code_point;
                out.mnemonic_index = shown;
            }
            // shown counts characters, not bytes, so a multi-byte character before the key moves
            // mnemonic_index by one.
            ++shown;
            ++i;
            continue;
        }
        out.text += piece;
        ++shown;
    }
    return out;
}

std::string apply_ellipsis_truncation(std::string_view text, const canvas::FontSpec& spec,
                                      float font_size, float line_height,
                                      const canvas::TextMetrics& metrics, float max_width) {
    // The lambda captures by reference and is used only inside the truncate call below, while the
    // arguments are still alive.
    const canvas::MeasureWidth measure = [&](std::string_view candidate) {
        return metrics
            .measure_text_with_spec(candidate, std::nullopt, spec, font_size, line_height)
            ->bounds.width;
    };
    return canvas::truncate_with_ellipsis(text, max_width, canvas::EllipsisForm::SingleCharacter,
                                          measure)
        .text;
}

// ---- LabelView ----

reactive::Memo<FontWeight> LabelView::create_weight_memo(FontWeight weight) {
    // The memo reads no signal, so it keeps the given weight for its whole life.
    return reactive::create_memo([weight] { return weight; });
}

float LabelView::current_font_size() const {
    // These fallbacks are repeated in compute_layout, record_render_ops and get_or_compute_layout;
    // a new default has to be changed in all of them.
    return font_size ? font_size->get() : 14.0f;
}
float LabelView::current_line_height() const {
    return line_height ? line_height->get() : 1.5f;
}
FontWeight LabelView::current_weight() const {
    return weight ? weight->get() : FontWeight::Normal;
}

std::unique_ptr<canvas::ViewState> LabelView::create_state() const {
    return std::make_unique<LabelViewState>(*this);
}

MaybeReadSignal<float> LabelView::intrinsic_width() const {
    // A fixed width wins, then the maximum width, then the measured text. For example, text that
    // measures 60 gives 68 with the padding. Without a measurer the width is 50.
    if (width) return *width;
    if (max_width) return *max_width;
    if (!text_metrics) return 50.0f;
    const auto layout = text_metrics->measure_text_with_spec(
        text.get(), std::nullopt, font_weight_to_spec(current_weight()), current_font_size(),
        current_line_height());
    return layout->bounds.width + TEXT_PADDING;
}

// Without a measurer the height is font size times line height. For example, 14 × 1.5 = 21, and a
// mnemonic label adds 6 to make 27.
MaybeReadSignal<float> LabelView::intrinsic_height() const {
    const float fs = current_font_size();
    const float lh = current_line_height();
    float height = fs * lh;
    if (text_metrics) {
        height = text_metrics
                     ->measure_text_with_spec(text.get(), std::nullopt,
                                              font_weight_to_spec(current_weight()), fs, lh)
                     ->bounds.height;
    }
    if (mnemonic.get()) height += MNEMONIC_EXTRA_HEIGHT;
    return height;
}

// Without a measurer, the baseline is centred in font size × line height.
std::optional<float> LabelView::baseline() const {
    const float fs = current_font_size();
    const float lh = current_line_height();
    const auto& spec = font_weight_to_spec(current_weight());
    if (!text_metrics) return canvas::compute_centered_text_baseline(sized(spec, fs, lh), fs * lh);
    std::string raw = text.get();
    const auto run =
        text_metrics->measure_run(raw.empty() ? "Ag" : raw, sized(spec, fs, lh), std::nullopt);
    // These are fallback proportions for a run with no lines; the first line's real metrics
    // replace them.
    float ascent = 0.8f * run.font_size;
    float descent = 0.2f * run.font_size;
    if (run.layout && !run.layout->lines.empty()) {
        ascent = run.layout->lines.front().ascent;
        descent = run.layout->lines.front().descent;
    }
    const float full = text_metrics->measure_text(raw, std::nullopt, fs, lh)->bounds.height;
    // The baseline sits the ascent below the top of the glyphs, which are centred in the full
    // height. For example, full 21, ascent 11 and descent 3 give 11 + (21 − 14) / 2 = 14.5.
    return ascent + (full - (ascent + descent)) / 2.0f;
}

std::unique_ptr<canvas::LayoutAlgorithm> LabelView::layout_algorithm() const {
    return std::make_unique<LabelLayoutAlgorithm>(*this);
}

canvas::EventConfig LabelView::event_config() const {
    canvas::EventConfig config;
    // Only a selectable label enables all five event kinds and becomes focusable and a tab stop;
    // any other label keeps the default config.
    if (selectable.get()) {
        config.mask = {true, true, true, true, true};
        config.focusable = true;
        config.focus_protocol = true;
        config.tab_stop = true;
    }
    return config;
}

// ---- Layout ----

void LabelLayoutAlgorithm::compute_layout(canvas::LayoutContext& ctx) {
    const auto& c = ctx.constraints;
    // Layout reads without tracking; a change reaches layout through on_update, which marks the
    // view for layout.
    const std::string raw = view_.text.get_untracked();
    const float fs = view_.font_size ? view_.font_size->get_untracked() : 14.0f;
    const float lh = view_.line_height ? view_.line_height->get_untracked() : 1.5f;
    const auto& spec =
        font_weight_to_spec(view_.weight ? view_.weight->get_untracked() : FontWeight::Normal);
    const auto& metrics = view_.text_metrics;

    float w = 0.0f;
    // A fixed width, then a maximum width, is capped by the parent's maximum. A NaN maximum counts
    // as no cap.
    if (view_.width) {
        w = min_num(c.max_width, *view_.width);
    } else if (view_.max_width) {
        w = min_num(c.max_width, *view_.max_width);
    } else {
        const float natural =
            metrics
                ? metrics->measure_text_with_spec(raw, std::nullopt, spec, fs, lh)->bounds.width +
                      TEXT_PADDING
                : 100.0f;
        // When min and max are within 0.01 of each other, the parent has fixed the width, so that
        // width is taken. Otherwise the natural width is clamped. For example, min 100, max 300
        // and natural 68 give 100.
        w = std::fabs(c.min_width - c.max_width) < 0.01f
                ? c.min_width
                : min_num(c.max_width, max_num(c.min_width, natural));
    }
    // A label that fits by its ellipsis stays on one line; any other wraps at its width.
    const bool truncates = view_.fits_by_ellipsis();
    // No wrap width means the height is that of a single line.
    const std::optional<float> wrap = truncates ? std::nullopt : std::optional<float>(w);
    const float h =
        metrics ? metrics->measure_text_with_spec(raw, wrap, spec, fs, lh)->bounds.height : fs * lh;

    // Only the real layout pass warns, so a measuring pass that probes with small constraints
    // stays quiet.
    if (ctx.is_layout_pass) {
        // A truncating label narrower than its text is what it is made for.
        const bool width_violation =
            w > c.max_width && std::isfinite(c.max_width) && c.max_width > 0.0f && !truncates;
        const bool height_violation =
            h > c.max_height && std::isfinite(c.max_height) && c.max_height > 0.0f;
        if (width_violation || height_violation) {
            log::warn(
                "[LabelLayout] Parent constraints violate label's required size!\nText: "
                "{}\nRequired: {:.1f}w x {:.1f}h (includes text + padding + "
                "decorations)\nConstraints: max_width={:.1f}, max_height={:.1f}\nViolations: "
                "width={}, height={}\nLabels cannot be shrunk - fix the parent layout!",
                base::debug(raw), w, h, c.max_width, c.max_height, width_violation,
                height_violation);
        }
    }
    // The upper bound is never below the lower bound. For example, min 80 and max 60 clamp into
    // [80, 80] instead of an inverted range.
    ctx.set_size(canvas::clamp_into(w, c.min_width, max_num(c.min_width, c.max_width)),
                 canvas::clamp_into(h, c.min_height, max_num(c.min_height, c.max_height)));
}

// ---- LabelViewState ----

LabelViewState::LabelViewState(const LabelView& view)
    : text_(view.text),
      overflow_(view.overflow),
      max_width_(view.max_width),
      selectable_(view.selectable),
      mnemonic_(view.mnemonic),
      interaction_(view.interaction),
      selection_(view.selection),
      text_metrics_(view.text_metrics),
      font_size_(view.font_size),
      line_height_(view.line_height),
      weight_(view.weight),
      color_(view.color),
      align_(view.align),
      last_activity_(std::chrono::steady_clock::now()),
      cache_policy_(std::make_unique<canvas::LazySelectionCachePolicy>()) {}

void LabelViewState::refresh_display_text() {
    // Both reads are tracked while the tree mounts or updates the view, so a new text or a
    // switched mnemonic flag brings on_update.
    std::string raw = text_.get();
    if (mnemonic_.get()) {
        display_ = parse_mnemonic(raw);
    } else {
        // Without mnemonics the text is shown as written, ampersands included.
        display_ = DisplayText{std::move(raw), std::nullopt, std::nullopt};
    }
}

void LabelViewState::on_mount(canvas::ViewContext&) {
    refresh_display_text();
    // The font is part of the label's size: a theme switch that changes it lays the label out
    // again.
    if (font_size_) font_size_->get();
    if (line_height_) line_height_->get();
}

void LabelViewState::on_update(canvas::ViewContext& ctx) {
    refresh_display_text();
    if (font_size_) font_size_->get();
    if (line_height_) line_height_->get();
    // Clears the layout cache so get_or_compute_layout measures again. drawn_run_ is kept because
    // it compares its own inputs before it is reused.
    cached_layout_.reset();
    layout_cache_key_.reset();
    ctx.tree.mark_needs_layout(ctx.view_id);
    ctx.tree.mark_needs_paint(ctx.view_id);
}

canvas::EventResult LabelViewState::on_event(const canvas::ViewEvent& event, canvas::ViewContext&) {
    // Every event, even on a non-selectable label, restarts the idle time that
    // get_or_compute_layout passes to the cache policy.
    last_activity_ = std::chrono::steady_clock::now();
    if (!selectable_.get_untracked()) return canvas::EventResult::NotHandled;
    if (std::holds_alternative<canvas::view_event::Focus>(event)) {
        interaction_.set(LabelInteractionState::Focused);
        return canvas::EventResult::Handled;
    }
    if (std::holds_alternative<canvas::view_event::Blur>(event)) {
        // A blur resets the state only when the label is focused.
        if (is_focused()) interaction_.set(LabelInteractionState::Normal);
        return canvas::EventResult::Handled;
    }
    return canvas::EventResult::NotHandled;
}

void LabelViewState::focus() {
    if (!selectable_.get_untracked()) return;
    interaction_.set(LabelInteractionState::Focused);
    reactive::flush_sync();
}

void LabelViewState::blur() {
    if (!is_focused()) return;
    interaction_.set(LabelInteractionState::Normal);
    reactive::flush_sync();
}

void LabelViewState::record_render_ops(canvas::PaintContext& paint) {
    const float fs = font_size_ ? font_size_->get() : 14.0f;
    const float lh = line_height_ ? line_height_->get() : 1.5f;
    const canvas::Color color = color_ ? color_->get() : canvas::Color{0, 0, 0, 1};
    const TextAlign align = align_.get();
    const canvas::TextOverflowPolicy overflow = overflow_.get();
    const auto& spec = font_weight_to_spec(weight_ ? weight_->get() : FontWeight::Normal);
    if (!text_metrics_) return;

    std::string shown = display_.text;
    // Without a width of its own, a label that truncates fits its text to the width the layout
    // gave it: a status line in a narrow window ends in "…" instead of running past the edge.
    std::optional<float> limit = max_width_;
    const float laid_out = paint.local_bounds.width;
    // A width of its own takes precedence; the laid-out width is used only when it is finite and
    // positive.
    if (!limit && std::isfinite(laid_out) && laid_out > 0.0f) limit = laid_out;
    if (limit && overflow.shortens_with_ellipsis()) {
        shown = apply_ellipsis_truncation(shown, spec, fs, lh, *text_metrics_, *limit);
    }
    // The spec is compared by address, so a hit needs the same FontSpec object that the run was
    // shaped with.
    if (!drawn_run_ || drawn_run_->text != shown || drawn_run_->spec != &spec ||
        drawn_run_->font_size != fs || drawn_run_->line_height != lh) {
        drawn_run_ = text_metrics_->measure_run(shown, sized(spec, fs, lh), std::nullopt);
    }
    const canvas::MeasuredTextRun& run = *drawn_run_;
    // Without a layout, the glyph height stays at the font size and both width and layout height
    // stay at 0.
    float glyph_height = fs;
    float text_width = 0.0f;
    float layout_height = 0.0f;
    if (run.layout) {
        if (!run.layout->lines.empty()) {
            glyph_height = run.layout->lines.front().ascent + run.layout->lines.front().descent;
        }
        text_width = run.layout->bounds.width;
        layout_height = run.layout->bounds.height;
    }
    const float view_width = paint.local_bounds.width;
    // Example with a view 200 wide and text 120 wide: Center gives x = 40, End gives 80 and Start
    // gives 0. Text wider than the view gives a negative x for Center and End.
    float x = (view_width - text_width) / 2.0f;
    if (align == TextAlign::Start) x = 0.0f;
    if (align == TextAlign::End) x = view_width - text_width;
    // The vertical alignment is always centre, inside the text's own layout height.
    const float y = (layout_height - glyph_height) / 2.0f;
    paint.renderer.draw_text_run(run, color, x, y);
}

std::shared_ptr<const canvas::TextLayout> LabelViewState::get_or_compute_layout() {
    if (!text_metrics_) return nullptr;
    const std::string raw = text_.get_untracked();
    const float fs = font_size_ ? font_size_->get_untracked() : 14.0f;
    const float lh = line_height_ ? line_height_->get_untracked() : 1.5f;
    // Rounded values form the key, and the line height is kept as a percentage, so 1.5 gives 150.
    // A font size of 14.2 keys as 14, so changes under half a unit reuse the cached layout.
    LayoutCacheKey key{raw, max_width_ ? std::optional(round_key(*max_width_)) : std::nullopt,
                       round_key(fs), round_key(lh * 100.0f)};
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - last_activity_);
    const bool selecting = selection_ && selection_->get_untracked().selection.has_value();
    const canvas::LayoutCacheContext context{static_cast<std::uint64_t>(idle.count()), 0,
                                             raw.size(), is_focused(), selecting};
    // A matching key is not enough on its own. The policy also sees idle time, text size, focus
    // and whether a selection exists, and it can ask for a fresh measure.
    if (layout_cache_key_ == key && cache_policy_->should_cache(context)) return cached_layout_;
    // The line height here is derived from the font size as (fs + 4) / fs. For example, fs 14
    // gives 18 / 14 ≈ 1.29.
    cached_layout_ = text_metrics_->measure_text(raw, max_width_, fs, (fs + 4.0f) / fs);
    layout_cache_key_ = std::move(key);
    return cached_layout_;
}

std::vector<canvas::SemOpDescriptor> LabelViewState::supported_semops() const {
    // The list follows the selectable flag at the moment of the call.
    return label_semops(selectable_.get_untracked());
}

canvas::SemOpResult LabelViewState::execute_semop(const canvas::SemOp& op) {
    return execute_label_semop(*this, op);
}

canvas::SemOpResult LabelViewState::execute_local_semop(std::string_view name,
                                                        const canvas::SemOpParams&) {
    if (name == GET_TEXT_LENGTH) {
        // Counts the characters of the shown text, after mnemonic markers are removed. For
        // example, "Save &As" gives 7.
        return canvas::SemOpResult::ok(nlohmann::json(chars_of(display_.text).size()));
    }
    return canvas::SemOpResult::unsupported(name);
}

}  // namespace zelkor::label
