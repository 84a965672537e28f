#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Plain descriptors of the GPU layer: formats, usages and the records that describe buffers,
// textures, samplers, bind groups, pipelines and passes. They mirror a portable GPU API so that
// renderer code reads the same as it would on one; device.cpp maps them onto OpenGL 3.3 core.
//
// Conventions every user relies on:
// - Row 0 is the top, everywhere: texture uploads, render targets, scissor rectangles, copies
//   and read-back. Texture coordinate (0, 0) is the top-left texel; clip-space y = +1 is the top
//   of the target; fragment coordinates grow downwards.
// - Clip-space depth runs from 0 (near) to 1 (far).
// - A front face is counter-clockwise in clip space (y up), as the portable API defines it.
namespace zelkor::canvas::gpu {

class Buffer;
class Texture;
class TextureView;
class Sampler;
class BindGroupLayout;
class BindGroup;
class ShaderModule;

enum class TextureFormat : std::uint8_t {
    Rgba8Unorm,
    Rgba8UnormSrgb,
    // Stored like rgba8; uploads and read-back carry the bytes B, G, R, A.
    Bgra8Unorm,
    R8Unorm,
    Depth32Float,
};

// Bytes of one texel as uploaded and read back.
std::uint32_t bytes_per_texel(TextureFormat format);
bool is_depth_format(TextureFormat format);
const char* format_name(TextureFormat format);

// Flag sets are plain bit masks so that they combine with `|`.
namespace BufferUsage {
inline constexpr std::uint32_t MAP_READ = 1u << 0;
inline constexpr std::uint32_t COPY_SRC = 1u << 1;
inline constexpr std::uint32_t COPY_DST = 1u << 2;
inline constexpr std::uint32_t INDEX = 1u << 3;
inline constexpr std::uint32_t VERTEX = 1u << 4;
inline constexpr std::uint32_t UNIFORM = 1u << 5;
// Read-only storage: shaders read it as an array of vec4 (a buffer texture).
inline constexpr std::uint32_t STORAGE = 1u << 6;
}  // namespace BufferUsage

namespace TextureUsage {
inline constexpr std::uint32_t COPY_SRC = 1u << 0;
inline constexpr std::uint32_t COPY_DST = 1u << 1;
inline constexpr std::uint32_t TEXTURE_BINDING = 1u << 2;
inline constexpr std::uint32_t RENDER_ATTACHMENT = 1u << 3;
}  // namespace TextureUsage

namespace ShaderStage {
inline constexpr std::uint32_t VERTEX = 1u << 0;
inline constexpr std::uint32_t FRAGMENT = 1u << 1;
}  // namespace ShaderStage

// Row pitch of texture-to-buffer copies: every row starts at a multiple of this.
inline constexpr std::uint32_t COPY_BYTES_PER_ROW_ALIGNMENT = 256;

// The smallest multiple of the copy alignment that holds `unpadded` bytes.
constexpr std::uint32_t padded_bytes_per_row(std::uint32_t unpadded) {
    return (unpadded + COPY_BYTES_PER_ROW_ALIGNMENT - 1) / COPY_BYTES_PER_ROW_ALIGNMENT *
           COPY_BYTES_PER_ROW_ALIGNMENT;
}

struct Extent3d {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    // Array layers (6 for a cube map); 1 for a plain 2D texture.
    std::uint32_t depth_or_array_layers = 1;
};

struct Origin3d {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t z = 0;
};

struct BufferDescriptor {
    std::string label{};
    std::uint64_t size = 0;
    std::uint32_t usage = 0;
};

enum class TextureDimension : std::uint8_t { D2, Cube };

struct TextureDescriptor {
    std::string label{};
    Extent3d size{};
    std::uint32_t mip_level_count = 1;
    std::uint32_t sample_count = 1;
    TextureDimension dimension = TextureDimension::D2;
    TextureFormat format = TextureFormat::Rgba8Unorm;
    std::uint32_t usage = 0;
};

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode : std::uint8_t { Nearest, Linear };
enum class CompareFunction : std::uint8_t {
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always,
};

struct SamplerDescriptor {
    std::string label{};
    AddressMode address_mode_u = AddressMode::ClampToEdge;
    AddressMode address_mode_v = AddressMode::ClampToEdge;
    AddressMode address_mode_w = AddressMode::ClampToEdge;
    FilterMode mag_filter = FilterMode::Nearest;
    FilterMode min_filter = FilterMode::Nearest;
    FilterMode mipmap_filter = FilterMode::Nearest;
    float lod_min_clamp = 0.0f;
    float lod_max_clamp = 32.0f;
    // A compare sampler reads depth textures as pass/fail against the reference.
    std::optional<CompareFunction> compare{};
    std::uint16_t anisotropy_clamp = 1;
};

// ---- Bind groups ----
//
// GLSL 330 has no binding qualifiers, so shader resources are matched to (group, binding)
// by their names:
// - a uniform block named `group{G}_binding{B}` (std140) takes the buffer at binding B;
// - a sampler uniform named `group{G}_binding{T}_binding{S}` samples the texture at binding T
//   through the sampler at binding S; one texture may be named by several such uniforms
//   (a shadow map read through a compare sampler and through a plain one);
// - a sampler uniform named `group{G}_binding{T}` reads the texture at binding T with
//   texelFetch only (no sampler);
// - a `samplerBuffer` uniform named `group{G}_binding{B}` reads the read-only storage buffer
//   at binding B as RGBA32F texels with texelFetch (a mat4 is four consecutive texels). GL 3.3
//   buffer textures cover a whole buffer, so such bindings take no offset or size.

enum class BindingType : std::uint8_t { UniformBuffer, Texture, Sampler, StorageBuffer };

struct BindGroupLayoutEntry {
    std::uint32_t binding = 0;
    std::uint32_t visibility = ShaderStage::VERTEX | ShaderStage::FRAGMENT;
    BindingType type = BindingType::UniformBuffer;
};

struct BindGroupLayoutDescriptor {
    std::string label{};
    std::vector<BindGroupLayoutEntry> entries{};
};

struct BufferBinding {
    std::shared_ptr<Buffer> buffer{};
    std::uint64_t offset = 0;
    // 0 means the rest of the buffer from the offset.
    std::uint64_t size = 0;
};

using BindingResource =
    std::variant<BufferBinding, std::shared_ptr<TextureView>, std::shared_ptr<Sampler>>;

struct BindGroupEntry {
    std::uint32_t binding = 0;
    BindingResource resource{};
};

struct BindGroupDescriptor {
    std::string label{};
    std::shared_ptr<BindGroupLayout> layout{};
    std::vector<BindGroupEntry> entries{};
};

// ---- Pipelines ----

enum class VertexFormat : std::uint8_t {
    Float32,
    Float32x2,
    Float32x3,
    Float32x4,
    Uint32,
    Uint32x2,
    Uint32x4,
    Sint32,
    Unorm8x4,
};

struct VertexAttribute {
    VertexFormat format = VertexFormat::Float32x2;
    std::uint64_t offset = 0;
    std::uint32_t shader_location = 0;
};

enum class VertexStepMode : std::uint8_t { Vertex, Instance };

struct VertexBufferLayout {
    std::uint64_t array_stride = 0;
    VertexStepMode step_mode = VertexStepMode::Vertex;
    std::vector<VertexAttribute> attributes{};
};

enum class PrimitiveTopology : std::uint8_t {
    PointList,
    LineList,
    LineStrip,
    TriangleList,
    TriangleStrip,
};
enum class FrontFace : std::uint8_t { Ccw, Cw };
enum class CullMode : std::uint8_t { None, Front, Back };
enum class IndexFormat : std::uint8_t { Uint16, Uint32 };

enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    Src,
    OneMinusSrc,
    SrcAlpha,
    OneMinusSrcAlpha,
    Dst,
    OneMinusDst,
    DstAlpha,
    OneMinusDstAlpha,
};
enum class BlendOperation : std::uint8_t { Add, Subtract, ReverseSubtract, Min, Max };

