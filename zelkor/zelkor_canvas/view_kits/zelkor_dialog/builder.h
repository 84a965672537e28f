#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/container.h"
#include "zelkor/zelkor_reactive/signal.h"

// Opens a modal dialog: a panel centred over a translucent backdrop that covers the window.
// `show` touches no view; a structural effect creates, sizes and focuses the views at the
// tree's next structural flush, and closing tears them down the same way.
namespace zelkor::dialog {

// What `show` hands back: the panel's id once it exists, the open flag, the answer, and the
// close callable (closing an open dialog cancels it unless it was confirmed).
struct DialogHandle {
    reactive::RwSignal<std::optional<canvas::ViewId>> view_id;
    reactive::RwSignal<std::monostate> unit_signal;
    reactive::RwSignal<bool> is_open;
    reactive::RwSignal<Result> result;
    Callback close;
};

class DialogBuilder {
public:
    explicit DialogBuilder(ConfirmDialogContent content) : content_(std::move(content)) {}

    DialogBuilder with_title(std::string title) &&;
    DialogBuilder with_buttons(DialogButtonConfig config) &&;
    DialogBuilder with_style(DialogStyle style) &&;
    DialogBuilder on_ok(std::function<void(NoPayload)> callback) &&;
    DialogBuilder on_cancel(std::function<void()> callback) &&;
    DialogBuilder with_result(reactive::RwSignal<Result> result) &&;
    DialogBuilder fallback_viewport(float width, float height) &&;
    DialogBuilder dismiss_on_backdrop_press(bool dismiss) &&;

    DialogHandle show() &&;

private:
    DialogButtonConfig buttons_;
    ConfirmDialogContent content_;
    std::optional<std::string> title_;
    DialogStyle style_;
    OkCallback on_ok_;
    Callback on_cancel_;
    std::optional<reactive::RwSignal<Result>> result_;
    std::pair<float, float> fallback_viewport_{800.0f, 600.0f};
    bool backdrop_dismiss_ = true;
};

}  // namespace zelkor::dialog
