/*
 * floor_mesh flattens the scene's visible opaque meshes into one world-space triangle list, and
 * floor_light fits the scene's shadow light to the scene's bounds. BoardFloor takes both at
 * construction, which needs a current OpenGL 3.3 context: it uploads the list once, makes the
 * multisampled target and, when shadowed, draws the shadow map once with the light it was given,
 * so a light that moves afterwards is never seen. Each draw then renders one frame into that
 * target, resolves it and waits for the GPU. The same context must still be current when the
 * object is destroyed.
 */
#pragma once

// The floor under a board frame: the same triangles drawn in the most direct way, so that a
// benchmark prints the project's figure beside what the rasteriser needs for the work itself.
// Every opaque mesh of the scene is put into world space in one vertex buffer at set-up and
// drawn with one draw call by a minimal program, at the sample count of the image measured:
// - plain: a diffuse sun and an ambient term, no shadow;
// - shadowed: the same, with a 2048 x 2048 shadow map drawn once (the camera turns, the light
//   stays) and the game's soft-shadow filter over the same disk points, 16 or 64 a loop.
// Straight OpenGL on the current context: no GPU layer, no bind groups, no per-draw uniforms.

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_scene3d/picking.h"
#include "zelkor/zelkor_scene3d/renderer/render_records.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"

namespace lexorb::bench {

namespace s3d = zelkor::scene3d;

// Position, normal and colour, nine floats a vertex, in world space.
struct FloorMesh {
    std::vector<float> vertices;
    // Nine floats a vertex and three vertices a triangle make 27 floats a triangle, so 270 floats
    // give 10 triangles; any remainder is dropped by the integer division.
    std::size_t triangles() const { return vertices.size() / 27; }
};

// Walks the graph depth first with an explicit stack from ROOT_NODE. Indexed meshes are expanded,
// so a vertex shared by several triangles is written once for each, and the result is a plain
// triangle list with no index buffer.
inline FloorMesh floor_mesh(const s3d::SceneGraph& scene) {
    FloorMesh out;
    std::vector<s3d::NodeId> stack{s3d::ROOT_NODE};
    while (!stack.empty()) {
        const s3d::NodeId id = stack.back();
        stack.pop_back();
        const s3d::SceneNode* node = scene.find_node(id);
        // Children are pushed only after this check, so a hidden node, or an id that find_node
        // cannot resolve, drops its whole subtree.
        if (!node || !node->visible) continue;
        for (s3d::NodeId child : node->children) stack.push_back(child);
        const auto* content = std::get_if<s3d::node_content::Mesh>(&node->content);
        if (!content || !content->mesh) continue;
        // Only blended materials are left out; a node without a material is kept and drawn white.
        if (node->material && node->material->alpha_mode == s3d::AlphaMode::Blend) continue;
        const s3d::Mat4 world = scene.world_transform(id);
        const s3d::Rgba colour =
            node->material ? node->material->base_color : s3d::Rgba{1.0f, 1.0f, 1.0f, 1.0f};
        const s3d::Mesh& mesh = *content->mesh;
        const auto put = [&](const s3d::Vertex3D& v) {
            const s3d::Vec3 p = s3d::Mat4::transform_point(world, v.position);
            const s3d::Vec3 n = s3d::Mat4::transform_direction(world, v.normal);
            // A material colour whose alpha is not above zero (zero, negative or NaN) hands the
            // colour over to the mesh's own vertex colours, so {1, 0, 0, 0} draws the vertex
            // colours and {1, 0, 0, 1} draws red.
            const bool vertex_colour = !(colour[3] > 0.0f);
            out.vertices.insert(
                out.vertices.end(),
                {p.x, p.y, p.z, n.x, n.y, n.z, vertex_colour ? v.color[0] : colour[0],
                 vertex_colour ? v.color[1] : colour[1], vertex_colour ? v.color[2] : colour[2]});
        };
        // Without indices the vertex list is read as triangles in order; with them, at() throws
        // std::out_of_range for an index past the vertex list.
        if (mesh.indices.empty()) {
            for (const auto& v : mesh.vertices) put(v);
        } else {
            for (std::uint32_t i : mesh.indices) put(mesh.vertices.at(i));
        }
    }
    return out;
}

// The scene's shadow light fitted as the renderer fits it, and the direction towards it.
struct FloorLight {
    // These defaults stay when the scene has no shadow light: an identity light matrix, and light
    // coming straight from +Y.
    s3d::Mat4 view_projection = s3d::Mat4::identity();
    s3d::Vec3 towards{0.0f, 1.0f, 0.0f};
    float size = 0.008f;
};

// The light shines along its node's local -Z: +Z is taken to world space and negated to get the
// shining direction, and `towards` is its opposite. normalize_or gives the zero vector when that
// direction is shorter than 1e-10. The view-projection is fitted to the scene's bounding box along
// that axis.
inline FloorLight floor_light(const s3d::SceneGraph& scene) {
    FloorLight light;
    const auto packed = s3d::pack_scene_lights(scene);
    if (!packed.shadow_node) return light;
    const s3d::Mat4 world = scene.world_transform(*packed.shadow_node);
    const s3d::Vec3 axis = s3d::normalize_or(
        -s3d::Mat4::transform_direction(world, {0.0f, 0.0f, 1.0f}), s3d::Vec3{}, 1e-10f);
    light.view_projection = s3d::directional_shadow_view_proj(s3d::compute_scene_aabb(scene), axis);
    light.towards = -axis;
    return light;
}

class BoardFloor {
public:
    // Width and height of the square shadow map in texels; the shader reads the size back through
    // textureSize, so its texel steps follow any change here.
    static constexpr int SHADOW_SIZE = 2048;

