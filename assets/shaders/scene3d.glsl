// Physically based program of the 3D scene: lit meshes (optionally skinned), shadow casters,
// inverted-hull outlines and coloured lines. Clip-space depth runs from 0 to 1; shadow-map
// coordinate (0, 0) is the map's top-left texel, as for every texture of the GPU layer.
//
// Bindings: group 0 the per-draw uniforms; group 1 the five material textures and their
// sampler; group 2 the shadow map (through the compare sampler and by raw fetches), the shadow
// configuration and the image-based-lighting maps; group 3 the joint matrices of skinned meshes.
//
// With BASE_COLOR_TEXTURE_ONLY defined, the lit entry point serves draws whose material binds
// no normal, metallic-roughness, occlusion or emissive texture, in a renderer with no
// environment: it reads the default texels as constants and leaves out the normal map and the
// image-based lighting, which give nothing there. The software rasteriser runs both sides of
// every branch and shades each of the four samples of a multisampled pixel, so those four
// texture reads and the environment's three cost the whole board even where they add nothing.

#ifdef GL_ARB_texture_query_levels
#extension GL_ARB_texture_query_levels : enable
#endif

struct LightData {
    vec4 position_type;    // xyz position or direction; w: 0 ambient, 1 directional, 2 point, 3 spot
    vec4 color_intensity;  // rgb colour, w intensity
    vec4 params;           // x range, y cos outer cone, z cos inner cone
    vec4 params2;          // xyz spot direction
};

layout(std140) uniform group0_binding0 {
    mat4 mvp;
    mat4 model;
    vec4 camera_pos;
    vec4 material_color;    // alpha 0 selects the vertex colour
    vec4 material_params;   // roughness, metallic, emissive r, emissive g
    vec4 material_params2;  // emissive b, light count, outline thickness, environment intensity
    vec4 material_params3;  // normal scale, occlusion strength, has normal map, flat shading
    vec4 material_params4;  // alpha cutoff, double-sided, emissive strength, alpha mode
    LightData lights[4];
} u;

// Joint matrices, four RGBA32F texels per matrix (its columns).
uniform samplerBuffer group3_binding0;

// Location 1 carries the normal of mesh vertices and the colour of line vertices; a vec3
// attribute reads with w = 1.
VARYING vec4 v_color;
VARYING vec3 v_world_normal;
VARYING vec3 v_world_position;
VARYING vec2 v_uv;
VARYING vec3 v_world_tangent;
VARYING float v_bitangent_sign;

#ifdef VERTEX_STAGE
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 normal_or_color;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 color;
layout(location = 4) in vec4 tangent;
layout(location = 5) in uvec4 joint_indices;
layout(location = 6) in vec4 joint_weights;

mat4 joint_matrix(uint index) {
    int base = int(index) * 4;
    return mat4(texelFetch(group3_binding0, base), texelFetch(group3_binding0, base + 1),
                texelFetch(group3_binding0, base + 2), texelFetch(group3_binding0, base + 3));
}

mat4 skin_matrix() {
    return joint_matrix(joint_indices.x) * joint_weights.x +
           joint_matrix(joint_indices.y) * joint_weights.y +
           joint_matrix(joint_indices.z) * joint_weights.z +
           joint_matrix(joint_indices.w) * joint_weights.w;
}

void mesh_outputs(vec4 local_position, vec3 local_normal, vec3 local_tangent) {
    gl_Position = u.mvp * local_position;
    v_world_position = (u.model * local_position).xyz;
    // Uniform scale is assumed: no inverse-transpose, normalised per fragment.
    v_world_normal = (u.model * vec4(local_normal, 0.0)).xyz;
    v_world_tangent = (u.model * vec4(local_tangent, 0.0)).xyz;
    v_color = color;
    v_uv = uv;
    v_bitangent_sign = tangent.w;
}

void vs_main() {
    mesh_outputs(vec4(position, 1.0), normal_or_color.xyz, tangent.xyz);
}

void vs_skinned() {
    mat4 skin = skin_matrix();
    vec4 skinned_position = skin * vec4(position, 1.0);
    vec3 skinned_normal = normalize((skin * vec4(normal_or_color.xyz, 0.0)).xyz);
    vec3 skinned_tangent = normalize((skin * vec4(tangent.xyz, 0.0)).xyz);
    mesh_outputs(skinned_position, skinned_normal, skinned_tangent);
}

