/*
 * Builds the modal backdrop. BackdropView carries the colour, dismiss callback, click flag and
 * mount hook, and create_state hands them to a BackdropViewState. That state paints one rectangle
 * over its local bounds and swallows presses, releases and clicks.
 * create_backdrop_overlay_in_effect places the view on the Modal layer, with tree dismissal chosen
 * by dialog_overlay_dismiss.
 */
#include "zelkor/zelkor_canvas/dialog/backdrop.h"

#include <variant>

#include "zelkor/zelkor_canvas/render/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"

namespace zelkor::canvas {

// The callback goes into a shared_ptr, so the view and every state it creates call the same
// function object.
BackdropView&& BackdropView::on_dismiss(std::function<void()> callback) && {
    dismiss = std::make_shared<std::function<void()>>(std::move(callback));
    return std::move(*this);
}

std::unique_ptr<ViewState> BackdropView::create_state() const {
    return std::make_unique<BackdropViewState>(color, dismiss, dismiss_on_click, on_mounted);
}

void BackdropViewState::on_mount(ViewContext& ctx) {
    // Both the pointer and the function are checked, because calling an empty std::function
    // throws.
    if (on_mounted_ && *on_mounted_) (*on_mounted_)(ctx);
}

EventConfig BackdropView::event_config() const {
    EventConfig config;
    config.mask.mouse = true;
    return config;
}

EventResult BackdropViewState::on_event(const ViewEvent& event, ViewContext&) {
    if (std::holds_alternative<view_event::MouseDown>(event)) {
        // The press is consumed even when dismissal is off or no callback is set, so it never
        // reaches the views behind.
        if (dismiss_on_click_ && dismiss_ && *dismiss_) (*dismiss_)();
        return EventResult::Handled;
    }
    // Releases and clicks only end here; dismissal already ran on the press, so the release must
    // not call it again.
    if (std::holds_alternative<view_event::Click>(event) ||
        std::holds_alternative<view_event::MouseUp>(event)) {
        return EventResult::Handled;
    }
    return EventResult::NotHandled;
}

void BackdropViewState::paint(ImmediateRenderer& renderer, float width, float height) const {
    renderer.draw_rect(color_, 0.0f, 0.0f, width, height);
}

void BackdropViewState::record_render_ops(PaintContext& ctx) {
    // Uses the whole local bounds, so the colour fills whatever area layout gave the growing
    // backdrop.
    paint(ctx.renderer, ctx.local_bounds.width, ctx.local_bounds.height);
}

std::uint8_t dialog_overlay_dismiss(bool dismiss_on_click) {
    return dismiss_on_click ? DISMISS_CLICK_OUTSIDE : DISMISS_NONE;
}

ViewId create_backdrop_overlay_in_effect(BackdropView backdrop) {
    const std::uint8_t dismiss = dialog_overlay_dismiss(backdrop.dismiss_on_click);
    return create_overlay_on_layer_in_effect(std::move(backdrop), Layer::Modal, dismiss);
}

}  // namespace zelkor::canvas
