#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/gpu/gpu_types.h"

// The GPU device over OpenGL 3.3 core and the objects it creates. Every object is handed out
// as a shared handle: the last holder releases its GL object, so the GL context must still be
// current when the last handle goes (everything runs on the one UI thread that owns it).
namespace zelkor::canvas::gpu {

class Device;

namespace detail {
struct DeviceState;
}

class Buffer {
public:
    Buffer(std::shared_ptr<detail::DeviceState> device, BufferDescriptor descriptor,
           unsigned gl_name);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    std::uint64_t size() const { return descriptor_.size; }
    std::uint32_t usage() const { return descriptor_.usage; }
    const std::string& label() const { return descriptor_.label; }
    unsigned gl_name() const { return gl_name_; }
    // The RGBA32F buffer texture over the whole buffer, made on first use, through which
    // shaders read a STORAGE buffer.
    unsigned gl_buffer_texture() const;

    // Maps a MAP_READ buffer for reading. Read-back is synchronous: the copies recorded before
    // have finished when this returns. The bytes stay valid until `unmap`.
    std::span<const std::uint8_t> map_read();
    void unmap();

private:
    std::shared_ptr<detail::DeviceState> device_;
    BufferDescriptor descriptor_;
    unsigned gl_name_ = 0;
    mutable unsigned gl_buffer_texture_ = 0;
    bool mapped_ = false;
};

class Texture {
public:
    // `stored_samples` is what the driver gave a multisampled texture; 0 means the descriptor's
    // count.
    Texture(std::shared_ptr<detail::DeviceState> device, TextureDescriptor descriptor,
            unsigned gl_name, unsigned gl_target, std::uint32_t stored_samples = 0);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const TextureDescriptor& descriptor() const { return descriptor_; }
    std::uint32_t width() const { return descriptor_.size.width; }
    std::uint32_t height() const { return descriptor_.size.height; }
    TextureFormat format() const { return descriptor_.format; }
    std::uint32_t sample_count() const { return descriptor_.sample_count; }
    // The samples the driver stores per pixel, which may exceed the count asked for (a driver
    // that supports only some counts rounds up); a resolve must average all of them.
    std::uint32_t stored_sample_count() const { return stored_samples_; }
    unsigned gl_name() const { return gl_name_; }
    unsigned gl_target() const { return gl_target_; }

    // A new depth texture reads as the far plane until something is drawn into it, so that a
    // shadow map sampled before its first shadow pass occludes nothing. The fill waits for the
    // first use that could see it (a pass that loads it, a draw that samples it, a copy): the
    // pass that usually comes first clears the texture itself, and filling it at creation
    // would cost a whole clear of a large target for nothing.
    bool awaits_far_plane() const { return awaits_far_plane_; }
    void set_awaits_far_plane(bool awaits) const { awaits_far_plane_ = awaits; }

    // Changes whenever the texels may have changed: at creation and at every pass that draws or
    // resolves into the texture, copy into it and write to it. The values are unique among the
    // device's textures, so a reader that kept the value of the texture it read last time sees
    // the same texels again exactly when the value is the same.
    std::uint64_t content_version() const { return content_version_; }
    void mark_written() const;

private:
    std::shared_ptr<detail::DeviceState> device_;
    TextureDescriptor descriptor_;
    unsigned gl_name_ = 0;
    unsigned gl_target_ = 0;
    std::uint32_t stored_samples_ = 1;
    mutable bool awaits_far_plane_ = false;
    mutable std::uint64_t content_version_ = 0;
};

// A view names one mip level (and one layer of an array or cube) of a texture; it keeps the
// texture alive.
class TextureView {
public:
    TextureView(std::shared_ptr<Texture> texture, std::uint32_t mip_level = 0,
                std::uint32_t array_layer = 0)
        : texture_(std::move(texture)), mip_level_(mip_level), array_layer_(array_layer) {}

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    std::uint32_t mip_level() const { return mip_level_; }
    std::uint32_t array_layer() const { return array_layer_; }
    std::uint32_t width() const;
    std::uint32_t height() const;

private:
    std::shared_ptr<Texture> texture_;
    std::uint32_t mip_level_ = 0;
    std::uint32_t array_layer_ = 0;
};

class Sampler {
public:
    Sampler(std::shared_ptr<detail::DeviceState> device, SamplerDescriptor descriptor,
            unsigned gl_name);
    ~Sampler();
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    const SamplerDescriptor& descriptor() const { return descriptor_; }
    unsigned gl_name() const { return gl_name_; }

private:
    std::shared_ptr<detail::DeviceState> device_;
    SamplerDescriptor descriptor_;
    unsigned gl_name_ = 0;
};

class ShaderModule {
public:
    ShaderModule(std::string label, std::string source)
        : label_(std::move(label)), source_(std::move(source)) {}
    const std::string& label() const { return label_; }
    const std::string& source() const { return source_; }

private:
    std::string label_;
    std::string source_;
};

class BindGroupLayout {
public:
    explicit BindGroupLayout(BindGroupLayoutDescriptor descriptor)
        : descriptor_(std::move(descriptor)) {}
    const BindGroupLayoutDescriptor& descriptor() const { return descriptor_; }

private:
    BindGroupLayoutDescriptor descriptor_;
};

class BindGroup {
public:
    explicit BindGroup(BindGroupDescriptor descriptor) : descriptor_(std::move(descriptor)) {}
    const BindGroupDescriptor& descriptor() const { return descriptor_; }
    const BindGroupEntry* find(std::uint32_t binding) const;

private:
    BindGroupDescriptor descriptor_;
};

namespace detail {
// One sampler uniform of a linked program: the texture unit it reads and where its texture
// and (optional) sampler come from.
struct SamplerSlot {
    std::uint32_t unit = 0;
    std::uint32_t group = 0;
    std::uint32_t texture_binding = 0;
    std::optional<std::uint32_t> sampler_binding;
    unsigned gl_type = 0;
};
// One uniform block of a linked program and the GL binding point it was given.
struct BlockSlot {
    std::uint32_t point = 0;
    std::uint32_t group = 0;
    std::uint32_t binding = 0;
    std::uint32_t min_size = 0;
};
struct ProgramBindings {
    std::vector<BlockSlot> blocks;
    std::vector<SamplerSlot> samplers;
    // The generated per-pixel scissor uniform (-1 when the program does not use it).
    int scissor_location = -1;
};
}  // namespace detail

class RenderPipeline {
public:
    RenderPipeline(std::shared_ptr<detail::DeviceState> device, RenderPipelineDescriptor descriptor,
                   unsigned program, unsigned vertex_array, detail::ProgramBindings bindings);
    ~RenderPipeline();
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;

