#pragma once

#include <string_view>

#include "zelkor/zelkor_canvas/theme/derive_context.h"
#include "zelkor/zelkor_canvas/theme/theme_value.h"

// One deriver per widget family. Each strips "components.<family>." when present, matches the
// rest exactly against its table and hands anything else, with the whole token id, to the
// semantic fallback. They keep no state and are reached through the view-kit registry.
namespace zelkor::canvas::derivations {

#define ZELKOR_FAMILY_DERIVER(family)                                    \
    namespace family {                                                   \
    ThemeValue derive(std::string_view token, const DeriveContext& ctx); \
    }

// The controls.
ZELKOR_FAMILY_DERIVER(button)
ZELKOR_FAMILY_DERIVER(menu)
ZELKOR_FAMILY_DERIVER(scrollbar)
ZELKOR_FAMILY_DERIVER(input)
ZELKOR_FAMILY_DERIVER(label)
ZELKOR_FAMILY_DERIVER(icon)
ZELKOR_FAMILY_DERIVER(range_slider)
// The content views and pickers.
ZELKOR_FAMILY_DERIVER(text_view)
ZELKOR_FAMILY_DERIVER(data_table)
ZELKOR_FAMILY_DERIVER(tree_table)
ZELKOR_FAMILY_DERIVER(cell_rendering)
ZELKOR_FAMILY_DERIVER(scroll_view)
ZELKOR_FAMILY_DERIVER(splitter)
ZELKOR_FAMILY_DERIVER(segmented_button)
ZELKOR_FAMILY_DERIVER(color_wheel)
ZELKOR_FAMILY_DERIVER(color_swatch)
ZELKOR_FAMILY_DERIVER(background_picker)

#undef ZELKOR_FAMILY_DERIVER

}  // namespace zelkor::canvas::derivations
