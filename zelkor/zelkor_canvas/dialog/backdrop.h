#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "zelkor/zelkor_canvas/render/color.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// The full-window layer behind a modal dialog: it covers everything behind the dialog with one
// colour and takes the mouse, so nothing behind it can be clicked while the dialog is open.
// A press on it dismisses the dialog when the dialog asks for that.
namespace zelkor::canvas {

class ImmediateRenderer;

using DismissCallback = std::shared_ptr<std::function<void()>>;

class BackdropView : public View {
public:
    BackdropView(Color color, bool dismiss_on_click)
        : color(color), dismiss_on_click(dismiss_on_click) {}

    // Replaces an earlier callback.
    BackdropView&& on_dismiss(std::function<void()> callback) &&;

    std::unique_ptr<ViewState> create_state() const override;
    std::string_view type_name() const override {
        return "zelkor_canvas::view_tree::dialog::backdrop::BackdropView";
    }
    float flex_grow() const override { return 1.0f; }
    float flex_shrink() const override { return 0.0f; }
    bool wants_events() const override { return true; }
    // Hit-testable, so the mouse stops here rather than reaching the views behind.
    EventConfig event_config() const override;

    Color color;
    DismissCallback dismiss;
    bool dismiss_on_click = true;
    // Told the backdrop's id (and lent the tree) when it is mounted, so an opener whose
    // creation request was deferred still learns the real id.
    std::shared_ptr<std::function<void(ViewContext&)>> on_mounted;
};

class BackdropViewState : public ViewState {
public:
    BackdropViewState(Color color, DismissCallback dismiss, bool dismiss_on_click,
                      std::shared_ptr<std::function<void(ViewContext&)>> on_mounted = nullptr)
        : color_(color),
          dismiss_(std::move(dismiss)),
          dismiss_on_click_(dismiss_on_click),
          on_mounted_(std::move(on_mounted)) {}

    void on_mount(ViewContext& ctx) override;
    // Presses, releases and clicks are consumed, so none reaches a view behind the backdrop;
    // a press calls the dismiss callback when dismissal is on. Moves, keys and the wheel pass
    // on.
    EventResult on_event(const ViewEvent& event, ViewContext& ctx) override;
    void record_render_ops(PaintContext& paint) override;

    // One plain rectangle over the local bounds, recorded even when fully transparent.
    void paint(ImmediateRenderer& renderer, float width, float height) const;

private:
    Color color_;
    DismissCallback dismiss_;
    bool dismiss_on_click_;
    std::shared_ptr<std::function<void(ViewContext&)>> on_mounted_;
};

// How the tree itself may close a dialog's overlays: by a click outside only when the dialog
// asks for dismissal by click, never by Escape. Escape and the backdrop's click reach the
// dialog's own close path instead, which also settles its result and its focus frame.
std::uint8_t dialog_overlay_dismiss(bool dismiss_on_click);

// Opens the backdrop from a structural effect as a floating overlay of the modal layer,
// with the dismissal above; the null id when the creation was deferred.
ViewId create_backdrop_overlay_in_effect(BackdropView backdrop);

}  // namespace zelkor::canvas
