#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "zelkor/zelkor_canvas/gpu/device.h"

namespace zelkor::canvas {

// Where one icon sits: its page and its square of texels there.
struct IconSlot {
    std::uint32_t page = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t size = 0;
};

// Rasterised icons packed in shelves into square rgba8 pages, so that a run of icons draws
// from one texture in one batch. Icons are never evicted (the renderer keeps every icon it
// rasterised for its life), so a full page simply starts the next one; an icon larger than a
// page gets a page of its own. A transparent gutter keeps linear filtering from mixing icons.
class IconAtlas {
public:
    explicit IconAtlas(std::shared_ptr<gpu::Device> device, std::uint32_t page_size = 1024);

    // Copies `n` × `n` premultiplied rgba8 texels (rows top-down) into a page.
    IconSlot add(std::span<const std::uint8_t> pixels, std::uint32_t n);

    std::size_t page_count() const { return pages_.size(); }
    const std::shared_ptr<gpu::TextureView>& view(std::uint32_t page) const {
        return pages_[page].view;
    }
    std::uint32_t page_size(std::uint32_t page) const { return pages_[page].size; }

private:
    struct Page {
        std::shared_ptr<gpu::Texture> texture;
        std::shared_ptr<gpu::TextureView> view;
        std::uint32_t size = 0;
        // Shelf packing: the current shelf's top, height and next free x.
        std::uint32_t shelf_y = 0;
        std::uint32_t shelf_height = 0;
        std::uint32_t shelf_x = 0;
    };
    Page& new_page(std::uint32_t size);
    static bool place(Page& page, std::uint32_t n, std::uint32_t& x, std::uint32_t& y);

    std::shared_ptr<gpu::Device> device_;
    std::uint32_t page_size_ = 1024;
    std::vector<Page> pages_;
    // The page that shelves are filled on; larger icons' own pages are never reused.
    std::size_t open_page_ = SIZE_MAX;
};

}  // namespace zelkor::canvas
