/*
 * Packs square icons into GPU texture pages with shelf packing. `new_page` creates a texture and
 * fills it with zeros. `place` moves a page's shelf cursor. `add` picks a page, reserves a square
 * for the icon and uploads its texels there. Shelf icons all share the page at `open_page_` until
 * it is full. An icon too wide for `page_size_` with its gutters gets a page sized exactly to it,
 * which later icons do not use.
 */
#include "zelkor/zelkor_canvas/draw_gpu/icon_atlas.h"

#include <algorithm>
#include <cstdint>

namespace zelkor::canvas {

namespace {
// Transparent texels around every icon.
constexpr std::uint32_t GUTTER = 1;
}  // namespace

// `device_` is declared before `page_size_`, so it is already set when the clamp below reads the
// device's texture limit.
IconAtlas::IconAtlas(std::shared_ptr<gpu::Device> device, std::uint32_t page_size)
    : device_(std::move(device)),
      page_size_(std::min(page_size, device_->info().max_texture_dimension_2d)) {}

IconAtlas::Page& IconAtlas::new_page(std::uint32_t size) {
    Page page;
    page.size = size;
    page.texture = device_->create_texture({
        .label = "SVG Icon Atlas",
        .size = {size, size, 1},
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::TEXTURE_BINDING | gpu::TextureUsage::COPY_DST,
    });
    // Start transparent: the gutters are read by filtering at icon edges.
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(size) * size * 4, 0);
    // The zero buffer covers the whole page, with rows of `size * 4` bytes.
    device_->queue().write_texture(*page.texture, 0, {}, zeros, size * 4, {size, size, 1});
    page.view = device_->create_view(page.texture);
    pages_.push_back(std::move(page));
    return pages_.back();
}

// Example: on a 1024 page, n = 30 gives w = 32. With shelf_x = 1000, 1032 > 1024, so a new shelf
// starts below the tallest icon of the current one. The slot's corner sits one gutter inside the
// reserved square.
bool IconAtlas::place(Page& page, std::uint32_t n, std::uint32_t& x, std::uint32_t& y) {
    const std::uint32_t w = n + 2 * GUTTER;
    if (w > page.size) return false;
    if (page.shelf_x + w > page.size) {
        page.shelf_y += page.shelf_height;
        page.shelf_x = 0;
        page.shelf_height = 0;
    }
    if (page.shelf_y + w > page.size) return false;
    x = page.shelf_x + GUTTER;
    y = page.shelf_y + GUTTER;
    page.shelf_x += w;
    page.shelf_height = std::max(page.shelf_height, w);
    return true;
}

IconSlot IconAtlas::add(std::span<const std::uint8_t> pixels, std::uint32_t n) {
    IconSlot slot;
    slot.size = n;
    // Example: page_size_ 1024 and n = 1023 need 1025 texels, so the icon gets its own 1025-wide
    // page at (GUTTER, GUTTER).
    if (n + 2 * GUTTER > page_size_) {
        new_page(n + 2 * GUTTER);
        slot.page = static_cast<std::uint32_t>(pages_.size() - 1);
        slot.x = GUTTER;
        slot.y = GUTTER;
    } else {
        // SIZE_MAX means no shelf page exists yet.
        if (open_page_ == SIZE_MAX || !place(pages_[open_page_], n, slot.x, slot.y)) {
            new_page(page_size_);
            open_page_ = pages_.size() - 1;
            // On a fresh page the shelf is at (0, 0) and n + 2 gutters fits within `page_size_`,
            // so this `place` succeeds.
            place(pages_[open_page_], n, slot.x, slot.y);
        }
        slot.page = static_cast<std::uint32_t>(open_page_);
    }
    // Rows are tightly packed, `4 * n` bytes each.
    device_->queue().write_texture(*pages_[slot.page].texture, 0, {slot.x, slot.y, 0}, pixels,
                                   4 * n, {n, n, 1});
    return slot;
}

}  // namespace zelkor::canvas
