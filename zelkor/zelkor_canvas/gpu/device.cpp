/*
 * Implements the gpu layer on OpenGL 3.3 core. Device::create checks the current context, records
 * its limits in a DeviceState, and shares that state with the queue and with every resource it
 * makes; the create_* methods wrap GL objects in resource classes that delete them when destroyed.
 * Pipelines are built from one shader source: a generated `main` is wrapped around each stage, and
 * uniform blocks and samplers named group<G>_binding<B> are mapped to binding points and texture
 * units. The detail helpers (framebuffers, the far-plane fill, full-screen resolve and present
 * programs, reset_state) are shared with pass code. Problems go through DeviceState::report, which
 * counts them and logs them instead of throwing.
 */
#include "zelkor/zelkor_canvas/gpu/device.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"
#include "zelkor/zelkor_canvas/gpu/device_state.h"

namespace zelkor::canvas::gpu {

namespace {

// Each group owns 8 consecutive uniform-block binding points, so group G binding B maps to point G
// × 8 + B; for example, group 1 binding 3 uses point 11.
constexpr std::uint32_t BINDINGS_PER_GROUP = 8;
// parse_binding_name accepts only groups 0 to 3, so uniform-block binding points run from 0 to 31.
constexpr std::uint32_t MAX_GROUPS = 4;

GLenum gl_address(AddressMode mode) {
    switch (mode) {
        case AddressMode::ClampToEdge:
            return GL_CLAMP_TO_EDGE;
        case AddressMode::Repeat:
            return GL_REPEAT;
        case AddressMode::MirrorRepeat:
            return GL_MIRRORED_REPEAT;
    }
    // Reached only for a value outside the enumerators; such a value falls back to clamp-to-edge.
    return GL_CLAMP_TO_EDGE;
}

// Parses "group{G}_binding{B}" and "group{G}_binding{T}_binding{S}"; GLSL may append "[0]".
struct ParsedName {
    std::uint32_t group = 0;
    std::uint32_t first = 0;
    // Set only by the three-part form, which names a texture binding and a sampler binding
    // together.
    std::optional<std::uint32_t> second;
};

// take_number consumes from `name` in place, so each step sees only what is left. Trace of
// "group1_binding2_binding3[0]": group 1, then first 2, then second 3, leaving "[0]", which is
// cleared. "group4_binding0" fails because the group is 4 or more. "group0_binding" with no digits
// fails in from_chars. Any trailing text other than exactly "[0]" fails.
std::optional<ParsedName> parse_binding_name(std::string_view name) {
    // The prefix must match exactly, and from_chars then reads decimal digits; the first character
    // that is not a digit ends the number.
    auto take_number = [&](std::string_view prefix) -> std::optional<std::uint32_t> {
        if (!name.starts_with(prefix)) return std::nullopt;
        name.remove_prefix(prefix.size());
        std::uint32_t value = 0;
        auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
        if (ec != std::errc{}) return std::nullopt;
        name.remove_prefix(static_cast<std::size_t>(end - name.data()));
        return value;
    };
    ParsedName parsed;
    auto group = take_number("group");
    if (!group) return std::nullopt;
    auto first = take_number("_binding");
    if (!first) return std::nullopt;
    parsed.group = *group;
    parsed.first = *first;
    if (!name.empty() && name.starts_with("_binding")) {
        parsed.second = take_number("_binding");
        if (!parsed.second) return std::nullopt;
    }
    // GLSL reports array uniforms with a "[0]" suffix, and only that exact suffix is tolerated.
    if (name == "[0]") name = {};
    if (!name.empty() || parsed.group >= MAX_GROUPS || parsed.first >= BINDINGS_PER_GROUP ||
        (parsed.second && *parsed.second >= BINDINGS_PER_GROUP)) {
        return std::nullopt;
    }
    return parsed;
}

// Only uniforms of these types are given texture units in create_render_pipeline; every other
// uniform, such as the vec4 zelkor_scissor, is skipped there.
bool is_sampler_type(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_MULTISAMPLE:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_BUFFER:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_CUBE_SHADOW:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D:
        case GL_INT_SAMPLER_BUFFER:
        case GL_UNSIGNED_INT_SAMPLER_BUFFER:
            return true;
        default:
            return false;
    }
}

// Returns 0 on failure after reporting the driver's log, which also counts an error, so callers
// only need to test for 0.
GLuint compile_stage(detail::DeviceState& device, GLenum stage, const std::string& source,
                     std::string_view label) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The buffer holds at least one byte so that data() is writable even when the driver
        // reports a log length of 0; c_str() then stops at the driver's terminator.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        device.report(fmt::format("{} stage of '{}' failed to compile: {}",
                                  stage == GL_VERTEX_SHADER ? "Vertex" : "Fragment", label,
                                  log.c_str()));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A shader file holds both stages as functions; the stage's `main` is generated here. The
// vertex `main` turns the portable clip space (y up on a target stored top row first, depth
// 0..1) into GL's (y up on a target stored bottom row first, depth -1..1): negating y stores
// the top of the picture in row 0, which is what keeps row 0 the top everywhere.
// `ENTRY_<name>` names the stage's entry point, so that one file can give two entry points
// resources of the same binding name but different kinds (GLSL has one namespace for both).
//
// Programs of the layer's own (a resolve) cover whole targets and skip the per-pixel scissor:
// a shader that may discard is shaded more slowly by a software rasteriser.
enum class ScissorCheck : std::uint8_t { PerPixel, None };

