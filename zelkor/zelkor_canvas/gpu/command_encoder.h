#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_canvas/gpu/gpu_types.h"

namespace zelkor::canvas::gpu {

// Records drawing into one colour (and optional depth) target. The scissor starts as the
// render area (the whole target unless the descriptor names a part). Ending the pass resolves
// a multisampled colour target into its resolve target, within the render area.
class RenderPass {
public:
    RenderPass(std::shared_ptr<detail::DeviceState> device, RenderPassDescriptor descriptor);
    ~RenderPass();
    RenderPass(RenderPass&& other) noexcept;
    RenderPass& operator=(RenderPass&&) = delete;
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    void set_pipeline(const std::shared_ptr<RenderPipeline>& pipeline);
    void set_bind_group(std::uint32_t index, const std::shared_ptr<BindGroup>& group);
    void set_vertex_buffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer,
                           std::uint64_t offset = 0);
    void set_index_buffer(const std::shared_ptr<Buffer>& buffer, IndexFormat format,
                          std::uint64_t offset = 0);
    // Physical pixels, row 0 at the top; an empty rectangle lets nothing through, and only its
    // part inside the render area lets anything through (scissor() gives that part). A
    // rectangle reaching past the target is a validation error and leaves the scissor as it
    // was.
    void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                          std::uint32_t height);
    void draw(std::uint32_t vertex_count, std::uint32_t instance_count = 1,
              std::uint32_t first_vertex = 0);
    void draw_indexed(std::uint32_t index_count, std::uint32_t instance_count = 1,
                      std::uint32_t first_index = 0, std::int32_t base_vertex = 0);
    // Ends the pass (the destructor ends it too).
    void end();

    std::uint32_t target_width() const { return width_; }
    std::uint32_t target_height() const { return height_; }
    std::uint32_t sample_count() const { return sample_count_; }
    ScissorRect scissor() const { return scissor_; }

private:
    bool ready_to_draw();
    // Fills the depth textures the pipeline samples that were never drawn into.
    void fill_sampled_depth_textures();
    // Lets the driver drop the contents of attachments whose store is Discard.
    void discard_attachments();

    std::shared_ptr<detail::DeviceState> device_;
    RenderPassDescriptor descriptor_;
    unsigned framebuffer_ = 0;
    bool open_ = false;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t sample_count_ = 1;
    // The descriptor's render area, or the whole target.
    ScissorRect area_;
    ScissorRect scissor_;
    std::shared_ptr<RenderPipeline> pipeline_;
    static constexpr std::size_t MAX_GROUPS = 4;
    static constexpr std::size_t MAX_VERTEX_BUFFERS = 4;
    std::array<std::shared_ptr<BindGroup>, MAX_GROUPS> groups_;
    struct VertexBinding {
        std::shared_ptr<Buffer> buffer;
        std::uint64_t offset = 0;
    };
    std::array<VertexBinding, MAX_VERTEX_BUFFERS> vertex_buffers_;
    std::shared_ptr<Buffer> index_buffer_;
    IndexFormat index_format_ = IndexFormat::Uint16;
    std::uint64_t index_offset_ = 0;
};

// Encodes passes and copies. Work is issued to the driver as it is encoded, in order; the
// queue's submit flushes it.
class CommandEncoder {
public:
    CommandEncoder(std::shared_ptr<detail::DeviceState> device, std::string label)
        : device_(std::move(device)), label_(std::move(label)) {}

    RenderPass begin_render_pass(const RenderPassDescriptor& descriptor);

    // Copies a region between single-sampled textures of one format family.
    void copy_texture_to_texture(const Texture& source, Origin3d source_origin,
                                 const Texture& destination, Origin3d destination_origin,
                                 Extent3d size);
    // Rows land top-down at `offset + row × bytes_per_row`; `bytes_per_row` must be a multiple
    // of 256. Bytes are in the texture's own order (B, G, R, A for bgra8unorm).
    void copy_texture_to_buffer(const Texture& source, Origin3d origin, const Buffer& destination,
                                std::uint64_t offset, std::uint32_t bytes_per_row, Extent3d size);

    const std::string& label() const { return label_; }

private:
    std::shared_ptr<detail::DeviceState> device_;
    std::string label_;
};

}  // namespace zelkor::canvas::gpu
