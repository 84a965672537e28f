/*
 * Builds a titled confirmation dialog around the message and shows it. The OK and Cancel callbacks
 * are attached only when they are non-empty.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/helpers.h"

#include <utility>

namespace zelkor::dialog {

DialogHandle show_confirm_dialog(std::string title, std::string_view message,
                                 std::function<void()> on_ok, std::function<void()> on_cancel) {
    ConfirmDialogContent content(message);
    DialogBuilder builder = DialogBuilder(std::move(content)).with_title(std::move(title));
    if (on_ok)
        builder = std::move(builder).on_ok([on_ok = std::move(on_ok)](NoPayload) { on_ok(); });
    if (on_cancel) builder = std::move(builder).on_cancel(std::move(on_cancel));
    return std::move(builder).show();
}

}  // namespace zelkor::dialog
