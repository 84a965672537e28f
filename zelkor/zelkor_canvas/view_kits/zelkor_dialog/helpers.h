#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/builder.h"

namespace zelkor::dialog {

// A titled confirmation with OK and Cancel; either callback may be empty.
DialogHandle show_confirm_dialog(std::string title, std::string_view message,
                                 std::function<void()> on_ok, std::function<void()> on_cancel);

}  // namespace zelkor::dialog
