/*
 * Builds the status bar as a label bound to the given text signal, in the secondary style at the
 * small size, truncated to fit.
 */
#include "zelkor/zelkor_app_kit/template_statusbar.h"

#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"

namespace zelkor::app_kit {

label::LabelView create_statusbar(reactive::RwSignal<std::string> text) {
    return label::LabelBuilder(text)
        .variant(label::LabelVariant::Secondary)
        .size(label::LabelSize::Small)
        .truncate()
        .build();
}

}  // namespace zelkor::app_kit
