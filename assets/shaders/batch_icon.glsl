// Icon batch program: icons from one page of the icon atlas, as instances of one draw. Each
// instance is six vertices (two triangles, as the texture program draws one icon). The atlas
// holds premultiplied colour from the rasteriser; the output is straight colour, blended as
// plain colours are.

layout(std140) uniform group0_binding0 {
    vec2 viewport_size;
    vec2 padding;
} transform;

uniform sampler2D group1_binding0_binding1;

VARYING vec2 v_uv;

#ifdef VERTEX_STAGE
layout(location = 0) in vec4 a_rect;  // x, y, width, height
layout(location = 1) in vec4 a_uv;    // the texture rectangle: u, v, width, height

const int CORNERS[6] = int[6](0, 1, 2, 1, 3, 2);

void vs_main() {
    int corner = CORNERS[gl_VertexID % 6];
    vec2 unit = vec2(float(corner & 1), float(corner >> 1));
    vec2 position = a_rect.xy + unit * a_rect.zw;
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_uv = a_uv.xy + unit * a_uv.zw;
}
#endif

#ifdef FRAGMENT_STAGE
vec4 fs_main() {
    vec4 texel = texture(group1_binding0_binding1, v_uv);
    return texel.a > 0.0 ? vec4(texel.rgb / texel.a, texel.a) : vec4(0.0);
}
#endif
