#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/gpu/device.h"

namespace zelkor::canvas {

// A slice of a stream buffer: where one draw's vertices or uniforms were written.
struct StreamSlice {
    std::shared_ptr<gpu::Buffer> buffer;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// One GPU buffer reused for the many small writes of a frame (vertices of one shape, uniforms
// of one rounded rectangle), instead of a buffer per draw. Writes go to increasing aligned
// offsets; when the buffer is full a larger one takes over for the rest of the frame, and
// `reset` at the start of the next frame starts again at offset 0 of the largest buffer.
class StreamBuffer {
public:
    StreamBuffer(std::shared_ptr<gpu::Device> device, std::string label, std::uint32_t usage,
                 std::uint64_t initial_capacity, std::uint32_t alignment);

    StreamSlice push(std::span<const std::uint8_t> bytes);
    void reset();
    std::uint64_t capacity() const { return buffer_ ? buffer_->size() : 0; }

private:
    std::shared_ptr<gpu::Device> device_;
    std::string label_;
    std::uint32_t usage_ = 0;
    std::uint32_t alignment_ = 1;
    std::shared_ptr<gpu::Buffer> buffer_;
    std::uint64_t offset_ = 0;
};

}  // namespace zelkor::canvas