    const RenderPipelineDescriptor& descriptor() const { return descriptor_; }
    std::uint32_t sample_count() const { return descriptor_.sample_count; }
    // False when the program failed to compile or link; draws with it are skipped.
    bool valid() const { return program_ != 0; }
    unsigned gl_program() const { return program_; }
    unsigned gl_vertex_array() const { return vertex_array_; }
    const detail::ProgramBindings& bindings() const { return bindings_; }

private:
    std::shared_ptr<detail::DeviceState> device_;
    RenderPipelineDescriptor descriptor_;
    unsigned program_ = 0;
    unsigned vertex_array_ = 0;
    detail::ProgramBindings bindings_;
};

struct DeviceInfo {
    std::string renderer;
    std::string version;
    std::uint32_t max_samples = 1;
    std::uint32_t max_texture_dimension_2d = 2048;
    std::uint32_t min_uniform_buffer_offset_alignment = 256;
};

class CommandEncoder;

// Writes go straight to the GL objects, in call order, interleaved with the commands that
// encoders issue: the observable order is the call order on the one GL context.
class Queue {
public:
    explicit Queue(std::shared_ptr<detail::DeviceState> device) : device_(std::move(device)) {}

    void write_buffer(const Buffer& buffer, std::uint64_t offset,
                      std::span<const std::uint8_t> bytes) const;
    // Writes without waiting for earlier GPU work that reads the buffer. The caller promises
    // that no issued work reads the written range (a ring of per-draw data that only moves
    // forward within a frame); otherwise that work may see the new bytes.
    void write_buffer_unsynchronized(const Buffer& buffer, std::uint64_t offset,
                                     std::span<const std::uint8_t> bytes) const;
    // Gives the buffer fresh storage with undefined contents; work already issued keeps
    // reading the old storage. Lets a ring start over without waiting for the GPU.
    void discard_buffer_contents(const Buffer& buffer) const;
    // Uploads rows top-down; `bytes_per_row` may exceed the packed row (padding is skipped).
    void write_texture(const Texture& texture, std::uint32_t mip_level, Origin3d origin,
                       std::span<const std::uint8_t> bytes, std::uint32_t bytes_per_row,
                       Extent3d size) const;
    // Commands run as they are encoded; submitting flushes them to the driver.
    void submit(CommandEncoder& encoder) const;

private:
    std::shared_ptr<detail::DeviceState> device_;
};

class Device {
public:
    // Needs a current OpenGL 3.3 core context on this thread; the device works on whatever
    // context is current when it is used.
    static std::expected<std::shared_ptr<Device>, std::string> create();

    explicit Device(std::shared_ptr<detail::DeviceState> state);

    const DeviceInfo& info() const;
    const Queue& queue() const { return queue_; }

    // The largest supported count of 1, 2, 4 or 8 samples not above the request.
    std::uint32_t clamp_sample_count(std::uint32_t requested) const;

    // How passes resolve multisampled targets from now on; Shader unless set.
    void set_multisample_resolve(MultisampleResolve method) const;
    MultisampleResolve multisample_resolve() const;

    std::shared_ptr<Buffer> create_buffer(const BufferDescriptor& descriptor) const;
    // A buffer of exactly these bytes.
    std::shared_ptr<Buffer> create_buffer_init(std::string label, std::uint32_t usage,
                                               std::span<const std::uint8_t> bytes) const;
    std::shared_ptr<Texture> create_texture(const TextureDescriptor& descriptor) const;
    std::shared_ptr<TextureView> create_view(const std::shared_ptr<Texture>& texture) const;
    std::shared_ptr<Sampler> create_sampler(const SamplerDescriptor& descriptor) const;
    std::shared_ptr<ShaderModule> create_shader_module(std::string label, std::string source) const;
    std::shared_ptr<BindGroupLayout> create_bind_group_layout(
        BindGroupLayoutDescriptor descriptor) const;
    std::shared_ptr<BindGroup> create_bind_group(BindGroupDescriptor descriptor) const;
    std::shared_ptr<RenderPipeline> create_render_pipeline(
        const RenderPipelineDescriptor& descriptor) const;
    CommandEncoder create_command_encoder(std::string label = {}) const;

    // Validation and driver errors seen so far. Each is logged at error level with "[GPU]"
    // when it happens; the offending operation is skipped, as a portable API would.
    std::uint64_t error_count() const;
    // Blocks until the GPU has finished everything issued so far.
    void wait_idle() const;

    const std::shared_ptr<detail::DeviceState>& state() const { return state_; }

private:
    std::shared_ptr<detail::DeviceState> state_;
    Queue queue_;
};

}  // namespace zelkor::canvas::gpu
