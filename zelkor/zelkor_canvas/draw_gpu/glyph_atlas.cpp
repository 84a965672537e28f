/*
 * Caches rasterised glyph coverage in one R8 texture packed in shelves, keyed by face, weight,
 * glyph and pixel size. prepare looks up a glyph; on a miss it rasterises the glyph through the
 * caller's callback, places it and uploads its bytes. When placement fails, prepare falls back to
 * repack. repack can evict glyphs not stamped with the current frame, creates a new and possibly
 * larger texture, and places and uploads the kept CPU copies again, tallest first. trim advances
 * the frame counter that prepare stamps into last_used. slot hands out a prepared glyph's current
 * position.
 */
#include "zelkor/zelkor_canvas/draw_gpu/glyph_atlas.h"

#include <algorithm>

#include "zelkor/zelkor_base/log.h"

namespace zelkor::canvas {

namespace {
// Empty texels between glyphs, so that filtering never mixes neighbours.
constexpr std::uint32_t GUTTER = 1;
}  // namespace

// Folds face, weight, glyph id and size bits into one 64-bit value by repeated multiply-and-add,
// so the position of each field affects the result. The final xor with the value shifted right by
// 29 mixes high bits into the low bits, which are all that a 32-bit size_t keeps.
std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const {
    std::uint64_t h = key.font.face;
    h = h * 0x9E3779B97F4A7C15ull + key.font.weight;
    h = h * 0x9E3779B97F4A7C15ull + key.glyph_id;
    h = h * 0x9E3779B97F4A7C15ull + key.size_bits;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// The largest atlas is 4096 or the device's 2D texture limit, whichever is smaller, and the first
// size is clamped to it. The first repack has no glyphs to keep, so it only creates the texture
// and its view.
GlyphAtlas::GlyphAtlas(std::shared_ptr<gpu::Device> device, std::uint32_t initial_size)
    : device_(std::move(device)) {
    max_size_ = std::min<std::uint32_t>(4096, device_->info().max_texture_dimension_2d);
    repack(std::min(initial_size, max_size_), false);
}

// Puts the glyph at the current shelf's free x, padded by GUTTER on the right and bottom. When it
// does not fit across, a new shelf starts below the tallest glyph of the current one. For example,
// at size 256 with shelf_x_ at 250, a 10-wide glyph needs 11 texels, so it moves to x 0 on the
// next shelf. Returns false without writing x and y when the glyph is larger than the atlas or no
// shelf has room below.
bool GlyphAtlas::place(std::uint32_t width, std::uint32_t height, std::uint32_t& x,
                       std::uint32_t& y) {
    const std::uint32_t w = width + GUTTER;
    const std::uint32_t h = height + GUTTER;
    if (w > size_ || h > size_) return false;
    if (shelf_x_ + w > size_) {
        shelf_y_ += shelf_height_;
        shelf_x_ = 0;
        shelf_height_ = 0;
    }
    if (shelf_y_ + h > size_) return false;
    x = shelf_x_;
    y = shelf_y_;
    shelf_x_ += w;
    shelf_height_ = std::max(shelf_height_, h);
    return true;
}

// Glyphs without pixels have no slot to fill. Coverage is one byte per texel, so the row pitch
// equals the slot's width.
void GlyphAtlas::upload(const Entry& entry) {
    if (entry.slot.width == 0) return;
    device_->queue().write_texture(*texture_, 0, {entry.slot.x, entry.slot.y, 0},
                                   entry.bitmap.coverage, entry.slot.width,
                                   {entry.slot.width, entry.slot.height, 1});
}

// With evict_unused set, glyphs whose last_used is not the current frame are dropped and counted.
// The new texture and view replace the old ones, so slot positions handed out earlier no longer
// hold. Returns false at the first glyph that does not fit; the glyphs placed before it are
// already uploaded.
bool GlyphAtlas::repack(std::uint32_t size, bool evict_unused) {
    if (evict_unused) {
        for (auto it = glyphs_.begin(); it != glyphs_.end();) {
            if (it->second.last_used != frame_) {
                it = glyphs_.erase(it);
                ++evictions_;
            } else {
                ++it;
            }
        }
    }
    size_ = size;
    shelf_x_ = shelf_y_ = shelf_height_ = 0;
    texture_ = device_->create_texture({
        .label = "Glyph Atlas",
        .size = {size, size, 1},
        .format = gpu::TextureFormat::R8Unorm,
        .usage = gpu::TextureUsage::TEXTURE_BINDING | gpu::TextureUsage::COPY_DST,
    });
    view_ = device_->create_view(texture_);
    // Taller glyphs first pack shelves more tightly.
    std::vector<Entry*> order;
    order.reserve(glyphs_.size());
    for (auto& [key, entry] : glyphs_) {
        if (entry.slot.width > 0) order.push_back(&entry);
    }
    std::sort(order.begin(), order.end(),
              [](const Entry* a, const Entry* b) { return a->slot.height > b->slot.height; });
    for (Entry* entry : order) {
        if (!place(entry->slot.width, entry->slot.height, entry->slot.x, entry->slot.y)) {
            return false;
        }
        upload(*entry);
    }
    return true;
}

// A hit only restamps last_used. On a miss, a null or empty bitmap leaves the slot width at 0; the
// entry is still stored, so such a glyph (a space) is not rasterised again and takes no room. A
// glyph that does not fit first triggers a repack at the current size with eviction, then repacks
// without eviction at doubling sizes: from 256 with a 4096 limit, it tries 256, 512, 1024, 2048
// and 4096.
bool GlyphAtlas::prepare(const GlyphKey& key,
                         const std::function<std::optional<GlyphBitmap>()>& rasterize) {
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        it->second.last_used = frame_;
        return true;
    }
    Entry entry;
    entry.last_used = frame_;
    if (auto bitmap = rasterize(); bitmap && bitmap->width > 0 && bitmap->height > 0) {
        entry.bitmap = std::move(*bitmap);
        entry.slot.width = entry.bitmap.width;
        entry.slot.height = entry.bitmap.height;
        entry.slot.left = entry.bitmap.left;
        entry.slot.top = entry.bitmap.top;
    }
    if (entry.slot.width > 0 &&
        !place(entry.slot.width, entry.slot.height, entry.slot.x, entry.slot.y)) {
        // Full: drop what the last frames no longer use, then grow until the glyph fits.
        bool placed = false;
        std::uint32_t size = size_;
        bool evict = true;
        while (!placed) {
            if (repack(size, evict) &&
                place(entry.slot.width, entry.slot.height, entry.slot.x, entry.slot.y)) {
                placed = true;
                break;
            }
            evict = false;
            if (size >= max_size_) break;
            size = std::min(size * 2, max_size_);
        }
        // If even the largest size fails, the atlas is packed again at its current size, which is
        // the last size tried, so the kept glyphs stay uploaded. The new glyph is not stored, so
        // the next prepare for it rasterises it again.
        if (!placed) {
            log::warn("[Renderer] Glyph atlas is full at {}x{}; glyph {} skipped", size_, size_,
                      key.glyph_id);
            // Keep the atlas consistent for the glyphs already in use.
            repack(size_, false);
            return false;
        }
    }
    upload(entry);
    glyphs_.emplace(key, std::move(entry));
    return true;
}

// The pointer stays valid across later insertions, because unordered_map keeps element addresses
// through a rehash. Its x and y change whenever a later prepare repacks, and eviction erases the
// entry it refers to.
const AtlasSlot* GlyphAtlas::slot(const GlyphKey& key) const {
    auto it = glyphs_.find(key);
    return it == glyphs_.end() ? nullptr : &it->second.slot;
}

// Glyphs used in the frame just ended keep the old number, so the next repack with eviction drops
// any of them that have not been prepared again since.
void GlyphAtlas::trim() {
    ++frame_;
}

}  // namespace zelkor::canvas