void vs_shadow() {
    gl_Position = u.mvp * vec4(position, 1.0);
}

void vs_skinned_shadow() {
    gl_Position = u.mvp * (skin_matrix() * vec4(position, 1.0));
}

// Inverted hull: the mesh pushed out along its normals, drawn with front faces culled.
void vs_outline() {
    gl_Position = u.mvp * vec4(position + normal_or_color.xyz * u.material_params2.z, 1.0);
}

void vs_line() {
    gl_Position = u.mvp * vec4(position, 1.0);
    v_color = normal_or_color;
}
#endif

#ifdef FRAGMENT_STAGE
vec4 fs_outline() {
    return u.material_color;
}

vec4 fs_line() {
    return v_color;
}
#endif

// Declared for the lit entry point only: std140 blocks count as used by every program that
// declares them, and the outline, line and shadow programs bind no group 2.
#if defined(FRAGMENT_STAGE) && defined(ENTRY_fs_main)
uniform sampler2D group1_binding0_binding5;  // albedo
uniform sampler2D group1_binding1_binding5;  // normal
uniform sampler2D group1_binding2_binding5;  // metallic-roughness
uniform sampler2D group1_binding3_binding5;  // occlusion
uniform sampler2D group1_binding4_binding5;  // emissive

uniform sampler2DShadow group2_binding0_binding1;  // shadow map through the compare sampler
uniform sampler2D group2_binding0;                 // shadow map, raw depth fetches

layout(std140) uniform group2_binding2 {
    mat4 light_view_proj;
    vec4 shadow_params;  // enabled, depth bias, normal bias, strength
    vec4 scene_params;   // exposure, hemisphere intensity, shadow light index, light size
    vec4 hemisphere_sky;
    vec4 hemisphere_ground;
} shadow_config;

uniform samplerCube group2_binding3_binding6;  // irradiance
uniform samplerCube group2_binding4_binding6;  // prefiltered environment
uniform sampler2D group2_binding5_binding6;    // BRDF lookup

const float PI = 3.14159265358979323846;

// Soft-shadow sample points in the unit disk, in four rings of 8, 12, 16 and 28 points.
const vec2 PCSS_DISK[64] = vec2[64](
    vec2(0.1438, -0.1410), vec2(-0.0942, 0.2939), vec2(0.2774, -0.0310), vec2(0.1813, 0.1118),
    vec2(0.0668, 0.1807), vec2(-0.2810, 0.1038), vec2(-0.2268, -0.1399), vec2(-0.0274, -0.2446),
    vec2(0.3450, 0.2939), vec2(0.2331, 0.4561), vec2(0.0356, 0.4447), vec2(-0.1412, 0.4365),
    vec2(-0.2679, 0.3144), vec2(-0.3608, 0.1844), vec2(-0.3914, 0.0313), vec2(-0.4679, -0.1514),
    vec2(-0.3551, -0.3025), vec2(-0.0382, -0.4776), vec2(0.3240, -0.3803), vec2(0.4243, -0.0339),
    vec2(0.5374, -0.4737), vec2(0.5846, -0.2001), vec2(0.6244, 0.0393), vec2(0.6395, 0.3134),
    vec2(0.4626, 0.5248), vec2(0.2133, 0.6232), vec2(-0.0406, 0.6448), vec2(-0.2663, 0.5435),
    vec2(-0.5000, 0.4407), vec2(-0.6545, 0.2240), vec2(-0.5915, -0.0373), vec2(-0.5732, -0.2809),
    vec2(-0.4054, -0.4599), vec2(-0.1894, -0.5533), vec2(0.0427, -0.6778), vec2(0.2954, -0.6029),
    vec2(0.7920, 0.1909), vec2(0.7520, 0.3395), vec2(0.7591, 0.5324), vec2(0.6507, 0.6689),
    vec2(0.4429, 0.6701), vec2(0.3346, 0.7992), vec2(0.1784, 0.8417), vec2(0.0171, 0.7994),
    vec2(-0.1371, 0.8174), vec2(-0.4089, 0.6801), vec2(-0.7232, 0.5547), vec2(-0.8668, 0.2485),
    vec2(-0.7973, -0.2475), vec2(-0.7387, -0.4095), vec2(-0.7143, -0.6156), vec2(-0.5703, -0.7434),
    vec2(-0.3805, -0.7892), vec2(-0.2302, -0.9245), vec2(-0.0315, -0.8087), vec2(0.1482, -0.8833),
    vec2(0.3329, -0.8549), vec2(0.4829, -0.7427), vec2(0.5992, -0.6037), vec2(0.7259, -0.4798),
    vec2(0.8908, -0.3546), vec2(0.8067, -0.1416), vec2(0.8915, 0.0280), vec2(-0.9794, -0.0942));