std::string stage_source(const std::string& body, GLenum stage, const std::string& entry,
                         ScissorCheck scissor = ScissorCheck::PerPixel) {
    std::string text = "#version 330 core\n";
    // With an empty entry no ENTRY_ macro is defined; a vertex stage would then call `()`, so the
    // empty case is meaningful only for the fragment stage.
    if (!entry.empty()) text += fmt::format("#define ENTRY_{} 1\n", entry);
    if (stage == GL_VERTEX_SHADER) {
        text += "#define VERTEX_STAGE 1\n#define VARYING out\n#line 1\n";
        text += body;
        text += fmt::format(
            "\nvoid main() {{\n    {}();\n    gl_Position.y = -gl_Position.y;\n"
            "    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n}}\n",
            entry);
    } else if (scissor == ScissorCheck::None) {
        // Generated programs write colour output 0 and skip the scissor uniform entirely, so they
        // expose no zelkor_scissor.
        text += "#define FRAGMENT_STAGE 1\n#define VARYING in\n#line 1\n";
        text += body;
        text += fmt::format(
            "\nlayout(location = 0) out vec4 zelkor_frag_color;\n"
            "void main() {{ zelkor_frag_color = {}(); }}\n",
            entry);
    } else {
        // zelkor_scissor holds min x, min y, exclusive max x and exclusive max y in window
        // coordinates, compared against gl_FragCoord.
        text += "#define FRAGMENT_STAGE 1\n#define VARYING in\n#line 1\n";
        text += body;
        // The scissor test again, per pixel: some drivers (Mesa's llvmpipe) let multisampled
        // coverage leak one pixel past the scissor rectangle.
        text +=
            "\nuniform vec4 zelkor_scissor;\n"
            "bool zelkor_outside_scissor() {\n"
            "    return gl_FragCoord.x < zelkor_scissor.x || gl_FragCoord.y < zelkor_scissor.y ||\n"
            "           gl_FragCoord.x >= zelkor_scissor.z || gl_FragCoord.y >= zelkor_scissor.w;\n"
            "}\n";
        // With no fragment entry, the stage writes no colour; it only discards fragments outside
        // the scissor, so depth is written only inside it.
        if (entry.empty()) {
            text += "void main() { if (zelkor_outside_scissor()) discard; }\n";
        } else {
            text += fmt::format(
                "layout(location = 0) out vec4 zelkor_frag_color;\n"
                "void main() {{\n"
                "    if (zelkor_outside_scissor()) discard;\n"
                "    zelkor_frag_color = {}();\n"
                "}}\n",
                entry);
        }
    }
    return text;
}

// Links the two stages (and deletes them); 0 on failure (reported).
GLuint link_program(detail::DeviceState& device, GLuint vertex, GLuint fragment,
                    std::string_view label) {
    // The shaders are deleted as soon as linking is done: GL keeps them alive while attached, so
    // the program owns them from then on, and callers must not delete `vertex` or `fragment` after
    // this call, whether it succeeds or fails.
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        device.report(fmt::format("Pipeline '{}' failed to link: {}", label, log.c_str()));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Halves the base size once per level and never returns less than 1; for example, base 100 at
// level 3 gives 12, and at level 7 the shift gives 0, which becomes 1.
std::uint32_t mip_extent(std::uint32_t base, std::uint32_t level) {
    return std::max<std::uint32_t>(1, base >> level);
}

}  // namespace

// ---- Shared internals ----

namespace detail {

namespace {

// Builds `program` from the vertex entry `vs_main` and the fragment entry `fragment_entry` of
// the shader file `file`, with the texture it reads on unit 0. Failures are reported once: the
// program stays empty and is not tried again.
void build_full_screen_program(DeviceState& device, FullScreenProgram& program,
                               std::string_view file, const std::string& fragment_entry,
                               const std::string& label) {
    // Marked first, so that a failed build is not repeated on later calls; the program then stays
    // 0.
    program.tried = true;
    // Both stages are compiled from the shared full-screen triangle source followed by the named
    // file; the ENTRY_ macro picks out each stage's entry point within it.
    const std::string body(
        std::string(assets::as_text(assets::require("shaders/full_screen_triangle.glsl"))) +
        std::string(assets::as_text(assets::require(file))));
    GLuint vertex = compile_stage(device, GL_VERTEX_SHADER,
                                  stage_source(body, GL_VERTEX_SHADER, "vs_main"), label);
    GLuint fragment = compile_stage(
        device, GL_FRAGMENT_SHADER,
        stage_source(body, GL_FRAGMENT_SHADER, fragment_entry, ScissorCheck::None), label);
    if (vertex && fragment) {
        program.program = link_program(device, vertex, fragment, label);
    } else {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
    }
    // group0_binding0 is pointed at texture unit 0 to match FullScreenProgram::draw, which binds
    // its texture there. The vertex array has no attributes, because core GL needs a bound vertex
    // array to draw, so the vertex stage must make its positions on its own.
    if (program.program) {
        glUseProgram(program.program);
        glUniform1i(glGetUniformLocation(program.program, "group0_binding0"), 0);
        glUseProgram(0);
        glGenVertexArrays(1, &program.vertex_array);
    }
    // Any GL error raised while building is reported under the program's label.
    device.check_gl(label);
}

// Zero names are skipped, so a program that was never built, or that failed, can be passed here
// safely.
void delete_full_screen_program(const FullScreenProgram& program) {
    if (program.program) glDeleteProgram(program.program);
    if (program.vertex_array) glDeleteVertexArrays(1, &program.vertex_array);
}

}  // namespace

// Draws three vertices with blending, depth and culling off and all colour channels on, so every
// covered pixel is overwritten. A non-null `area` limits the writes through the scissor test; null
// covers the whole target. Sampler unit 0 is unbound, so the texture's own nearest filtering
// applies. The framebuffer, program and vertex array stay bound afterwards, and only the texture
// is unbound.
void FullScreenProgram::draw(unsigned framebuffer, std::uint32_t width, std::uint32_t height,
                             unsigned texture_target, unsigned texture,
                             const ScissorRect* area) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    if (area) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(area->x), static_cast<GLint>(area->y),
                  static_cast<GLsizei>(area->width), static_cast<GLsizei>(area->height));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    glBindVertexArray(vertex_array);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(texture_target, texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(texture_target, 0);
}

