// Presenting: one full-screen triangle that copies the frame's texture to the window. The
// window stores its bottom row first and the texture its top row first, so a fragment reads the
// texel of the mirrored row. Drawing the copy with a program of our own keeps a software
// rasteriser from building its general blit shaders on the first frame, which costs several
// times what this program does; texel fetches copy exactly what a nearest-texel blit copies.

uniform sampler2D group0_binding0;

#ifdef FRAGMENT_STAGE
vec4 fs_present() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(group0_binding0, 0);
    return texelFetch(group0_binding0, ivec2(pixel.x, size.y - 1 - pixel.y), 0);
}
#endif