uint pcg_hash(uint x) {
    uint state = x * 747796405u + 2891336453u;
    uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}

// Points per loop of the soft-shadow filter: all 64 for the full image; 16 (every fourth,
// reaching into all four rings) for the reduced image that a software rasteriser draws while
// something moves. That rasteriser runs both branches of an `if` for every fragment whatever it
// finds (it shades in masked vectors), so the point count is the filter's price.
#ifndef SOFT_SHADOW_POINTS
#define SOFT_SHADOW_POINTS 64
#endif
const int SHADOW_TAP_COUNT = SOFT_SHADOW_POINTS;
const int SHADOW_TAP_STEP = 64 / SOFT_SHADOW_POINTS;
const float SHADOW_TAPS = float(SOFT_SHADOW_POINTS);

// Percentage-closer soft shadows; 1 is fully lit. Outside the map, where the blocker search
// finds nothing, and where the surface faces away from the light (`facing` false: the light
// adds nothing there, shadowed or not) the fragment counts as lit. The software rasteriser
// never skips a branch, but it does leave a loop once none of its fragments still runs it:
// the tap loops therefore run a count known only at run time (so they are not unrolled), and
// a block of fragments that all face away from the light, as on the far side of the board
// from it, pays for one masked pass of each loop instead of all of them. Only explicit-level
// fetches are used, which are defined in non-uniform control flow.
float shadow_factor(vec3 world_position, vec3 n, bool facing) {
    if (shadow_config.shadow_params.x < 0.5) return 1.0;
    vec4 light_clip =
        shadow_config.light_view_proj * vec4(world_position + n * shadow_config.shadow_params.z, 1.0);
    vec3 ndc = light_clip.xyz / light_clip.w;
    vec2 shadow_uv = vec2(ndc.x * 0.5 + 0.5, -ndc.y * 0.5 + 0.5);
    bool in_bounds = shadow_uv.x >= 0.0 && shadow_uv.x <= 1.0 && shadow_uv.y >= 0.0 &&
                     shadow_uv.y <= 1.0;
    float receiver = ndc.z - shadow_config.shadow_params.y;
    vec2 size = vec2(textureSize(group2_binding0, 0));
    float texel = 1.0 / size.x;

    uvec2 pixel = uvec2(gl_FragCoord.xy);
    float angle = float(pcg_hash(pixel.x + pixel.y * 7919u)) / 4294967295.0 * 6.283185;
    float c = cos(angle);
    float s = sin(angle);
    mat2 rotation = mat2(vec2(c, -s), vec2(s, c));

    float light_size = shadow_config.scene_params.w;
    float search_radius = max(light_size, texel * 3.0);
    float blocker_sum = 0.0;
    float blockers = 0.0;
    int search_taps = facing && in_bounds ? SHADOW_TAP_COUNT : 0;
    for (int k = 0; k < search_taps; ++k) {
        vec2 at = clamp((shadow_uv + rotation * PCSS_DISK[k * SHADOW_TAP_STEP] * search_radius) *
                            size,
                        vec2(0.0), size - 1.0);
        float depth = texelFetch(group2_binding0, ivec2(at), 0).r;
        if (depth < receiver) {
            blocker_sum += depth;
            blockers += 1.0;
        }
    }
    if (blockers == 0.0) return 1.0;
    float average = blocker_sum / blockers;
    float penumbra = (receiver - average) / max(average, 0.001) * light_size;
    float pcf_radius = clamp(penumbra, texel * 2.0, search_radius * 2.0);
    float visibility = 0.0;
    int filter_taps = blockers > 0.0 ? SHADOW_TAP_COUNT : 0;
    for (int k = 0; k < filter_taps; ++k) {
        vec2 at = shadow_uv + rotation * PCSS_DISK[k * SHADOW_TAP_STEP] * pcf_radius;
        visibility += textureLod(group2_binding0_binding1, vec3(at, receiver), 0.0);
    }
    return mix(1.0 - shadow_config.shadow_params.w, 1.0, visibility / SHADOW_TAPS);
}