DeviceState::~DeviceState() {
    // Only programs that were actually built hold GL names; delete_full_screen_program skips the
    // rest.
    for (const auto& resolve : resolve_programs) delete_full_screen_program(resolve);
    delete_full_screen_program(present_program);
}

// Sample counts 2, 4 and 8 map to slots 0, 1 and 2, and any other count maps to 3, which the size
// check turns into null when it lies past the array. Each slot is built on first use with the
// fragment entry fs_resolve<n> (for example fs_resolve4) and returns null after a failed build.
const FullScreenProgram* DeviceState::resolve_program(std::uint32_t samples) {
    const std::size_t index = samples == 2 ? 0 : samples == 4 ? 1 : samples == 8 ? 2 : 3;
    if (index >= resolve_programs.size()) return nullptr;
    FullScreenProgram& resolve = resolve_programs[index];
    if (!resolve.tried) {
        build_full_screen_program(*this, resolve, "shaders/msaa_resolve.glsl",
                                  fmt::format("fs_resolve{}", samples),
                                  fmt::format("Multisample Resolve ({} samples)", samples));
    }
    return resolve.program ? &resolve : nullptr;
}

// Built on first use, like the resolve programs, with the fragment entry fs_present; a failed
// build returns null on this call and on every later one.
const FullScreenProgram* DeviceState::present_copy_program() {
    if (!present_program.tried) {
        build_full_screen_program(*this, present_program, "shaders/surface_present.glsl",
                                  "fs_present", "Surface Present");
    }
    return present_program.program ? &present_program : nullptr;
}

// Every report raises the count that Device::error_count returns, so callers can detect failures
// after a call that returns no error itself.
void DeviceState::report(std::string_view message) {
    ++errors;
    log::error("[GPU] {}", message);
}

// Drains GL's error queue and reports each error under `operation`; the loop is capped at 16 so a
// driver that keeps returning errors cannot hang it.
void DeviceState::check_gl(std::string_view operation) {
    for (int guard = 0; guard < 16; ++guard) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) return;
        report(fmt::format("OpenGL error 0x{:04X} in {}", static_cast<unsigned>(error), operation));
    }
}

GLenum gl_compare(CompareFunction function) {
    switch (function) {
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::LessEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunction::GreaterEqual:
            return GL_GEQUAL;
        case CompareFunction::Always:
            return GL_ALWAYS;
    }
    // Reached only for a value outside the enumerators.
    return GL_ALWAYS;
}

// Returns the internal format, the pixel format and the pixel type. Bgra8Unorm is stored as RGBA8
// but is transferred as GL_BGRA, so the bytes in client memory are B, G, R, A while GL reorders
// them on upload and read-back.
GlFormat gl_format(TextureFormat format) {
    switch (format) {
        case TextureFormat::Rgba8Unorm:
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case TextureFormat::Rgba8UnormSrgb:
            return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case TextureFormat::Bgra8Unorm:
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
        case TextureFormat::R8Unorm:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case TextureFormat::Depth32Float:
            return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

namespace {
// A cube texture attaches the face chosen by the view's array layer; every other texture attaches
// through its own target at the view's mip level.
void attach(const TextureView& view, GLenum attachment) {
    const Texture& texture = *view.texture();
    if (texture.gl_target() == GL_TEXTURE_CUBE_MAP) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment,
                               GL_TEXTURE_CUBE_MAP_POSITIVE_X + view.array_layer(),
                               texture.gl_name(), static_cast<GLint>(view.mip_level()));
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, texture.gl_target(), texture.gl_name(),
                               static_cast<GLint>(view.mip_level()));
    }
}
}  // namespace

// Builds a framebuffer with at most one colour attachment and one depth attachment. Without a
// colour attachment the draw and read buffers are GL_NONE, which a depth-only framebuffer needs to
// be complete. On success the framebuffer stays bound and the caller deletes it. When it is
// incomplete, it is reported, unbound and deleted, and 0 is returned.
unsigned make_framebuffer(DeviceState& device, const TextureView* color, const TextureView* depth) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (color) attach(*color, GL_COLOR_ATTACHMENT0);
    if (depth) attach(*depth, GL_DEPTH_ATTACHMENT);
    const GLenum draw_buffer = color ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    glDrawBuffers(1, &draw_buffer);
    glReadBuffer(draw_buffer);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        device.report(fmt::format("Incomplete framebuffer (status 0x{:04X})", status));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    return framebuffer;
}

