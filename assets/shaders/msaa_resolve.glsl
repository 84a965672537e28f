// Multisample resolve: one full-screen triangle whose fragments average the samples of the
// same pixel of a multisampled texture. A drawn resolve is shaded by every thread of a software
// rasteriser, where a framebuffer blit may run on one. Each entry point names its sample count,
// so that the loop has a constant bound.

uniform sampler2DMS group0_binding0;

#ifdef FRAGMENT_STAGE
// Source and target have the same size and the same row order, so a fragment reads its own
// pixel.
vec4 resolve(const int samples) {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < samples; ++i) sum += texelFetch(group0_binding0, pixel, i);
    return sum / float(samples);
}

vec4 fs_resolve2() {
    return resolve(2);
}
vec4 fs_resolve4() {
    return resolve(4);
}
vec4 fs_resolve8() {
    return resolve(8);
}
#endif
