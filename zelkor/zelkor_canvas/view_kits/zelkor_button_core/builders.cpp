/*
 * Builds a ButtonView from chained rvalue setters. Each setter moves one option into the builder
 * and returns the builder by move. build() then consumes the builder, moving text, enabled and
 * style into the view always. The optional members are copied over only when they were given, so
 * the view keeps its own values for the rest.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"

#include <utility>

#include "zelkor/zelkor_canvas/text/font_system.h"

namespace zelkor::canvas {

SharedTextMetrics create_shared_text_metrics() {
    return std::make_shared<TextMetrics>(SHARED_FONT_SYSTEM());
}

MomentaryButtonBuilder MomentaryButtonBuilder::style(ButtonStyle style) && {
    style_ = std::move(style);
    return std::move(*this);
}

// Overwrites any style set earlier with style(), and a later style() call overwrites this one: the
// last call wins.
MomentaryButtonBuilder MomentaryButtonBuilder::style_preset(ButtonPreset preset) && {
    style_ = ButtonStyle::from_preset(preset);
    return std::move(*this);
}

MomentaryButtonBuilder MomentaryButtonBuilder::output(
    reactive::MaybeRwSignal<ClickList> output) && {
    output_ = std::move(output);
    return std::move(*this);
}

MomentaryButtonBuilder MomentaryButtonBuilder::on_click(std::function<void()> callback) && {
    // The callable is kept behind a shared_ptr so that build() can capture it by copy in the
    // view's click wrapper.
    on_click_ = std::make_shared<std::function<void()>>(std::move(callback));
    return std::move(*this);
}

MomentaryButtonBuilder MomentaryButtonBuilder::enabled(reactive::MaybeRwSignal<bool> enabled) && {
    enabled_ = std::move(enabled);
    return std::move(*this);
}

MomentaryButtonBuilder MomentaryButtonBuilder::extra_text(std::string text) && {
    extra_text_ = std::move(text);
    return std::move(*this);
}

MomentaryButtonBuilder MomentaryButtonBuilder::icon(reactive::MaybeReadSignal<IconId> icon) && {
    icon_ = std::move(icon);
    return std::move(*this);
}

MomentaryButtonBuilder MomentaryButtonBuilder::gradient(
    reactive::MaybeReadSignal<Gradient> gradient) && {
    gradient_ = std::move(gradient);
    return std::move(*this);
}

MomentaryButtonBuilder MomentaryButtonBuilder::style_signal(
    reactive::MaybeReadSignal<ButtonStyle> style) && {
    style_signal_ = std::move(style);
    return std::move(*this);
}

MomentaryButtonBuilder MomentaryButtonBuilder::focusable(bool focusable) && {
    focusable_ = focusable;
    return std::move(*this);
}

MomentaryButtonBuilder MomentaryButtonBuilder::icon_position(IconPosition position) && {
    icon_position_ = position;
    return std::move(*this);
}

ButtonView MomentaryButtonBuilder::build() && {
    ButtonView view;
    view.text = std::move(text_);
    view.enabled = std::move(enabled_);
    view.style = std::move(style_);
    view.focusable = focusable_;
    view.icon_position = icon_position_;
    view.text_metrics = create_shared_text_metrics();
    // icon_ holds a value only after icon() was called; otherwise the view's own icon stays as it
    // was.
    if (icon_) view.icon = std::move(*icon_);
    // The optional itself is moved, not its contents, so the view's extra text is set only when
    // extra_text() was called.
    if (extra_text_) view.extra_text = std::move(extra_text_);
    if (output_) view.output = std::move(output_);
    if (on_click_) {
        // The wrapper shares the callable, so it stays usable for every later click.
        view = std::move(view).with_on_click([callback = on_click_](Unit) { (*callback)(); });
    }
    // gradient_ and style_signal_ are moved as whole optionals. An unset one leaves the view's
    // field unset, which the button state checks before painting a gradient or reading a style
    // signal.
    if (gradient_) view.gradient = std::move(gradient_);
    if (style_signal_) view.style_signal = std::move(style_signal_);
    return view;
}

}  // namespace zelkor::canvas
