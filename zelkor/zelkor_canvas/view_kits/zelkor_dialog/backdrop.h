#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

namespace zelkor::canvas {
class ImmediateRenderer;
}  // namespace zelkor::canvas

// The full-window layer behind a modal dialog: it covers everything behind the dialog with one
// colour and takes the mouse, so nothing behind it can be clicked while the dialog is open.
// A press on it dismisses the dialog when the dialog asks for that.
namespace zelkor::dialog {

using DismissCallback = std::shared_ptr<std::function<void()>>;

class BackdropView : public canvas::View {
public:
    BackdropView(canvas::Color color, bool dismiss_on_click)
        : color(color), dismiss_on_click(dismiss_on_click) {}

    // Replaces an earlier callback.
    BackdropView&& on_dismiss(std::function<void()> callback) &&;

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override {
        return "zelkor_canvas::view_tree::dialog::backdrop::BackdropView";
    }
    float flex_grow() const override { return 1.0f; }
    float flex_shrink() const override { return 0.0f; }
    bool wants_events() const override { return true; }
    // Hit-testable, so the mouse stops here rather than reaching the views behind.
    canvas::EventConfig event_config() const override;

    canvas::Color color;
    DismissCallback dismiss;
    bool dismiss_on_click = true;
    // Told the backdrop's id (and lent the tree) when it is mounted, so an opener whose
    // creation request was deferred still learns the real id.
    std::shared_ptr<std::function<void(canvas::ViewContext&)>> on_mounted;
};

class BackdropViewState : public canvas::ViewState {
public:
    BackdropViewState(
        canvas::Color color, DismissCallback dismiss, bool dismiss_on_click,
        std::shared_ptr<std::function<void(canvas::ViewContext&)>> on_mounted = nullptr)
        : color_(color),
          dismiss_(std::move(dismiss)),
          dismiss_on_click_(dismiss_on_click),
          on_mounted_(std::move(on_mounted)) {}

    void on_mount(canvas::ViewContext& ctx) override;
    // Presses, releases and clicks are consumed, so none reaches a view behind the backdrop;
    // a press calls the dismiss callback when dismissal is on. Moves, keys and the wheel pass
    // on.
    canvas::EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;

    // One plain rectangle over the local bounds, recorded even when fully transparent.
    void paint(canvas::ImmediateRenderer& renderer, float width, float height) const;

private:
    canvas::Color color_;
    DismissCallback dismiss_;
    bool dismiss_on_click_;
    std::shared_ptr<std::function<void(canvas::ViewContext&)>> on_mounted_;
};

// How the tree itself may close a dialog's overlays: by a click outside only when the dialog
// asks for dismissal by click, never by Escape. Escape and the backdrop's click reach the
// dialog's own close path instead, which also settles its result and its focus frame.
std::uint8_t dialog_overlay_dismiss(bool dismiss_on_click);

// Opens the backdrop from a structural effect as a floating overlay of the modal layer,
// with the dismissal above; the null id when the creation was deferred.
canvas::ViewId create_backdrop_overlay_in_effect(BackdropView backdrop);

}  // namespace zelkor::dialog
