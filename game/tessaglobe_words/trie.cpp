#include "game/tessaglobe_words/trie.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::words {

namespace {

// Size class c holds blocks of 2^c slots: 1, 2, 4, 8, 16 and 32 (enough for 26 letters).
unsigned size_class_for(unsigned children) {
    return static_cast<unsigned>(std::bit_width(std::bit_ceil(children)) - 1);
}

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

}  // namespace

namespace detail {

void* allocate_large(std::size_t bytes) {
    void* block = nullptr;
    if (bytes >= HUGE_PAGE) {
        const std::size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        block = std::aligned_alloc(HUGE_PAGE, rounded);
        if (block != nullptr) {
            // Only advice: without huge pages the memory works the same, page by page.
            madvise(block, rounded, MADV_HUGEPAGE);
        }
    } else {
        block = std::malloc(bytes == 0 ? 1 : bytes);
    }
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void free_large(void* block) noexcept {
    std::free(block);
}

}  // namespace detail

Trie::Trie() {
    nodes_.emplace_back();
}

void Trie::insert(std::string_view word) {
    // Resume from the longest prefix shared with the last insertion that it actually walked.
    std::size_t depth = 0;
    const std::size_t limit = std::min(word.size(), last_path_.size() - 1);
    while (depth < limit && word[depth] == last_word_[depth]) {
        ++depth;
    }
    last_path_.resize(depth + 1);
    NodeIndex node = last_path_[depth];
    for (std::size_t i = depth; i < word.size(); ++i) {
        const unsigned slot = static_cast<unsigned char>(word[i]) - 'A';
        if (slot >= 26) {
            last_word_.assign(word.substr(0, i));
            return;
        }
        node = child_or_insert(node, slot);
        last_path_.push_back(node);
    }
    last_word_.assign(word);
    TrieNode& end = nodes_[node];
    if (!end.is_word()) {
        end.bits |= TrieNode::WORD_FLAG;
        ++word_count_;
    }
}

bool Trie::contains(std::string_view word) const {
    return is_word(walk(word));
}

bool Trie::contains_prefix(std::string_view prefix) const {
    return walk(prefix) != NONE;
}

Trie::NodeIndex Trie::walk(std::string_view letters) const {
    NodeIndex node = ROOT;
    for (const char c : letters) {
        node = child(node, c);
        if (node == NONE) {
            break;
        }
    }
    return node;
}

Trie::NodeIndex Trie::child_or_insert(NodeIndex node, unsigned slot) {
    const std::uint32_t bit = 1u << slot;
    const std::uint32_t bits = nodes_[node].bits;
    const unsigned rank = count_letters(bits & (bit - 1));
    if ((bits & bit) != 0) {
        return pool_[nodes_[node].first_child + rank];
    }

    zelkor::base::check(nodes_.size() < NONE, "Trie node indices must fit in 32 bits");
    const unsigned count = count_letters(nodes_[node].letters());
    std::uint32_t block = nodes_[node].first_child;
    if (count == 0 || std::has_single_bit(count)) {
        // The block is full (a block of k children has bit_ceil(k) slots): move to the next
        // size class and hand the old block to the free list.
        const std::uint32_t grown = allocate_block(size_class_for(count + 1));
        if (count > 0) {
            std::copy_n(pool_.begin() + block, count, pool_.begin() + grown);
            free_blocks_[size_class_for(count)].push_back(block);
        }
        block = grown;
    }
    // Keep the children in letter order; words arrive sorted, so this is usually an append.
    std::copy_backward(pool_.begin() + block + rank, pool_.begin() + block + count,
                       pool_.begin() + block + count + 1);
    const auto created = static_cast<NodeIndex>(nodes_.size());
    pool_[block + rank] = created;
    nodes_[node].first_child = block;
    nodes_[node].bits = bits | bit;
    nodes_.emplace_back();
    return created;
}

std::uint32_t Trie::allocate_block(unsigned size_class) {
    auto& free = free_blocks_[size_class];
    if (!free.empty()) {
        const std::uint32_t block = free.back();
        free.pop_back();
        return block;
    }
    const std::size_t slots = std::size_t{1} << size_class;
    if (pool_used_ + slots > pool_.size()) {
        // Grow geometrically: one resize per block would cost a call and a fill each time.
        pool_.resize(std::max(pool_.size() * 2, pool_used_ + slots + 1024));
    }
    const auto block = static_cast<std::uint32_t>(pool_used_);
    pool_used_ += slots;
    return block;
}

void Trie::reserve(std::size_t nodes) {
    nodes_.reserve(nodes);
    // Children are one fewer than nodes; blocks round up and free blocks wait for reuse.
    if (pool_.size() < nodes + nodes / 4) {
        pool_.resize(nodes + nodes / 4);
    }
}

void Trie::shrink_to_fit() {
    nodes_.shrink_to_fit();
    pool_.resize(pool_used_);
    pool_.shrink_to_fit();
    for (auto& free : free_blocks_) {
        free.shrink_to_fit();
    }
}

std::size_t Trie::memory_bytes() const {
    std::size_t bytes = nodes_.capacity() * sizeof(TrieNode) + pool_.capacity() * sizeof(NodeIndex);
    for (const auto& free : free_blocks_) {
        bytes += free.capacity() * sizeof(std::uint32_t);
    }
    return bytes;
}

}  // namespace tessaglobe::words
