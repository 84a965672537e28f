/*
 * Tests that after prepare_heap a large allocation comes from the heap stretch: the block lies
 * below the program break, inside the stretch, and in a mapping flagged for huge pages when the
 * stretch reports them. A freed block is handed out again, trimming leaves a renewed stretch of at
 * least 60 MiB, and trimming without preparation makes none. Each case runs in a fresh process
 * because the heap is process-wide.
 */
#include "zelkor/zelkor_base/heap_pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "zelkor/zelkor_base/tests/fresh_process.h"

namespace zelkor::base {
namespace {

// 20 MiB per block.
constexpr std::size_t BLOCK = std::size_t{20} << 20;

// The VmFlags line of the mapping that holds `address`, from /proc/self/smaps.
std::string mapping_flags(std::uintptr_t address) {
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        // A mapping header starts with "begin-end" in hex and its first colon comes after a space;
        // field lines have the colon before any space.
        if (range >> std::hex >> begin >> dash >> end && dash == '-' &&
            line.find(':') > line.find(' ')) {
            inside = begin <= address && address < end;
            continue;
        }
        if (inside && line.starts_with("VmFlags:")) return line;
    }
    return {};
}

bool below_program_break(const void* block) {
    // sbrk(0) returns the current program break; a block below it is taken as part of the brk
    // heap.
    return reinterpret_cast<std::uintptr_t>(block) < reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

void* allocate_untouched(std::size_t bytes) {
    void* block = std::malloc(bytes);
    // The empty asm uses the pointer and clobbers memory, so the compiler keeps the malloc; the
    // block is never written, leaving its pages untouched.
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

// A block's last byte lies in the stretch, in a mapping that asks for huge pages, and the block
// is part of the heap rather than a mapping of its own.
void expect_served_by_stretch(const void* block) {
    const auto stretch = heap_stretch();
    ASSERT_TRUE(stretch);
    const auto last = reinterpret_cast<std::uintptr_t>(block) + BLOCK - 1;
    EXPECT_TRUE(below_program_break(block));
    EXPECT_GE(last, stretch->begin);
    EXPECT_LT(last, stretch->end);
    if (stretch->huge_pages) {
        // " hg" marks a mapping advised to use huge pages in the smaps VmFlags line.
        EXPECT_NE(mapping_flags(last).find(" hg"), std::string::npos) << mapping_flags(last);
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool C_LIBRARY_HEAP = false;
#else
constexpr bool C_LIBRARY_HEAP = true;
#endif

TEST(HeapPages, LargeBlocksComeFromAHugePageStretchAndAreReused) {
    if (!C_LIBRARY_HEAP) GTEST_SKIP() << "the sanitizer's allocator replaces the heap";
    testing_support::in_fresh_process([] {
        EXPECT_FALSE(heap_stretch());
        const auto stretch = prepare_heap(std::size_t{64} << 20);
        ASSERT_TRUE(stretch);
        EXPECT_GE(stretch->end - stretch->begin, std::size_t{60} << 20);
        // The stretch starts on a 2 MiB boundary.
        EXPECT_EQ(stretch->begin % (2u << 20), 0u);

        void* first = allocate_untouched(BLOCK);
        expect_served_by_stretch(first);
        std::free(first);
        // What a frame frees is there for the next: the same block again, no new mapping.
        void* again = allocate_untouched(BLOCK);
        EXPECT_EQ(again, first);
        std::free(again);
    });
}

TEST(HeapPages, TrimmingRenewsTheStretch) {
    if (!C_LIBRARY_HEAP) GTEST_SKIP() << "the sanitizer's allocator replaces the heap";
    testing_support::in_fresh_process([] {
        ASSERT_TRUE(prepare_heap(std::size_t{64} << 20));
        void* block = allocate_untouched(BLOCK);
        std::free(block);
        // Trimming after the free must still leave a stretch that serves the next large block.
        trim_heap();
        const auto renewed = heap_stretch();
        ASSERT_TRUE(renewed);
        EXPECT_GE(renewed->end - renewed->begin, std::size_t{60} << 20);
        void* later = allocate_untouched(BLOCK);
        expect_served_by_stretch(later);
        std::free(later);
    });
}

TEST(HeapPages, TrimmingAnUnpreparedHeapMakesNoStretch) {
    testing_support::in_fresh_process([] {
        // Without prepare_heap, trim_heap must not create a stretch.
        trim_heap();
        EXPECT_FALSE(heap_stretch());
    });
}

}  // namespace
}  // namespace zelkor::base
