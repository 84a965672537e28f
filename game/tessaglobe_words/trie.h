#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A prefix tree over the letters A to Z, one node per distinct prefix of the inserted words.
// Nodes live in one array and refer to their children by index, and each node keeps only the
// children it has (a 26-bit letter mask plus a block of child indices in letter order), so the
// 589,315 nodes of the built-in list take a few megabytes rather than the sixty that 26 slots
// per node would need.
//
// A trie can also be packed: its nodes in breadth-first order, so that each node's children are
// consecutive and `first_child` names the first of them directly, with no child pool at all.
// The built-in list is packed when the program is built and read in place from the executable,
// so loading it copies nothing.
namespace tessaglobe::words {

struct TrieNode {
    static constexpr std::uint32_t LETTER_BITS = 0x03FF'FFFF;
    static constexpr std::uint32_t WORD_FLAG = 1u << 31;

    // Bits 0 to 25: the node has a child for the letter 'A' + bit. Bit 31: the letters on the
    // path from the root to this node form an inserted word. (Sharing one field keeps a node
    // at 8 bytes, so loading the list touches little memory.)
    std::uint32_t bits = 0;
    // Offset in the child pool of this node's child indices, in ascending letter order.
    std::uint32_t first_child = 0;

    std::uint32_t letters() const { return bits & LETTER_BITS; }
    bool is_word() const { return (bits & WORD_FLAG) != 0; }
};

// Set bits of a letter mask. Written out because the compiler's popcount is a library call
// unless the whole build targets a newer CPU, and lookups count bits at every letter.
constexpr unsigned count_letters(std::uint32_t mask) {
    mask = mask - ((mask >> 1) & 0x5555'5555u);
    mask = (mask & 0x3333'3333u) + ((mask >> 2) & 0x3333'3333u);
    mask = (mask + (mask >> 4)) & 0x0F0F'0F0Fu;
    return (mask * 0x0101'0101u) >> 24;
}

namespace detail {

// Allocates the trie's big arrays. Blocks of 2 MB or more are aligned to 2 MB and offered to
// the kernel for transparent huge pages: loading the built-in list then faults in a handful of
// pages instead of some two thousand, which is most of a cold load's cost.
void* allocate_large(std::size_t bytes);
void free_large(void* block) noexcept;

template <typename T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_large(n * sizeof(T))); }
    void deallocate(T* block, std::size_t) noexcept { free_large(block); }
    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace detail

class Trie {
public:
    using NodeIndex = std::uint32_t;
    static constexpr NodeIndex ROOT = 0;
    static constexpr NodeIndex NONE = 0xFFFF'FFFF;

    Trie();

    // Adds one word of the letters A to Z. Any other character ends the insertion there: the
    // word is not added, though the nodes already made for the letters before it stay (without
    // a word flag). Inserting a word again changes nothing.
    void insert(std::string_view word);

    // Whether the exact letters were inserted as a word (no case folding).
    bool contains(std::string_view word) const;
    // Whether a node exists for the letters (a word or a prefix of one).
    bool contains_prefix(std::string_view prefix) const;

    // The child of `node` for an upper-case letter, or NONE when there is none or the
    // character is not A to Z. Lets callers walk the tree while they decode their own text.
    NodeIndex child(NodeIndex node, char letter) const {
        const unsigned slot = static_cast<unsigned char>(letter) - 'A';
        if (node == NONE || slot >= 26) {
            return NONE;
        }
        const TrieNode& n = packed_ ? packed_[node] : nodes_[node];
        const std::uint32_t bit = 1u << slot;
        if ((n.bits & bit) == 0) {
            return NONE;
        }
        // Bits below the letter's own never include the word flag.
        const std::uint32_t at = n.first_child + count_letters(n.bits & (bit - 1));
        return packed_ ? at : pool_[at];
    }
    bool is_word(NodeIndex node) const {
        return node != NONE && (packed_ ? packed_[node] : nodes_[node]).is_word();
    }

    // Distinct words inserted.
    std::size_t word_count() const { return word_count_; }
    // Nodes including the root.
    std::size_t node_count() const { return packed_ ? packed_count_ : nodes_.size(); }

    // The packed form: "LXTRIE01", the node count and the word count as little-endian u32, then
    // each node's `bits` and `first_child` as little-endian u32, in breadth-first order (the
    // children of a node in letter order).
    std::vector<std::uint8_t> pack() const;
    // A trie that reads packed bytes in place; they must stay alive and unchanged while it is
    // used. None when the bytes are not a whole packed trie (a wrong header or length, or a
    // root whose children lie beyond the nodes). Inserting into it first copies it into arrays of
    // its own.
    static std::optional<Trie> from_packed(std::span<const std::uint8_t> bytes);

    // Prepares for about `nodes` nodes, so a bulk load does not regrow the arrays.
    void reserve(std::size_t nodes);
    // Returns spare capacity once loading is done; later inserts still work.
    void shrink_to_fit();
    // Bytes held by the arrays (capacity, not just use); nothing for a packed trie read in place.
    std::size_t memory_bytes() const;

private:
    // Turns a packed trie into one with arrays of its own, so that it can grow.
    void unpack();

    NodeIndex walk(std::string_view letters) const;
    NodeIndex child_or_insert(NodeIndex node, unsigned slot);
    std::uint32_t allocate_block(unsigned size_class);

    std::vector<TrieNode, detail::LargeBlockAllocator<TrieNode>> nodes_;
    // Child blocks of every node. A node with k children owns a block of bit_ceil(k) slots;
    // when it outgrows the block, the children move to a block twice as big and the old one
    // goes on the free list of its size class for the next node that needs one.
    std::vector<NodeIndex, detail::LargeBlockAllocator<NodeIndex>> pool_;
    // Slots of the pool handed out so far; the rest of its size is spare room.
    std::size_t pool_used_ = 0;
    std::array<std::vector<std::uint32_t>, 6> free_blocks_;
    std::size_t word_count_ = 0;
    // The path of the last insertion (last_path_[k] is the node after k letters) and its letters.
    // Word lists come sorted, so the next word usually shares a long prefix with the last one
    // and its walk can start where they part. Nodes are never removed, so the path stays valid.
    std::string last_word_;
    std::vector<NodeIndex> last_path_;
    // A packed trie's nodes, read in place; null for a trie with arrays of its own.
    const TrieNode* packed_ = nullptr;
    std::size_t packed_count_ = 0;
};

}  // namespace tessaglobe::words
