/*
 * Exercises the GPU layer's 3D features (depth textures, compare samplers, mip levels, cube maps,
 * storage buffers read as buffer textures, integer attributes, line topologies, depth-write and
 * load control) against a headless device. The fixture gives each test a fresh context and device,
 * plus helpers that build textures, layouts, uniform buffers, rectangle vertex buffers,
 * full-screen pipelines and a depth-only draw. Each test records render passes inside scoped
 * blocks so they end before read_texture copies a target back. It then checks single texels
 * against values traced from the inputs. Most tests finish by requiring device->error_count() to
 * be zero, and the storage test requires exactly one error.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"

// What a 3D renderer needs beyond the 2D one: depth textures read back by later passes,
// compare samplers, mip chains, cube maps, storage buffers, integer attributes, lines and
// depth-write and load control.
namespace zelkor::canvas::gpu {
namespace {

// Views a vector's elements as raw bytes for buffer and texture uploads. The span points into the
// vector's own storage, so the vector must outlive the call that consumes it; for example, four
// floats give a 16-byte span.
template <typename T>
std::span<const std::uint8_t> bytes_of(const std::vector<T>& values) {
    return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size() * sizeof(T)};
}

// Full-screen triangle; the fragment part is appended per test.
const std::string FULLSCREEN = R"(
VARYING vec2 v_uv;
#ifdef VERTEX_STAGE
void vs_main() {
    float x = float((gl_VertexID & 1) * 4 - 1);
    float y = float((gl_VertexID >> 1) * 4 - 1);
    gl_Position = vec4(x, y, 0.0, 1.0);
    v_uv = vec2((x + 1.0) * 0.5, (1.0 - y) * 0.5);
}
#endif
)";

// Clip-space triangles: position (x, y, z), nothing else; writes only depth.
const std::string DEPTH_ONLY = R"(
#ifdef VERTEX_STAGE
layout(location = 0) in vec3 position;
void vs_main() { gl_Position = vec4(position, 1.0); }
#endif
)";

// Clip-space triangles with a colour.
const std::string COLORED = R"(
VARYING vec4 v_color;
#ifdef VERTEX_STAGE
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
void vs_main() { gl_Position = vec4(position, 1.0); v_color = color; }
#endif
#ifdef FRAGMENT_STAGE
vec4 fs_main() { return v_color; }
#endif
)";

class GpuSceneFeatures : public ::testing::Test {
protected:
    // Each test gets its own headless context and device. If creation fails, ASSERT_TRUE reports
    // the returned error and gtest skips the test body, so no test runs against a null device.
    void SetUp() override {
        auto created = HeadlessContext::create();
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
        // The context keeps ownership; the shared device pointer is what all helpers and tests
        // call through.
        device = context->device();
    }

    std::shared_ptr<Texture> texture(std::uint32_t w, std::uint32_t h, TextureFormat format,
                                     std::uint32_t samples = 1, std::uint32_t mips = 1) {
        // Every usage flag is set, so the same textures can be render targets, be sampled in
        // shaders, receive queue uploads and be copied out by read_texture.
        return device->create_texture({
            .label = "Test Texture",
            .size = {w, h, 1},
            .mip_level_count = mips,
            .sample_count = samples,
            .format = format,
            .usage = TextureUsage::RENDER_ATTACHMENT | TextureUsage::COPY_SRC |
                     TextureUsage::TEXTURE_BINDING | TextureUsage::COPY_DST,
        });
    }

    std::shared_ptr<BindGroupLayout> layout(std::vector<BindGroupLayoutEntry> entries) {
        return device->create_bind_group_layout({"Test Layout", std::move(entries)});
    }

    std::shared_ptr<Buffer> uniform(std::vector<float> values) {
        // The floats are uploaded byte for byte; the std140 blocks in the shaders hold a vec4, so
        // callers pass four floats such as {level, 0, 0, 0} even when only x is read.
        return device->create_buffer_init("Test Uniform", BufferUsage::UNIFORM, bytes_of(values));
    }

    // Six vertices of an axis-aligned clip-space rectangle at depth z, counter-clockwise
    // (or clockwise), each followed by `extra` floats.
    std::shared_ptr<Buffer> rect(float x0, float y0, float x1, float y1, float z,
                                 std::vector<float> extra = {}, bool clockwise = false) {
        // Two triangles, (x0,y0)-(x1,y0)-(x1,y1) and (x0,y0)-(x1,y1)-(x0,y1); with clip-space y
        // pointing up these wind counter-clockwise.
        std::array<std::array<float, 2>, 6> corners{
            {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}}};
        if (clockwise) {
            // Swapping the second and third vertex of each triangle reverses its winding but
            // leaves the covered area unchanged, which the cull-mode test depends on.
            std::swap(corners[1], corners[2]);
            std::swap(corners[4], corners[5]);
        }
        std::vector<float> v;
        for (auto& p : corners) {
            // Each vertex is x, y, z, then the extra floats. With a four-float colour the stride
            // is 7 floats, or 28 bytes, matching the colour pipelines; with no extra it is 12
            // bytes, matching draw_depth.
            v.insert(v.end(), {p[0], p[1], z});
            v.insert(v.end(), extra.begin(), extra.end());
        }
        return device->create_buffer_init("Rect", BufferUsage::VERTEX, bytes_of(v));
    }

    std::shared_ptr<RenderPipeline> fullscreen_pipeline(
        const std::string& fragment, std::vector<std::shared_ptr<BindGroupLayout>> layouts,
        TextureFormat format) {
        RenderPipelineDescriptor d;
        d.label = "Fullscreen";
        // The fragment source is appended after FULLSCREEN, so it can read v_uv and must define
        // fs_main under FRAGMENT_STAGE. No vertex buffer is needed: gl_VertexID 0, 1, 2 gives
        // (-1,-1), (3,-1), (-1,3), one triangle covering the clip square, with v_uv (0,0) at the
        // top-left.
        d.module = device->create_shader_module("Fullscreen", FULLSCREEN + fragment);
        d.bind_group_layouts = std::move(layouts);
        // The single colour target has the given format, so callers must render into a texture of
        // that same format.
        d.target = ColorTargetState{format};
        return device->create_render_pipeline(d);
    }

    // Draws the full-screen triangle into a fresh target and reads it back.
    ReadbackImage draw_fullscreen(const std::shared_ptr<RenderPipeline>& pipeline,
                                  std::vector<std::shared_ptr<BindGroup>> groups, std::uint32_t w,
                                  std::uint32_t h, TextureFormat format) {
        // The inner braces end the pass and then the encoder before read_texture runs, so the
        // readback follows the draw they recorded.
        auto out = texture(w, h, format);
        {
            auto encoder = device->create_command_encoder();
            auto pass = encoder.begin_render_pass(
                {"Fullscreen", RenderPassColorAttachment{device->create_view(out)}, std::nullopt});
            pass.set_pipeline(pipeline);
            // Each group's slot is its position in groups, so groups must follow the order of the
            // pipeline's bind_group_layouts.
            for (std::uint32_t i = 0; i < groups.size(); ++i) pass.set_bind_group(i, groups[i]);
            pass.draw(3);
        }
        return read_texture(*device, *out);
    }

    // Draws the rectangle's depth (no colour) into the depth texture.
    void draw_depth(const std::shared_ptr<Texture>& depth,
                    const std::shared_ptr<Buffer>& vertices) {
        RenderPipelineDescriptor d;
        d.label = "Depth Only";
        d.module = device->create_shader_module("Depth Only", DEPTH_ONLY);
        // An empty fragment_entry gives a pipeline with no fragment stage; only depth is written,
        // and the pass below has no colour attachment.
        d.fragment_entry = "";
        // One buffer with a 12-byte stride, holding three floats at offset 0 for location 0, which
        // matches rect called with no extra floats.
        d.buffers = {{12, VertexStepMode::Vertex, {{VertexFormat::Float32x3, 0, 0}}}};
        d.depth_stencil = DepthStencilState{};
        // The sample count is read from the texture, so the pipeline matches the attachment even
        // when clamp_sample_count lowered the requested count.
        d.sample_count = depth->sample_count();
        auto pipeline = device->create_render_pipeline(d);
        auto encoder = device->create_command_encoder();
        // There is no inner block here: the pass and then the encoder are destroyed on return
        // (reverse declaration order), before the caller uses the texture.
        auto pass = encoder.begin_render_pass(
            {"Depth", std::nullopt, RenderPassDepthAttachment{device->create_view(depth)}});
        pass.set_pipeline(pipeline);
        pass.set_vertex_buffer(0, vertices);
        pass.draw(6);
    }

    std::unique_ptr<HeadlessContext> context;
    std::shared_ptr<Device> device;
};

TEST_F(GpuSceneFeatures, MultisampledDepthStartsAtTheFarPlaneAndIsFetchedIntoR8) {
    for (std::uint32_t samples : {1u, 4u}) {
        auto depth = texture(8, 8, TextureFormat::Depth32Float, samples);
        // The device may lower the requested count; the test only requires the texture to report
        // the clamped value.
        ASSERT_EQ(depth->sample_count(), device->clamp_sample_count(samples));
        // Only the left half is drawn: the right half must still read as the far plane.
        draw_depth(depth, rect(-1, -1, 0, 1, 0.5f));
        // A multisampled depth texture must be declared as sampler2DMS and fetched by sample index
        // (here 3, the last of four). The single-sample path passes mip level 0 instead.
        const std::string sampler = samples > 1 ? "sampler2DMS" : "sampler2D";
        const std::string fetch = samples > 1 ? "texelFetch(group0_binding0, p, 3).r"
                                              : "texelFetch(group0_binding0, p, 0).r";
        auto pipeline = fullscreen_pipeline(
            "#ifdef FRAGMENT_STAGE\nuniform " + sampler +
                " group0_binding0;\nvec4 fs_main() {\n"
                "    ivec2 p = ivec2(gl_FragCoord.xy);\n"
                "    return vec4(" +
                fetch + ");\n}\n#endif\n",
            {layout({{0, ShaderStage::FRAGMENT, BindingType::Texture}})}, TextureFormat::R8Unorm);
        auto group = device->create_bind_group({"Depth",
                                                pipeline->descriptor().bind_group_layouts[0],
                                                {{0, device->create_view(depth)}}});
        auto image = draw_fullscreen(pipeline, {group}, 8, 8, TextureFormat::R8Unorm);
        ASSERT_EQ(image.bytes.size(), 64u);
        // Depth 0.5 stored in R8 is 0.5 * 255 = 127.5, hence 128 within 1. Column 1 lies in
        // columns 0-3 covered by the rect; column 6 was never drawn, so it reads 1.0, which is
        // 255.
        EXPECT_NEAR(image.texel(1, 4)[0], 128, 1) << samples;
        EXPECT_EQ(image.texel(6, 4)[0], 255) << samples;
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuSceneFeatures, ADepthTextureNeverDrawnIntoReadsAsTheFarPlaneWhateverReadsItFirst) {
    // Whatever reads a new depth texture first finds the far plane; a pass that clears it first
    // leaves only its own value, the texture never filled before.
    auto fetch_pipeline = fullscreen_pipeline(
        "#ifdef FRAGMENT_STAGE\nuniform sampler2D group0_binding0;\nvec4 fs_main() {\n"
        "    return vec4(texelFetch(group0_binding0, ivec2(gl_FragCoord.xy), 0).r);\n}\n"
        "#endif\n",
        {layout({{0, ShaderStage::FRAGMENT, BindingType::Texture}})}, TextureFormat::R8Unorm);
    // Samples the depth through the R8 fetch pipeline and returns the value at column 1 as a
    // float, so it can be compared with the float expectations.
    auto sampled = [&](const std::shared_ptr<Texture>& depth) {
        // Drawn with the scissor on the left half: the fill in the middle of the pass must give
        // the pass back its own target and scissor.
        auto out = texture(8, 8, TextureFormat::R8Unorm);
        auto group = device->create_bind_group({"Depth",
                                                fetch_pipeline->descriptor().bind_group_layouts[0],
                                                {{0, device->create_view(depth)}}});
        {
            auto encoder = device->create_command_encoder();
            auto pass = encoder.begin_render_pass(
                {"Fetch", RenderPassColorAttachment{device->create_view(out)}, std::nullopt});
            pass.set_pipeline(fetch_pipeline);
            pass.set_bind_group(0, group);
            // The scissor covers columns 0-3 of the 8-column target.
            pass.set_scissor_rect(0, 0, 4, 8);
            pass.draw(3);
        }
        auto image = read_texture(*device, *out);
        // Column 6 lies outside the scissor, so it keeps the target's initial 0.
        EXPECT_EQ(image.texel(6, 4)[0], 0) << "outside the scissor";
        // Dividing by 255 maps the byte back into the 0-1 depth range.
        return image.texel(1, 4)[0] / 255.0f;
    };
    auto read_back = [&](const std::shared_ptr<Texture>& depth) {
        auto image = read_texture(*device, *depth);
        float stored = 0;
        // Copies the stored 32-bit float at (6,4) straight out of the depth texture. memcpy avoids
        // reading the bytes through a float pointer.
        std::memcpy(&stored, image.texel(6, 4), sizeof stored);
        return stored;
    };
    struct Case {
        const char* name;
        std::optional<LoadOp> first_pass;  // none: nothing draws before the read
        float clear_value;
        std::function<float(const std::shared_ptr<Texture>&)> read;
        float expected;
    };
    // Only a clear stores something other than the far plane, and a Load with nothing drawn before
    // still yields 1.0. The last case clears to 0 and then samples, so a stale far-plane fill
    // would show as 1 instead of 0.
    const std::vector<Case> cases = {
        {"sampled by a draw", std::nullopt, 0, sampled, 1.0f},
        {"read back", std::nullopt, 0, read_back, 1.0f},
        {"loaded by a pass", LoadOp::Load, 0, read_back, 1.0f},
        {"cleared by a pass", LoadOp::Clear, 0.25f, read_back, 0.25f},
        {"cleared by a pass, then sampled", LoadOp::Clear, 0.0f, sampled, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto depth = texture(8, 8, TextureFormat::Depth32Float);
        // A new depth texture awaits the far plane. After its first use, whether by a pass, a
        // readback or a sampling draw, it is expected to await it no longer.
        EXPECT_TRUE(depth->awaits_far_plane());
        // The first pass draws nothing; opening and ending it with the case's load op and clear
        // value is the whole of the first use.
        if (c.first_pass) {
            auto encoder = device->create_command_encoder();
            auto pass = encoder.begin_render_pass(
                {"First", std::nullopt,
                 RenderPassDepthAttachment{device->create_view(depth), *c.first_pass,
                                           c.clear_value}});
        }
        // A tolerance of one 8-bit step covers R8 quantisation on the sampled path; the read_back
        // path compares the float directly.
        EXPECT_NEAR(c.read(depth), c.expected, 1.0f / 255);
        EXPECT_FALSE(depth->awaits_far_plane());
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuSceneFeatures, ShadowMapIsComparedThroughASamplerAndFetchedRaw) {
    auto shadow = texture(2048, 2048, TextureFormat::Depth32Float);
    // Depth 0.5 is written over x from -1 to 0, which is texel columns 0-1023 of the 2048-wide
    // map.
    draw_depth(shadow, rect(-1, -1, 0, 1, 0.5f));
    auto shadow_layout = layout({{0, ShaderStage::FRAGMENT, BindingType::Texture},
                                 {1, ShaderStage::FRAGMENT, BindingType::Sampler}});
    // Both uniforms read the depth at binding 0: once through the compare sampler at binding 1 as
    // sampler2DShadow, and once raw with texelFetch. Output pixel (1,4) of 8x8 has v_uv (0.1875,
    // 0.5625), so it fetches texel (384, 1152), inside the drawn half.
    auto pipeline = fullscreen_pipeline(R"(
#ifdef FRAGMENT_STAGE
uniform sampler2DShadow group0_binding0_binding1;
uniform sampler2D group0_binding0;
vec4 fs_main() {
    float below = texture(group0_binding0_binding1, vec3(v_uv, 0.4));
    float above = texture(group0_binding0_binding1, vec3(v_uv, 0.6));
    float raw = texelFetch(group0_binding0, ivec2(v_uv * 2048.0), 0).r;
    return vec4(below, above, raw, 1.0);
}
#endif
)",
                                        {shadow_layout}, TextureFormat::Rgba8Unorm);
    // With LessEqual the comparison returns 1 when the reference is at most the stored depth. At
    // the sampled spots every neighbouring texel holds the same depth, so linear filtering still
    // yields exactly 0 or 1.
    auto compare = device->create_sampler({.label = "Compare",
                                           .mag_filter = FilterMode::Linear,
                                           .min_filter = FilterMode::Linear,
                                           .compare = CompareFunction::LessEqual});
    auto group = device->create_bind_group(
        {"Shadow", shadow_layout, {{0, device->create_view(shadow)}, {1, compare}}});
    auto image = draw_fullscreen(pipeline, {group}, 8, 8, TextureFormat::Rgba8Unorm);
    // Left: stored 0.5, so a reference of 0.4 passes and 0.6 fails. Right: never drawn (1.0).
    const std::uint8_t* left = image.texel(1, 4);
    const std::uint8_t* right = image.texel(6, 4);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    // The raw fetch returns 0.5, written as 128 within 1.
    EXPECT_NEAR(left[2], 128, 1);
    // Stored 1.0 is at least both 0.4 and 0.6, so both comparisons pass, and the raw value 1.0
    // writes 255.
    EXPECT_EQ(right[0], 255);
    EXPECT_EQ(right[1], 255);
    EXPECT_EQ(right[2], 255);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuSceneFeatures, MipLevelsAreSampledPerLevelAndSrgbIsDecoded) {
    auto lod_layout = layout({{0, ShaderStage::FRAGMENT, BindingType::Texture},
                              {1, ShaderStage::FRAGMENT, BindingType::Sampler},
                              {2, ShaderStage::FRAGMENT, BindingType::UniformBuffer}});
    auto pipeline = fullscreen_pipeline(R"(
#ifdef FRAGMENT_STAGE
uniform sampler2D group0_binding0_binding1;
layout(std140) uniform group0_binding2 { vec4 lod; } params;
vec4 fs_main() { return textureLod(group0_binding0_binding1, v_uv, params.lod.x); }
#endif
)",
                                        {lod_layout}, TextureFormat::Rgba8Unorm);
    // With an integer lod, Nearest mip filtering picks exactly one level; each level has a single
    // colour, so linear min and mag filtering cannot change the value.
    auto sampler = device->create_sampler({.label = "Trilinear",
                                           .mag_filter = FilterMode::Linear,
                                           .min_filter = FilterMode::Linear,
                                           .mipmap_filter = FilterMode::Nearest});
    // 188 is the sRGB encoding of linear 0.5.
    const std::array<std::array<std::uint8_t, 4>, 3> level_colors{
        {{188, 0, 0, 255}, {0, 188, 0, 255}, {0, 0, 188, 255}}};
    for (auto format : {TextureFormat::Rgba8Unorm, TextureFormat::Rgba8UnormSrgb}) {
        auto image = texture(4, 4, format, 1, 3);
        for (std::uint32_t level = 0; level < 3; ++level) {
            // Level sides are 4, 2 and 1 texels.
            const std::uint32_t side = 4u >> level;
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t i = 0; i < side * side; ++i) {
                bytes.insert(bytes.end(), level_colors[level].begin(), level_colors[level].end());
            }
            // Rows are side * 4 bytes because an Rgba8 texel is 4 bytes; the empty origin starts
            // at the level's corner.
            device->queue().write_texture(*image, level, {}, bytes, side * 4, {side, side, 1});
        }
        // Unorm returns the stored 188 unchanged. The sRGB format decodes 188 to linear 0.5, which
        // the Unorm target stores as 127.5, hence 128.
        const int expected = format == TextureFormat::Rgba8Unorm ? 188 : 128;
        for (std::uint32_t level = 0; level < 3; ++level) {
            auto group =
                device->create_bind_group({"Mips",
                                           lod_layout,
                                           {{0, device->create_view(image)},
                                            {1, sampler},
                                            {2, BufferBinding{uniform({float(level), 0, 0, 0})}}}});
            auto out = draw_fullscreen(pipeline, {group}, 4, 4, TextureFormat::Rgba8Unorm);
            for (std::uint32_t channel = 0; channel < 3; ++channel) {
                // Only the channel whose index equals the level carries colour; texel (2,2) is
                // inside the 4x4 output.
                EXPECT_NEAR(out.texel(2, 2)[channel], channel == level ? expected : 0, 1)
                    << format_name(format) << " level " << level;
            }
        }
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuSceneFeatures, CubeMapFacesAreSampledAndFilteredAcrossEdges) {
    // Six 1x1 layers. The cube needs only COPY_DST and TEXTURE_BINDING because it is never
    // rendered to or read back.
    auto cube =
        device->create_texture({.label = "Cube",
                                .size = {1, 1, 6},
                                .dimension = TextureDimension::Cube,
                                .format = TextureFormat::Rgba8Unorm,
                                .usage = TextureUsage::COPY_DST | TextureUsage::TEXTURE_BINDING});
    // Faces in layer order +X, -X, +Y, -Y, +Z, -Z.
    const std::array<std::array<std::uint8_t, 4>, 6> faces{{{255, 0, 0, 255},
                                                            {0, 255, 255, 255},
                                                            {0, 255, 0, 255},
                                                            {255, 0, 255, 255},
                                                            {0, 0, 255, 255},
                                                            {255, 255, 0, 255}}};
    for (std::uint32_t face = 0; face < 6; ++face) {
        // The origin's third coordinate selects the layer; each face is one 4-byte texel with a
        // 4-byte row.
        device->queue().write_texture(*cube, 0, {0, 0, face}, faces[face], 4, {1, 1, 1});
    }
    auto cube_layout = layout({{0, ShaderStage::FRAGMENT, BindingType::Texture},
                               {1, ShaderStage::FRAGMENT, BindingType::Sampler},
                               {2, ShaderStage::FRAGMENT, BindingType::UniformBuffer}});
    auto pipeline = fullscreen_pipeline(R"(
#ifdef FRAGMENT_STAGE
uniform samplerCube group0_binding0_binding1;
layout(std140) uniform group0_binding2 { vec4 direction; } params;
vec4 fs_main() { return texture(group0_binding0_binding1, params.direction.xyz); }
#endif
)",
                                        {cube_layout}, TextureFormat::Rgba8Unorm);
    auto sampler = device->create_sampler(
        {.label = "Linear", .mag_filter = FilterMode::Linear, .min_filter = FilterMode::Linear});
    // The direction is the same for every pixel, so all four pixels of the 2x2 output match and
    // texel (0,0) stands for the whole image.
    auto sample = [&](std::array<float, 3> d) {
        auto group =
            device->create_bind_group({"Cube",
                                       cube_layout,
                                       {{0, device->create_view(cube)},
                                        {1, sampler},
                                        {2, BufferBinding{uniform({d[0], d[1], d[2], 0})}}}});
        auto out = draw_fullscreen(pipeline, {group}, 2, 2, TextureFormat::Rgba8Unorm);
        const std::uint8_t* t = out.texel(0, 0);
        return std::array<int, 3>{t[0], t[1], t[2]};
    };
    const std::array<std::array<float, 3>, 6> axes{
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
    for (std::uint32_t face = 0; face < 6; ++face) {
        // Each axis points at the centre of its face, and with 1x1 faces the sample is exactly
        // that face's colour.
        EXPECT_EQ(sample(axes[face]),
                  (std::array<int, 3>{faces[face][0], faces[face][1], faces[face][2]}))
            << "face " << face;
    }
    // Just inside +X next to its edge with +Y: seamless filtering blends the two faces
    // (clamping within the face would give pure red).
    auto edge = sample({1.0f, 0.999f, 0.0f});
    // +X is (255,0,0) and +Y is (0,255,0), so red and green both exceeding 64 requires a share
    // from each face.
    EXPECT_GT(edge[0], 64);
    EXPECT_GT(edge[1], 64);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuSceneFeatures, StorageBufferMatricesAreChosenByIntegerAttributes) {
    // The vertex stage reads the storage buffer as a samplerBuffer. A mat4 spans four vec4 texels,
    // so joint n starts at texel 4n; for example, joint 2 reads texels 8-11.
    const std::string shader = R"(
uniform samplerBuffer group0_binding0;
VARYING vec4 v_color;
#ifdef VERTEX_STAGE
layout(location = 0) in vec2 position;
layout(location = 5) in uvec4 joints;
mat4 joint(uint index) {
    int base = int(index) * 4;
    return mat4(texelFetch(group0_binding0, base), texelFetch(group0_binding0, base + 1),
                texelFetch(group0_binding0, base + 2), texelFetch(group0_binding0, base + 3));
}
void vs_main() {
    gl_Position = joint(joints.y) * vec4(position, 0.0, 1.0);
    v_color = vec4(float(joints.x) / 255.0, 0.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT_STAGE
vec4 fs_main() { return v_color; }
#endif
)";
    auto bones = layout({{0, ShaderStage::VERTEX, BindingType::StorageBuffer}});
    RenderPipelineDescriptor d;
    d.label = "Skinned";
    d.module = device->create_shader_module("Skinned", shader);
    d.bind_group_layouts = {bones};
    // A 24-byte stride: a vec2 position (8 bytes) at location 0, then a uvec4 at offset 8 for
    // location 5, matching Vertex's 8 + 16 bytes.
    d.buffers = {{24,
                  VertexStepMode::Vertex,
                  {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Uint32x4, 8, 5}}}};
    d.target = ColorTargetState{TextureFormat::Rgba8Unorm};
    auto pipeline = device->create_render_pipeline(d);
    // The test stops here if the device cannot build a pipeline with the integer attribute and the
    // buffer sampler.
    ASSERT_TRUE(pipeline->valid());

    // Three column-major matrices: identity, a shift down, a shift right by 1.
    auto matrix = [](float tx, float ty) {
        // The matrices are column-major, so the translation sits in elements 12 and 13, the start
        // of the last column.
        return std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
    };
    std::vector<float> matrices;
    for (auto m : {matrix(0, 0), matrix(0, -1), matrix(1, 0)}) {
        matrices.insert(matrices.end(), m.begin(), m.end());
    }
    auto storage = device->create_buffer_init("Joints", BufferUsage::STORAGE, bytes_of(matrices));
    // The left half of the target, every vertex naming joint 2 and carrying 200 in x.
    struct Vertex {
        float x, y;
        std::uint32_t joints[4];
    };
    std::vector<Vertex> vertices;
    for (auto [x, y] : std::vector<std::pair<float, float>>{
             {-1, -1}, {0, -1}, {0, 1}, {-1, -1}, {0, 1}, {-1, 1}}) {
        // joints.y = 2 selects matrix(1,0), which moves x from -1..0 to 0..1, so the quad lands on
        // the right half. joints.x = 200 becomes 200/255 red, written as 200.
        vertices.push_back({x, y, {200, 2, 0, 0}});
    }
    auto vertex_buffer =
        device->create_buffer_init("Vertices", BufferUsage::VERTEX, bytes_of(vertices));
    auto draw_with = [&](const std::shared_ptr<Buffer>& joints) {
        auto out = texture(8, 8, TextureFormat::Rgba8Unorm);
        {
            auto encoder = device->create_command_encoder();
            auto pass = encoder.begin_render_pass(
                {"Skinned", RenderPassColorAttachment{device->create_view(out)}, std::nullopt});
            pass.set_pipeline(pipeline);
            // The bind group is built inside each draw so the same layout can be bound to a
            // different buffer per call.
            pass.set_bind_group(
                0, device->create_bind_group({"Joints", bones, {{0, BufferBinding{joints}}}}));
            pass.set_vertex_buffer(0, vertex_buffer);
            pass.draw(6);
        }
        return read_texture(*device, *out);
    };
    auto image = draw_with(storage);
    // After the shift, the left half is left uncovered.
    EXPECT_EQ(image.texel(1, 4)[0], 0);
    EXPECT_EQ(image.texel(6, 4)[0], 200);
    EXPECT_EQ(device->error_count(), 0u);

    // A buffer without storage usage is refused and the draw skipped.
    auto plain =
        device->create_buffer_init("Not Storage", BufferUsage::UNIFORM, bytes_of(matrices));
    // This second draw must leave column 6 at 0 and raise the device's error count from 0 to 1.
    image = draw_with(plain);
    EXPECT_EQ(image.texel(6, 4)[0], 0);
    EXPECT_EQ(device->error_count(), 1u);
}

TEST_F(GpuSceneFeatures, LineListsDrawPairsAndStripsJoinThem) {
    // Pixel centres of a 16 x 16 target: column c at x = (c + 0.5) / 8 - 1, row r at
    // y = 1 - (r + 0.5) / 8 (row 0 at the top).
    auto x = [](float c) { return (c + 0.5f) / 8.0f - 1.0f; };
    // Sixteen pixels span two clip units, so each is 1/8 wide. For example, column 2 maps to 2.5/8
    // - 1 = -0.6875 and row 3 to 1 - 3.5/8 = 0.5625.
    auto y = [](float r) { return 1.0f - (r + 0.5f) / 8.0f; };
    std::vector<float> v;
    // The corners are in the order top-left, top-right, bottom-right, bottom-left.
    for (auto [c, r] : std::vector<std::pair<float, float>>{{2, 3}, {13, 3}, {13, 12}, {2, 12}}) {
        // Each vertex holds position, depth 0.5 and opaque white: 7 floats, the 28-byte stride
        // below.
        v.insert(v.end(), {x(c), y(r), 0.5f, 1, 1, 1, 1});
    }
    auto vertices = device->create_buffer_init("Lines", BufferUsage::VERTEX, bytes_of(v));
    struct Case {
        PrimitiveTopology topology;
        bool joined;
    };
    for (const Case& c :
         {Case{PrimitiveTopology::LineList, false}, Case{PrimitiveTopology::LineStrip, true}}) {
        RenderPipelineDescriptor d;
        d.label = "Lines";
        d.module = device->create_shader_module("Lines", COLORED);
        d.buffers = {{28,
                      VertexStepMode::Vertex,
                      {{VertexFormat::Float32x3, 0, 0}, {VertexFormat::Float32x4, 12, 1}}}};
        d.topology = c.topology;
        d.target = ColorTargetState{TextureFormat::Rgba8Unorm};
        auto pipeline = device->create_render_pipeline(d);
        auto out = texture(16, 16, TextureFormat::Rgba8Unorm);
        {
            auto encoder = device->create_command_encoder();
            auto pass = encoder.begin_render_pass(
                {"Lines", RenderPassColorAttachment{device->create_view(out)}, std::nullopt});
            pass.set_pipeline(pipeline);
            pass.set_vertex_buffer(0, vertices);
            // With four vertices, LineList draws segments 0-1 (row 3) and 2-3 (row 12). LineStrip
            // draws 0-1, 1-2 (column 13) and 2-3. Neither closes the left edge from 3 to 0.
            pass.draw(4);
        }
        auto image = read_texture(*device, *out);
        // Both draw the top and bottom segments; only the strip joins them on the right.
        EXPECT_EQ(image.texel(8, 3)[0], 255);
        EXPECT_EQ(image.texel(8, 12)[0], 255);
        EXPECT_EQ(image.texel(13, 8)[0], c.joined ? 255 : 0);
        // The centre (8,8) lies on no segment.
        EXPECT_EQ(image.texel(8, 8)[0], 0);
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuSceneFeatures, DepthWritesCanBeOffAndPassesCanLoadEarlierContents) {
    auto color = texture(8, 8, TextureFormat::Rgba8Unorm);
    auto depth = texture(8, 8, TextureFormat::Depth32Float);
    // Builds a colour pipeline for one pass, with depth writes and cull mode chosen by the caller.
    auto pipeline = [&](bool depth_write, CullMode cull) {
        RenderPipelineDescriptor d;
        d.label = "Colored";
        d.module = device->create_shader_module("Colored", COLORED);
        d.buffers = {{28,
                      VertexStepMode::Vertex,
                      {{VertexFormat::Float32x3, 0, 0}, {VertexFormat::Float32x4, 12, 1}}}};
        d.cull_mode = cull;
        d.depth_stencil =
            DepthStencilState{TextureFormat::Depth32Float, depth_write, CompareFunction::Less};
        d.target = ColorTargetState{TextureFormat::Rgba8Unorm};
        return device->create_render_pipeline(d);
    };
    // Colour and depth share one load op, so Clear resets both and Load keeps both from the
    // previous pass.
    auto pass = [&](LoadOp load, const std::shared_ptr<RenderPipeline>& p,
                    std::vector<std::shared_ptr<Buffer>> draws) {
        auto encoder = device->create_command_encoder();
        auto render = encoder.begin_render_pass(
            {"Layer", RenderPassColorAttachment{device->create_view(color), nullptr, load},
             RenderPassDepthAttachment{device->create_view(depth), load}});
        render.set_pipeline(p);
        for (const auto& buffer : draws) {
            render.set_vertex_buffer(0, buffer);
            render.draw(6);
        }
    };
    // A near blue quad that leaves depth at 1.0.
    pass(LoadOp::Clear, pipeline(false, CullMode::Back), {rect(-1, -1, 1, 1, 0.25f, {0, 0, 1, 1})});
    // A far red left half: passes where nothing was written, and writes its depth.
    pass(LoadOp::Load, pipeline(true, CullMode::Back), {rect(-1, -1, 0, 1, 0.75f, {1, 0, 0, 1})});
    // Front culling keeps the clockwise green quad behind the red half and drops the nearest
    // counter-clockwise white one.
    pass(LoadOp::Load, pipeline(true, CullMode::Front),
         {rect(-1, -1, 1, 1, 0.9f, {0, 1, 0, 1}, true), rect(-1, -1, 1, 1, 0.0f, {1, 1, 1, 1})});
    auto image = read_texture(*device, *color);
    auto rgb = [&](std::uint32_t px, std::uint32_t py) {
        const std::uint8_t* t = image.texel(px, py);
        return std::array<int, 3>{t[0], t[1], t[2]};
    };
    // Left: red at 0.75 beat the cleared depth of 1.0 and covered the blue, then green at 0.9
    // failed against 0.75. Right: blue wrote no depth, so green at 0.9 passes against 1.0.
    EXPECT_EQ(rgb(1, 4), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(6, 4), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(device->error_count(), 0u);
}

}  // namespace
}  // namespace zelkor::canvas::gpu
