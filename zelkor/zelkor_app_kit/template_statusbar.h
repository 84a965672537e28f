#pragma once

#include <string>

#include "zelkor/zelkor_canvas/view_kits/zelkor_label/view_integration.h"
#include "zelkor/zelkor_reactive/signal.h"

namespace zelkor::app_kit {

// The exerciser's status bar: the text in the secondary colour at the small size, cut with an
// ellipsis when it does not fit.
label::LabelView create_statusbar(reactive::RwSignal<std::string> text);

}  // namespace zelkor::app_kit