// Clears a depth texture to 1.0 once. The flag is cleared first, so a repeat call does nothing,
// even if building the framebuffer failed. The scissor test and the depth mask are changed here
// because a clear honours both; callers restore state afterwards, as write_texture does with
// reset_state.
void fill_far_plane(DeviceState& device, const Texture& texture) {
    if (!texture.awaits_far_plane()) return;
    texture.set_awaits_far_plane(false);
    // The view only borrows; the texture outlives this call.
    TextureView view(
        std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, const_cast<Texture*>(&texture)));
    if (GLuint framebuffer = make_framebuffer(device, nullptr, &view)) {
        [[maybe_unused]] DriverAllocations driver;
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        const GLfloat far_plane = 1.0f;
        glClearBufferfv(GL_DEPTH, 0, &far_plane);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    device.check_gl("fill_far_plane");
}

// Returns GL to the baseline that the pass and queue code start from: default framebuffer,
// scissor, depth, cull and blend off, all write masks on, no pixel buffers, vertex array or
// program bound. Device::create applies it once at start.
void reset_state() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace detail

// Every format except R8Unorm, including Depth32Float, uses 4 bytes per texel.
std::uint32_t bytes_per_texel(TextureFormat format) {
    switch (format) {
        case TextureFormat::R8Unorm:
            return 1;
        default:
            return 4;
    }
}

bool is_depth_format(TextureFormat format) {
    return format == TextureFormat::Depth32Float;
}

const char* format_name(TextureFormat format) {
    switch (format) {
        case TextureFormat::Rgba8Unorm:
            return "rgba8unorm";
        case TextureFormat::Rgba8UnormSrgb:
            return "rgba8unorm-srgb";
        case TextureFormat::Bgra8Unorm:
            return "bgra8unorm";
        case TextureFormat::R8Unorm:
            return "r8unorm";
        case TextureFormat::Depth32Float:
            return "depth32float";
    }
    // Returned only for a value outside the enumerators.
    return "?";
}

// ---- Resources ----

Buffer::Buffer(std::shared_ptr<detail::DeviceState> device, BufferDescriptor descriptor,
               unsigned gl_name)
    : device_(std::move(device)), descriptor_(std::move(descriptor)), gl_name_(gl_name) {}

// A mapping is released first, then the buffer texture if one was made, and then the buffer
// itself.
Buffer::~Buffer() {
    if (mapped_) unmap();
    if (gl_buffer_texture_) {
        GLuint texture = gl_buffer_texture_;
        glDeleteTextures(1, &texture);
    }
    GLuint name = gl_name_;
    glDeleteBuffers(1, &name);
}

// Made on first use and cached in a member that a const call can set; it views the whole buffer as
// RGBA32F texels of 16 bytes each.
unsigned Buffer::gl_buffer_texture() const {
    if (!gl_buffer_texture_) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_BUFFER, texture);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, gl_name_);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
        gl_buffer_texture_ = texture;
    }
    return gl_buffer_texture_;
}

// Requires MAP_READ and maps the whole buffer for reading. A mapping left open is released first,
// because GL refuses to map a buffer that is already mapped. The span stays valid until unmap, the
// next map_read or destruction. Unbinding afterwards leaves the mapping in place. On failure any
// GL error is reported and an empty span is returned.
std::span<const std::uint8_t> Buffer::map_read() {
    if (!(descriptor_.usage & BufferUsage::MAP_READ)) {
        device_->report(fmt::format("Buffer '{}' mapped for reading without MAP_READ usage",
                                    descriptor_.label));
        return {};
    }
    if (mapped_) unmap();
    glBindBuffer(GL_COPY_READ_BUFFER, gl_name_);
    void* data = glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(descriptor_.size),
                                  GL_MAP_READ_BIT);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    if (!data) {
        device_->check_gl("map_read");
        return {};
    }
    mapped_ = true;
    return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(descriptor_.size)};
}

void Buffer::unmap() {
    if (!mapped_) return;
    glBindBuffer(GL_COPY_READ_BUFFER, gl_name_);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    mapped_ = false;
}

// A stored_samples of 0 falls back to the descriptor's count. create_texture passes the driver's
// own count for multisampled textures, which may be larger than the one requested, and 0 for
// single-sampled textures.
Texture::Texture(std::shared_ptr<detail::DeviceState> device, TextureDescriptor descriptor,
                 unsigned gl_name, unsigned gl_target, std::uint32_t stored_samples)
    : device_(std::move(device)),
      descriptor_(std::move(descriptor)),
      gl_name_(gl_name),
      gl_target_(gl_target),
      stored_samples_(stored_samples ? stored_samples : descriptor_.sample_count) {
    // Gives every texture a version as soon as it exists, before any write.
    mark_written();
}

// Takes the next value of a counter shared by the whole device, so no two writes to any textures
// share a version and later writes get larger ones.
void Texture::mark_written() const {
    content_version_ = ++device_->content_versions;
}

Texture::~Texture() {
    GLuint name = gl_name_;
    glDeleteTextures(1, &name);
}

// Both sizes are those of the view's mip level, found by halving the texture's base size.
std::uint32_t TextureView::width() const {
    return mip_extent(texture_->width(), mip_level_);
}
std::uint32_t TextureView::height() const {
    return mip_extent(texture_->height(), mip_level_);
}

Sampler::Sampler(std::shared_ptr<detail::DeviceState> device, SamplerDescriptor descriptor,
                 unsigned gl_name)
    : device_(std::move(device)), descriptor_(std::move(descriptor)), gl_name_(gl_name) {}