    // `shadow_points` 0 draws the plain floor; 16 or 64 the shadowed one.
    BoardFloor(const FloorMesh& mesh, const FloorLight& light, int width, int height, int samples,
               int shadow_points)
        : width_(width),
          height_(height),
          samples_(samples),
          shadow_points_(shadow_points),
          light_(light) {
        // Vertices, not triangles: 27 floats give 3.
        vertex_count_ = static_cast<GLsizei>(mesh.vertices.size() / 9);
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * 4),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        // Attributes 0, 1 and 2 are position, normal and colour, three floats each, at byte
        // offsets 0, 12 and 24 of a 36-byte stride; the same numbers are bound to those names in
        // link, which is what ties the buffer to the shader inputs.
        for (GLuint a = 0; a < 3; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 36,
                                  reinterpret_cast<const void*>(static_cast<std::size_t>(a * 12)));
        }
        glBindVertexArray(0);

        // Colour (RGBA8) and 32-bit float depth, both at the sample count of the image being
        // compared.
        glGenRenderbuffers(2, renderbuffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT32F, width,
                                         height);
        glGenFramebuffers(1, &main_fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, main_fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers_[1]);
        // Multisampled renderbuffers cannot be read directly, so draw resolves into this
        // one-sample texture; at one sample neither it nor resolve_fbo_ is made, and both stay 0.
        if (samples > 1) {
            glGenTextures(1, &resolved_);
            glBindTexture(GL_TEXTURE_2D, resolved_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            glGenFramebuffers(1, &resolve_fbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved_,
                                   0);
        }

        main_program_ = link(vertex_source(), fragment_source());
        // The shadow map is drawn from vao_, so it must come after the vertex buffer and its
        // attributes are set up.
        if (shadow_points_ > 0) make_shadow_map();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Waits until the uploads and any shadow draw are done, so that none of this work is
        // counted in the first timed draw.
        glFinish();
    }

    // glDelete calls ignore the name 0, so resources never made, such as the shadow objects of a
    // plain floor, need no test.
    ~BoardFloor() {
        glDeleteProgram(main_program_);
        glDeleteProgram(depth_program_);
        glDeleteFramebuffers(1, &main_fbo_);
        glDeleteFramebuffers(1, &resolve_fbo_);
        glDeleteFramebuffers(1, &shadow_fbo_);
        glDeleteRenderbuffers(2, renderbuffers_);
        glDeleteTextures(1, &resolved_);
        glDeleteTextures(1, &shadow_map_);
        glDeleteSamplers(2, samplers_);
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
    }
    // Copies would delete the same GL names twice.
    BoardFloor(const BoardFloor&) = delete;
    BoardFloor& operator=(const BoardFloor&) = delete;

