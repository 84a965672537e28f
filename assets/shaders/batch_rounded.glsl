// Rounded batch program: rounded rectangles with border and soft shadow, as instances of one
// draw. Each instance covers the quad rounded_box_quad gives (the shadow program's quad), and
// the colour maths is the shadow program's too: both come from rounded_box.glsl, put in front
// of this file, so the pixels match one draw per shape.

layout(std140) uniform group0_binding0 {
    vec2 viewport_size;
    vec2 padding;
} transform;

flat VARYING vec4 v_rect;
flat VARYING vec4 v_fill;
flat VARYING vec4 v_shadow_color;
flat VARYING vec4 v_shadow;  // offset x, offset y, blur, spread
flat VARYING vec4 v_radii;
flat VARYING vec4 v_border_color;
flat VARYING float v_border_width;
// The position in logical pixels.
VARYING vec2 v_position;

#ifdef VERTEX_STAGE
layout(location = 0) in vec4 a_rect;
layout(location = 2) in vec4 a_fill;
layout(location = 3) in vec4 a_shadow_color;
layout(location = 4) in vec4 a_shadow;
layout(location = 5) in vec4 a_radii;
layout(location = 6) in vec4 a_border_color;
layout(location = 7) in vec4 a_extra;  // x: border width

// The strip's corners (0, 1, 2, 3) as two triangles.
const int CORNERS[6] = int[6](0, 1, 2, 1, 3, 2);

void vs_main() {
    int corner = CORNERS[gl_VertexID % 6];
    vec2 unit = vec2(float(corner & 1), float(corner >> 1));
    vec4 quad = rounded_box_quad(a_rect, a_shadow, a_shadow_color.a);
    vec2 position = mix(quad.xy, quad.zw, unit);
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_position = position;
    v_rect = a_rect;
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
    return rounded_box_color(v_position, v_rect, v_fill, v_radii, v_border_width, v_border_color,
                             v_shadow, v_shadow_color);
}
#endif