Sampler::~Sampler() {
    GLuint name = gl_name_;
    glDeleteSamplers(1, &name);
}

// Linear search that returns the first entry with the given binding, or null when there is none.
const BindGroupEntry* BindGroup::find(std::uint32_t binding) const {
    for (const auto& entry : descriptor_.entries) {
        if (entry.binding == binding) return &entry;
    }
    return nullptr;
}

RenderPipeline::RenderPipeline(std::shared_ptr<detail::DeviceState> device,
                               RenderPipelineDescriptor descriptor, unsigned program,
                               unsigned vertex_array, detail::ProgramBindings bindings)
    : device_(std::move(device)),
      descriptor_(std::move(descriptor)),
      program_(program),
      vertex_array_(vertex_array),
      bindings_(std::move(bindings)) {}

// Invalid pipelines have program 0, which is skipped; the vertex array is created in every case by
// create_render_pipeline, so it is checked only for safety.
RenderPipeline::~RenderPipeline() {
    if (program_) glDeleteProgram(program_);
    GLuint vertex_array = vertex_array_;
    if (vertex_array) glDeleteVertexArrays(1, &vertex_array);
}

// ---- Queue ----

namespace {

// A write past the end is reported and dropped rather than letting GL raise an error that
// would be blamed on a later call.
bool write_fits(detail::DeviceState& device, const Buffer& buffer, std::uint64_t offset,
                std::uint64_t size) {
    // Written as two comparisons so that offset + size can never wrap around. For example, with
    // size 100, offset 90 and a write of 20, 20 > 10 rejects it; an offset near the 64-bit maximum
    // is caught by the first test.
    if (offset > buffer.size() || size > buffer.size() - offset) {
        device.report(fmt::format("write_buffer past the end of '{}' ({} + {} > {})",
                                  buffer.label(), offset, size, buffer.size()));
        return false;
    }
    return true;
}

}  // namespace

// An empty write is dropped only after the bounds check, so an offset past the end is still
// reported. The copy-write target leaves vertex and uniform bindings undisturbed.
void Queue::write_buffer(const Buffer& buffer, std::uint64_t offset,
                         std::span<const std::uint8_t> bytes) const {
    if (!write_fits(*device_, buffer, offset, bytes.size()) || bytes.empty()) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer.gl_name());
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset),
                    static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// Maps only the written range, unsynchronised and invalidated, so GL does not wait for queued
