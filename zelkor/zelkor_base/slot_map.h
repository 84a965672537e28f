#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// A generational slot map: values live in slots that are reused after removal, and each key
// carries the slot's version so that a key kept past its value's removal never reaches the
// value that later occupies the same slot. Versions are odd while a slot is occupied and even
// while it is free; 0 never names a value. Slot 0 is never handed out, so the first key of a
// fresh map is (1, 1) and an all-zero key is always absent.
//
// `SecondaryMap` attaches further per-key data to the keys of a slot map, densely indexed by
// slot and checked by version in the same way.
namespace zelkor::base {

// A key type: two 32-bit words, constructible from them.
template <typename K>
concept SlotKeyType = requires(K key) {
    { key.index } -> std::convertible_to<std::uint32_t>;
    { key.version } -> std::convertible_to<std::uint32_t>;
    K{std::uint32_t{}, std::uint32_t{}};
};

struct SlotKey {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    friend bool operator==(const SlotKey&, const SlotKey&) = default;
};

// The key that never names a value: the largest index with version 1.
template <SlotKeyType K>
constexpr K null_slot_key() {
    return K{std::numeric_limits<std::uint32_t>::max(), 1};
}

template <typename V, SlotKeyType K = SlotKey>
class SlotMap {
    struct Slot {
        std::uint32_t version = 0;  // odd: occupied
        std::optional<V> value;
        std::uint32_t next_free = 0;
    };

public:
    SlotMap() { slots_.emplace_back(); }  // slot 0: a sentinel, never occupied

    K insert(V value) {
        std::uint32_t index;
        if (free_head_ != 0) {
            index = free_head_;
            free_head_ = slots_[index].next_free;
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.version += 1;  // even (free) -> odd (occupied)
        slot.value.emplace(std::move(value));
        ++size_;
        return K{index, slot.version};
    }

    // Removes and returns the value; none for a stale or unknown key.
    std::optional<V> remove(K key) {
        if (!contains(key)) return std::nullopt;
        Slot& slot = slots_[key.index];
        std::optional<V> out = std::move(slot.value);
        slot.value.reset();
        slot.version += 1;  // odd -> even: every key of this occupancy is stale now
        slot.next_free = free_head_;
        free_head_ = key.index;
        --size_;
        return out;
    }

    bool contains(K key) const {
        return key.index < slots_.size() && (key.version & 1u) == 1u &&
               slots_[key.index].version == key.version;
    }

    V* get(K key) { return contains(key) ? &*slots_[key.index].value : nullptr; }
    const V* get(K key) const { return contains(key) ? &*slots_[key.index].value : nullptr; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Calls f(key, value) for every occupied slot in slot order.
    template <typename F>
    void for_each(F&& f) const {
        for (std::uint32_t i = 1; i < slots_.size(); ++i) {
            if (slots_[i].value) f(K{i, slots_[i].version}, *slots_[i].value);
        }
    }

private:
    std::vector<Slot> slots_;
    std::uint32_t free_head_ = 0;  // 0: no free slot (slot 0 is never free)
    std::size_t size_ = 0;
};

template <typename V, SlotKeyType K = SlotKey>
class SecondaryMap {
    struct Entry {
        std::uint32_t version = 0;  // 0: empty
        std::optional<V> value;
    };

public:
    // Stores the value for the key, replacing a value of this key or of an earlier key of the
    // same slot. Returns a reference to the stored value.
    V& insert(K key, V value) {
        if (key.index >= entries_.size()) entries_.resize(std::size_t{key.index} + 1);
        Entry& e = entries_[key.index];
        if (!e.value) ++size_;
        e.version = key.version;
        e.value.emplace(std::move(value));
        return *e.value;
    }

    // Makes room for keys up to this slot without storing anything, so that later inserts of
    // those keys do not grow the table.
    void reserve_slot(K key) {
        if (key.index >= entries_.size()) {
            entries_.resize(std::max(std::size_t{key.index} + 1, entries_.size() * 2));
        }
    }

    // The value for the key, inserting a default-constructed one when absent (a value left by
    // an earlier key of the slot is replaced).
    V& entry(K key) {
        V* v = get(key);
        return v ? *v : insert(key, V{});
    }

    std::optional<V> remove(K key) {
        if (!contains(key)) return std::nullopt;
        Entry& e = entries_[key.index];
        std::optional<V> out = std::move(e.value);
        e.value.reset();
        e.version = 0;
        --size_;
        return out;
    }

    bool contains(K key) const {
        return key.index < entries_.size() && entries_[key.index].value &&
               entries_[key.index].version == key.version;
    }

    V* get(K key) { return contains(key) ? &*entries_[key.index].value : nullptr; }
    const V* get(K key) const { return contains(key) ? &*entries_[key.index].value : nullptr; }

    // Entries of any version, stale ones included: the number of stored values.
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void clear() {
        entries_.clear();
        size_ = 0;
    }

    // Calls f(key, value) for every stored value in slot order (stale keys included: a caller
    // that cares checks them against its slot map).
    template <typename F>
    void for_each(F&& f) {
        for (std::uint32_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].value) f(K{i, entries_[i].version}, *entries_[i].value);
        }
    }
    template <typename F>
    void for_each(F&& f) const {
        for (std::uint32_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].value) f(K{i, entries_[i].version}, *entries_[i].value);
        }
    }

private:
    std::vector<Entry> entries_;
    std::size_t size_ = 0;
};

}  // namespace zelkor::base
