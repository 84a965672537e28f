// Rectangle program: solid-coloured triangles in logical pixels (y down). Clipping is the
// scissor rectangle's job.

layout(std140) uniform group0_binding0 {
    vec2 viewport_size;
    vec2 padding;
} transform;

VARYING vec4 v_color;

#ifdef VERTEX_STAGE
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;

void vs_main() {
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_color = color;
}
#endif

#ifdef FRAGMENT_STAGE
vec4 fs_main() {
    return v_color;
}
#endif
