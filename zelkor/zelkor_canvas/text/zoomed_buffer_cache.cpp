/*
 * Caches run buffers re-shaped for a zoom, keyed by the run's id and the zoom counted in
 * twentieths. A hit returns the shared buffer; a miss shapes the run once and stores the result.
 */
#include "zelkor/zelkor_canvas/text/zoomed_buffer_cache.h"

#include <cmath>
#include <limits>

#include "zelkor/zelkor_canvas/text/font_system.h"

namespace zelkor::canvas {

std::int32_t ZoomedBufferCache::zoom_step(float zoom) {
    // Example: zooms 1.24 and 1.26 both give step 25 and share one buffer, shaped at whichever of
    // the two zooms asked first.
    double step = std::round(static_cast<double>(zoom) * 20.0);
    if (std::isnan(step)) return 0;
    // Saturating before the cast keeps out-of-range values away from an undefined float-to-int
    // conversion.
    if (step >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (step <= std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(step);
}

std::shared_ptr<const ShapedBuffer> ZoomedBufferCache::get_or_reshape(const MeasuredTextRun& run,
                                                                      FontSystem& fonts,
                                                                      float zoom) {
    auto key = std::make_pair(run.id, zoom_step(zoom));
    auto found = buffers_.find(key);
    if (found != buffers_.end()) return found->second;
    // A run without a spec is shaped with default font attributes.
    FontAttrs attrs = run.spec ? FontAttrs::from_spec(*run.spec) : FontAttrs{};
    auto buffer = std::make_shared<const ShapedBuffer>(
        fonts.shape(run.text, attrs, zoom * run.font_size, run.font_size * run.line_height * zoom,
                    std::nullopt));
    buffers_.emplace(key, buffer);
    return buffer;
}

}  // namespace zelkor::canvas
