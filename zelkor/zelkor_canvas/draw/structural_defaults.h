#pragma once

#include "zelkor/zelkor_canvas/draw/canvas_theme.h"

// The two built-in structural themes. A canvas theme takes every non-colour value (type scale,
// animation, widths, radii, shadows, spacing) from one of them.
namespace zelkor::canvas::theme::structural_defaults {

Theme light();
// The same non-colour values as light(); only the name and the colours differ.
Theme dark();

}  // namespace zelkor::canvas::theme::structural_defaults
