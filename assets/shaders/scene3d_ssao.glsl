// Screen-space ambient occlusion of the 3D scene in two full-screen passes over the
// multisampled depth buffer (sample 0): `fs_ssao` writes raw occlusion (1 = open) into an r8
// target; `fs_ssao_blur_composite` blurs it with depth-aware weights and darkens the scene
// colour with it. Depth runs from 0 (near) to 1 (far); pixel row 0 is the top.

VARYING vec2 v_uv;

#ifdef VERTEX_STAGE
void vs_fullscreen() {
    float x = float((gl_VertexID & 1) * 4 - 1);
    float y = float((gl_VertexID >> 1) * 4 - 1);
    gl_Position = vec4(x, y, 0.0, 1.0);
    v_uv = vec2((x + 1.0) * 0.5, (1.0 - y) * 0.5);
}
#endif

#ifdef FRAGMENT_STAGE
uint pcg_hash(uint x) {
    uint state = x * 747796405u + 2891336453u;
    uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}
#endif

#if defined(FRAGMENT_STAGE) && defined(ENTRY_fs_ssao)
layout(std140) uniform group0_binding0 {
    mat4 inverse_projection;
    mat4 projection;
    float viewport_width;
    float viewport_height;
    float radius;
    float bias;
    float intensity;
    float _pad0;
    float _pad1;
    float _pad2;
} ssao_params;

uniform sampler2DMS group0_binding1;  // depth_ms

// Hemisphere kernel, z up, lengths growing with the index.
const vec3 KERNEL[16] = vec3[16](
    vec3(0.053, 0.069, 0.015), vec3(-0.041, 0.024, 0.044), vec3(0.014, -0.068, 0.037),
    vec3(-0.098, 0.014, 0.081), vec3(0.035, 0.112, 0.097), vec3(-0.145, 0.061, 0.110),
    vec3(0.078, -0.166, 0.123), vec3(-0.081, 0.042, 0.222), vec3(0.197, -0.135, 0.173),
    vec3(-0.159, 0.225, 0.148), vec3(0.087, 0.091, 0.336), vec3(-0.286, 0.124, 0.269),
    vec3(0.332, -0.067, 0.295), vec3(-0.163, 0.372, 0.312), vec3(0.234, -0.287, 0.434),
    vec3(-0.398, 0.301, 0.387));

ivec2 viewport_size() {
    return ivec2(int(ssao_params.viewport_width), int(ssao_params.viewport_height));
}

float depth_at(ivec2 p) {
    return texelFetch(group0_binding1, clamp(p, ivec2(0), viewport_size() - 1), 0).r;
}

vec3 view_position(ivec2 p, float depth) {
    vec2 uv = (vec2(p) + 0.5) / vec2(ssao_params.viewport_width, ssao_params.viewport_height);
    vec2 ndc = vec2(uv.x * 2.0 - 1.0, (1.0 - uv.y) * 2.0 - 1.0);
    vec4 h = ssao_params.inverse_projection * vec4(ndc, depth, 1.0);
    return h.xyz / h.w;
}

vec3 view_position_at(ivec2 p) {
    return view_position(p, depth_at(p));
}

vec4 fs_ssao() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float depth = depth_at(p);
    if (depth >= 1.0) return vec4(1.0);
    vec3 center = view_position(p, depth);
    vec3 left = view_position_at(p + ivec2(-1, 0));
    vec3 right = view_position_at(p + ivec2(1, 0));
    vec3 up = view_position_at(p + ivec2(0, -1));
    vec3 down = view_position_at(p + ivec2(0, 1));
    vec3 horizontal = abs(left.z - center.z) < abs(right.z - center.z) ? center - left
                                                                       : right - center;
    vec3 vertical = abs(up.z - center.z) < abs(down.z - center.z) ? center - up : down - center;
    vec3 normal = normalize(cross(vertical, horizontal));

    float angle = float(pcg_hash(uint(p.x) + uint(p.y) * 7919u)) / 4294967295.0 * 6.283185;
    vec3 noise = vec3(cos(angle), sin(angle), 0.0);
    vec3 tangent = normalize(noise - normal * dot(noise, normal));
    vec3 bitangent = cross(normal, tangent);

    vec2 viewport = vec2(ssao_params.viewport_width, ssao_params.viewport_height);
    float occlusion = 0.0;
    for (int i = 0; i < 16; ++i) {
        vec3 k = KERNEL[i];
        vec3 sample_position =
            center + (tangent * k.x + bitangent * k.y + normal * k.z) * ssao_params.radius;
        vec4 clip = ssao_params.projection * vec4(sample_position, 1.0);
        vec2 ndc = clip.xy / clip.w;
        vec2 screen_uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
        ivec2 q = clamp(ivec2(screen_uv * viewport), ivec2(0), viewport_size() - 1);
        vec3 scene_position = view_position_at(q);
        float range = smoothstep(0.0, 1.0,
                                 ssao_params.radius / (abs(center.z - scene_position.z) + 0.0001));
        if (scene_position.z >= sample_position.z + ssao_params.bias) occlusion += range;
    }
    return vec4(1.0 - occlusion / 16.0);
}
#endif

#if defined(FRAGMENT_STAGE) && defined(ENTRY_fs_ssao_blur_composite)
uniform sampler2D group0_binding0;    // ssao_raw
uniform sampler2DMS group0_binding1;  // depth_ms_blur
uniform sampler2D group0_binding2;    // scene_color

layout(std140) uniform group0_binding3 {
    float intensity;
    float _pad0;
    float _pad1;
    float _pad2;
} blur_params;

vec4 fs_ssao_blur_composite() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(group0_binding0, 0) - 1;
    float center_depth = texelFetch(group0_binding1, p, 0).r;
    float weighted = 0.0;
    float weights = 0.0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            ivec2 q = clamp(p + ivec2(dx, dy), ivec2(0), last);
            float depth = texelFetch(group0_binding1, q, 0).r;
            float w = 1.0 / (1.0 + abs(center_depth - depth) * 500.0);
            weighted += texelFetch(group0_binding0, q, 0).r * w;
            weights += w;
        }
    }
    float ao = max(weighted / weights, 0.05);
    float factor = mix(1.0, ao, blur_params.intensity);
    vec4 color = texelFetch(group0_binding2, p, 0);
    return vec4(color.rgb * factor, color.a);
}
#endif