// draws that read the buffer; the caller must not overwrite bytes those draws still need. When
// mapping fails, the write goes through glBufferSubData instead.
void Queue::write_buffer_unsynchronized(const Buffer& buffer, std::uint64_t offset,
                                        std::span<const std::uint8_t> bytes) const {
    if (!write_fits(*device_, buffer, offset, bytes.size()) || bytes.empty()) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer.gl_name());
    void* target = glMapBufferRange(
        GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes.size()),
        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target) {
        std::memcpy(target, bytes.data(), bytes.size());
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else {
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset),
                        static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// Re-specifies storage of the same size with no data, which leaves the contents undefined and lets
// the driver provide fresh storage instead of waiting on draws that use the old. The usage hint
// becomes GL_DYNAMIC_DRAW, whatever it was before.
void Queue::discard_buffer_contents(const Buffer& buffer) const {
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer.gl_name());
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(buffer.size()), nullptr,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// Checks the region, the row pitch and the byte count before touching GL, and reports and drops
// writes that fail. Layers follow one another at height × bytes_per_row intervals within `bytes`.
void Queue::write_texture(const Texture& texture, std::uint32_t mip_level, Origin3d origin,
                          std::span<const std::uint8_t> bytes, std::uint32_t bytes_per_row,
                          Extent3d size) const {
    const auto& d = texture.descriptor();
    const std::uint32_t texel = bytes_per_texel(d.format);
    const std::uint32_t level_width = mip_extent(d.size.width, mip_level);
    const std::uint32_t level_height = mip_extent(d.size.height, mip_level);
    // A zero-sized write returns before any check and is never reported.
    if (size.width == 0 || size.height == 0) return;
    // Multisampled textures cannot be written. bytes_per_row must hold whole texels and cover at
    // least one row of the region, and the region must lie inside the chosen mip level and layers.
    if (d.sample_count != 1 || mip_level >= d.mip_level_count ||
        origin.x + size.width > level_width || origin.y + size.height > level_height ||
        bytes_per_row % texel != 0 || bytes_per_row < size.width * texel ||
        origin.z + size.depth_or_array_layers > d.size.depth_or_array_layers) {
        device_->report(fmt::format("write_texture outside '{}' or with a bad row pitch", d.label));
        return;
    }
    // The last row needs only its own texels, not a full pitch. For example, width 10, texel 4,
    // pitch 256, height 3 and one layer give (3 − 1) × 256 + 40 = 552 bytes.
    const std::uint64_t needed =
        (static_cast<std::uint64_t>(size.height) * size.depth_or_array_layers - 1) * bytes_per_row +
        static_cast<std::uint64_t>(size.width) * texel;
    if (bytes.size() < needed) {
        device_->report(fmt::format("write_texture to '{}' given {} bytes, needs {}", d.label,
                                    bytes.size(), needed));
        return;
    }
    // What the write leaves of a depth texture still reads as the far plane.
    if (texture.awaits_far_plane()) {
        detail::fill_far_plane(*device_, texture);
        // fill_far_plane changes the scissor test and the depth mask, so the baseline is restored
        // before uploading.
        detail::reset_state();
    }
    texture.mark_written();
    const auto format = detail::gl_format(d.format);
    // The row length tells GL the pitch in texels (pitch 256 with 4-byte texels gives 64), and
    // alignment 1 stops it rounding rows. Both go back to GL's defaults (0 and 4) after the loop.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytes_per_row / texel));
    glBindTexture(texture.gl_target(), texture.gl_name());
    for (std::uint32_t layer = 0; layer < size.depth_or_array_layers; ++layer) {
        const std::uint8_t* data =
            bytes.data() + static_cast<std::size_t>(layer) * size.height * bytes_per_row;
        // For a cube texture each layer writes face origin.z + layer; every other texture uses its
        // own target for each layer.
        const GLenum target = texture.gl_target() == GL_TEXTURE_CUBE_MAP
                                  ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + origin.z + layer
                                  : texture.gl_target();
        glTexSubImage2D(target, static_cast<GLint>(mip_level), static_cast<GLint>(origin.x),
                        static_cast<GLint>(origin.y), static_cast<GLsizei>(size.width),
                        static_cast<GLsizei>(size.height), format.format, format.type, data);
    }
    glBindTexture(texture.gl_target(), 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    device_->check_gl("write_texture");
}

// Commands are already issued as they are encoded, so submitting only flushes them to the driver;
// the encoder itself is not read.
void Queue::submit(CommandEncoder&) const {
    glFlush();
}

// ---- Device ----

std::expected<std::shared_ptr<Device>, std::string> Device::create() {
    // A null version string means no context is current. epoxy_gl_version reports the version
    // times ten, so 33 is 3.3.
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) return std::unexpected("No current OpenGL context");
    if (epoxy_gl_version() < 33) {
        return std::unexpected(fmt::format("OpenGL 3.3 core is required, the context offers {}",
                                           reinterpret_cast<const char*>(version)));
    }
    auto state = std::make_shared<detail::DeviceState>();
    state->info.version = reinterpret_cast<const char*>(version);
    state->info.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GLint value = 0;
    GLint color_samples = 0;
    GLint depth_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &value);
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &color_samples);
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depth_samples);
    // The smallest of the three limits, so that a count clamped to it works for colour textures
    // and depth textures alike, and never less than 1; for example, limits 8, 8 and 4 give 4.
    state->info.max_samples =
        static_cast<std::uint32_t>(std::max(1, std::min({value, color_samples, depth_samples})));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    state->info.max_texture_dimension_2d = static_cast<std::uint32_t>(value);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &value);
    state->info.min_uniform_buffer_offset_alignment = static_cast<std::uint32_t>(value);
    // Writes to sRGB targets are encoded, as the portable API does; other formats are unaffected.
    glEnable(GL_FRAMEBUFFER_SRGB);
    // Cube maps filter across face edges, as the portable API does.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Recorded for later calls that drop attachment contents; invalidation is available in GL 4.3
    // or through the extension.
    state->can_invalidate =
        epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_invalidate_subdata");
    // After the baseline state is set, errors left in the queue by earlier use of the context are
    // drained, so the first check_gl does not blame this layer for them.
    detail::reset_state();
    while (glGetError() != GL_NO_ERROR) {
    }
    return std::make_shared<Device>(std::move(state));
}

// The device and its queue share one state, so errors reported through either show up in
// error_count.
Device::Device(std::shared_ptr<detail::DeviceState> state) : state_(state), queue_(state) {}

const DeviceInfo& Device::info() const {
    return state_->info;
}

// Picks the largest of 2, 4 and 8 that exceeds neither the request nor max_samples. For example, a
// request of 6 with a maximum of 8 gives 4, a request of 0 or 1 gives 1, and a request of 16 with
// a maximum of 4 gives 4.
std::uint32_t Device::clamp_sample_count(std::uint32_t requested) const {
    std::uint32_t count = 1;
    for (std::uint32_t candidate : {2u, 4u, 8u}) {
        if (candidate <= requested && candidate <= state_->info.max_samples) count = candidate;
    }
    return count;
}

void Device::set_multisample_resolve(MultisampleResolve method) const {
    state_->resolve_method = method;
}

MultisampleResolve Device::multisample_resolve() const {
    return state_->resolve_method;
}

std::uint64_t Device::error_count() const {
    return state_->errors;
}

void Device::wait_idle() const {
    // Blocks until all issued GL work has finished.
    glFinish();
}

// Storage of the descriptor's size is allocated with undefined contents; buffers read back through
// MAP_READ get a stream-read hint.
std::shared_ptr<Buffer> Device::create_buffer(const BufferDescriptor& descriptor) const {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    const GLenum hint =
        (descriptor.usage & BufferUsage::MAP_READ) ? GL_STREAM_READ : GL_DYNAMIC_DRAW;
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(descriptor.size), nullptr, hint);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return std::make_shared<Buffer>(state_, descriptor, name);
}

// The buffer is sized exactly to `bytes` and filled from them; `usage` is recorded, but the GL
// hint is always static draw.
std::shared_ptr<Buffer> Device::create_buffer_init(std::string label, std::uint32_t usage,
                                                   std::span<const std::uint8_t> bytes) const {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return std::make_shared<Buffer>(state_, BufferDescriptor{std::move(label), bytes.size(), usage},
                                    name);
}

