#pragma once

// Internal to the reactive module: the small set used for an effect's dependencies and a
// signal's subscribers.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zelkor::reactive::detail {

// A set of ids kept in a vector. Effects re-subscribe on every run, so the common case (a
// handful of ids removed and added again) must not allocate: removal swaps with the last
// element and keeps the capacity. Past a few dozen ids a position index keeps look-ups
// constant, for signals that thousands of effects read (a theme, a locale).
template <typename Id>
class IdSet {
public:
    IdSet() = default;
    IdSet(const IdSet&) = delete;
    IdSet& operator=(const IdSet&) = delete;
    IdSet(IdSet&&) noexcept = default;
    IdSet& operator=(IdSet&&) noexcept = default;

    // True when the id was not there before.
    bool insert(Id id) {
        if (index_) {
            auto [it, inserted] =
                index_->try_emplace(id, static_cast<std::uint32_t>(items_.size()));
            if (!inserted) return false;
            items_.push_back(id);
            return true;
        }
        if (std::find(items_.begin(), items_.end(), id) != items_.end()) return false;
        items_.push_back(id);
        if (items_.size() > kIndexThreshold) build_index();
        return true;
    }

    // True when the id was there.
    bool erase(Id id) {
        std::size_t pos = 0;
        if (index_) {
            auto it = index_->find(id);
            if (it == index_->end()) return false;
            pos = it->second;
            index_->erase(it);
        } else {
            auto it = std::find(items_.begin(), items_.end(), id);
            if (it == items_.end()) return false;
            pos = static_cast<std::size_t>(it - items_.begin());
        }
        if (pos + 1 != items_.size()) {
            items_[pos] = items_.back();
            if (index_) (*index_)[items_[pos]] = static_cast<std::uint32_t>(pos);
        }
        items_.pop_back();
        return true;
    }

    bool contains(Id id) const {
        if (index_) return index_->contains(id);
        return std::find(items_.begin(), items_.end(), id) != items_.end();
    }

    void clear() {
        items_.clear();
        if (index_) index_->clear();
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    static constexpr std::size_t kIndexThreshold = 32;

    void build_index() {
        index_ = std::make_unique<std::unordered_map<Id, std::uint32_t>>();
        index_->reserve(items_.size() * 2);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            index_->emplace(items_[i], static_cast<std::uint32_t>(i));
        }
    }

    std::vector<Id> items_;
    std::unique_ptr<std::unordered_map<Id, std::uint32_t>> index_;
};

}  // namespace zelkor::reactive::detail
