#include "zelkor/zelkor_canvas/text/font_spec.h"

namespace zelkor::canvas {

// Function-local statics are built once under the language's own guard, from any thread, and
// keep one address for the life of the process.
const FontSpec& BODY_FONT_LIGHT() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::Light};
    return spec;
}
const FontSpec& BODY_FONT_NORMAL() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::Normal};
    return spec;
}
const FontSpec& BODY_FONT_MEDIUM() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::Medium};
    return spec;
}
const FontSpec& BODY_FONT_SEMIBOLD() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::SemiBold};
    return spec;
}
const FontSpec& BODY_FONT_BOLD() {
    static const FontSpec spec{FontSpecFamily::Inter, FontSpecWeight::Bold};
    return spec;
}
const FontSpec& UI_FONT_NORMAL() {
    static const FontSpec spec{FontSpecFamily::Geist, FontSpecWeight::Normal};
    return spec;
}
const FontSpec& UI_FONT_SEMIBOLD() {
    static const FontSpec spec{FontSpecFamily::Geist, FontSpecWeight::SemiBold};
    return spec;
}

}  // namespace zelkor::canvas
