// Texture program: a textured quad in logical pixels (y down); texture coordinate (0, 0) is
// the texture's top-left texel.

layout(std140) uniform group0_binding0 {
    vec4 viewport;  // width, height, 0, 0
} transform;

uniform sampler2D group1_binding0_binding1;

VARYING vec2 v_uv;

#ifdef VERTEX_STAGE
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;

void vs_main() {
    gl_Position = vec4(position.x / transform.viewport.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport.y * 2.0, 0.0, 1.0);
    v_uv = uv;
}
#endif

#ifdef FRAGMENT_STAGE
vec4 fs_main() {
    return texture(group1_binding0_binding1, v_uv);
}
#endif
