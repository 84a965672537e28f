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
VARYING vec2 v_uv;

float expansion(vec4 shadow) {
    return max(abs(shadow.x), abs(shadow.y)) + 2.0 * shadow.z;
}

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
        float e = expansion(a_shadow);
        position = a_points01.xy - vec2(e) + unit * (a_points01.zw + vec2(2.0 * e));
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
// The corner radius of the quadrant that q lies in (left when q.x <= 0, top when q.y <= 0).
float radius_for(vec2 q, vec4 radii) {
    if (q.x <= 0.0) {
        return q.y <= 0.0 ? radii.x : radii.z;
    }
    return q.y <= 0.0 ? radii.y : radii.w;
}

float erf_approx(float z) {
    float s = sign(z);
    float a = abs(z);
    float t = 1.0 + (0.278393 + (0.230389 + 0.078108 * z * z) * a) * a;
    t = t * t;
    return s - s / (t * t);
}

float gaussian(float t, float sigma) {
    return exp(-(t * t) / (2.0 * sigma * sigma)) / (sqrt(6.283185307179586) * sigma);
}

// Coverage along x of a rounded box of half size h at the sample's height y.
float coverage_x(float x, float y, vec2 h, float r, float sigma) {
    float delta = min(h.y - r - abs(y), 0.0);
    float w = h.x - r + sqrt(max(0.0, r * r - delta * delta));
    return (0.5 + 0.5 * erf_approx((x + w) * sqrt(0.5) / sigma)) -
           (0.5 + 0.5 * erf_approx((x - w) * sqrt(0.5) / sigma));
}

float shadow_coverage(vec2 p) {
    float sigma = v_shadow.z * 0.5;
    // A blur of 0 (or less) casts no soft shadow rather than dividing by zero.
    if (!(sigma > 0.0)) {
        return 0.0;
    }
    vec2 lower = v_rect.xy + v_shadow.xy - vec2(v_shadow.w);
    vec2 upper = v_rect.xy + v_rect.zw + v_shadow.xy + vec2(v_shadow.w);
    vec2 c = (lower + upper) * 0.5;
    vec2 h = (upper - lower) * 0.5;
    vec2 q = p - c;
    float r = radius_for(q, v_radii);
    float s0 = clamp(-3.0 * sigma, q.y - h.y, q.y + h.y);
    float s1 = clamp(3.0 * sigma, q.y - h.y, q.y + h.y);
    float d = (s1 - s0) / 4.0;
    float total = 0.0;
    for (int i = 0; i < 4; ++i) {
        float t = s0 + (float(i) + 0.5) * d;
        total += coverage_x(q.x, q.y - t, h, r, sigma) * gaussian(t, sigma) * d;
    }
    return total;
}

float rounded_box_distance(vec2 p, vec2 half_size, vec4 radii) {
    float r = radius_for(p, radii);
    vec2 q = abs(p) - half_size + vec2(r);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}

vec4 rounded() {
    float e = expansion(v_shadow);
    vec2 p = v_rect.xy - vec2(e) + v_uv * (v_rect.zw + vec2(2.0 * e));
    vec2 half_size = v_rect.zw * 0.5;
    vec2 local = v_uv * (v_rect.zw + vec2(2.0 * e)) - (vec2(e) + half_size);
    float distance = rounded_box_distance(local, half_size, v_radii);
    vec4 color = v_fill;
    if (v_border_width > 0.0) {
        vec2 inner_half = half_size - vec2(v_border_width);
        vec4 inner_radii = max(v_radii - vec4(v_border_width), vec4(0.0));
        if (rounded_box_distance(local, inner_half, inner_radii) >= 0.0) {
            color = v_border_color;
        }
    }
    if (distance < 0.0) {
        return color;
    }
    return vec4(v_shadow_color.rgb, v_shadow_color.a * shadow_coverage(p));
}

vec4 fs_main() {
    if (v_kind == KIND_ICON) {
        vec4 texel = texture(group1_binding0_binding1, v_uv);
        return texel.a > 0.0 ? vec4(texel.rgb / texel.a, texel.a) : vec4(0.0);
    }
    return v_kind == KIND_ROUNDED ? rounded() : v_fill;
}
#endif
