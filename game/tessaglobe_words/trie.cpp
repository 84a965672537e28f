#include "game/tessaglobe_words/trie.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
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
    if (packed_) unpack();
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

namespace {

constexpr char PACKED_MAGIC[8] = {'L', 'X', 'T', 'R', 'I', 'E', '0', '1'};
constexpr std::size_t PACKED_HEADER_BYTES = sizeof PACKED_MAGIC + 8;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t get_u32(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

}  // namespace

std::vector<std::uint8_t> Trie::pack() const {
    // Breadth-first, so that a node's children get consecutive numbers: each node's new number
    // is its place in `order`, and its children's block starts where the queue stood when it
    // was taken.
    const std::size_t count = node_count();
    std::vector<NodeIndex> order;
    order.reserve(count);
    order.push_back(ROOT);
    std::vector<std::uint8_t> out(PACKED_MAGIC, PACKED_MAGIC + sizeof PACKED_MAGIC);
    out.reserve(PACKED_HEADER_BYTES + count * 8);
    put_u32(out, static_cast<std::uint32_t>(count));
    put_u32(out, static_cast<std::uint32_t>(word_count_));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const NodeIndex node = order[i];
        const std::uint32_t bits = packed_ ? packed_[node].bits : nodes_[node].bits;
        put_u32(out, bits);
        put_u32(out, static_cast<std::uint32_t>(order.size()));
        for (unsigned slot = 0; slot < 26; ++slot) {
            if (bits & (1u << slot)) order.push_back(child(node, static_cast<char>('A' + slot)));
        }
    }
    return out;
}

std::optional<Trie> Trie::from_packed(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < PACKED_HEADER_BYTES ||
        !std::equal(PACKED_MAGIC, PACKED_MAGIC + sizeof PACKED_MAGIC, bytes.begin())) {
        return std::nullopt;
    }
    const std::uint32_t count = get_u32(bytes.data() + sizeof PACKED_MAGIC);
    const std::uint32_t words = get_u32(bytes.data() + sizeof PACKED_MAGIC + 4);
    if (count == 0 || bytes.size() != PACKED_HEADER_BYTES + std::size_t{count} * 8 ||
        reinterpret_cast<std::uintptr_t>(bytes.data() + PACKED_HEADER_BYTES) % alignof(TrieNode) !=
            0) {
        return std::nullopt;
    }
    static_assert(sizeof(TrieNode) == 8 && std::endian::native == std::endian::little,
                  "a packed trie is read in place as TrieNode records");
    const auto* nodes = reinterpret_cast<const TrieNode*>(bytes.data() + PACKED_HEADER_BYTES);
    // Only the header and the root are checked: walking all the nodes would cost as much as
    // reading them in place saves. The packed list is built into the program, and its tests
    // compare every node with the word list.
    const TrieNode& root = nodes[ROOT];
    if (std::uint64_t{root.first_child} + count_letters(root.letters()) > count) {
        return std::nullopt;
    }
    Trie trie;
    trie.nodes_.clear();
    trie.nodes_.shrink_to_fit();
    trie.packed_ = nodes;
    trie.packed_count_ = count;
    trie.word_count_ = words;
    return trie;
}

void Trie::unpack() {
    const TrieNode* packed = packed_;
    const std::size_t count = packed_count_;
    packed_ = nullptr;
    packed_count_ = 0;
    nodes_.assign(packed, packed + count);
    pool_.clear();
    pool_used_ = 0;
    for (auto& free : free_blocks_) free.clear();
    // Every node gets a block of its own in the child pool, as insertion would have made it.
    for (TrieNode& node : nodes_) {
        const unsigned children = count_letters(node.letters());
        if (children == 0) continue;
        const std::uint32_t first = node.first_child;
        const std::uint32_t block = allocate_block(size_class_for(children));
        for (unsigned k = 0; k < children; ++k) pool_[block + k] = first + k;
        node.first_child = block;
    }
    last_word_.clear();
    last_path_.assign(1, ROOT);
}

std::size_t Trie::memory_bytes() const {
    std::size_t bytes = nodes_.capacity() * sizeof(TrieNode) + pool_.capacity() * sizeof(NodeIndex);
    for (const auto& free : free_blocks_) {
        bytes += free.capacity() * sizeof(std::uint32_t);
    }
    return bytes;
}

}  // namespace tessaglobe::words
