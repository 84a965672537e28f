// Batch program: every shape of a layer run (rectangles, lines, quads, rounded rectangles with
// border and shadow, and icons from the icon atlas) as instances of one draw. Each instance is
// six vertices (two triangles) whose corners the vertex stage picks by the instance's kind, so
// the triangles are the very ones the one-draw-per-shape programs produce and the pixels match.
// Output is straight (not premultiplied) colour, blended as the per-shape programs blend plain
// colours, so shapes give exactly their pixels; icons come premultiplied from the rasteriser
// and are turned straight here.

layout(std140) uniform group0_binding0 {
    vec2 viewport_size;
    vec2 padding;
} transform;

uniform sampler2D group1_binding0_binding1;

// Kinds of instance.
const int KIND_CORNERS = 0;  // four corners, triangles (0, 1, 2) and (1, 3, 2)
const int KIND_QUAD = 1;     // four corners, triangles (0, 1, 2) and (2, 3, 0)
const int KIND_ROUNDED = 2;  // rounded rectangle with border and shadow
const int KIND_ICON = 3;     // textured rectangle from the icon atlas

flat VARYING int v_kind;
flat VARYING vec4 v_rect;
flat VARYING vec4 v_fill;
flat VARYING vec4 v_shadow_color;
flat VARYING vec4 v_shadow;  // offset x, offset y, blur, spread
flat VARYING vec4 v_radii;
flat VARYING vec4 v_border_color;
flat VARYING float v_border_width;
// Texture coordinates for icons, the position in logical pixels for rounded rectangles.
VARYING vec2 v_uv;

#ifdef VERTEX_STAGE
layout(location = 0) in vec4 a_points01;  // corners 0 and 1, or the rectangle
layout(location = 1) in vec4 a_points23;  // corners 2 and 3, or the texture rectangle
layout(location = 2) in vec4 a_fill;
layout(location = 3) in vec4 a_shadow_color;
layout(location = 4) in vec4 a_shadow;
layout(location = 5) in vec4 a_radii;
layout(location = 6) in vec4 a_border_color;
layout(location = 7) in vec4 a_extra;  // border width, kind

const int CORNERS[6] = int[6](0, 1, 2, 1, 3, 2);
const int QUAD[6] = int[6](0, 1, 2, 2, 3, 0);

vec2 point(int i) {
    if (i == 0) return a_points01.xy;
    if (i == 1) return a_points01.zw;
    if (i == 2) return a_points23.xy;
    return a_points23.zw;
}

void vs_main() {
    int kind = int(a_extra.y);
    int vertex = gl_VertexID % 6;
    vec2 unit = vec2(float(CORNERS[vertex] & 1), float(CORNERS[vertex] >> 1));
    vec2 position;
    v_uv = unit;
    if (kind == KIND_CORNERS) {
        position = point(CORNERS[vertex]);
    } else if (kind == KIND_QUAD) {
        position = point(QUAD[vertex]);
    } else if (kind == KIND_ROUNDED) {
        vec4 quad = rounded_box_quad(a_points01, a_shadow, a_shadow_color.a);
        position = mix(quad.xy, quad.zw, unit);
        v_uv = position;
    } else {
        position = a_points01.xy + unit * a_points01.zw;
        v_uv = a_points23.xy + unit * a_points23.zw;
    }
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_kind = kind;
    v_rect = a_points01;
    v_fill = a_fill;
    v_shadow_color = a_shadow_color;
    v_shadow = a_shadow;
    v_radii = a_radii;
    v_border_color = a_border_color;
    v_border_width = a_extra.x;
}
#endif

#ifdef FRAGMENT_STAGE
vec4 fs_main() {
    if (v_kind == KIND_ICON) {
        vec4 texel = texture(group1_binding0_binding1, v_uv);
        return texel.a > 0.0 ? vec4(texel.rgb / texel.a, texel.a) : vec4(0.0);
    }
    if (v_kind == KIND_ROUNDED) {
        return rounded_box_color(v_uv, v_rect, v_fill, v_radii, v_border_width, v_border_color,
                                 v_shadow, v_shadow_color);
    }
    return v_fill;
}
#endif
