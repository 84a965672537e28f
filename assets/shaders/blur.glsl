// Separable Gaussian blur: one direction per pass, drawn as one full-screen triangle. Seven
// bilinear fetches stand for a 13-tap kernel.

uniform sampler2D group0_binding0_binding1;

layout(std140) uniform group0_binding2 {
    vec2 direction;
    vec2 resolution;
    float blur_radius;
    float pad0;
    float pad1;
    float pad2;
} blur;

VARYING vec2 v_uv;

#ifdef VERTEX_STAGE
void vs_main() {
    float x = float((gl_VertexID & 1) * 4 - 1);
    float y = float((gl_VertexID >> 1) * 4 - 1);
    gl_Position = vec4(x, y, 0.0, 1.0);
    v_uv = vec2((x + 1.0) * 0.5, (1.0 - y) * 0.5);
}
#endif

#ifdef FRAGMENT_STAGE
vec4 fetch(vec2 uv) {
    return texture(group0_binding0_binding1, uv);
}

vec4 fs_main() {
    vec2 step = blur.direction * (vec2(1.0) / blur.resolution) * blur.blur_radius;
    vec4 color = 0.1964825501511404 * fetch(v_uv);
    color += 0.2969069646728344 *
             (fetch(v_uv + 1.411764705882353 * step) + fetch(v_uv - 1.411764705882353 * step));
    color += 0.09447039785044732 *
             (fetch(v_uv + 3.2941176470588234 * step) + fetch(v_uv - 3.2941176470588234 * step));
    color += 0.010381362401148057 *
             (fetch(v_uv + 5.176470588235294 * step) + fetch(v_uv - 5.176470588235294 * step));
    return color;
}
#endif
