#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "zelkor/zelkor_canvas/text/measured_text_run.h"
#include "zelkor/zelkor_canvas/text/shaped_buffer.h"

namespace zelkor::canvas {

class FontSystem;

// Runs drawn under a zoom are re-shaped at the zoomed size, at most once per 0.05 step of zoom.
// Lives with the renderer and keeps every buffer it made.
class ZoomedBufferCache {
public:
    // The zoom factor × 20, rounded half away from zero and saturated to i32 (NaN is 0).
    static std::int32_t zoom_step(float zoom);

    // The run re-shaped at the zoom, without width limit. The caller holds the font system's
    // write lock.
    std::shared_ptr<const ShapedBuffer> get_or_reshape(const MeasuredTextRun& run,
                                                       FontSystem& fonts, float zoom);

    std::size_t size() const { return buffers_.size(); }

private:
    std::map<std::pair<std::uint64_t, std::int32_t>, std::shared_ptr<const ShapedBuffer>> buffers_;
};

}  // namespace zelkor::canvas
