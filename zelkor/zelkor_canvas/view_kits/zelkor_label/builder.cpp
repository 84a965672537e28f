/*
 * Implements LabelBuilder: each rvalue setter stores one value and returns the builder by move,
 * and build turns the stored values into a LabelView. Colour, font size and line height become
 * memos that either wrap an explicit value or look up the current view-tree theme with the variant
 * or size signal, so unset ones follow later theme and signal changes. The weight, the selection
 * signal and the default overflow policy are fixed once at build time from the values the signals
 * hold then.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"

#include <memory>
#include <utility>

#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_reactive/memo.h"

namespace zelkor::label {

namespace theme = canvas::view_tree::theme;

LabelBuilder LabelBuilder::overflow(MaybeReadSignal<canvas::TextOverflowPolicy> policy) && {
    overflow_ = std::move(policy);
    return std::move(*this);
}
LabelBuilder LabelBuilder::max_width(float width) && {
    max_width_ = width;
    return std::move(*this);
}
LabelBuilder LabelBuilder::width(float width) && {
    width_ = width;
    return std::move(*this);
}
LabelBuilder LabelBuilder::flex_grow(float grow) && {
    flex_grow_ = grow;
    return std::move(*this);
}
LabelBuilder LabelBuilder::font_size(float size) && {
    font_size_ = size;
    return std::move(*this);
}
LabelBuilder LabelBuilder::line_height(float factor) && {
    line_height_ = factor;
    return std::move(*this);
}
LabelBuilder LabelBuilder::color(MaybeReadSignal<canvas::Color> color) && {
    color_ = std::move(color);
    return std::move(*this);
}
LabelBuilder LabelBuilder::variant(MaybeReadSignal<LabelVariant> variant) && {
    variant_ = std::move(variant);
    return std::move(*this);
}
LabelBuilder LabelBuilder::size(MaybeReadSignal<LabelSize> size) && {
    size_ = std::move(size);
    return std::move(*this);
}
LabelBuilder LabelBuilder::align(MaybeReadSignal<TextAlign> align) && {
    align_ = std::move(align);
    return std::move(*this);
}
// Only sets the flag; an explicit overflow policy given through overflow() takes precedence at
// build.
LabelBuilder LabelBuilder::truncate() && {
    ellipsis_ = true;
    return std::move(*this);
}
LabelBuilder LabelBuilder::selectable(MaybeReadSignal<bool> selectable) && {
    selectable_ = std::move(selectable);
    return std::move(*this);
}
LabelBuilder LabelBuilder::mnemonic(MaybeReadSignal<bool> mnemonic) && {
    mnemonic_ = std::move(mnemonic);
    return std::move(*this);
}
LabelBuilder LabelBuilder::weight(FontWeight weight) && {
    weight_ = weight;
    return std::move(*this);
}

LabelView LabelBuilder::build() && {
    LabelView view;

    // An explicit colour, even a constant one, wins over the variant; the variant is still stored
    // on the view.
    if (color_) {
        view.color = reactive::create_memo([color = *color_] { return color.get(); });
    } else {
        // The memo reads the theme and the variant each time it recomputes, so switching either
        // recolours the label.
        view.color = reactive::create_memo([variant = variant_] {
            return variant_color(theme::view_tree_theme_or_init().get(), variant.get());
        });
    }

    // An explicit font size overrides the size table; a Huge label given font_size(9) renders at
    // 9.
    if (font_size_) {
        view.font_size = reactive::create_memo([size = *font_size_] { return size; });
    } else {
        // With the default Medium size the minimal test theme gives 14.
        view.font_size = reactive::create_memo([size = size_] {
            return size_font_size(theme::view_tree_theme_or_init().get(), size.get());
        });
    }

    // Read once: a later change of a size signal changes the font size and line height, not
    // the weight.
    view.weight = LabelView::create_weight_memo(
        weight_ ? *weight_ : default_weight_for_size(size_.get_untracked()));

    if (line_height_) {
        view.line_height = reactive::create_memo([factor = *line_height_] { return factor; });
    } else {
        // The factor follows the size signal: 1.5 for Medium and 1.25 for Small in the minimal
        // test theme.
        view.line_height = reactive::create_memo([size = size_] {
            return size_line_height(theme::view_tree_theme_or_init().get(), size.get());
        });
    }

    // A const shared measurer over the shared font system, so copies of the view share one
    // instance.
    view.text_metrics = std::make_shared<const canvas::TextMetrics>(canvas::SHARED_FONT_SYSTEM());

    // The selectable flag is read once here; turning a selectable signal on later gives the view
    // no selection signal.
    if (selectable_.get_untracked()) {
        view.selection = reactive::create_signal(canvas::SelectionState{});
    }

    // An explicit policy wins; otherwise the truncate flag, read once, picks ellipsis or clip.
    if (overflow_) {
        view.overflow = std::move(*overflow_);
    } else {
        view.overflow = ellipsis_.get_untracked() ? canvas::TextOverflowPolicy::ellipsis()
                                                  : canvas::TextOverflowPolicy::clip();
    }

    // Every label starts in the Normal interaction state.
    view.interaction = reactive::create_signal(LabelInteractionState::Normal);
    view.text = std::move(text_);
    view.max_width = max_width_;
    view.width = width_;
    view.align = std::move(align_);
    view.variant = std::move(variant_);
    view.size = std::move(size_);
    view.ellipsis = std::move(ellipsis_);
    view.selectable = std::move(selectable_);
    view.mnemonic = std::move(mnemonic_);
    // An unset flex grow becomes 0.
    view.flex_grow_value = flex_grow_.value_or(0.0f);
    return view;
}

}  // namespace zelkor::label