    // One frame seen through `view_projection`, to glFinish.
    void draw(const s3d::Mat4& view_projection, s3d::Vec3 eye) {
        glBindFramebuffer(GL_FRAMEBUFFER, main_fbo_);
        glViewport(0, 0, width_, height_);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glClearColor(0.05f, 0.05f, 0.08f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(main_program_);
        glUniformMatrix4fv(glGetUniformLocation(main_program_, "u_view_projection"), 1, GL_FALSE,
                           view_projection.m.data());
        glUniformMatrix4fv(glGetUniformLocation(main_program_, "u_light_view_projection"), 1,
                           GL_FALSE, light_.view_projection.m.data());
        glUniform3f(glGetUniformLocation(main_program_, "u_towards_light"), light_.towards.x,
                    light_.towards.y, light_.towards.z);
        glUniform3f(glGetUniformLocation(main_program_, "u_eye"), eye.x, eye.y, eye.z);
        if (shadow_points_ > 0) {
            // The same depth texture is bound to units 0 and 1: sampler 0 compares against a
            // reference for the sampler2DShadow, and sampler 1 returns raw depth for the blocker
            // search's texelFetch.
            glUniform1i(glGetUniformLocation(main_program_, "u_shadow_compare"), 0);
            glUniform1i(glGetUniformLocation(main_program_, "u_shadow_depth"), 1);
            for (GLuint unit = 0; unit < 2; ++unit) {
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, shadow_map_);
                glBindSampler(unit, samplers_[unit]);
            }
        }
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, vertex_count_);
        glBindVertexArray(0);
        // At one sample the image stays in the renderbuffer and no resolve happens.
        if (samples_ > 1) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, main_fbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        }
        // Unbinds the samplers so that they do not filter textures bound to these units by other
        // users of the context.
        for (GLuint unit = 0; unit < 2; ++unit) glBindSampler(unit, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glUseProgram(0);
        glFinish();
    }

private:
    // Returns the shader name as it is; link deletes it once the program is linked, and GL keeps
    // it alive while it is still attached.
    static GLuint compile(GLenum stage, const std::string& source) {
        const GLuint shader = glCreateShader(stage);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    }

    // An empty fragment source makes a depth-only program, which the shadow pass uses. Attribute
    // locations are bound before glLinkProgram because they take effect only at link time.
    static GLuint link(const std::string& vertex, const std::string& fragment) {
        const GLuint program = glCreateProgram();
        const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
        glAttachShader(program, vs);
        GLuint fs = 0;
        if (!fragment.empty()) {
            fs = compile(GL_FRAGMENT_SHADER, fragment);
            glAttachShader(program, fs);
        }
        glBindAttribLocation(program, 0, "position");
        glBindAttribLocation(program, 1, "normal");
        glBindAttribLocation(program, 2, "colour");
        glLinkProgram(program);
        glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return program;
    }

    // Used by both the main and the depth program. The z line maps depth from 0..1 to OpenGL's
    // -1..1 clip range: z' = 2z - w takes z = 0 to -w (near) and z = w to w (far).
    static std::string vertex_source() {
        return R"(#version 330 core
in vec3 position;
in vec3 normal;
in vec3 colour;
uniform mat4 u_view_projection;
out vec3 v_position;
out vec3 v_normal;
out vec3 v_colour;
void main() {
    gl_Position = u_view_projection * vec4(position, 1.0);
    // The scene's matrices give depth from 0 to 1, as the GPU layer's programs take it.
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
    v_position = position;
    v_normal = normal;
    v_colour = colour;
}
)";
    }

    // The game program's own disk of soft-shadow points, taken from its text.
    static std::string disk_source() {
        // The declaration is copied up to and including its closing ");". If the name is absent,
        // find returns npos and substr throws std::out_of_range.
        const std::string_view text =
            zelkor::assets::as_text(zelkor::assets::require("shaders/scene3d.glsl"));
        const std::size_t start = text.find("const vec2 PCSS_DISK[64]");
        const std::size_t end = text.find(");", start);
        return std::string(text.substr(start, end + 2 - start)) + "\n";
    }

    // The point count is set as SHADOW_POINTS and must divide 64: the disk index k * (64 /
    // SHADOW_POINTS) takes every fourth of the 64 points at 16 and all of them at 64. The disk is
    // turned by a per-pixel angle hashed from the pixel coordinates.
    std::string fragment_source() const {
        std::string source =
            "#version 330 core\n#define SHADOW_POINTS " + std::to_string(shadow_points_) + "\n";
        source += R"(in vec3 v_position;
in vec3 v_normal;
in vec3 v_colour;
uniform vec3 u_towards_light;
uniform vec3 u_eye;
uniform mat4 u_light_view_projection;
uniform sampler2DShadow u_shadow_compare;
uniform sampler2D u_shadow_depth;
out vec4 frag_colour;
)";
        // The blocker search reads raw depth inside max(0.008, 3 texels), which is 0.008 at 2048
        // texels. The penumbra radius is then clamped between 2 texels and twice that search.
        // Fragments facing away from the light, or outside the map, take no samples and count as
        // lit.
        if (shadow_points_ > 0) {
            source += disk_source();
            source += R"(
uint pcg_hash(uint x) {
    uint state = x * 747796405u + 2891336453u;
    uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}
float shadow_factor(vec3 p, bool facing) {
    vec4 clip = u_light_view_projection * vec4(p, 1.0);
    vec3 ndc = clip.xyz / clip.w;
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, -ndc.y * 0.5 + 0.5);
    bool inside = uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0;
    float receiver = ndc.z;
    vec2 size = vec2(textureSize(u_shadow_depth, 0));
    float texel = 1.0 / size.x;
    uvec2 pixel = uvec2(gl_FragCoord.xy);
    float angle = float(pcg_hash(pixel.x + pixel.y * 7919u)) / 4294967295.0 * 6.283185;
    mat2 rotation = mat2(vec2(cos(angle), -sin(angle)), vec2(sin(angle), cos(angle)));
    const float light_size = 0.008;
    float search = max(light_size, texel * 3.0);
    float sum = 0.0;
    float blockers = 0.0;
    int taps = facing && inside ? SHADOW_POINTS : 0;
    for (int k = 0; k < taps; ++k) {
        vec2 at = clamp((uv + rotation * PCSS_DISK[k * (64 / SHADOW_POINTS)] * search) * size,
                        vec2(0.0), size - 1.0);
        float depth = texelFetch(u_shadow_depth, ivec2(at), 0).r;
        if (depth < receiver) {
            sum += depth;
            blockers += 1.0;
        }
    }
    if (blockers == 0.0) return 1.0;
    float average = sum / blockers;
    float radius = clamp((receiver - average) / max(average, 0.001) * light_size, texel * 2.0,
                         search * 2.0);
    float visibility = 0.0;
    for (int k = 0; k < SHADOW_POINTS; ++k) {
        vec2 at = uv + rotation * PCSS_DISK[k * (64 / SHADOW_POINTS)] * radius;
        visibility += textureLod(u_shadow_compare, vec3(at, receiver), 0.0);
    }
    return visibility / float(SHADOW_POINTS);
}
)";
        }
        // The normal is flipped towards the eye, so faces are lit on whichever side is seen.
        // Colour is 0.2 ambient plus 3 * n.l * visibility / pi, then compressed by c / (1 + c),
        // which keeps every channel below 1.
        source += R"(
