/*
 * GoogleTest checks of the GPU layer on a headless context. Each test makes targets, pipelines
 * from embedded shaders and bind groups through the fixture's helpers, records passes, reads the
 * pixels back and compares them. Most tests end by checking that the device counted no errors.
 * Several tests let a pass object leave scope without end() and read the target without a submit,
 * so they rely on a pass ending with its object and on its work reaching the texture without a
 * submit. The SurfacePresent fixture also reads the window's default framebuffer directly with GL
 * to check how present maps texels onto window pixels.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"

namespace zelkor::canvas::gpu {
namespace {

// Equality and printing let EXPECT_EQ compare pixels and show both sides of a mismatch.
struct Rgba {
    std::uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Channels print as ints so that bytes appear as numbers, not characters.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
               << ")";
}

// A pixel of a read-back image in red, green, blue, alpha order whatever the format.
Rgba pixel(const ReadbackImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* t = image.texel(x, y);
    // A bgra texel's bytes are B, G, R, A, so bytes 2 and 0 swap to give red first.
    if (image.format == TextureFormat::Bgra8Unorm) return {t[2], t[1], t[0], t[3]};
    return {t[0], t[1], t[2], t[3]};
}

// Views an object's own bytes, valid only while the value lives. A std::array of four floats gives
// 16 bytes.
template <typename T>
std::span<const std::uint8_t> bytes_of(const T& value) {
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)};
}

class GpuDevice : public ::testing::Test {
protected:
    // ASSERT_TRUE in SetUp stops the test before its body when no context can be made.
    void SetUp() override {
        auto created = HeadlessContext::create();
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
        device = context->device();
        // Group 0 of both pipelines: one uniform buffer, visible to both stages.
        transform_layout = device->create_bind_group_layout(
            {"Transform",
             {{0, ShaderStage::VERTEX | ShaderStage::FRAGMENT, BindingType::UniformBuffer}}});
        // Group 1 of the texture pipeline: the texture at binding 0, read through the sampler at
        // binding 1.
        texture_layout =
            device->create_bind_group_layout({"Texture",
                                              {{0, ShaderStage::FRAGMENT, BindingType::Texture},
                                               {1, ShaderStage::FRAGMENT, BindingType::Sampler}}});
        // Descriptor defaults: nearest filtering and clamp-to-edge on every axis, so a magnified
        // texel fills whole pixels.
        sampler = device->create_sampler({.label = "Nearest"});
    }

    std::shared_ptr<Texture> target(std::uint32_t w, std::uint32_t h,
                                    TextureFormat format = TextureFormat::Bgra8Unorm,
                                    std::uint32_t samples = 1) {
        // Every usage is set so that any target can be drawn to, sampled, copied from or into, and
        // read back.
        return device->create_texture({
            .label = "Target",
            .size = {w, h, 1},
            .sample_count = samples,
            .format = format,
            .usage = TextureUsage::RENDER_ATTACHMENT | TextureUsage::COPY_SRC |
                     TextureUsage::TEXTURE_BINDING | TextureUsage::COPY_DST,
        });
    }

    // Stride 24 is a 2-float position plus a 4-float colour at byte 8, the layout rect_vertices
    // writes. The sample count has to match the target drawn to.
    std::shared_ptr<RenderPipeline> rect_pipeline(TextureFormat format, std::uint32_t samples) {
        auto module = device->create_shader_module(
            "Rectangle Shader",
            std::string(assets::as_text(assets::require("shaders/rectangle.glsl"))));
        // alpha_blending mixes straight-alpha colours over the target. Opaque rectangles therefore
        // replace it, and translucent ones blend.
        return device->create_render_pipeline({
            .label = "Rectangle Pipeline",
            .bind_group_layouts = {transform_layout},
            .module = module,
            .buffers = {{24,
                         VertexStepMode::Vertex,
                         {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x4, 8, 1}}}},
            .sample_count = samples,
            .target = ColorTargetState{format, BlendState::alpha_blending()},
        });
    }

    // Stride 16 is a 2-float position plus a 2-float texture coordinate at byte 8, as
    // quad_vertices writes. The pipeline is single-sampled (the descriptor's default).
    std::shared_ptr<RenderPipeline> texture_pipeline(TextureFormat format) {
        auto module = device->create_shader_module(
            "Texture Shader",
            std::string(assets::as_text(assets::require("shaders/texture.glsl"))));
        return device->create_render_pipeline({
            .label = "Texture Pipeline",
            .bind_group_layouts = {transform_layout, texture_layout},
            .module = module,
            .buffers = {{16,
                         VertexStepMode::Vertex,
                         {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}}}},
            .target = ColorTargetState{format, BlendState::alpha_blending()},
        });
    }

    std::shared_ptr<BindGroup> viewport_group(float w, float h) {
        // Width and height followed by two zeros fill 16 bytes. Tests size this with the target so
        // that vertex coordinates are in pixels.
        const std::array<float, 4> viewport{w, h, 0, 0};
        auto buffer =
            device->create_buffer_init("Viewport", BufferUsage::UNIFORM, bytes_of(viewport));
        return device->create_bind_group(
            {"Viewport", transform_layout, {{0, BufferBinding{buffer}}}});
    }

    // Six coloured vertices covering (x, y, w, h).
    std::shared_ptr<Buffer> rect_vertices(float x, float y, float w, float h,
                                          std::array<float, 4> c) {
        // Two triangles, (x, y), (x+w, y), (x, y+h) and (x+w, y), (x+w, y+h), (x, y+h), each
        // vertex carrying position then colour: 6 floats, 24 bytes.
        std::vector<float> v;
        const float corners[6][2] = {{x, y},     {x + w, y},     {x, y + h},
                                     {x + w, y}, {x + w, y + h}, {x, y + h}};
        for (auto& p : corners) v.insert(v.end(), {p[0], p[1], c[0], c[1], c[2], c[3]});
        return device->create_buffer_init(
            "Rect", BufferUsage::VERTEX,
            {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(float)});
    }

    std::shared_ptr<Buffer> quad_vertices(float x, float y, float w, float h) {
        // Texture coordinate (0, 0) sits at the corner (x, y) and (1, 1) at (x+w, y+h), so the
        // texture's top row lands on the quad's top edge.
        const float v[] = {x,     y, 0, 0, x + w, y,     1, 0, x, y + h, 0, 1,
                           x + w, y, 1, 0, x + w, y + h, 1, 1, x, y + h, 0, 1};
        return device->create_buffer_init("Quad", BufferUsage::VERTEX,
                                          {reinterpret_cast<const std::uint8_t*>(v), sizeof v});
    }

    RenderPassDescriptor clear_pass(const std::shared_ptr<Texture>& texture,
                                    std::shared_ptr<TextureView> resolve = nullptr) {
        // Clears to opaque black, the BLACK expected wherever nothing is drawn. A resolve view is
        // passed only for multisampled targets, and there is no depth attachment.
        return {"Test Pass",
                RenderPassColorAttachment{device->create_view(texture),
                                          std::move(resolve),
                                          LoadOp::Clear,
                                          {0, 0, 0, 1},
                                          StoreOp::Store},
                std::nullopt};
    }

    // Members are destroyed in reverse order, so the device, layouts and sampler are released
    // before the context that deletes the GL context.
    std::unique_ptr<HeadlessContext> context;
    std::shared_ptr<Device> device;
    std::shared_ptr<BindGroupLayout> transform_layout;
    std::shared_ptr<BindGroupLayout> texture_layout;
    std::shared_ptr<Sampler> sampler;
};

// Expected pixels, as pixel() returns them in red, green, blue, alpha order.
constexpr Rgba RED{255, 0, 0, 255};
constexpr Rgba GREEN{0, 255, 0, 255};
constexpr Rgba BLUE{0, 0, 255, 255};
constexpr Rgba WHITE{255, 255, 255, 255};
constexpr Rgba BLACK{0, 0, 0, 255};

TEST_F(GpuDevice, UploadsAndReadsBackRowsTopDown) {
    // Both 4-byte colour formats, each checked against its own byte order.
    for (auto format : {TextureFormat::Rgba8Unorm, TextureFormat::Bgra8Unorm}) {
        auto texture = target(3, 2, format);
        // Bytes in the texture's own order; row 0 is the top row.
        auto encode = [&](Rgba c) {
            return format == TextureFormat::Bgra8Unorm
                       ? std::array<std::uint8_t, 4>{c.b, c.g, c.r, c.a}
                       : std::array<std::uint8_t, 4>{c.r, c.g, c.b, c.a};
        };
        std::vector<std::uint8_t> bytes;
        for (Rgba c : {RED, GREEN, BLUE, WHITE, BLACK, RED}) {
            auto e = encode(c);
            bytes.insert(bytes.end(), e.begin(), e.end());
        }
        // 12 bytes per row: 3 texels of 4 bytes.
        device->queue().write_texture(*texture, 0, {}, bytes, 12, {3, 2, 1});
        auto image = read_texture(*device, *texture);
        // 3 x 2 texels x 4 bytes = 24: the image is tightly packed, with no row padding.
        ASSERT_EQ(image.bytes.size(), 24u);
        EXPECT_EQ(image.bytes, bytes) << format_name(format);
        // The colour list runs row by row from the top, so (0, 0) is its first entry, (2, 1) its
        // sixth and (0, 1) its fourth.
        EXPECT_EQ(pixel(image, 0, 0), RED);
        EXPECT_EQ(pixel(image, 2, 1), RED);
        EXPECT_EQ(pixel(image, 0, 1), WHITE);
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuDevice, AReaderKeepsItsBufferAcrossReadsAndFollowsNewContentsAndSizes) {
    TextureReader reader;
    // 64 texels wide: rows of 256 bytes, no padding; 3 wide: padded rows.
    for (std::uint32_t width : {64u, 64u, 3u, 64u}) {
        // Every width here needs a 512-byte buffer (64 wide: two unpadded 256-byte rows; 3 wide:
        // 12-byte rows padded to 256). The reader therefore keeps one buffer throughout, and only
        // the copy path inside it changes.
        auto texture = target(width, 2, TextureFormat::Rgba8Unorm);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * 2 * 4);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Bytes wrap modulo 256, and mixing in the width makes each texture's contents differ,
            // so a stale mapping would show.
            bytes[i] = static_cast<std::uint8_t>(i * 7 + width);
        }
        device->queue().write_texture(*texture, 0, {}, bytes, width * 4, {width, 2, 1});
        auto image = reader.read(*device, *texture);
        EXPECT_EQ(image.bytes, bytes) << width;
        // A fresh buffer per read has to give the same bytes as the kept one.
        EXPECT_EQ(image.bytes, read_texture(*device, *texture).bytes) << width;
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuDevice, RenderedTopIsRowZeroAndSamplesBackTheSameWay) {
    // Render: top half red, bottom-left quarter green, into a 16 x 16 bgra target.
    auto drawn = target(16, 16);
    {
        auto pipeline = rect_pipeline(TextureFormat::Bgra8Unorm, 1);
        auto group = viewport_group(16, 16);
        auto top = rect_vertices(0, 0, 16, 8, {1, 0, 0, 1});
        auto corner = rect_vertices(0, 8, 8, 8, {0, 1, 0, 1});
        auto encoder = device->create_command_encoder();
        // Each pixel starts black, so any pixel that no rectangle covers reads as BLACK.
        auto pass = encoder.begin_render_pass(clear_pass(drawn));
        pass.set_pipeline(pipeline);
        pass.set_bind_group(0, group);
        pass.set_vertex_buffer(0, top);
        pass.draw(6);
        pass.set_vertex_buffer(0, corner);
        pass.draw(6);
        pass.end();
        device->queue().submit(encoder);
    }
    auto direct = read_texture(*device, *drawn);
    // (3, 2) lies in the top half (y < 8), (2, 12) in the bottom-left quarter, and (12, 12) in
    // neither.
    EXPECT_EQ(pixel(direct, 3, 2), RED);
    EXPECT_EQ(pixel(direct, 2, 12), GREEN);
    EXPECT_EQ(pixel(direct, 12, 12), BLACK);
    // Raw bytes of a bgra target come back as B, G, R, A.
    EXPECT_EQ(direct.texel(3, 2)[2], 255);
    EXPECT_EQ(direct.texel(3, 2)[0], 0);

    // Sample the rendered texture through the texture program into a second target.
    auto copy = target(16, 16, TextureFormat::Rgba8Unorm);
    {
        // The sampled copy is 16 x 16 over a 16 x 16 texture with nearest filtering, so each texel
        // lands on its own pixel unless rows flip somewhere.
        auto pipeline = texture_pipeline(TextureFormat::Rgba8Unorm);
        auto group = viewport_group(16, 16);
        auto textures = device->create_bind_group(
            {"Drawn", texture_layout, {{0, device->create_view(drawn)}, {1, sampler}}});
        auto quad = quad_vertices(0, 0, 16, 16);
        auto encoder = device->create_command_encoder();
        auto pass = encoder.begin_render_pass(clear_pass(copy));
        pass.set_pipeline(pipeline);
        pass.set_bind_group(0, group);
        pass.set_bind_group(1, textures);
        pass.set_vertex_buffer(0, quad);
        // No end() or submit here: the read below relies on the pass ending as it leaves scope.
        pass.draw(6);
    }
    auto sampled = read_texture(*device, *copy);
    EXPECT_EQ(pixel(sampled, 3, 2), RED);
    EXPECT_EQ(pixel(sampled, 2, 12), GREEN);
    EXPECT_EQ(pixel(sampled, 12, 12), BLACK);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuDevice, UploadedTopRowIsSampledAtTheTop) {
    auto image = target(2, 2, TextureFormat::Rgba8Unorm);
    // 2 x 2 texels in rgba byte order: top row red then green, bottom row blue then white.
    const std::uint8_t bytes[] = {255, 0, 0,   255, 0,   255, 0,   255,
                                  0,   0, 255, 255, 255, 255, 255, 255};
    device->queue().write_texture(*image, 0, {}, bytes, 8, {2, 2, 1});
    // With nearest filtering, each source texel covers a 4 x 4 block of this 8 x 8 target.
    auto out = target(8, 8);
    auto pipeline = texture_pipeline(TextureFormat::Bgra8Unorm);
    auto group = viewport_group(8, 8);
    auto textures = device->create_bind_group(
        {"Image", texture_layout, {{0, device->create_view(image)}, {1, sampler}}});
    auto quad = quad_vertices(0, 0, 8, 8);
    {
        auto encoder = device->create_command_encoder();
        auto pass = encoder.begin_render_pass(clear_pass(out));
        pass.set_pipeline(pipeline);
        pass.set_bind_group(0, group);
        pass.set_bind_group(1, textures);
        pass.set_vertex_buffer(0, quad);
        pass.draw(6);
    }
    auto result = read_texture(*device, *out);
    // (1, 1), (6, 1), (1, 6) and (6, 6) each sit inside one block: top-left, top-right,
    // bottom-left, bottom-right.
    EXPECT_EQ(pixel(result, 1, 1), RED);
    EXPECT_EQ(pixel(result, 6, 1), GREEN);
    EXPECT_EQ(pixel(result, 1, 6), BLUE);
    EXPECT_EQ(pixel(result, 6, 6), WHITE);
}

TEST_F(GpuDevice, MultisampledPassResolvesAndSampleCountsAreClamped) {
    // The device's sample limit; requested counts above it are lowered to it.
    const std::uint32_t max = device->info().max_samples;
    EXPECT_EQ(device->clamp_sample_count(1), 1u);
    EXPECT_EQ(device->clamp_sample_count(2), std::min(2u, max));
    EXPECT_LE(device->clamp_sample_count(8), max);
    for (std::uint32_t requested : {2u, 4u, 8u}) {
        auto resolved = target(16, 16);
        // The texture's actual count may be lower than requested; the pipeline below has to reach
        // the same clamped value.
        auto msaa = target(16, 16, TextureFormat::Bgra8Unorm, requested);
        ASSERT_EQ(msaa->sample_count(), device->clamp_sample_count(requested));
        auto pipeline = rect_pipeline(TextureFormat::Bgra8Unorm, requested);
        EXPECT_EQ(pipeline->sample_count(), msaa->sample_count());
        auto group = viewport_group(16, 16);
        // A blue rectangle over the left half, x 0 to 8.
        auto rect = rect_vertices(0, 0, 8, 16, {0, 0, 1, 1});
        {
            auto encoder = device->create_command_encoder();
            auto pass = encoder.begin_render_pass(clear_pass(msaa, device->create_view(resolved)));
            pass.set_pipeline(pipeline);
            pass.set_bind_group(0, group);
            pass.set_vertex_buffer(0, rect);
            pass.draw(6);
        }
        auto image = read_texture(*device, *resolved);
        // (2, 2) lies inside the left half and (12, 2) outside it, so the resolve has carried both
        // regions.
        EXPECT_EQ(pixel(image, 2, 2), BLUE) << requested;
        EXPECT_EQ(pixel(image, 12, 2), BLACK) << requested;
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuDevice, ShaderResolveMatchesTheBlitResolve) {
    // Slanted, half-transparent triangles over a clear colour leave pixels partly covered, so
    // the resolve really averages different samples. The blit and the drawn resolve both
    // average in float, but the driver's blit may round the mean differently from the shader's
    // write (truncation against round to nearest): the two may differ by one level per
    // channel and no more. An sRGB target averages decoded (linear) values either way.
    struct Case {
        TextureFormat format;
        std::uint32_t samples;
    };
    const std::vector<Case> cases = {
        {TextureFormat::Bgra8Unorm, 4},     {TextureFormat::Rgba8Unorm, 4},
        {TextureFormat::Rgba8UnormSrgb, 4}, {TextureFormat::Bgra8Unorm, 2},
        {TextureFormat::Bgra8Unorm, 8},
    };
    // Two triangles of three corners each, 6 floats per corner. The first is opaque; the second
    // has alpha 0.6, 0.6 and 0.3, so it blends over the first and the clear.
    const std::vector<float> triangles = {
        // x, y, r, g, b, a for each corner
        1.3f,  0.7f,  1, 0.5f, 0.25f, 1,    30.6f, 5.2f,  1,    0.5f, 0.25f, 1,
        9.1f,  27.9f, 1, 0.5f, 0.25f, 1,    4.0f,  30.0f, 0,    0.8f, 1,     0.6f,
        31.0f, 12.5f, 0, 0.8f, 1,     0.6f, 20.2f, 31.4f, 0.2f, 0.1f, 0.9f,  0.3f,
    };
    auto vertices = device->create_buffer_init(
        "Triangles", BufferUsage::VERTEX,
        {reinterpret_cast<const std::uint8_t*>(triangles.data()), triangles.size() * 4});
    auto group = viewport_group(32, 32);
    for (const Case& c : cases) {
        const std::uint32_t samples = device->clamp_sample_count(c.samples);
        SCOPED_TRACE(testing::Message() << format_name(c.format) << " x" << samples);
        // A clamped count of 1 means the device cannot multisample, so there is nothing to
        // resolve.
        if (samples == 1) continue;
        auto pipeline = rect_pipeline(c.format, samples);
        std::vector<ReadbackImage> images;
        // Blit runs first, so images[0] is the blit resolve and images[1] the drawn one.
        for (auto method : {MultisampleResolve::Blit, MultisampleResolve::Shader}) {
            // A device-wide setting, read by passes that end after it.
            device->set_multisample_resolve(method);
            EXPECT_EQ(device->multisample_resolve(), method);
            auto msaa = target(32, 32, c.format, samples);
            auto resolved = target(32, 32, c.format);
            auto encoder = device->create_command_encoder();
            RenderPassDescriptor pass_descriptor = clear_pass(msaa, device->create_view(resolved));
            pass_descriptor.color->clear_value = {0.1, 0.3, 0.2, 1};
            auto pass = encoder.begin_render_pass(pass_descriptor);
            pass.set_pipeline(pipeline);
            pass.set_bind_group(0, group);
            pass.set_vertex_buffer(0, vertices);
            pass.draw(6);
            // end() is explicit here so the resolve has happened before the read-back below.
            pass.end();
            images.push_back(read_texture(*device, *resolved));
        }
        // Fully covered pixels take at most four colours (the clear colour, either triangle,
        // the second over the first); every other colour comes from a partly covered pixel.
        std::set<std::uint32_t> colours;
        int worst = 0;
        for (std::uint32_t y = 0; y < 32; ++y) {
            for (std::uint32_t x = 0; x < 32; ++x) {
                const Rgba blit = pixel(images[0], x, y);
                const Rgba drawn = pixel(images[1], x, y);
                worst = std::max({worst, std::abs(blit.r - drawn.r), std::abs(blit.g - drawn.g),
                                  std::abs(blit.b - drawn.b), std::abs(blit.a - drawn.a)});
                // Packs the four channels into one 32-bit key so the set counts distinct colours.
                colours.insert(static_cast<std::uint32_t>(drawn.r) << 24 |
                               static_cast<std::uint32_t>(drawn.g) << 16 |
                               static_cast<std::uint32_t>(drawn.b) << 8 | drawn.a);
            }
        }
        // The two resolves may differ by one level per channel, and no pixel may differ by more.
        EXPECT_LE(worst, 1);
        // At most four colours come from fully covered pixels, so more than 10 means at least
        // seven partly covered pixels were averaged.
        EXPECT_GT(colours.size(), 10u);
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuDevice, PipelineAndTargetSampleCountsMustAgree) {
    auto single = target(8, 8);
    // A 4-sample pipeline used on a single-sampled target.
    auto pipeline = rect_pipeline(TextureFormat::Bgra8Unorm, 4);
    auto group = viewport_group(8, 8);
    auto rect = rect_vertices(0, 0, 8, 8, {1, 1, 1, 1});
    {
        auto encoder = device->create_command_encoder();
        auto pass = encoder.begin_render_pass(clear_pass(single));
        pass.set_pipeline(pipeline);
        pass.set_bind_group(0, group);
        pass.set_vertex_buffer(0, rect);
        pass.draw(6);
    }
    // Where max_samples reaches 4, the pipeline keeps 4 samples and the mismatch must be reported
    // exactly once.
    EXPECT_EQ(device->error_count(), device->info().max_samples >= 4 ? 1u : 0u);
    if (device->info().max_samples >= 4) {
        // The draw is skipped, so the target keeps its black clear.
        EXPECT_EQ(pixel(read_texture(*device, *single), 4, 4), BLACK);
    }
}

TEST_F(GpuDevice, ScissorRectanglesAreTopDownAndMayBeEmpty) {
    struct Case {
        ScissorRect scissor;
        std::uint32_t inside_x, inside_y;
        bool anything_drawn;
    };
    // A top-left 4 x 2 strip, a strip over the last two rows at the right, and two rectangles with
    // zero width or height that must draw nothing at all.
    const Case cases[] = {
        {{0, 0, 4, 2}, 1, 1, true},
        {{4, 6, 4, 2}, 5, 7, true},
        {{2, 2, 0, 4}, 2, 3, false},
        {{2, 2, 4, 0}, 3, 2, false},
    };
    auto group = viewport_group(8, 8);
    auto rect = rect_vertices(0, 0, 8, 8, {1, 1, 1, 1});
    // Multisampled targets get the same exact per-pixel scissor as single-sampled ones.
    for (std::uint32_t samples : {1u, 4u})
        for (const auto& c : cases) {
            auto pipeline = rect_pipeline(TextureFormat::Bgra8Unorm, samples);
            auto out = target(8, 8);
            auto multisampled = target(8, 8, TextureFormat::Bgra8Unorm, samples);
            {
                auto encoder = device->create_command_encoder();
                // One sample draws straight into out; four draw into the multisampled texture and
                // resolve into out, so out is read either way.
                auto pass = encoder.begin_render_pass(
                    samples == 1 ? clear_pass(out)
                                 : clear_pass(multisampled, device->create_view(out)));
                pass.set_pipeline(pipeline);
                pass.set_bind_group(0, group);
                pass.set_vertex_buffer(0, rect);
                pass.set_scissor_rect(c.scissor.x, c.scissor.y, c.scissor.width, c.scissor.height);
                pass.draw(6);
            }
            auto image = read_texture(*device, *out);
            std::uint32_t white = 0;
            for (std::uint32_t y = 0; y < 8; ++y) {
                for (std::uint32_t x = 0; x < 8; ++x) {
                    // A zero width or height makes the upper bound equal to the lower one, so no
                    // pixel counts as inside.
                    const bool inside = x >= c.scissor.x && x < c.scissor.x + c.scissor.width &&
                                        y >= c.scissor.y && y < c.scissor.y + c.scissor.height;
                    EXPECT_EQ(pixel(image, x, y), inside ? WHITE : BLACK)
                        << x << "," << y << " samples " << samples;
                    white += inside;
                }
            }
            EXPECT_EQ(white > 0, c.anything_drawn);
        }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuDevice, ARenderAreaKeepsTheClearTheDrawsAndTheResolveInsideIt) {
    // Covers x 2 to 5 and y 3 to 4: 8 of the 64 pixels.
    const ScissorRect area{2, 3, 4, 2};
    auto group = viewport_group(8, 8);
    auto red = rect_vertices(0, 0, 8, 8, {1, 0, 0, 1});
    auto white = rect_vertices(0, 0, 8, 8, {1, 1, 1, 1});
    // Both resolve methods must keep the resolve inside the area.
    for (auto method : {MultisampleResolve::Shader, MultisampleResolve::Blit}) {
        device->set_multisample_resolve(method);
        for (std::uint32_t samples : {1u, 4u}) {
            auto pipeline = rect_pipeline(TextureFormat::Bgra8Unorm, samples);
            auto out = target(8, 8);
            auto multisampled = target(8, 8, TextureFormat::Bgra8Unorm, samples);
            auto pass_on = [&](std::optional<ScissorRect> render_area) {
                RenderPassDescriptor d = samples == 1
                                             ? clear_pass(out)
                                             : clear_pass(multisampled, device->create_view(out));
                d.render_area = render_area;
                return d;
            };
            // One encoder records both passes, in order.
            auto encoder = device->create_command_encoder();
            {
                // No area: the whole target is cleared and filled red.
                auto pass = encoder.begin_render_pass(pass_on(std::nullopt));
                pass.set_pipeline(pipeline);
                pass.set_bind_group(0, group);
                pass.set_vertex_buffer(0, red);
                pass.draw(6);
            }
            // Taken after the first pass, so the check below sees only the second pass's write.
            const std::uint64_t before = out->content_version();
            {
                auto pass = encoder.begin_render_pass(pass_on(area));
                // A scissor past the area lets through only the area.
                pass.set_scissor_rect(0, 0, 8, 8);
                // The requested scissor is cut down to the area, not refused.
                EXPECT_EQ(pass.scissor(), area);
                pass.set_pipeline(pipeline);
                pass.set_bind_group(0, group);
                pass.set_vertex_buffer(0, white);
                // The first draw is cleared away inside the area: the pass clears it first.
                pass.draw(6);
            }
            // Writing part of a texture still gives it a new content version.
            EXPECT_NE(out->content_version(), before);
            auto image = read_texture(*device, *out);
            for (std::uint32_t y = 0; y < 8; ++y) {
                for (std::uint32_t x = 0; x < 8; ++x) {
                    const bool inside = x >= area.x && x < area.x + area.width && y >= area.y &&
                                        y < area.y + area.height;
                    // Red outside the area shows that neither the second clear nor its resolve
                    // reached there.
                    EXPECT_EQ(pixel(image, x, y), inside ? WHITE : RED)
                        << x << "," << y << " samples " << samples;
                }
            }
        }
    }
    // Puts the device back on its default method.
    device->set_multisample_resolve(MultisampleResolve::Shader);
    auto encoder = device->create_command_encoder();
    EXPECT_EQ(device->error_count(), 0u);
    // An area past the target is refused.
    RenderPassDescriptor past = clear_pass(target(8, 8));
    // x 6 + width 4 reaches 10, past the 8-wide target, so the pass is refused and the error count
    // goes from 0 to 1.
    past.render_area = ScissorRect{6, 0, 4, 4};
    encoder.begin_render_pass(past).end();
    EXPECT_EQ(device->error_count(), 1u);
}

TEST_F(GpuDevice, ContentVersionsFollowEveryWrite) {
    auto a = target(4, 4);
    auto b = target(4, 4);
    // Two textures made one after the other already differ in version.
    EXPECT_NE(a->content_version(), b->content_version());
    std::vector<std::uint64_t> seen{a->content_version(), b->content_version()};
    // True only when the version is new among every version seen so far, on either texture.
    const auto changed = [&](const std::shared_ptr<Texture>& texture) {
        const bool fresh =
            std::find(seen.begin(), seen.end(), texture->content_version()) == seen.end();
        seen.push_back(texture->content_version());
        return fresh;
    };
    auto encoder = device->create_command_encoder();
    // A clearing pass with no draws still counts as a write.
    encoder.begin_render_pass(clear_pass(a)).end();
    EXPECT_TRUE(changed(a));
    // 4 x 4 texels x 4 bytes = 64 bytes, each set to 9.
    const std::vector<std::uint8_t> texels(64, 9);
    device->queue().write_texture(*b, 0, {}, texels, 16, {4, 4, 1});
    EXPECT_TRUE(changed(b));
    // The copy gives its destination, b, a new version.
    encoder.copy_texture_to_texture(*a, {}, *b, {}, {4, 4, 1});
    EXPECT_TRUE(changed(b));
    // Reading leaves it.
    const std::uint64_t kept = a->content_version();
    read_texture(*device, *a);
    EXPECT_EQ(a->content_version(), kept);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuDevice, InvalidOperationsAreReportedAndSkipped) {
    auto out = target(8, 8);
    {
        auto encoder = device->create_command_encoder();
        auto pass = encoder.begin_render_pass(clear_pass(out));
        // 4 + 8 = 12 reaches past the 8-wide target. This is reported, and the scissor becomes the
        // whole target instead of being cut down.
        pass.set_scissor_rect(4, 4, 8, 8);  // reaches past the target
        EXPECT_EQ(pass.scissor(), (ScissorRect{0, 0, 8, 8}));
    }
    EXPECT_EQ(device->error_count(), 1u);
    // A row pitch that is not a multiple of 256.
    auto buffer =
        device->create_buffer({"Readback", 8 * 64, BufferUsage::MAP_READ | BufferUsage::COPY_DST});
    auto encoder = device->create_command_encoder();
    // 32 is not a multiple of 256: the second error.
    encoder.copy_texture_to_buffer(*out, {}, *buffer, 0, 32, {8, 8, 1});
    EXPECT_EQ(device->error_count(), 2u);
    // Too few bytes for the upload.
    const std::uint8_t few[4] = {};
    // 8 rows of 32 bytes need 256; 4 are given: the third error.
    device->queue().write_texture(*out, 0, {}, few, 32, {8, 8, 1});
    EXPECT_EQ(device->error_count(), 3u);
    // A shader that does not compile gives an invalid pipeline whose draws are skipped.
    auto broken = device->create_render_pipeline({
        .label = "Broken",
        .module = device->create_shader_module("Broken", "this is not GLSL"),
        .target = ColorTargetState{TextureFormat::Bgra8Unorm},
    });
    // Only the pipeline's validity is checked here, not the error count.
    EXPECT_FALSE(broken->valid());
}

// Clip-space triangles with depth: position x, y, z and a colour, drawn as given.
constexpr const char* CLIP_SPACE_SHADER = R"(
VARYING vec4 v_color;
#ifdef VERTEX_STAGE
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
void vs_main() {
    gl_Position = vec4(position, 1.0);
    v_color = color;
}
#endif
#ifdef FRAGMENT_STAGE
vec4 fs_main() { return v_color; }
#endif
)";

TEST_F(GpuDevice, DepthRunsFromZeroToOneAndCullingKeepsCounterClockwiseFronts) {
    auto color = target(8, 8);
    // COPY_SRC lets the depth values be read back below.
    auto depth = device->create_texture({
        .label = "Depth",
        .size = {8, 8, 1},
        .format = TextureFormat::Depth32Float,
        .usage = TextureUsage::RENDER_ATTACHMENT | TextureUsage::COPY_SRC,
    });
    RenderPipelineDescriptor d;
    d.label = "Clip Space";
    d.module = device->create_shader_module("Clip Space", CLIP_SPACE_SHADER);
    // Stride 28: a 3-float position, then a 4-float colour at byte 12.
    d.buffers = {{28,
                  VertexStepMode::Vertex,
                  {{VertexFormat::Float32x3, 0, 0}, {VertexFormat::Float32x4, 12, 1}}}};
    d.cull_mode = CullMode::Back;
    // Less keeps a fragment only when it is nearer than what is stored. Depth writes are on, so
    // the first quad drawn blocks any farther one.
    d.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, true, CompareFunction::Less};
    d.target = ColorTargetState{TextureFormat::Bgra8Unorm};
    auto pipeline = device->create_render_pipeline(d);
    // A full-screen pair of triangles at depth z, counter-clockwise (or clockwise) in clip space.
    auto quad = [&](float z, std::array<float, 4> c, bool clockwise) {
        std::vector<float> v;
        // (-1, -1), (1, -1), (1, 1) turns counter-clockwise with y up, as does the second
        // triangle.
        float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        if (clockwise) {
            // Swapping the second and third corner of each triangle reverses its winding.
            std::swap(corners[1], corners[2]);
            std::swap(corners[4], corners[5]);
        }
        for (auto& p : corners) v.insert(v.end(), {p[0], p[1], z, c[0], c[1], c[2], c[3]});
        return device->create_buffer_init(
            "Quad", BufferUsage::VERTEX,
            {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(float)});
    };
    // Drawn in this order: blue at 0.25 first, red at 0.75 fails Less, and green at 0 would pass
    // the depth test but faces away and is culled.
    auto near_blue = quad(0.25f, {0, 0, 1, 1}, false);
    auto far_red = quad(0.75f, {1, 0, 0, 1}, false);
    auto nearest_but_clockwise = quad(0.0f, {0, 1, 0, 1}, true);
    {
        auto encoder = device->create_command_encoder();
        RenderPassDescriptor pass_descriptor = clear_pass(color);
        // The descriptor's defaults: clear to 1.0 (far) and store.
        pass_descriptor.depth = RenderPassDepthAttachment{device->create_view(depth)};
        auto pass = encoder.begin_render_pass(pass_descriptor);
        pass.set_pipeline(pipeline);
        for (const auto& buffer : {near_blue, far_red, nearest_but_clockwise}) {
            pass.set_vertex_buffer(0, buffer);
            pass.draw(6);
        }
    }
    EXPECT_EQ(pixel(read_texture(*device, *color), 4, 4), BLUE);
    auto depths = read_texture(*device, *depth);
    float stored = 0.0f;
    // A depth32float texel is one 4-byte float.
    std::memcpy(&stored, depths.texel(4, 4), sizeof stored);
    // 0.25 comes back unchanged, so z is kept in 0 to 1 as given. A remap from -1..1 would store
    // (0.25 + 1) / 2 = 0.625.
    EXPECT_NEAR(stored, 0.25f, 1e-4f);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(GpuDevice, SurfaceIsAnOffscreenTextureThatCanBeCopied) {
    // A null window makes present only flush.
    Surface surface(device, nullptr);
    surface.configure(20, 10);
    ASSERT_TRUE(surface.current_texture());
    EXPECT_EQ(surface.format(), TextureFormat::Bgra8Unorm);
    {
        auto encoder = device->create_command_encoder();
        // The pass clears the surface to blue and ends as it leaves scope.
        auto pass = encoder.begin_render_pass(
            {"Clear",
             RenderPassColorAttachment{
                 surface.current_view(), nullptr, LoadOp::Clear, {0, 0, 1, 1}, StoreOp::Store},
             std::nullopt});
    }
    auto copy = target(20, 10);
    auto encoder = device->create_command_encoder();
    // The copy is recorded before present, so the blue is read from the copy rather than from the
    // window.
    encoder.copy_texture_to_texture(*surface.current_texture(), {}, *copy, {}, {20, 10, 1});
    surface.present();
    auto image = read_texture(*device, *copy);
    // (19, 9) is the bottom-right texel of the 20 x 10 copy.
    EXPECT_EQ(pixel(image, 19, 9), BLUE);
    surface.configure(0, 5);  // a zero extent keeps the texture
    EXPECT_EQ(surface.width(), 20u);
    // Presenting to the (hidden) window blits and swaps without errors.
    Surface windowed(device, context->window());
    windowed.configure(64, 64);
    windowed.present();
    EXPECT_EQ(device->error_count(), 0u);
}

// The window shows the surface texture upside down in memory (the window stores its bottom row
// first): a texture of the window's size is copied texel for texel, one of another size is
// scaled to the nearest texel. Every texel of the pattern differs from its neighbours, so a row
// or column off by one shows.
class SurfacePresent : public GpuDevice {
protected:
    // HeadlessContext::create's default size.
    static constexpr int WINDOW = 64;  // the headless context's window

    // Since 3 is odd, x * 3 and y * 3 modulo 256 are distinct for every x and y below 256. A
    // neighbouring row or column therefore always differs.
    static std::array<std::uint8_t, 4> texel(std::uint32_t x, std::uint32_t y) {
        return {static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 3),
                static_cast<std::uint8_t>(x * 7 + y * 11), 255};
    }

    void fill(Surface& surface) {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t y = 0; y < surface.height(); ++y) {
            for (std::uint32_t x = 0; x < surface.width(); ++x) {
                const auto t = texel(x, y);
                bytes.insert(bytes.end(), t.begin(), t.end());
            }
        }
        // Rows are width x 4 bytes, written in the surface's B, G, R, A order, so texel()[0] lands
        // in blue.
        device->queue().write_texture(*surface.current_texture(), 0, {}, bytes, surface.width() * 4,
                                      {surface.width(), surface.height(), 1});
    }

    // The window's pixels in its own row order (bottom first), as stored: blue, green, red,
    // alpha.
    static std::vector<std::uint8_t> window_pixels() {
        std::vector<std::uint8_t> pixels(WINDOW * WINDOW * 4);
        // Framebuffer 0 is the window's.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Reading as GL_BGRA returns bytes in the order fill wrote them, so texel() compares byte
        // for byte.
        glReadPixels(0, 0, WINDOW, WINDOW, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

TEST_F(SurfacePresent, MirrorsRowsAndTakesTheNearestTexel) {
    struct Case {
        std::uint32_t width, height;
    };
    // The device encodes writes to sRGB targets, and the window's framebuffer may be one: the
    // copy must still keep the bytes, or the window would look brighter than a screenshot.
    for (const Case c : {Case{64, 64}, Case{32, 16}, Case{128, 64}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        // A new surface on the same window for each case: 64 x 64 takes the drawn copy, the others
        // the scaling blit.
        Surface surface(device, context->window());
        surface.configure(c.width, c.height);
        fill(surface);
        surface.present();
        const auto window = window_pixels();
        int mismatches = 0;
        for (int row = 0; row < WINDOW; ++row) {
            for (int x = 0; x < WINDOW; ++x) {
                // The texel under the pixel's centre; window rows count from the bottom.
                const auto source_x = static_cast<std::uint32_t>((x + 0.5) * c.width / WINDOW);
                const auto source_y =
                    static_cast<std::uint32_t>((WINDOW - row - 0.5) * c.height / WINDOW);
                const auto want = texel(source_x, source_y);
                const std::uint8_t* got = &window[static_cast<std::size_t>(row * WINDOW + x) * 4];
                // mismatches is incremented only on a mismatch, and only the first three are
                // reported.
                if (!std::equal(want.begin(), want.end(), got) && ++mismatches <= 3) {
                    ADD_FAILURE() << "window pixel (" << x << ", " << row << ") is not texel ("
                                  << source_x << ", " << source_y << ")";
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    // Present turns sRGB writes off for its copy and must turn them back on.
    EXPECT_TRUE(glIsEnabled(GL_FRAMEBUFFER_SRGB))
        << "presenting leaves the device's sRGB writes on";
    EXPECT_EQ(device->error_count(), 0u);
}

// The drawn copy leaves the window exactly as a mirroring nearest-texel blit of the texture
// does (with no sRGB encoding, since the texture holds the bytes to show).
TEST_F(SurfacePresent, DrawnCopyMatchesAMirroringBlit) {
    Surface surface(device, context->window());
    surface.configure(WINDOW, WINDOW);
    fill(surface);
    surface.present();
    const auto presented = window_pixels();

    // The state present's copy runs in: no sRGB encoding.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Clearing to zero first means pixels left by present cannot make the blit pass.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           surface.current_texture()->gl_name(), 0);
    // The destination's y runs from WINDOW down to 0, mirroring rows as present does.
    glBlitFramebuffer(0, 0, WINDOW, WINDOW, 0, WINDOW, WINDOW, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteFramebuffers(1, &framebuffer);
    const auto blitted = window_pixels();

    // Restores the state present leaves behind.
    glEnable(GL_FRAMEBUFFER_SRGB);
    // Compares all 64 x 64 x 4 = 16384 bytes at once.
    EXPECT_TRUE(presented == blitted);
    EXPECT_EQ(device->error_count(), 0u);
}

}  // namespace
}  // namespace zelkor::canvas::gpu