vec3 pbr_neutral_tonemap(vec3 color) {
    const float start = 0.76;
    const float desaturation = 0.15;
    vec3 o = max(color - start, vec3(0.0));
    vec3 x = min(color, vec3(start)) + o / (1.0 + o);
    float peak = max(x.r, max(x.g, x.b));
    if (peak > start) {
        const float d = 0.24;
        float new_peak = 1.0 - d * d / (peak + d - start);
        x = x * (new_peak / peak);
        x = mix(x, vec3(new_peak), (peak - new_peak) / peak * desaturation);
    }
    return clamp(x, 0.0, 1.0);
}

float prefiltered_levels() {
#ifdef GL_ARB_texture_query_levels
    return float(textureQueryLevels(group2_binding4_binding6));
#else
    // Without the query the prefiltered map is taken to carry its full mip chain.
    return floor(log2(float(textureSize(group2_binding4_binding6, 0).x))) + 1.0;
#endif
}

// From the fragment towards a directional, point or spot light.
vec3 light_direction(LightData light) {
    if (int(light.position_type.w) == 1) return normalize(light.position_type.xyz);
    vec3 to_light = light.position_type.xyz - v_world_position;
    return to_light / max(length(to_light), 0.001);
}

// Whether the light can brighten a surface of normal `n` here: one it faces away from gets
// nothing from it, shadowed or not.
bool light_reaches(LightData light, vec3 n) {
    return dot(n, light_direction(light)) > 0.0;
}

float g1(float x, float k) {
    return x / (x * (1.0 - k) + k);
}