void main() {
    vec3 n = normalize(v_normal);
    if (dot(n, u_eye - v_position) < 0.0) n = -n;
    float nl = max(dot(n, u_towards_light), 0.0);
    float lit = 1.0;
#if SHADOW_POINTS > 0
    lit = shadow_factor(v_position, nl > 0.0);
#endif
    vec3 colour = v_colour * (0.2 + 3.0 * nl * lit / 3.14159265);
    frag_colour = vec4(colour / (1.0 + colour), 1.0);
}
)";
        return source;
    }

    // Sampler 0 compares with GL_LEQUAL, returning 1 where the receiver is no deeper than the
    // stored depth, and its linear filter blends neighbouring comparisons. Front faces are culled,
    // so the back faces' depth is stored. With no colour attachment the draw and read buffers are
    // set to GL_NONE. shadow_fbo_ and the viewport are left set; the constructor unbinds the
    // framebuffer afterwards, and draw sets its own viewport.
    void make_shadow_map() {
        glGenTextures(1, &shadow_map_);
        glBindTexture(GL_TEXTURE_2D, shadow_map_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, SHADOW_SIZE, SHADOW_SIZE, 0,
                     GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glGenSamplers(2, samplers_);
        for (GLuint sampler : samplers_) {
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glSamplerParameteri(samplers_[0], GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(samplers_[0], GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadow_fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map_, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        depth_program_ = link(vertex_source(), "");
        glViewport(0, 0, SHADOW_SIZE, SHADOW_SIZE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(depth_program_);
        glUniformMatrix4fv(glGetUniformLocation(depth_program_, "u_view_projection"), 1, GL_FALSE,
                           light_.view_projection.m.data());
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, vertex_count_);
        glBindVertexArray(0);
        glUseProgram(0);
    }

    int width_;
    int height_;
    int samples_;
    // Zero means the plain floor: no shadow map, samplers or depth program are made, and their
    // names stay 0.
    int shadow_points_;
    FloorLight light_;
    GLsizei vertex_count_ = 0;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint renderbuffers_[2]{};
    GLuint main_fbo_ = 0;
    GLuint resolve_fbo_ = 0;
    GLuint resolved_ = 0;
    GLuint shadow_fbo_ = 0;
    GLuint shadow_map_ = 0;
    GLuint samplers_[2]{};
    GLuint main_program_ = 0;
    GLuint depth_program_ = 0;
};

}  // namespace lexorb::bench