// Zero sizes and mip counts are raised to 1 and the sample count is clamped. A zero or oversized
// request is reported, but a texture is still made, with its size clamped to the device maximum;
// for example, a 0×50 request is reported and made 1×50.
std::shared_ptr<Texture> Device::create_texture(const TextureDescriptor& requested) const {
    TextureDescriptor d = requested;
    d.size.width = std::max<std::uint32_t>(1, d.size.width);
    d.size.height = std::max<std::uint32_t>(1, d.size.height);
    d.mip_level_count = std::max<std::uint32_t>(1, d.mip_level_count);
    d.sample_count = clamp_sample_count(d.sample_count);
    if (requested.size.width == 0 || requested.size.height == 0 ||
        d.size.width > state_->info.max_texture_dimension_2d ||
        d.size.height > state_->info.max_texture_dimension_2d) {
        state_->report(fmt::format("Texture '{}' has an unsupported size {}x{}", d.label,
                                   requested.size.width, requested.size.height));
    }
    d.size.width = std::min(d.size.width, state_->info.max_texture_dimension_2d);
    d.size.height = std::min(d.size.height, state_->info.max_texture_dimension_2d);
    const auto format = detail::gl_format(d.format);
    GLuint name = 0;
    glGenTextures(1, &name);
    GLenum target = GL_TEXTURE_2D;
    GLint stored_samples = 0;
    // A multisampled texture has a single level and no cube faces, with fixed sample locations.
    // The driver may store more samples than requested, so the stored count is read back.
    if (d.sample_count > 1) {
        target = GL_TEXTURE_2D_MULTISAMPLE;
        glBindTexture(target, name);
        glTexImage2DMultisample(target, static_cast<GLsizei>(d.sample_count),
                                format.internal_format, static_cast<GLsizei>(d.size.width),
                                static_cast<GLsizei>(d.size.height), GL_TRUE);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_SAMPLES, &stored_samples);
    } else {
        // Cube textures are forced to 6 layers, and every level of every face is allocated up
        // front with no data.
        target = d.dimension == TextureDimension::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        if (d.dimension == TextureDimension::Cube) d.size.depth_or_array_layers = 6;
        glBindTexture(target, name);
        for (std::uint32_t level = 0; level < d.mip_level_count; ++level) {
            const std::uint32_t faces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
            for (std::uint32_t face = 0; face < faces; ++face) {
                const GLenum face_target =
                    target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
                glTexImage2D(face_target, static_cast<GLint>(level),
                             static_cast<GLint>(format.internal_format),
                             static_cast<GLsizei>(mip_extent(d.size.width, level)),
                             static_cast<GLsizei>(mip_extent(d.size.height, level)), 0,
                             format.format, format.type, nullptr);
            }
        }
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        // The maximum level is capped at the last allocated level, so the texture is complete with
        // only the levels made above.
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(d.mip_level_count - 1));
        // Reads without a sampler (texel fetches) see the texture's own state.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(target, 0);
    state_->check_gl("create_texture");
    auto texture =
        std::make_shared<Texture>(state_, std::move(d), name, target,
                                  static_cast<std::uint32_t>(std::max(0, stored_samples)));
    // GL leaves new storage undefined; a depth texture is filled with the far plane when it is
    // first used, unless that use clears it.
    texture->set_awaits_far_plane(is_depth_format(texture->format()) &&
                                  target != GL_TEXTURE_CUBE_MAP);
    return texture;
}

std::shared_ptr<TextureView> Device::create_view(const std::shared_ptr<Texture>& texture) const {
    return std::make_shared<TextureView>(texture);
}

// Minification combines the min and mipmap filters; for example, linear min with nearest mipmap
// gives GL_LINEAR_MIPMAP_NEAREST. Setting a compare function turns on depth comparison for shadow
// samplers.
std::shared_ptr<Sampler> Device::create_sampler(const SamplerDescriptor& d) const {
    GLuint name = 0;
    glGenSamplers(1, &name);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(gl_address(d.address_mode_u)));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(gl_address(d.address_mode_v)));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, static_cast<GLint>(gl_address(d.address_mode_w)));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER,
                        d.mag_filter == FilterMode::Linear ? GL_LINEAR : GL_NEAREST);
    GLenum min = GL_NEAREST_MIPMAP_NEAREST;
    if (d.min_filter == FilterMode::Linear) {
        min = d.mipmap_filter == FilterMode::Linear ? GL_LINEAR_MIPMAP_LINEAR
                                                    : GL_LINEAR_MIPMAP_NEAREST;
    } else {
        min = d.mipmap_filter == FilterMode::Linear ? GL_NEAREST_MIPMAP_LINEAR
                                                    : GL_NEAREST_MIPMAP_NEAREST;
    }
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
    glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, d.lod_min_clamp);
    glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, d.lod_max_clamp);
    if (d.compare) {
        glSamplerParameteri(name, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(name, GL_TEXTURE_COMPARE_FUNC,
                            static_cast<GLint>(detail::gl_compare(*d.compare)));
    }
    state_->check_gl("create_sampler");
    return std::make_shared<Sampler>(state_, d, name);
}

std::shared_ptr<ShaderModule> Device::create_shader_module(std::string label,
                                                           std::string source) const {
    return std::make_shared<ShaderModule>(std::move(label), std::move(source));
}

std::shared_ptr<BindGroupLayout> Device::create_bind_group_layout(
    BindGroupLayoutDescriptor descriptor) const {
    return std::make_shared<BindGroupLayout>(std::move(descriptor));
}

