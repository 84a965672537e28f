#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_canvas/gpu/gpu_types.h"

// Internal to the GPU layer: what device.cpp and command_encoder.cpp share.
namespace zelkor::canvas::gpu::detail {

// A program of the layer's own that covers a whole target with one triangle and reads one
// texture: the resolve of one sample count (see MultisampleResolve), or the present copy.
struct FullScreenProgram {
    unsigned program = 0;
    // Core profiles draw only with a vertex array bound; the triangle needs no attributes.
    unsigned vertex_array = 0;
    // Made once; a program that failed to build is not tried again.
    bool tried = false;

    // Shades every pixel of `framebuffer` (width x height) once, or those of `area` only,
    // reading `texture` (bound to `texture_target`) at unit 0, with no blending, depth or
    // culling.
    void draw(unsigned framebuffer, std::uint32_t width, std::uint32_t height,
              unsigned texture_target, unsigned texture, const ScissorRect* area = nullptr) const;
};

struct DeviceState {
    DeviceInfo info;
    std::uint64_t errors = 0;
    MultisampleResolve resolve_method = MultisampleResolve::Shader;
    // By sample count: 2, 4 and 8 at 0, 1 and 2.
    std::array<FullScreenProgram, 3> resolve_programs{};
    // Copies the frame's texture to the window (see Surface::present).
    FullScreenProgram present_program;
    // Whether the driver can drop attachment contents (a discarding store).
    bool can_invalidate = false;
    // The last content version given to a texture (see Texture::content_version).
    std::uint64_t content_versions = 0;

    DeviceState() = default;
    // Deletes the resolve and present programs: like every GL object of the layer, the device's
    // state goes while its context is current.
    ~DeviceState();
    DeviceState(const DeviceState&) = delete;
    DeviceState& operator=(const DeviceState&) = delete;

    // Logs "[GPU] {}" at error level and counts it.
    void report(std::string_view message);
    // Drains the driver's error flags, reporting each with the operation's name.
    void check_gl(std::string_view operation);
    // The program that resolves `samples` (2, 4 or 8) samples, built on first use; null when it
    // cannot be built (reported once), and the caller falls back to a blit.
    const FullScreenProgram* resolve_program(std::uint32_t samples);
    // The program that copies a texture to a target of the same size with its rows mirrored,
    // built on first use; null when it cannot be built (reported once), and the caller blits.
    const FullScreenProgram* present_copy_program();
};

struct GlFormat {
    unsigned internal_format = 0;
    unsigned format = 0;
    unsigned type = 0;
};

GlFormat gl_format(TextureFormat format);
// The GL comparison for depth tests and compare samplers.
unsigned gl_compare(CompareFunction function);

// A framebuffer with the view attached as colour (or depth) attachment 0; 0 on failure
// (reported). The caller deletes it.
unsigned make_framebuffer(DeviceState& device, const TextureView* color, const TextureView* depth);

// Mesa's software rasteriser compiles shader variants inside draws, clears and blits and keeps
// a few small blocks of its own for the life of the process (freed with the driver's library,
// after the leak check). What the driver allocates inside these calls is not ours; the leak
// checker is told so for their duration.
class DriverAllocations {
public:
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#else
    DriverAllocations() = default;
#endif
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};

// Fills a depth texture that still awaits its far plane (see `Texture::awaits_far_plane`) and
// marks it filled; does nothing to any other. Leaves its own framebuffer unbound, the scissor
// test off and depth writes on: a caller inside a pass restores its own.
void fill_far_plane(DeviceState& device, const Texture& texture);

// Restores the GL state that passes and copies assume between operations.
void reset_state();

}  // namespace zelkor::canvas::gpu::detail
