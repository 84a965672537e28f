#pragma once

#include <cstddef>
#include <cstdint>

namespace zelkor::canvas {

// What a view that keeps its own cached layout knows when it decides about that layout.
struct LayoutCacheContext {
    std::uint64_t idle_ms = 0;  // since a time stamp the view refreshes on every event
    std::uint64_t reserved = 0;
    std::uint64_t text_length = 0;  // bytes
    bool interacting = false;       // the view is in its active interaction state
    bool selecting = false;         // its text selection is active
};

class TextLayoutCachePolicy {
public:
    virtual ~TextLayoutCachePolicy() = default;
    // Keep using the cached layout.
    virtual bool should_cache(const LayoutCacheContext& context) const = 0;
    // Drop it.
    virtual bool should_evict(const LayoutCacheContext& context) const = 0;
    // How many layouts the view may keep.
    virtual std::size_t cache_size_limit() const = 0;
};

// Keeps a layout only while the user works with the text, and drops it after 30 s of idleness.
class LazySelectionCachePolicy : public TextLayoutCachePolicy {
public:
    static constexpr std::uint64_t IDLE_EVICT_MS = 30000;

    bool should_cache(const LayoutCacheContext& context) const override {
        return context.interacting || context.selecting;
    }
    bool should_evict(const LayoutCacheContext& context) const override {
        return !context.interacting && !context.selecting && context.idle_ms > IDLE_EVICT_MS;
    }
    std::size_t cache_size_limit() const override { return 1; }
};

}  // namespace zelkor::canvas
