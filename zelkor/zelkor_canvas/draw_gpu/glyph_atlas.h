#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "zelkor/zelkor_canvas/gpu/device.h"
#include "zelkor/zelkor_canvas/text/shaped_buffer.h"

namespace zelkor::canvas {

// One rasterised glyph's key: the face at a weight, the glyph and the physical pixel size.
struct GlyphKey {
    FontFaceRef font;
    std::uint32_t glyph_id = 0;
    std::uint32_t size_bits = 0;  // the f32 pixel size's bit pattern
    friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const;
};

// Coverage bytes of one glyph, rows top-down, placed at (pen x + left, baseline y − top).
struct GlyphBitmap {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> coverage;
};

// Where a glyph sits in the atlas (physical pixels).
struct AtlasSlot {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;  // 0 for a glyph without pixels (a space)
    std::uint32_t height = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
};

// Glyph coverage packed into one r8unorm texture, in shelves. The atlas starts small and grows
// (doubling, up to the device's limit) when it is full of glyphs in use; before growing, it
// evicts every glyph not used since the last `trim` (the end of the previous frame) and packs
// the rest again. A CPU copy of each glyph makes re-packing possible without re-rasterising.
class GlyphAtlas {
public:
    explicit GlyphAtlas(std::shared_ptr<gpu::Device> device, std::uint32_t initial_size = 256);

    // Makes sure the glyph is in the atlas (rasterising it on a miss) and marks it used in this
    // frame. Returns false when it cannot be placed even in the largest atlas.
    bool prepare(const GlyphKey& key, const std::function<std::optional<GlyphBitmap>()>& rasterize);
    // The glyph's slot; valid for glyphs prepared since the last re-pack, which only happens
    // inside `prepare` (look slots up after preparing all glyphs of a batch).
    const AtlasSlot* slot(const GlyphKey& key) const;
    // Ends a frame: glyphs not used from now on become candidates for eviction.
    void trim();

    std::uint32_t size() const { return size_; }
    std::size_t glyph_count() const { return glyphs_.size(); }
    std::uint64_t evictions() const { return evictions_; }
    const std::shared_ptr<gpu::TextureView>& view() const { return view_; }

private:
    struct Entry {
        AtlasSlot slot;
        GlyphBitmap bitmap;
        std::uint64_t last_used = 0;
    };
    bool place(std::uint32_t width, std::uint32_t height, std::uint32_t& x, std::uint32_t& y);
    // Starts an empty texture of `size` and packs the kept glyphs into it; false when they do
    // not fit.
    bool repack(std::uint32_t size, bool evict_unused);
    void upload(const Entry& entry);

    std::shared_ptr<gpu::Device> device_;
    std::uint32_t size_ = 0;
    std::uint32_t max_size_ = 4096;
    std::shared_ptr<gpu::Texture> texture_;
    std::shared_ptr<gpu::TextureView> view_;
    std::unordered_map<GlyphKey, Entry, GlyphKeyHash> glyphs_;
    // Shelf packing: the current shelf's top, height and next free x.
    std::uint32_t shelf_y_ = 0;
    std::uint32_t shelf_height_ = 0;
    std::uint32_t shelf_x_ = 0;
    std::uint64_t frame_ = 1;
    std::uint64_t evictions_ = 0;
};

// One text command of a layer, ready to draw: a shaped buffer placed at (left, top) logical
// pixels, drawn at `scale` physical pixels per logical pixel, clipped to physical bounds.
struct TextArea {
    std::shared_ptr<const ShapedBuffer> buffer;
    float left = 0.0f;
    float top = 0.0f;
    float scale = 1.0f;
    std::int32_t bounds_left = 0;
    std::int32_t bounds_top = 0;
    std::int32_t bounds_right = 0;
    std::int32_t bounds_bottom = 0;
    std::array<std::uint8_t, 4> color{};
};

}  // namespace zelkor::canvas