struct BlendComponent {
    BlendFactor src_factor = BlendFactor::One;
    BlendFactor dst_factor = BlendFactor::Zero;
    BlendOperation operation = BlendOperation::Add;
};

struct BlendState {
    BlendComponent color{};
    BlendComponent alpha{};

    // Straight (not premultiplied) source colour over the target.
    static BlendState alpha_blending() {
        return {{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
                {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
    }
    // Premultiplied source colour over the target.
    static BlendState premultiplied_alpha_blending() {
        return {{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
                {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
    }
};

namespace ColorWrites {
inline constexpr std::uint32_t RED = 1u << 0;
inline constexpr std::uint32_t GREEN = 1u << 1;
inline constexpr std::uint32_t BLUE = 1u << 2;
inline constexpr std::uint32_t ALPHA = 1u << 3;
inline constexpr std::uint32_t ALL = RED | GREEN | BLUE | ALPHA;
}  // namespace ColorWrites

struct ColorTargetState {
    TextureFormat format = TextureFormat::Rgba8Unorm;
    // No blend state means the source replaces the target.
    std::optional<BlendState> blend{};
    std::uint32_t write_mask = ColorWrites::ALL;
};

struct DepthStencilState {
    TextureFormat format = TextureFormat::Depth32Float;
    bool depth_write_enabled = true;
    CompareFunction depth_compare = CompareFunction::Less;
};

struct RenderPipelineDescriptor {
    std::string label{};
    // Bind group layouts by group index.
    std::vector<std::shared_ptr<BindGroupLayout>> bind_group_layouts{};
    std::shared_ptr<ShaderModule> module{};
    std::string vertex_entry = "vs_main";
    // Empty for a depth-only pipeline.
    std::string fragment_entry = "fs_main";
    std::vector<VertexBufferLayout> buffers{};
    PrimitiveTopology topology = PrimitiveTopology::TriangleList;
    FrontFace front_face = FrontFace::Ccw;
    CullMode cull_mode = CullMode::None;
    std::optional<DepthStencilState> depth_stencil{};
    std::uint32_t sample_count = 1;
    // None for a depth-only pipeline.
    std::optional<ColorTargetState> target{};
};

// ---- Passes ----

struct Color64 {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;
};

enum class LoadOp : std::uint8_t { Clear, Load };
// Discard lets the driver drop the attachment's contents when the pass ends (after any
// resolve): the next pass that uses it must clear it.
enum class StoreOp : std::uint8_t { Store, Discard };

// How a pass end resolves a multisampled colour target. Shader draws one full-screen triangle
// that averages each pixel's samples, which a software rasteriser spreads over all its
// threads; Blit asks the driver (a framebuffer blit). Both give the same pixels within one
// level per channel (the blit may round the average differently); Blit stays as a reference.
enum class MultisampleResolve : std::uint8_t { Shader, Blit };

struct ScissorRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const ScissorRect&, const ScissorRect&) = default;
};

struct RenderPassColorAttachment {
    std::shared_ptr<TextureView> view{};
    // Receives the multisampled view's resolved pixels when the pass ends.
    std::shared_ptr<TextureView> resolve_target{};
    LoadOp load = LoadOp::Clear;
    Color64 clear_value{};
    StoreOp store = StoreOp::Store;
};

struct RenderPassDepthAttachment {
    std::shared_ptr<TextureView> view{};
    LoadOp depth_load = LoadOp::Clear;
    float depth_clear_value = 1.0f;
    StoreOp depth_store = StoreOp::Store;
};

struct RenderPassDescriptor {
    std::string label{};
    std::optional<RenderPassColorAttachment> color{};
    std::optional<RenderPassDepthAttachment> depth{};
    // The part of the attachments the pass may touch, in scissor coordinates: the clear,
    // every scissor rectangle and the resolve stay inside it, and the rest of every attachment
    // keeps its contents. None is the whole target.
    std::optional<ScissorRect> render_area{};
};

}  // namespace zelkor::canvas::gpu
