#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"

// Internal to the 3D renderer: what its set-up, frame and post-pass files share.
namespace zelkor::scene3d {

// The post passes' programs and buffers, made on first use.
struct SceneRenderer::SsaoResources {
    std::shared_ptr<gpu::BindGroupLayout> layout;
    std::shared_ptr<gpu::RenderPipeline> pipeline;
    std::shared_ptr<gpu::BindGroupLayout> blur_layout;
    std::shared_ptr<gpu::RenderPipeline> blur_pipeline;
    std::shared_ptr<gpu::Buffer> uniforms;
    std::shared_ptr<gpu::Buffer> blur_uniforms;
};

struct SceneRenderer::BlendResources {
    std::shared_ptr<gpu::BindGroupLayout> layout;
    std::shared_ptr<gpu::RenderPipeline> pipeline;
    std::shared_ptr<gpu::Sampler> sampler;
    std::shared_ptr<gpu::Buffer> uniforms;
};

}  // namespace zelkor::scene3d

namespace zelkor::scene3d::detail {

std::span<const std::uint8_t> bytes_of_span(const void* data, std::size_t size);

template <typename T>
std::span<const std::uint8_t> bytes_of(const T& value) {
    return bytes_of_span(&value, sizeof(T));
}

GpuTarget make_texture(const gpu::Device& device, gpu::TextureDescriptor descriptor);

// A 1 x 1 texture of the given format holding one texel.
GpuTarget create_1x1_texture(const gpu::Device& device, std::string label,
                             std::array<std::uint8_t, 4> texel, gpu::TextureFormat format);

// An embedded program under assets/, with `defines` (whole preprocessor lines) put in front
// of its text.
std::shared_ptr<gpu::ShaderModule> load_program(const gpu::Device& device, std::string label,
                                                std::string_view asset,
                                                std::string_view defines = {});

}  // namespace zelkor::scene3d::detail
