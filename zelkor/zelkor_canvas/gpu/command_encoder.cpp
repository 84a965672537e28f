/*
 * Runs render passes and texture copies on OpenGL. Constructing a RenderPass checks its
 * attachments, builds a framebuffer and applies the clears inside the render area. The set_* calls
 * only record pipelines, bind groups and buffers; each draw then goes through ready_to_draw, which
 * checks the pipeline against the pass and binds uniforms, textures, samplers and vertex
 * attributes. end, which the destructor also calls, resolves multisampled colour, invalidates
 * discarded attachments, deletes the framebuffer and resets GL state. Invalid input is reported to
 * the device and the call does nothing; depth textures that await the far plane are filled before
 * a pass, copy or sampler reads them.
 */
#include "zelkor/zelkor_canvas/gpu/command_encoder.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "zelkor/zelkor_canvas/gpu/device_state.h"

namespace zelkor::canvas::gpu {

namespace {

// Any unlisted enum value falls back to GL_ONE.
GLenum gl_blend_factor(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::Src:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrc:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::Dst:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDst:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

// Any unlisted value falls back to additive blending.
GLenum gl_blend_operation(BlendOperation operation) {
    switch (operation) {
        case BlendOperation::Add:
            return GL_FUNC_ADD;
        case BlendOperation::Subtract:
            return GL_FUNC_SUBTRACT;
        case BlendOperation::ReverseSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOperation::Min:
            return GL_MIN;
        case BlendOperation::Max:
            return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// Any unlisted value falls back to triangle lists.
GLenum gl_topology(PrimitiveTopology topology) {
    switch (topology) {
        case PrimitiveTopology::PointList:
            return GL_POINTS;
        case PrimitiveTopology::LineList:
            return GL_LINES;
        case PrimitiveTopology::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveTopology::TriangleList:
            return GL_TRIANGLES;
        case PrimitiveTopology::TriangleStrip:
            return GL_TRIANGLE_STRIP;
    }
    return GL_TRIANGLES;
}

struct GlAttribute {
    GLint components = 2;
    GLenum type = GL_FLOAT;
    bool integer = false;
    bool normalized = false;
};

// An unlisted format gets the defaults, two unnormalized floats.
GlAttribute gl_attribute(VertexFormat format) {
    switch (format) {
        case VertexFormat::Float32:
            return {1, GL_FLOAT, false, false};
        case VertexFormat::Float32x2:
            return {2, GL_FLOAT, false, false};
        case VertexFormat::Float32x3:
            return {3, GL_FLOAT, false, false};
        case VertexFormat::Float32x4:
            return {4, GL_FLOAT, false, false};
        case VertexFormat::Uint32:
            return {1, GL_UNSIGNED_INT, true, false};
        case VertexFormat::Uint32x2:
            return {2, GL_UNSIGNED_INT, true, false};
        case VertexFormat::Uint32x4:
            return {4, GL_UNSIGNED_INT, true, false};
        case VertexFormat::Sint32:
            return {1, GL_INT, true, false};
        case VertexFormat::Unorm8x4:
            return {4, GL_UNSIGNED_BYTE, false, true};
    }
    return {};
}

// Same family means a blit between the two copies texels unchanged.
bool copy_compatible(TextureFormat a, TextureFormat b) {
    // Rgba8Unorm and Bgra8Unorm share a family, while the sRGB format stands alone, so an
    // sRGB-to-linear copy or resolve is refused. Unlisted formats map to -1.
    auto family = [](TextureFormat f) {
        switch (f) {
            case TextureFormat::Rgba8Unorm:
            case TextureFormat::Bgra8Unorm:
                return 0;
            case TextureFormat::Rgba8UnormSrgb:
                return 1;
            case TextureFormat::R8Unorm:
                return 2;
            case TextureFormat::Depth32Float:
                return 3;
        }
        return -1;
    };
    return family(a) == family(b);
}

}  // namespace

// ---- Render pass ----

RenderPass::RenderPass(std::shared_ptr<detail::DeviceState> device, RenderPassDescriptor descriptor)
    : device_(std::move(device)), descriptor_(std::move(descriptor)) {
    // The colour view takes precedence: the pass size and sample count come from it, and from the
    // depth view only when there is no colour.
    const TextureView* color = descriptor_.color ? descriptor_.color->view.get() : nullptr;
    const TextureView* depth = descriptor_.depth ? descriptor_.depth->view.get() : nullptr;
    // With no attachment the pass stays closed (open_ false), so every later call on it does
    // nothing.
    if (!color && !depth) {
        device_->report(fmt::format("Render pass '{}' has no attachment", descriptor_.label));
        return;
    }
    const TextureView& first = color ? *color : *depth;
    width_ = first.width();
    height_ = first.height();
    sample_count_ = first.texture()->sample_count();
    // A resolve is accepted only from a multisampled pass into a single-sample texture of the same
    // size and a copy-compatible format. Otherwise the pass returns before any framebuffer exists.
    if (descriptor_.color && descriptor_.color->resolve_target) {
        const auto& resolve = *descriptor_.color->resolve_target;
        if (sample_count_ == 1 || resolve.texture()->sample_count() != 1 ||
            resolve.width() != width_ || resolve.height() != height_ ||
            !copy_compatible(resolve.texture()->format(), first.texture()->format())) {
            device_->report(
                fmt::format("Render pass '{}' has an unusable resolve target", descriptor_.label));
            return;
        }
    }
    area_ = {0, 0, width_, height_};
    if (const auto& area = descriptor_.render_area) {
        // The sums are taken in 64 bits so x + width cannot wrap; an x near 4e9 plus a large width
        // is still caught.
        if (static_cast<std::uint64_t>(area->x) + area->width > width_ ||
            static_cast<std::uint64_t>(area->y) + area->height > height_) {
            device_->report(fmt::format("Render pass '{}' has a render area past its {}x{} target",
                                        descriptor_.label, width_, height_));
            return;
        }
        area_ = *area;
        // The far plane outside the area too.
        if (depth) detail::fill_far_plane(*device_, *depth->texture());
    }
    // A zero framebuffer means creation failed, and the pass stays closed.
    framebuffer_ = detail::make_framebuffer(*device_, color, depth);
    if (!framebuffer_) return;
    // open_ is set only after every check has passed; end relies on it to decide whether to
    // resolve and invalidate.
    open_ = true;
    const TextureView* resolve =
        descriptor_.color ? descriptor_.color->resolve_target.get() : nullptr;
    // Each attachment, the resolve target included, is marked written before any clear or draw.
    for (const TextureView* written : {color, depth, resolve}) {
        if (written) written->texture()->mark_written();
    }
    [[maybe_unused]] detail::DriverAllocations driver;
    // The viewport spans the whole target, so coordinates match the full texture; the scissor
    // alone confines work to the render area.
    glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
    // Clears honour the scissor: one set to the render area keeps them inside it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(area_.x), static_cast<GLint>(area_.y),
              static_cast<GLsizei>(area_.width), static_cast<GLsizei>(area_.height));
    // The colour mask is reset first because a mask left by an earlier pipeline would also mask
    // the clear.
    if (color && descriptor_.color->load == LoadOp::Clear) {
        const auto& c = descriptor_.color->clear_value;
        const GLfloat value[4] = {static_cast<GLfloat>(c.r), static_cast<GLfloat>(c.g),
                                  static_cast<GLfloat>(c.b), static_cast<GLfloat>(c.a)};
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearBufferfv(GL_COLOR, 0, value);
    }
    if (depth) {
        // A depth target that was never drawn into loads as the far plane: cleared here, in the
        // pass's own framebuffer, rather than filled on its own first.
        const Texture& target = *depth->texture();
        const bool clear = descriptor_.depth->depth_load == LoadOp::Clear;
        // An explicit clear uses the requested value. Otherwise a texture still awaiting the far
        // plane is cleared to 1.0, and anything else is loaded as it is.
        if (clear || target.awaits_far_plane()) {
            // Depth clears obey the depth write mask, so it is enabled before clearing.
            glDepthMask(GL_TRUE);
            const GLfloat value = clear ? descriptor_.depth->depth_clear_value : 1.0f;
            glClearBufferfv(GL_DEPTH, 0, &value);
        }
        // The flag is cleared even when nothing was cleared, because after this pass the texture
        // holds real depth.
        target.set_awaits_far_plane(false);
    }
    // The scissor starts as the whole render area; draws use it for the scissor uniform, and
    // fill_sampled_depth_textures restores it.
    scissor_ = area_;
}

// The framebuffer name and open flag move out as 0 and false, so the moved-from pass's destructor
// neither resolves nor deletes anything.
RenderPass::RenderPass(RenderPass&& other) noexcept
    : device_(std::move(other.device_)),
      descriptor_(std::move(other.descriptor_)),
      framebuffer_(std::exchange(other.framebuffer_, 0)),
      open_(std::exchange(other.open_, false)),
      width_(other.width_),
      height_(other.height_),
      sample_count_(other.sample_count_),
      area_(other.area_),
      scissor_(other.scissor_),
      pipeline_(std::move(other.pipeline_)),
      groups_(std::move(other.groups_)),
      vertex_buffers_(std::move(other.vertex_buffers_)),
      index_buffer_(std::move(other.index_buffer_)),
      index_format_(other.index_format_),
      index_offset_(other.index_offset_) {}

// Ending in the destructor means a pass that is never ended explicitly is still resolved and its
// framebuffer freed.
RenderPass::~RenderPass() {
    end();
}

// Calling end again is harmless: the second call finds open_ false and framebuffer_ zero.
void RenderPass::end() {
    if (!open_) {
        if (framebuffer_) {
            glDeleteFramebuffers(1, &framebuffer_);
            framebuffer_ = 0;
        }
        return;
    }
    open_ = false;
    // The resolve writes through a temporary framebuffer built on the resolve target alone.
    if (descriptor_.color && descriptor_.color->resolve_target) {
        GLuint resolve =
            detail::make_framebuffer(*device_, descriptor_.color->resolve_target.get(), nullptr);
        if (resolve) {
            [[maybe_unused]] detail::DriverAllocations driver;
            // The scissor test would clip the blit, so it is turned off; the render area is
            // applied through the blit coordinates instead.
            glDisable(GL_SCISSOR_TEST);
            // The shader path needs a program for the source's stored sample count; without one
            // the resolve falls back to a framebuffer blit.
            const auto* program =
                device_->resolve_method == MultisampleResolve::Shader
                    ? device_->resolve_program(
                          descriptor_.color->view->texture()->stored_sample_count())
                    : nullptr;
            if (program) {
                // The pass's own state (blending, culling, depth, write mask) must not touch
                // the resolve.
                const Texture& source = *descriptor_.color->view->texture();
                program->draw(resolve, width_, height_, source.gl_target(), source.gl_name(),
                              &area_);
            } else {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve);
                const auto x0 = static_cast<GLint>(area_.x);
                const auto y0 = static_cast<GLint>(area_.y);
                const auto x1 = static_cast<GLint>(area_.x + area_.width);
                const auto y1 = static_cast<GLint>(area_.y + area_.height);
                // Only the render area is copied, at the same coordinates in both framebuffers.
                glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            glDeleteFramebuffers(1, &resolve);
        }
    }
    // Invalidation comes after the resolve, so colour marked Discard is still resolved before its
    // contents are dropped.
    discard_attachments();
    glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    detail::reset_state();
    device_->check_gl(descriptor_.label.empty() ? "render pass" : descriptor_.label);
    // Dropping the recorded pipeline, groups and buffers releases the pass's references to them.
    pipeline_.reset();
    groups_ = {};
    vertex_buffers_ = {};
    index_buffer_.reset();
}

void RenderPass::discard_attachments() {
    // Devices that cannot invalidate simply keep the contents of discarded attachments.
    if (!device_->can_invalidate) return;
    std::array<GLenum, 2> attachments{};
    GLsizei count = 0;
    if (descriptor_.color && descriptor_.color->store == StoreOp::Discard) {
        attachments[static_cast<std::size_t>(count++)] = GL_COLOR_ATTACHMENT0;
    }
    if (descriptor_.depth && descriptor_.depth->depth_store == StoreOp::Discard) {
        attachments[static_cast<std::size_t>(count++)] = GL_DEPTH_ATTACHMENT;
    }
    if (count == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments.data());
}

// The pipeline is recorded even when it is null or invalid or the pass is closed; ready_to_draw
// rejects those cases later, and GL state changes only for a valid pipeline in an open pass.
void RenderPass::set_pipeline(const std::shared_ptr<RenderPipeline>& pipeline) {
    pipeline_ = pipeline;
    if (!open_ || !pipeline || !pipeline->valid()) return;
    const auto& d = pipeline->descriptor();
    glUseProgram(pipeline->gl_program());
    glBindVertexArray(pipeline->gl_vertex_array());
    if (d.cull_mode == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(d.cull_mode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // The vertex stage negates y to store the top row first, which mirrors every triangle:
    // a triangle counter-clockwise in clip space arrives clockwise in GL's window space.
    glFrontFace(d.front_face == FrontFace::Ccw ? GL_CW : GL_CCW);
    // Without a depth-stencil state, both depth testing and depth writes are turned off.
    if (d.depth_stencil) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(detail::gl_compare(d.depth_stencil->depth_compare));
        glDepthMask(d.depth_stencil->depth_write_enabled ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    if (d.target && d.target->blend) {
        const auto& b = *d.target->blend;
        glEnable(GL_BLEND);
        glBlendFuncSeparate(
            gl_blend_factor(b.color.src_factor), gl_blend_factor(b.color.dst_factor),
            gl_blend_factor(b.alpha.src_factor), gl_blend_factor(b.alpha.dst_factor));
        glBlendEquationSeparate(gl_blend_operation(b.color.operation),
                                gl_blend_operation(b.alpha.operation));
    } else {
        glDisable(GL_BLEND);
    }
    // A pipeline with no colour target gets a zero mask, which disables writes to every channel.
    const std::uint32_t mask = d.target ? d.target->write_mask : 0;
    glColorMask((mask & ColorWrites::RED) != 0, (mask & ColorWrites::GREEN) != 0,
                (mask & ColorWrites::BLUE) != 0, (mask & ColorWrites::ALPHA) != 0);
}

// Groups are only recorded here; their resources are checked and bound at each draw.
void RenderPass::set_bind_group(std::uint32_t index, const std::shared_ptr<BindGroup>& group) {
    if (index >= MAX_GROUPS) {
        device_->report(fmt::format("Bind group index {} out of range", index));
        return;
    }
    groups_[index] = group;
}

// The offset is added to each attribute's offset when ready_to_draw sets the pointers.
void RenderPass::set_vertex_buffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer,
                                   std::uint64_t offset) {
    if (slot >= MAX_VERTEX_BUFFERS) {
        device_->report(fmt::format("Vertex buffer slot {} out of range", slot));
        return;
    }
    vertex_buffers_[slot] = {buffer, offset};
}

// Nothing is checked here; draw_indexed reports a missing buffer, and the offset is in bytes.
void RenderPass::set_index_buffer(const std::shared_ptr<Buffer>& buffer, IndexFormat format,
                                  std::uint64_t offset) {
    index_buffer_ = buffer;
    index_format_ = format;
    index_offset_ = offset;
}

void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                  std::uint32_t height) {
    // The bounds are checked against the full target, in 64 bits, before the rectangle is clipped
    // to the render area.
    if (static_cast<std::uint64_t>(x) + width > width_ ||
        static_cast<std::uint64_t>(y) + height > height_) {
        device_->report(fmt::format("Scissor rectangle ({}, {}, {}, {}) exceeds the {}x{} target",
                                    x, y, width, height, width_, height_));
        return;
    }
    // What reaches the target stays inside the render area.
    const std::uint32_t x0 = std::max(x, area_.x);
    const std::uint32_t y0 = std::max(y, area_.y);
    const std::uint32_t x1 = std::min(x + width, area_.x + area_.width);
    const std::uint32_t y1 = std::min(y + height, area_.y + area_.height);
    scissor_ = {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
    // On a closed pass the rectangle is only recorded.
    if (open_) {
        glScissor(static_cast<GLint>(scissor_.x), static_cast<GLint>(scissor_.y),
                  static_cast<GLsizei>(scissor_.width), static_cast<GLsizei>(scissor_.height));
    }
}

// Fills each sampled depth texture that still awaits the far plane, so reading it yields 1.0. This
// is called only from ready_to_draw, after pipeline_ has been checked to be non-null.
void RenderPass::fill_sampled_depth_textures() {
    bool filled = false;
    for (const auto& slot : pipeline_->bindings().samplers) {
        const auto& group = groups_[slot.group];
        const BindGroupEntry* entry = group ? group->find(slot.texture_binding) : nullptr;
        const auto* view =
            entry ? std::get_if<std::shared_ptr<TextureView>>(&entry->resource) : nullptr;
        if (!view || !*view || !(*view)->texture()->awaits_far_plane()) continue;
        detail::fill_far_plane(*device_, *(*view)->texture());
        filled = true;
    }
    // When nothing was filled, the pass's GL state was never disturbed and needs no restoring.
    if (!filled) return;
    // The fill drew through a framebuffer of its own: the pass's target, scissor and depth
    // writes come back.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(scissor_.x), static_cast<GLint>(scissor_.y),
              static_cast<GLsizei>(scissor_.width), static_cast<GLsizei>(scissor_.height));
    const auto& depth_stencil = pipeline_->descriptor().depth_stencil;
    // The depth write mask is restored from the pipeline, as set_pipeline set it.
    glDepthMask(depth_stencil && depth_stencil->depth_write_enabled ? GL_TRUE : GL_FALSE);
}

// Checks run in this order: open pass, pipeline present, pipeline valid (silently), sample count,
// then target format. Any failure skips the draw without binding anything.
bool RenderPass::ready_to_draw() {
    if (!open_) return false;
    if (!pipeline_) {
        device_->report("Draw without a pipeline");
        return false;
    }
    if (!pipeline_->valid()) return false;
    const auto& d = pipeline_->descriptor();
    if (d.sample_count != sample_count_) {
        device_->report(fmt::format("Pipeline '{}' has {} samples, the pass target {}", d.label,
                                    d.sample_count, sample_count_));
        return false;
    }
    if (descriptor_.color && d.target &&
        d.target->format != descriptor_.color->view->texture()->format()) {
        device_->report(fmt::format("Pipeline '{}' writes {}, the pass target is {}", d.label,
                                    format_name(d.target->format),
                                    format_name(descriptor_.color->view->texture()->format())));
        return false;
    }
    // This runs before any texture is bound below, so the fill's own GL work cannot disturb those
    // bindings.
    fill_sampled_depth_textures();
    for (const auto& block : pipeline_->bindings().blocks) {
        const auto& group = groups_[block.group];
        const BindGroupEntry* entry = group ? group->find(block.binding) : nullptr;
        const auto* binding = entry ? std::get_if<BufferBinding>(&entry->resource) : nullptr;
        if (!binding || !binding->buffer) {
            device_->report(
                fmt::format("Pipeline '{}' needs a uniform buffer at group {} binding {}", d.label,
                            block.group, block.binding));
            return false;
        }
        // A binding size of zero means the rest of the buffer from its offset.
        const std::uint64_t size =
            binding->size ? binding->size : binding->buffer->size() - binding->offset;
        if (size < block.min_size) {
            device_->report(
                fmt::format("Uniform buffer of {} bytes is smaller than the {} bytes "
                            "that '{}' reads at group {} binding {}",
                            size, block.min_size, d.label, block.group, block.binding));
            return false;
        }
        glBindBufferRange(GL_UNIFORM_BUFFER, block.point, binding->buffer->gl_name(),
                          static_cast<GLintptr>(binding->offset), static_cast<GLsizeiptr>(size));
    }
    for (const auto& slot : pipeline_->bindings().samplers) {
        const auto& group = groups_[slot.group];
        const BindGroupEntry* entry = group ? group->find(slot.texture_binding) : nullptr;
        // A buffer sampler reads the whole buffer through a buffer texture, so it needs STORAGE
        // usage and a zero offset, and it is used with no sampler object.
        if (slot.gl_type == GL_SAMPLER_BUFFER) {
            const auto* storage = entry ? std::get_if<BufferBinding>(&entry->resource) : nullptr;
            if (!storage || !storage->buffer ||
                !(storage->buffer->usage() & BufferUsage::STORAGE) || storage->offset != 0) {
                device_->report(
                    fmt::format("Pipeline '{}' needs a whole storage buffer at group {} binding {}",
                                d.label, slot.group, slot.texture_binding));
                return false;
            }
            glActiveTexture(GL_TEXTURE0 + slot.unit);
            glBindTexture(GL_TEXTURE_BUFFER, storage->buffer->gl_buffer_texture());
            glBindSampler(slot.unit, 0);
            continue;
        }
        const auto* view =
            entry ? std::get_if<std::shared_ptr<TextureView>>(&entry->resource) : nullptr;
        if (!view || !*view) {
            device_->report(fmt::format("Pipeline '{}' needs a texture at group {} binding {}",
                                        d.label, slot.group, slot.texture_binding));
            return false;
        }
        const Texture& texture = *(*view)->texture();
        GLuint sampler = 0;
        // Without a sampler binding, sampler 0 is bound, which leaves the texture's own sampling
        // parameters in effect.
        if (slot.sampler_binding) {
            const BindGroupEntry* s = group->find(*slot.sampler_binding);
            const auto* handle = s ? std::get_if<std::shared_ptr<Sampler>>(&s->resource) : nullptr;
            if (!handle || !*handle) {
                device_->report(fmt::format("Pipeline '{}' needs a sampler at group {} binding {}",
                                            d.label, slot.group, *slot.sampler_binding));
                return false;
            }
            sampler = (*handle)->gl_name();
        }
        glActiveTexture(GL_TEXTURE0 + slot.unit);
        glBindTexture(texture.gl_target(), texture.gl_name());
        glBindSampler(slot.unit, sampler);
    }
    // The active texture unit goes back to 0 once all units are bound.
    glActiveTexture(GL_TEXTURE0);
    // The uniform holds the scissor as edges, not a size: a scissor of (10, 20, 30, 40) is sent as
    // (10, 20, 40, 60).
    if (pipeline_->bindings().scissor_location >= 0) {
        glUniform4f(pipeline_->bindings().scissor_location, static_cast<GLfloat>(scissor_.x),
                    static_cast<GLfloat>(scissor_.y),
                    static_cast<GLfloat>(scissor_.x + scissor_.width),
                    static_cast<GLfloat>(scissor_.y + scissor_.height));
    }
    // Layouts past MAX_VERTEX_BUFFERS are ignored. Each attribute pointer is a byte offset into
    // the buffer bound to ARRAY_BUFFER at the moment it is set.
    for (std::size_t slot = 0; slot < d.buffers.size() && slot < MAX_VERTEX_BUFFERS; ++slot) {
        const auto& layout = d.buffers[slot];
        const auto& bound = vertex_buffers_[slot];
        if (!bound.buffer) {
            device_->report(
                fmt::format("Pipeline '{}' needs a vertex buffer in slot {}", d.label, slot));
            return false;
        }
        glBindBuffer(GL_ARRAY_BUFFER, bound.buffer->gl_name());
        for (const auto& attribute : layout.attributes) {
            const auto a = gl_attribute(attribute.format);
            const auto* pointer = reinterpret_cast<const void*>(
                static_cast<std::uintptr_t>(bound.offset + attribute.offset));
            glEnableVertexAttribArray(attribute.shader_location);
            if (a.integer) {
                glVertexAttribIPointer(attribute.shader_location, a.components, a.type,
                                       static_cast<GLsizei>(layout.array_stride), pointer);
            } else {
                glVertexAttribPointer(attribute.shader_location, a.components, a.type,
                                      a.normalized ? GL_TRUE : GL_FALSE,
                                      static_cast<GLsizei>(layout.array_stride), pointer);
            }
            // An Instance step mode advances the attribute once per instance; otherwise it
            // advances once per vertex.
            glVertexAttribDivisor(attribute.shader_location,
                                  layout.step_mode == VertexStepMode::Instance ? 1 : 0);
        }
    }
    // Unbinding ARRAY_BUFFER does not change the attribute pointers, which keep the buffer they
    // captured.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void RenderPass::draw(std::uint32_t vertex_count, std::uint32_t instance_count,
                      std::uint32_t first_vertex) {
    // Empty draws return before any checks, so they report nothing even on a misconfigured pass.
    if (vertex_count == 0 || instance_count == 0 || !ready_to_draw()) return;
    [[maybe_unused]] detail::DriverAllocations driver;
    glDrawArraysInstanced(gl_topology(pipeline_->descriptor().topology),
                          static_cast<GLint>(first_vertex), static_cast<GLsizei>(vertex_count),
                          static_cast<GLsizei>(instance_count));
}

void RenderPass::draw_indexed(std::uint32_t index_count, std::uint32_t instance_count,
                              std::uint32_t first_index, std::int32_t base_vertex) {
    if (index_count == 0 || instance_count == 0) return;
    if (!index_buffer_) {
        device_->report("Indexed draw without an index buffer");
        return;
    }
    if (!ready_to_draw()) return;
    const bool wide = index_format_ == IndexFormat::Uint32;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_->gl_name());
    // The byte offset is index_offset_ plus first_index times the index size: with offset 8,
    // first_index 3 and 16-bit indices, it is 8 + 6 = 14.
    const auto* offset = reinterpret_cast<const void*>(
        static_cast<std::uintptr_t>(index_offset_ + first_index * (wide ? 4u : 2u)));
    [[maybe_unused]] detail::DriverAllocations driver;
    glDrawElementsInstancedBaseVertex(gl_topology(pipeline_->descriptor().topology),
                                      static_cast<GLsizei>(index_count),
                                      wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, offset,
                                      static_cast<GLsizei>(instance_count), base_vertex);
}

// ---- Command encoder ----

RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& descriptor) {
    // The descriptor is copied into the pass; any failure shows up as a closed pass that ignores
    // every draw.
    return RenderPass(device_, descriptor);
}

void CommandEncoder::copy_texture_to_texture(const Texture& source, Origin3d source_origin,
                                             const Texture& destination,
                                             Origin3d destination_origin, Extent3d size) {
    // An empty copy returns before validation, so it reports nothing.
    if (size.width == 0 || size.height == 0) return;
    if (source.sample_count() != 1 || destination.sample_count() != 1 ||
        !copy_compatible(source.format(), destination.format()) ||
        source_origin.x + size.width > source.width() ||
        source_origin.y + size.height > source.height() ||
        destination_origin.x + size.width > destination.width() ||
        destination_origin.y + size.height > destination.height()) {
        device_->report(
            fmt::format("copy_texture_to_texture between incompatible textures "
                        "or outside them ({} -> {})",
                        source.descriptor().label, destination.descriptor().label));
        return;
    }
    // What was never drawn reads as the far plane, and what a copy leaves of the destination
    // must too.
    detail::fill_far_plane(*device_, source);
    detail::fill_far_plane(*device_, destination);
    // Views only borrow here; the textures outlive this call.
    TextureView src(
        std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, const_cast<Texture*>(&source)));
    TextureView dst(
        std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, const_cast<Texture*>(&destination)));
    // Copy compatibility puts both textures in the same family, so a depth source means a depth
    // destination too, and both attach as depth.
    const bool depth = is_depth_format(source.format());
    GLuint read =
        detail::make_framebuffer(*device_, depth ? nullptr : &src, depth ? &src : nullptr);
    GLuint draw =
        detail::make_framebuffer(*device_, depth ? nullptr : &dst, depth ? &dst : nullptr);
    if (read && draw) {
        [[maybe_unused]] detail::DriverAllocations driver;
        // The scissor test would clip the blit, so it is turned off here.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
        const auto sx = static_cast<GLint>(source_origin.x);
        const auto sy = static_cast<GLint>(source_origin.y);
        const auto dx = static_cast<GLint>(destination_origin.x);
        const auto dy = static_cast<GLint>(destination_origin.y);
        const auto w = static_cast<GLint>(size.width);
        const auto h = static_cast<GLint>(size.height);
        glBlitFramebuffer(sx, sy, sx + w, sy + h, dx, dy, dx + w, dy + h,
                          depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The destination is marked written only when the blit actually ran.
        destination.mark_written();
    }
    if (read) glDeleteFramebuffers(1, &read);
    if (draw) glDeleteFramebuffers(1, &draw);
    detail::reset_state();
    device_->check_gl("copy_texture_to_texture");
}

void CommandEncoder::copy_texture_to_buffer(const Texture& source, Origin3d origin,
                                            const Buffer& destination, std::uint64_t offset,
                                            std::uint32_t bytes_per_row, Extent3d size) {
    if (size.width == 0 || size.height == 0) return;
    const std::uint32_t texel = bytes_per_texel(source.format());
    // The last row needs only its own texels, not a full pitch. For example, a 10 x 3 RGBA8 copy
    // with a 256-byte pitch at offset 0 needs 512 + 40 = 552 bytes.
    const std::uint64_t needed = offset +
                                 static_cast<std::uint64_t>(size.height - 1) * bytes_per_row +
                                 static_cast<std::uint64_t>(size.width) * texel;
    if (source.sample_count() != 1 || bytes_per_row % COPY_BYTES_PER_ROW_ALIGNMENT != 0 ||
        bytes_per_row < size.width * texel || origin.x + size.width > source.width() ||
        origin.y + size.height > source.height() || needed > destination.size()) {
        device_->report(
            fmt::format("copy_texture_to_buffer from '{}' to '{}' is invalid "
                        "(row pitch {} must be a multiple of 256 and fit the rows)",
                        source.descriptor().label, destination.label(), bytes_per_row));
        return;
    }
    detail::fill_far_plane(*device_, source);
    TextureView view(
        std::shared_ptr<Texture>(std::shared_ptr<Texture>{}, const_cast<Texture*>(&source)));
    const bool depth = is_depth_format(source.format());
    GLuint framebuffer =
        detail::make_framebuffer(*device_, depth ? nullptr : &view, depth ? &view : nullptr);
    if (framebuffer) {
        [[maybe_unused]] detail::DriverAllocations driver;
        const auto format = detail::gl_format(source.format());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, destination.gl_name());
        // The row length is given in texels, so a 256-byte pitch of 4-byte texels becomes 64. Both
        // pack settings go back to GL's defaults after the read.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(bytes_per_row / texel));
        // With a pixel pack buffer bound, the last argument is a byte offset into the destination
        // buffer, not a client pointer.
        glReadPixels(static_cast<GLint>(origin.x), static_cast<GLint>(origin.y),
                     static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                     format.format, format.type,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset)));
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glDeleteFramebuffers(1, &framebuffer);
    }
    // State is reset even when the framebuffer could not be made.
    detail::reset_state();
    device_->check_gl("copy_texture_to_buffer");
}

}  // namespace zelkor::canvas::gpu
