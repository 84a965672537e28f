// Rounded box with border and soft shadow: the geometry and colour maths shared by the shadow
// program (one draw per shape) and the batch program (instances), put in front of both when
// they are built, so the two draw the very same pixels. Not a program of its own.
//
// A shape is its rectangle (x, y, width, height), fill, border (width, colour), per-corner
// radii (top-left, top-right, bottom-left, bottom-right) and shadow (colour; offset x, offset
// y, blur, spread). Positions are logical pixels, y down.

// How far the drawn quad may reach past the rectangle on every side.
float rounded_box_expansion(vec4 shadow) {
    return max(abs(shadow.x), abs(shadow.y)) + 2.0 * shadow.z;
}

// The quad a shape is drawn over (lower x, lower y, upper x, upper y). Outside the rectangle
// only the shadow paints, so the quad covers the rectangle and the part of the shadow whose
// alpha reaches a quarter of a colour step, never more than the full expansion: below that
// the blend leaves the pixel as it was. Along y the shadow ends exactly 3 sigma past its box
// (the integration window closes); along x the error-function tail at 3.5 sigma stays under
// the quarter step for any shadow alpha up to 1.
vec4 rounded_box_quad(vec4 rect, vec4 shadow, float shadow_alpha) {
    float e = rounded_box_expansion(shadow);
    vec4 full = vec4(rect.xy - vec2(e), rect.xy + rect.zw + vec2(e));
    vec4 shape = vec4(rect.xy, rect.xy + rect.zw);
    float sigma = shadow.z * 0.5;
    if (!(shadow_alpha > 0.0) || !(sigma > 0.0)) {
        return shape;
    }
    if (!(shadow_alpha <= 1.0)) {
        return full;
    }
    // One pixel more on every side for rounding at the quad's edge.
    vec2 reach = vec2(3.5 * sigma, 3.0 * sigma) + vec2(shadow.w + 1.0);
    vec4 reach_box = vec4(shape.xy + shadow.xy - reach, shape.zw + shadow.xy + reach);
    vec4 quad = vec4(min(shape.xy, reach_box.xy), max(shape.zw, reach_box.zw));
    return vec4(max(quad.xy, full.xy), min(quad.zw, full.zw));
}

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

// How much of the blurred shadow box covers the point p.
float shadow_coverage(vec2 p, vec4 rect, vec4 shadow, vec4 radii) {
    float sigma = shadow.z * 0.5;
    // A blur of 0 (or less) has no Gaussian to integrate: it casts no soft shadow at all,
    // rather than dividing by zero into NaN pixels.
    if (!(sigma > 0.0)) {
        return 0.0;
    }
    vec2 lower = rect.xy + shadow.xy - vec2(shadow.w);
    vec2 upper = rect.xy + rect.zw + shadow.xy + vec2(shadow.w);
    vec2 c = (lower + upper) * 0.5;
    vec2 h = (upper - lower) * 0.5;
    vec2 q = p - c;
    float r = radius_for(q, radii);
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

// The colour at p: the fill (or the border) inside the rectangle with a hard edge, the
// shadow outside it.
vec4 rounded_box_color(vec2 p, vec4 rect, vec4 fill, vec4 radii, float border_width,
                       vec4 border_color, vec4 shadow, vec4 shadow_color) {
    vec2 half_size = rect.zw * 0.5;
    vec2 local = p - (rect.xy + half_size);
    if (rounded_box_distance(local, half_size, radii) >= 0.0) {
        return vec4(shadow_color.rgb, shadow_color.a * shadow_coverage(p, rect, shadow, radii));
    }
    if (border_width > 0.0) {
        vec2 inner_half = half_size - vec2(border_width);
        vec4 inner_radii = max(radii - vec4(border_width), vec4(0.0));
        if (rounded_box_distance(local, inner_half, inner_radii) >= 0.0) {
            return border_color;
        }
    }
    return fill;
}
#endif
