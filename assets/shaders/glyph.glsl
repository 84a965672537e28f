// Glyph program: text quads in physical pixels, coloured by their vertices, with the coverage
// of each pixel read from the single-channel glyph atlas.

layout(std140) uniform group0_binding0 {
    vec2 viewport_size;  // physical pixels
    vec2 padding;
} transform;

uniform sampler2D group1_binding0_binding1;

VARYING vec2 v_uv;
VARYING vec4 v_color;

#ifdef VERTEX_STAGE
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;

void vs_main() {
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_uv = uv;
    v_color = color;
}
#endif

#ifdef FRAGMENT_STAGE
vec4 fs_main() {
    float coverage = texture(group1_binding0_binding1, v_uv).r;
    return vec4(v_color.rgb, v_color.a * coverage);
}
#endif
