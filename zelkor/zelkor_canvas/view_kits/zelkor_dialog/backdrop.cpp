/*
 * Draws a modal backdrop and catches the mouse for it. The view passes its colour, dismiss
 * callback, dismissal flag and mount hook to its state. The state runs the hook once it is
 * mounted, consumes mouse presses, releases and clicks, and paints one rectangle over its bounds.
 * Free helpers turn the dismissal flag into the overlay's dismiss mode and open the backdrop on
 * the modal layer.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/backdrop.h"

#include <variant>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"

namespace zelkor::dialog {

BackdropView&& BackdropView::on_dismiss(std::function<void()> callback) && {
    dismiss = std::make_shared<std::function<void()>>(std::move(callback));
    return std::move(*this);
}

std::unique_ptr<canvas::ViewState> BackdropView::create_state() const {
    return std::make_unique<BackdropViewState>(color, dismiss, dismiss_on_click, on_mounted);
}

void BackdropViewState::on_mount(canvas::ViewContext& ctx) {
    // Does nothing when there is no hook or it holds an empty function.
    if (on_mounted_ && *on_mounted_) (*on_mounted_)(ctx);
}

canvas::EventConfig BackdropView::event_config() const {
    canvas::EventConfig config;
    config.mask.mouse = true;
    return config;
}

canvas::EventResult BackdropViewState::on_event(const canvas::ViewEvent& event,
                                                canvas::ViewContext&) {
    // A press is consumed even when dismissal is off, so it never reaches a view behind the
    // backdrop.
    if (std::holds_alternative<canvas::view_event::MouseDown>(event)) {
        if (dismiss_on_click_ && dismiss_ && *dismiss_) (*dismiss_)();
        return canvas::EventResult::Handled;
    }
    if (std::holds_alternative<canvas::view_event::Click>(event) ||
        std::holds_alternative<canvas::view_event::MouseUp>(event)) {
        return canvas::EventResult::Handled;
    }
    return canvas::EventResult::NotHandled;
}

void BackdropViewState::paint(canvas::ImmediateRenderer& renderer, float width,
                              float height) const {
    renderer.draw_rect(color_, 0.0f, 0.0f, width, height);
}

void BackdropViewState::record_render_ops(canvas::PaintContext& ctx) {
    paint(ctx.renderer, ctx.local_bounds.width, ctx.local_bounds.height);
}

std::uint8_t dialog_overlay_dismiss(bool dismiss_on_click) {
    return dismiss_on_click ? canvas::DISMISS_CLICK_OUTSIDE : canvas::DISMISS_NONE;
}

canvas::ViewId create_backdrop_overlay_in_effect(BackdropView backdrop) {
    // The dismiss mode is read before the backdrop is moved into the overlay call.
    const std::uint8_t dismiss = dialog_overlay_dismiss(backdrop.dismiss_on_click);
    return canvas::create_overlay_on_layer_in_effect(std::move(backdrop), canvas::Layer::Modal,
                                                     dismiss);
}

}  // namespace zelkor::dialog
