// Liquid glass: a rounded panel that refracts, tints and highlights the blurred backdrop.
// Drawn as a four-vertex strip with no vertex buffer.

layout(std140) uniform group0_binding0 {
    vec2 viewport_size;
    vec2 padding;
} transform;

layout(std140) uniform group1_binding0 {
    vec4 rect;           // x, y, width, height
    vec4 corner_radii;   // top-left, top-right, bottom-left, bottom-right
    vec4 tint;
    float ior;
    float refraction_strength;
    float fresnel_intensity;
    float blur_radius;   // carried for information
    float depth;
    float chromatic_aberration;
    float max_overlap_opacity;
    float pad0;
} glass;

uniform sampler2D group2_binding0_binding1;

VARYING vec2 v_uv;
VARYING vec2 v_screen_uv;

#ifdef VERTEX_STAGE
void vs_main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 position = glass.rect.xy + corner * glass.rect.zw;
    gl_Position = vec4(position.x / transform.viewport_size.x * 2.0 - 1.0,
                       1.0 - position.y / transform.viewport_size.y * 2.0, 0.0, 1.0);
    v_uv = corner;
    v_screen_uv = position / transform.viewport_size;
}
#endif

#ifdef FRAGMENT_STAGE
float panel_distance(vec2 uv) {
    vec2 size = glass.rect.zw;
    vec2 p = uv * size - size * 0.5;
    float r;
    if (p.x <= 0.0) {
        r = p.y <= 0.0 ? glass.corner_radii.x : glass.corner_radii.z;
    } else {
        r = p.y <= 0.0 ? glass.corner_radii.y : glass.corner_radii.w;
    }
    vec2 q = abs(p) - size * 0.5 + vec2(r);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}

vec3 backdrop(vec2 uv) {
    return texture(group2_binding0_binding1, uv).rgb;
}

vec4 fs_main() {
    float distance = panel_distance(v_uv);
    float shape_alpha = 1.0 - smoothstep(-1.0, 0.5, distance);
    if (shape_alpha < 0.001) {
        discard;
    }
    vec2 texel = vec2(0.5) / glass.rect.zw;
    vec2 gradient = vec2(panel_distance(v_uv + vec2(texel.x, 0.0)) -
                             panel_distance(v_uv - vec2(texel.x, 0.0)),
                         panel_distance(v_uv + vec2(0.0, texel.y)) -
                             panel_distance(v_uv - vec2(0.0, texel.y))) / 1.0;
    float thickness = max(glass.depth, 1.0);
    float n_cos = clamp(max(thickness + distance, 0.0) / thickness, 0.0, 1.0);
    float n_sin = sqrt(1.0 - n_cos * n_cos);
    vec3 normal = normalize(vec3(gradient.x * n_sin, gradient.y * n_sin, n_cos));
    float depth_factor = clamp(-distance / thickness, 0.0, 1.0);

    vec2 offset = normal.xy * (glass.refraction_strength * thickness * 0.01) * (1.0 - depth_factor);
    vec3 refracted;
    float c = glass.chromatic_aberration;
    if (c > 0.001) {
        float k = c * c * 0.25;
        refracted.r = backdrop(v_screen_uv + offset * (1.0 - 0.7 * k)).r;
        refracted.g = backdrop(v_screen_uv + offset).g;
        refracted.b = backdrop(v_screen_uv + offset * (1.0 + 1.3 * k)).b;
    } else {
        refracted = backdrop(v_screen_uv + offset);
    }

    vec3 color = mix(refracted, glass.tint.rgb, glass.tint.a);
    float f0 = ((1.0 - glass.ior) / (1.0 + glass.ior)) * ((1.0 - glass.ior) / (1.0 + glass.ior));
    float fresnel = f0 + (1.0 - f0) * pow(1.0 - normal.z, 5.0);
    color += vec3(fresnel * glass.fresnel_intensity);
    return vec4(color, min(shape_alpha, glass.max_overlap_opacity));
}
#endif
