// Shadow program: one pass draws a rectangle with per-corner radii, an optional border and a
// soft drop shadow. Drawn as a four-vertex strip with no vertex buffer. The maths is in
// rounded_box.glsl, which is put in front of this file.

layout(std140) uniform group0_binding0 {
    vec2 viewport_size;
    vec2 padding;
} transform;

layout(std140) uniform group1_binding0 {
    vec4 rect;            // x, y, width, height
    vec4 fill_color;
    vec4 shadow_color;
    vec2 shadow_offset;
    float shadow_blur;
    float shadow_spread;
    vec4 corner_radii;    // top-left, top-right, bottom-left, bottom-right
    float border_width;   // 0 means no border
    float pad0;
    float pad1;
    float pad2;
    vec4 pad3;
    vec4 pad4;
    vec4 border_color;
    vec4 pad5;
} shadow;

// The fragment's position in logical pixels.
VARYING vec2 v_position;

vec4 shadow_params() {
    return vec4(shadow.shadow_offset, shadow.shadow_blur, shadow.shadow_spread);
}

#ifdef VERTEX_STAGE
void vs_main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec4 quad = rounded_box_quad(shadow.rect, shadow_params(), shadow.shadow_color.a);
    vec2 position = mix(quad.xy, quad.zw, corner);
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_position = position;
}
#endif

#ifdef FRAGMENT_STAGE
vec4 fs_main() {
    return rounded_box_color(v_position, shadow.rect, shadow.fill_color, shadow.corner_radii,
                             shadow.border_width, shadow.border_color, shadow_params(),
                             shadow.shadow_color);
}
#endif