vec4 fs_main() {
    vec4 albedo = texture(group1_binding0_binding5, v_uv);
#ifdef BASE_COLOR_TEXTURE_ONLY
    // The other four material slots hold their 1 x 1 defaults, whose texels these are.
    vec4 metallic_roughness = vec4(1.0);
    float occlusion = 1.0;
    vec3 emissive_texture = vec3(0.0);
#else
    vec4 metallic_roughness = texture(group1_binding2_binding5, v_uv);
    float occlusion = texture(group1_binding3_binding5, v_uv).r;
    vec3 emissive_texture = texture(group1_binding4_binding5, v_uv).rgb;
    vec3 tangent_normal = texture(group1_binding1_binding5, v_uv).rgb;
#endif

    vec4 base = u.material_color.a > 0.0 ? u.material_color : v_color;
    base.rgb *= albedo.rgb;
    base.a *= albedo.a;
    if (u.material_params4.w == 1.0 && base.a < u.material_params4.x) discard;

    float roughness = u.material_params.x * metallic_roughness.g;
    float metallic = u.material_params.y * metallic_roughness.b;
    vec3 emissive = vec3(u.material_params.z, u.material_params.w, u.material_params2.x);

    vec3 to_camera = u.camera_pos.xyz - v_world_position;
    vec3 n;
    if (u.material_params3.w > 0.5) {
        // Face normal from the screen-space derivatives, turned towards the viewer: the
        // derivative cross product alone points away from it on this target's y-down rows.
        n = normalize(cross(dFdx(v_world_position), dFdy(v_world_position)));
        if (dot(n, to_camera) < 0.0) n = -n;
#ifndef BASE_COLOR_TEXTURE_ONLY
    } else if (u.material_params3.z > 0.5) {
        vec3 t = tangent_normal * 2.0 - 1.0;
        t.xy *= u.material_params3.x;
        t = normalize(t);
        vec3 tn = normalize(v_world_tangent);
        vec3 nn = normalize(v_world_normal);
        vec3 bn = cross(nn, tn) * v_bitangent_sign;
        n = normalize(tn * t.x + bn * t.y + nn * t.z);
#endif
    } else {
        n = normalize(v_world_normal);
    }
    if (u.material_params4.y > 0.5 && dot(n, normalize(to_camera)) < 0.0) n = -n;

    vec3 v = normalize(to_camera);
    int shadow_light = clamp(int(shadow_config.scene_params.z), 0, 3);
    float shadow = shadow_factor(v_world_position, n, light_reaches(u.lights[shadow_light], n));
    vec3 f0 = mix(vec3(0.04), base.rgb, metallic);
    float nv = max(dot(n, v), 0.001);

    vec3 total = vec3(0.0);
    int light_count = int(u.material_params2.y);
    for (int i = 0; i < 4; ++i) {
        if (i >= light_count) break;
        LightData light = u.lights[i];
        vec3 radiance = light.color_intensity.rgb * light.color_intensity.w;
        int kind = int(light.position_type.w);
        if (kind == 0) {
            total += radiance * base.rgb * (1.0 - metallic);
            continue;
        }
        vec3 l = light_direction(light);
        float attenuation = 1.0;
        if (kind != 1) {
            vec3 to_light = light.position_type.xyz - v_world_position;
            float d = length(to_light);
            attenuation = 1.0 / max(d * d, 0.0001);
            if (light.params.x > 0.0) {
                float q = d / light.params.x;
                float falloff = max(1.0 - q * q * q * q, 0.0);
                attenuation *= falloff * falloff;
            }
            if (kind == 3) {
                attenuation *= smoothstep(light.params.y, light.params.z,
                                          dot(-l, normalize(light.params2.xyz)));
            }
        }
        float nl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float nh = max(dot(n, h), 0.0);
        float hv = max(dot(h, v), 0.0);
        float alpha = roughness * roughness;
        float alpha2 = alpha * alpha;
        float denominator = nh * nh * (alpha2 - 1.0) + 1.0;
        float distribution = alpha2 / (PI * denominator * denominator);
        float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
        float geometry = g1(nv, k) * g1(nl, k);
        vec3 fresnel = f0 + (1.0 - f0) * pow(clamp(1.0 - hv, 0.0, 1.0), 5.0);
        vec3 specular = distribution * geometry * fresnel / (4.0 * nv * nl + 0.0001);
        vec3 diffuse = (1.0 - fresnel) * (1.0 - metallic) * base.rgb / PI;
        float light_shadow = i == shadow_light ? shadow : 1.0;
        total += (diffuse + specular) * radiance * nl * attenuation * light_shadow;
    }

    float hemisphere = shadow_config.scene_params.y;
    if (hemisphere > 0.0) {
        float w = n.y * 0.5 + 0.5;
        total += mix(shadow_config.hemisphere_ground.rgb, shadow_config.hemisphere_sky.rgb, w) *
                 hemisphere * base.rgb * (1.0 - metallic);
    }

    float occlusion_factor = mix(1.0, occlusion, u.material_params3.y);
    total *= occlusion_factor;

#ifndef BASE_COLOR_TEXTURE_ONLY
    float environment = u.material_params2.w;
    if (environment > 0.0) {
        vec3 irradiance = texture(group2_binding3_binding6, n).rgb;
        vec3 ks = f0 + (max(vec3(1.0 - roughness), f0) - f0) * pow(clamp(1.0 - nv, 0.0, 1.0), 5.0);
        vec3 diffuse = (1.0 - ks) * (1.0 - metallic) * irradiance * base.rgb;
        vec3 r = reflect(-v, n);
        float levels = prefiltered_levels();
        vec3 prefiltered = textureLod(group2_binding4_binding6, r, roughness * (levels - 1.0)).rgb;
        vec2 brdf = texture(group2_binding5_binding6, vec2(nv, roughness)).rg;
        vec3 specular = prefiltered * (f0 * brdf.x + brdf.y);
        total += (diffuse + specular) * occlusion_factor * environment;
    }
#endif

    total += (emissive + emissive_texture) * u.material_params4.z;
    total *= shadow_config.scene_params.x;
    return vec4(pbr_neutral_tonemap(total), base.a);
}
#endif
