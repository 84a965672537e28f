// The vertex stage of the programs that shade every pixel of their target once (resolve,
// present): one triangle whose corners (-1, -1), (3, -1) and (-1, 3) cover the whole clip
// square, drawn with no vertex buffer. Put in front of such a program when it is built; not a
// program of its own.

#ifdef VERTEX_STAGE
void vs_main() {
    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1), 0.5,
                       1.0);
}
#endif
