/*
 * Appends many small byte writes into one GPU buffer at aligned, increasing offsets. When a write
 * does not fit, a new buffer of at least twice the size replaces the old one and writing restarts
 * at 0. `reset` only rewinds the offset, so the current (largest) buffer is reused next frame.
 */
#include "zelkor/zelkor_canvas/draw_gpu/stream_buffer.h"

#include <algorithm>

namespace zelkor::canvas {

// COPY_DST is always added because `push` writes through the queue. Alignment 0 is raised to 1, so
// the rounding in `push` never divides by zero.
StreamBuffer::StreamBuffer(std::shared_ptr<gpu::Device> device, std::string label,
                           std::uint32_t usage, std::uint64_t initial_capacity,
                           std::uint32_t alignment)
    : device_(std::move(device)),
      label_(std::move(label)),
      usage_(usage | gpu::BufferUsage::COPY_DST),
      alignment_(std::max<std::uint32_t>(1, alignment)) {
    buffer_ = device_->create_buffer({label_, initial_capacity, usage_});
}

StreamSlice StreamBuffer::push(std::span<const std::uint8_t> bytes) {
    // Rounds up to the alignment: offset 10 with alignment 256 gives 256, and offset 256 stays
    // 256.
    std::uint64_t start = (offset_ + alignment_ - 1) / alignment_ * alignment_;
    if (start + bytes.size() > buffer_->size()) {
        // The old buffer stays alive with the draws that reference it; GL orders the writes.
        const std::uint64_t capacity = std::max<std::uint64_t>(buffer_->size() * 2, bytes.size());
        buffer_ = device_->create_buffer({label_, capacity, usage_});
        start = 0;
    }
    device_->queue().write_buffer_unsynchronized(*buffer_, start, bytes);
    offset_ = start + bytes.size();
    // The slice shares ownership of the buffer it was written to, so it stays valid after a later
    // push replaces `buffer_`.
    return {buffer_, start, bytes.size()};
}

void StreamBuffer::reset() {
    // The buffer is kept; only the write position returns to the start.
    offset_ = 0;
}

}  // namespace zelkor::canvas
