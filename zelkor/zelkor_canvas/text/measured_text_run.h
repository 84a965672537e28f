#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/text/shaped_buffer.h"
#include "zelkor/zelkor_canvas/text/text_layout.h"

namespace zelkor::canvas {

// A text measured for drawing as a run: the layout views size themselves with and the shaped
// buffer the renderer draws, made from the same text and attributes so that both agree.
struct MeasuredTextRun {
    std::string text;
    const FontSpec* spec = nullptr;
    float font_size = 0.0f;
    float line_height = 0.0f;  // factor
    std::shared_ptr<const TextLayout> layout;
    std::shared_ptr<const ShapedBuffer> buffer;
    // Process-unique, from 1; keys the renderer's zoomed re-shaping cache.
    std::uint64_t id = 0;
};

}  // namespace zelkor::canvas
