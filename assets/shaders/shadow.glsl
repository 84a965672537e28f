// Shadow program: one pass draws a rectangle with per-corner radii, an optional border and a
// soft drop shadow. Drawn as a four-vertex strip with no vertex buffer.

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

VARYING vec2 v_uv;

float expansion() {
    return max(abs(shadow.shadow_offset.x), abs(shadow.shadow_offset.y)) +
           2.0 * shadow.shadow_blur;
}

#ifdef VERTEX_STAGE
void vs_main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    float e = expansion();
    vec2 position = shadow.rect.xy - vec2(e) + corner * (shadow.rect.zw + vec2(2.0 * e));
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_uv = corner;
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
    float sigma = shadow.shadow_blur * 0.5;
    // A blur of 0 (or less) has no Gaussian to integrate: it casts no soft shadow at all,
    // rather than dividing by zero into NaN pixels.
    if (!(sigma > 0.0)) {
        return 0.0;
    }
    vec2 lower = shadow.rect.xy + shadow.shadow_offset - vec2(shadow.shadow_spread);
    vec2 upper = shadow.rect.xy + shadow.rect.zw + shadow.shadow_offset +
                 vec2(shadow.shadow_spread);
    vec2 c = (lower + upper) * 0.5;
    vec2 h = (upper - lower) * 0.5;
    vec2 q = p - c;
    float r = radius_for(q, shadow.corner_radii);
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

vec4 fs_main() {
    float e = expansion();
    vec2 p = shadow.rect.xy - vec2(e) + v_uv * (shadow.rect.zw + vec2(2.0 * e));
    vec2 half_size = shadow.rect.zw * 0.5;
    vec2 local = v_uv * (shadow.rect.zw + vec2(2.0 * e)) - (vec2(e) + half_size);
    float distance = rounded_box_distance(local, half_size, shadow.corner_radii);
    vec4 color = shadow.fill_color;
    if (shadow.border_width > 0.0) {
        vec2 inner_half = half_size - vec2(shadow.border_width);
        vec4 inner_radii = max(shadow.corner_radii - vec4(shadow.border_width), vec4(0.0));
        if (rounded_box_distance(local, inner_half, inner_radii) >= 0.0) {
            color = shadow.border_color;
        }
    }
    if (distance < 0.0) {
        return color;
    }
    return vec4(shadow.shadow_color.rgb, shadow.shadow_color.a * shadow_coverage(p));
}
#endif
