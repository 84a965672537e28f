// Flat batch program: rectangles, lines and quads of one colour each, as instances of one draw.
// Each instance is six vertices (two triangles) whose corners the vertex stage picks by the
// instance's corner order, so the triangles are the very ones the rectangle program draws one
// shape at a time and the pixels match. The fragment stage only returns the colour: the
// rasteriser shades every covered sample of these shapes, the most common on a screen, with
// nothing more.

layout(std140) uniform group0_binding0 {
    vec2 viewport_size;
    vec2 padding;
} transform;

flat VARYING vec4 v_fill;

#ifdef VERTEX_STAGE
layout(location = 0) in vec4 a_points01;  // corners 0 and 1
layout(location = 1) in vec4 a_points23;  // corners 2 and 3
layout(location = 2) in vec4 a_fill;
layout(location = 7) in vec4 a_extra;  // y: corner order

// Corner orders: a rectangle or a line's triangles (0, 1, 2) and (1, 3, 2); a quad's (0, 1, 2)
// and (2, 3, 0).
const int CORNERS[6] = int[6](0, 1, 2, 1, 3, 2);
const int QUAD[6] = int[6](0, 1, 2, 2, 3, 0);

vec2 point(int i) {
    if (i == 0) return a_points01.xy;
    if (i == 1) return a_points01.zw;
    if (i == 2) return a_points23.xy;
    return a_points23.zw;
}

void vs_main() {
    int vertex = gl_VertexID % 6;
    vec2 position = point(a_extra.y == 0.0 ? CORNERS[vertex] : QUAD[vertex]);
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_fill = a_fill;
}
#endif

#ifdef FRAGMENT_STAGE
vec4 fs_main() {
    return v_fill;
}
#endif
