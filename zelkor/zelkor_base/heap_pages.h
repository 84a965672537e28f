#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Where the process's large blocks come from. On a software rasteriser (Mesa's llvmpipe) the
// driver allocates and fills every render target, the shadow map and its binning memory on
// the CPU, and with the C library's defaults each such block is a fresh mapping whose every
// 4 KiB page costs a fault into the kernel when first written; on a virtual machine those
// faults cost more than the writes, about half of the first frame's CPU time. Prepared, the
// heap serves blocks up to 32 MiB itself, keeps what one frame frees for the next, and holds a
// stretch of address space (not memory: nothing is touched) that the kernel backs with 2 MiB
// pages as it is written, one fault instead of 512.
//
// Process-wide; call from the main thread. Under a sanitizer, whose allocator replaces the C
// library's, nothing changes.
namespace zelkor::base {

inline constexpr std::size_t HEAP_STRETCH_BYTES = std::size_t{256} << 20;

// The address range of the last stretch prepared: its huge-page part, 2 MiB aligned.
struct HeapStretch {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    // The kernel accepted the request for huge pages over the range (it refuses where
    // transparent huge pages are not built in).
    bool huge_pages = false;
};

// Sets the heap's thresholds and grows it by `bytes` of address space marked for huge pages.
// Answers the stretch, or nothing when the heap could not grow (a sanitizer's allocator).
std::optional<HeapStretch> prepare_heap(std::size_t bytes = HEAP_STRETCH_BYTES);

// Hands the heap's free memory back to the system; after `prepare_heap` the heap gets a new
// stretch of address space, so that blocks allocated later are still served from huge pages.
void trim_heap();

// The stretch the last `prepare_heap` or `trim_heap` made; nothing before either.
std::optional<HeapStretch> heap_stretch();

}  // namespace zelkor::base
