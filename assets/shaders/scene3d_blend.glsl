// Temporal accumulation of the 3D scene: the current image drawn over the accumulation
// texture with alpha = the blend weight, so that alpha blending keeps a fading trail.

layout(std140) uniform group0_binding0 {
    float blend_weight;
    float _pad0;
    float _pad1;
    float _pad2;
} blend_uniforms;

VARYING vec2 v_uv;

#ifdef VERTEX_STAGE
void vs_blend() {
    float x = float((gl_VertexID & 1) * 4 - 1);
    float y = float((gl_VertexID >> 1) * 4 - 1);
    gl_Position = vec4(x, y, 0.0, 1.0);
    v_uv = vec2((x + 1.0) * 0.5, (1.0 - y) * 0.5);
}
#endif

#ifdef FRAGMENT_STAGE
uniform sampler2D group0_binding1_binding2;  // blend_texture through blend_sampler

vec4 fs_blend() {
    return vec4(texture(group0_binding1_binding2, v_uv).rgb, blend_uniforms.blend_weight);
}
#endif
