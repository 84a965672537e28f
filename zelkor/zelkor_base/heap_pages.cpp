#include "zelkor/zelkor_base/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zelkor::base {

namespace {

constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
// The largest threshold the C library accepts on a 64-bit system.
constexpr int LARGEST_HEAP_BLOCK = 32 << 20;
// The C library's default limit on blocks served by mappings of their own.
constexpr int DEFAULT_MMAP_MAX = 65536;

struct HeapState {
    std::optional<HeapStretch> stretch;
    std::size_t bytes = 0;
};

HeapState& state() {
    static HeapState heap;
    return heap;
}

std::uintptr_t program_break() {
    return reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

std::optional<HeapStretch> grow_heap(std::size_t bytes) {
    // Free space at the heap's top is kept up to twice the stretch; the stretch is then never
    // given back by a free, only by `trim_heap`.
    ::mallopt(M_MMAP_THRESHOLD, LARGEST_HEAP_BLOCK);
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(2 * bytes, INT32_MAX)));
    // With mappings of their own off for a moment, one block of the stretch's size has to come
    // from the heap, which grows by it; freed, it joins the heap's free top untouched.
    ::mallopt(M_MMAP_MAX, 0);
    const std::uintptr_t before = program_break();
    void* block = std::malloc(bytes);
    // The block is never written: the compiler must not drop the pair of calls either.
    asm volatile("" : : "r"(block) : "memory");
    const std::uintptr_t after = program_break();
    std::free(block);
    ::mallopt(M_MMAP_MAX, DEFAULT_MMAP_MAX);
    if (block == nullptr || after <= before) return std::nullopt;

    HeapStretch stretch;
    stretch.begin = (before + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    stretch.end = after & ~(HUGE_PAGE - 1);
    if (stretch.end <= stretch.begin) return std::nullopt;
    stretch.huge_pages = ::madvise(reinterpret_cast<void*>(stretch.begin),
                                   stretch.end - stretch.begin, MADV_HUGEPAGE) == 0;
    return stretch;
}

}  // namespace

std::optional<HeapStretch> prepare_heap(std::size_t bytes) {
    state().bytes = bytes;
    state().stretch = grow_heap(bytes);
    return state().stretch;
}

void trim_heap() {
    ::malloc_trim(0);
    if (state().bytes > 0) state().stretch = grow_heap(state().bytes);
}

std::optional<HeapStretch> heap_stretch() {
    return state().stretch;
}

}  // namespace zelkor::base
