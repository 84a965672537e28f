#pragma once

#include "zelkor/zelkor_canvas/text/font_spec.h"

// The current canvas theme's type scale applied to text's size tokens.
namespace zelkor::canvas {

// Resolves a token against the current canvas theme with a tracked read, so a memo or effect
// that resolves a size runs again when the theme changes. Stops the program when no canvas
// theme was installed on this thread: measuring with a size that differs from the one drawn
// later would misplace every label.
float resolve(TypographySize token);

// The spec at the token's size with the theme's normal line-height factor (tracked reads).
SizedFontSpec from_size_token(const FontSpec& spec, TypographySize token);

}  // namespace zelkor::canvas