// Every layout slot must have an entry with the same binding and a resource of the matching kind;
// uniform and storage slots both take a BufferBinding. When several entries share a binding, the
// last one decides. Mismatches are reported, but the bind group is still created.
std::shared_ptr<BindGroup> Device::create_bind_group(BindGroupDescriptor descriptor) const {
    if (!descriptor.layout) {
        state_->report(fmt::format("Bind group '{}' has no layout", descriptor.label));
    } else {
        for (const auto& slot : descriptor.layout->descriptor().entries) {
            bool found = false;
            for (const auto& entry : descriptor.entries) {
                if (entry.binding != slot.binding) continue;
                found = (slot.type == BindingType::UniformBuffer &&
                         std::holds_alternative<BufferBinding>(entry.resource)) ||
                        (slot.type == BindingType::Texture &&
                         std::holds_alternative<std::shared_ptr<TextureView>>(entry.resource)) ||
                        (slot.type == BindingType::Sampler &&
                         std::holds_alternative<std::shared_ptr<Sampler>>(entry.resource)) ||
                        (slot.type == BindingType::StorageBuffer &&
                         std::holds_alternative<BufferBinding>(entry.resource));
            }
            if (!found) {
                state_->report(
                    fmt::format("Bind group '{}' lacks a matching resource at binding {}",
                                descriptor.label, slot.binding));
            }
        }
    }
    return std::make_shared<BindGroup>(std::move(descriptor));
}

// Each failure is reported and returns a pipeline with program 0, so callers always get an object
// and check errors through error_count.
std::shared_ptr<RenderPipeline> Device::create_render_pipeline(
    const RenderPipelineDescriptor& requested) const {
    RenderPipelineDescriptor d = requested;
    d.sample_count = clamp_sample_count(d.sample_count);
    GLuint vertex_array = 0;
    glGenVertexArrays(1, &vertex_array);
    auto invalid = [&] {
        return std::make_shared<RenderPipeline>(state_, d, 0, vertex_array,
                                                detail::ProgramBindings{});
    };
    if (!d.module) {
        state_->report(fmt::format("Pipeline '{}' has no shader module", d.label));
        return invalid();
    }
    const std::string& body = d.module->source();
    GLuint vertex =
        compile_stage(*state_, GL_VERTEX_SHADER,
                      stage_source(body, GL_VERTEX_SHADER, d.vertex_entry), d.module->label());
    GLuint fragment =
        compile_stage(*state_, GL_FRAGMENT_SHADER,
                      stage_source(body, GL_FRAGMENT_SHADER, d.fragment_entry), d.module->label());
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return invalid();
    }
    GLuint program = link_program(*state_, vertex, fragment, d.label);
    if (!program) return invalid();

    detail::ProgramBindings bindings;
    bool names_ok = true;
    GLint block_count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &block_count);
    // Each active uniform block must use the two-part name and is bound to point G × 8 + B; its
    // data size is recorded for later checks.
    for (GLint i = 0; i < block_count; ++i) {
        char name[128] = {};
        glGetActiveUniformBlockName(program, static_cast<GLuint>(i), sizeof name, nullptr, name);
        auto parsed = parse_binding_name(name);
        if (!parsed || parsed->second) {
            state_->report(
                fmt::format("Pipeline '{}': uniform block '{}' is not named "
                            "group<G>_binding<B>",
                            d.label, name));
            names_ok = false;
            continue;
        }
        GLint size = 0;
        glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE,
                                  &size);
        // For example, group 2 binding 5 gives point 21.
        const std::uint32_t point = parsed->group * BINDINGS_PER_GROUP + parsed->first;
        glUniformBlockBinding(program, static_cast<GLuint>(i), point);
        bindings.blocks.push_back(
            {point, parsed->group, parsed->first, static_cast<std::uint32_t>(size)});
    }
    GLint uniform_count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniform_count);
    // The program must be current for glUniform1i to set its sampler units. Units are given from 0
    // in the order GL lists the active sampler uniforms.
    glUseProgram(program);
    for (GLint i = 0; i < uniform_count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type,
                           name);
        if (!is_sampler_type(type)) continue;
        auto parsed = parse_binding_name(name);
        if (!parsed) {
            state_->report(
                fmt::format("Pipeline '{}': sampler '{}' is not named "
                            "group<G>_binding<T>[_binding<S>]",
                            d.label, name));
            names_ok = false;
            continue;
        }
        const auto unit = static_cast<std::uint32_t>(bindings.samplers.size());
        glUniform1i(glGetUniformLocation(program, name), static_cast<GLint>(unit));
        bindings.samplers.push_back({unit, parsed->group, parsed->first, parsed->second, type});
    }
    // The location is −1 when the linked program has no active zelkor_scissor.
    bindings.scissor_location = glGetUniformLocation(program, "zelkor_scissor");
    glUseProgram(0);
    state_->check_gl("create_render_pipeline");
    // Every misnamed resource is reported before the program is thrown away, so one build shows
    // all the naming errors.
    if (!names_ok) {
        glDeleteProgram(program);
        return invalid();
    }
    return std::make_shared<RenderPipeline>(state_, d, program, vertex_array, std::move(bindings));
}

// The encoder shares the device state, so passes it begins report to the same error count.
CommandEncoder Device::create_command_encoder(std::string label) const {
    return CommandEncoder(state_, std::move(label));
}

}  // namespace zelkor::canvas::gpu
