#include "game/tessaglobe_words/trie.h"

#include <algorithm>
#include <bit>

#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::words {

namespace {

// Size class c holds blocks of 2^c slots: 1, 2, 4, 8, 16 and 32 (enough for 26 letters).
unsigned size_class_for(unsigned children) {
    return static_cast<unsigned>(std::bit_width(std::bit_ceil(children)) - 1);
}

}  // namespace

Trie::Trie() {
    nodes_.emplace_back();
}

void Trie::insert(std::string_view word) {
    NodeIndex node = ROOT;
    for (const char c : word) {
        const unsigned slot = static_cast<unsigned char>(c) - 'A';
        if (slot >= 26) {
            return;
        }
        node = child_or_insert(node, slot);
    }
    TrieNode& end = nodes_[node];
    if (!end.is_word) {
        end.is_word = true;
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
    const std::uint32_t letters = nodes_[node].letters;
    const auto rank = static_cast<unsigned>(std::popcount(letters & (bit - 1)));
    if ((letters & bit) != 0) {
        return pool_[nodes_[node].first_child + rank];
    }

    zelkor::base::check(nodes_.size() < NONE, "Trie node indices must fit in 32 bits");
    const auto count = static_cast<unsigned>(std::popcount(letters));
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
    nodes_[node].letters = letters | bit;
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
    const auto block = static_cast<std::uint32_t>(pool_.size());
    pool_.resize(pool_.size() + (std::size_t{1} << size_class));
    return block;
}

void Trie::reserve(std::size_t nodes) {
    nodes_.reserve(nodes);
    // Children are one fewer than nodes; blocks round up and free blocks wait for reuse.
    pool_.reserve(nodes + nodes / 4);
}

void Trie::shrink_to_fit() {
    nodes_.shrink_to_fit();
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
