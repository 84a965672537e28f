/*
 * Turns a string into a CPU RGBA image. The text is shaped and each glyph is rasterised once.
 * Glyphs with images are kept with their pen x and baseline while their combined bounds are
 * measured. The bounds plus one pixel of margin size the output, capped at `MAX_SIDE` a side. Each
 * glyph's coverage is then blended in the text colour with `blend_coverage`. `rotate_image` then
 * moves the finished pixels by quarter turns.
 */
#include "zelkor/zelkor_canvas/draw_gpu/rotated_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelkor::canvas {

namespace {

// Neither side of the output image exceeds this; glyph pixels beyond it are clipped while drawing.
constexpr std::uint32_t MAX_SIDE = 4096;

// `!(scaled > 0)` maps negatives and NaN to 0. The value is truncated, not rounded: 0.5 gives
// 127.5, stored as 127.
std::uint8_t to_byte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

// A rasterised glyph with the pen x and baseline it is placed by in the second pass.
struct Kept {
    GlyphImage image;
    float pen_x = 0.0f;
    float baseline = 0.0f;
};

}  // namespace

// Source-over in straight alpha, in 0..255 integers. Example: over a transparent pixel, l = 0 and
// alpha = c, so the colour becomes exactly the text colour. Coverage 128 over an opaque pixel
// gives alpha 128 + 127 = 255, with each channel (128·t + 127·d) / 255.
void blend_coverage(std::uint8_t* d, std::uint8_t coverage, const std::uint8_t text_color[3]) {
    const std::uint32_t c = coverage;
    const std::uint32_t l = (255 - c) * d[3];
    const std::uint32_t alpha = c + l / 255;
    // Only zero coverage over a fully transparent pixel reaches here, and that pixel is left as it
    // is.
    if (alpha == 0) return;
    for (int k = 0; k < 3; ++k) {
        d[k] = static_cast<std::uint8_t>((c * text_color[k] + l * d[k] / 255) / alpha);
    }
    d[3] = static_cast<std::uint8_t>(alpha);
}

RgbaImage rasterize_text_image(FontSystem& fonts, std::string_view text, const FontAttrs& attrs,
                               float font_size, float line_height_px, Color color) {
    const ShapedBuffer buffer =
        fonts.shape(text, attrs, font_size, line_height_px, std::optional<float>(10000.0f));
    std::vector<Kept> kept;
    float left = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::lowest();
    for (const auto& line : buffer.lines) {
        for (const auto& glyph : line.glyphs) {
            auto image = fonts.rasterize_glyph(glyph.font, glyph.glyph_id, font_size);
            // Glyphs with no image, or an empty one (for example spaces), add nothing to the
            // bounds.
            if (!image || image->width < 1 || image->height < 1) continue;
            // The glyph's vertical offset is subtracted from its line's baseline.
            const float baseline = line.baseline - glyph.y_offset;
            const float l = glyph.x + static_cast<float>(image->left);
            const float t = baseline - static_cast<float>(image->top);
            left = std::min(left, l);
            top = std::min(top, t);
            right = std::max(right, l + static_cast<float>(image->width));
            bottom = std::max(bottom, t + static_cast<float>(image->height));
            kept.push_back({std::move(*image), glyph.x, baseline});
        }
    }
    RgbaImage out;
    // NaN bounds also fail these comparisons and give the 1 × 1 transparent image.
    if (kept.empty() || !(right > left) || !(bottom > top)) {
        out.width = out.height = 1;
        out.pixels.assign(4, 0);
        return out;
    }
    // Example: glyph bounds left 3 and right 10.2 become left 2, and width ceil(10.2 + 1 − 2) =
    // 10. That is the ink plus one pixel each side.
    left -= 1.0f;
    top -= 1.0f;
    out.width = std::clamp<std::uint32_t>(
        static_cast<std::uint32_t>(std::ceil(right + 1.0f - left)), 1, MAX_SIDE);
    out.height = std::clamp<std::uint32_t>(
        static_cast<std::uint32_t>(std::ceil(bottom + 1.0f - top)), 1, MAX_SIDE);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    const std::uint8_t text_color[3] = {to_byte(color.r), to_byte(color.g), to_byte(color.b)};
    for (const auto& k : kept) {
        // The same `left` and `top` offsets as in the bounds pass place each glyph. The casts
        // truncate toward zero.
        const auto column =
            static_cast<std::int64_t>(k.pen_x + static_cast<float>(k.image.left) - left);
        const auto row =
            static_cast<std::int64_t>(k.baseline - static_cast<float>(k.image.top) - top);
        for (std::uint32_t y = 0; y < k.image.height; ++y) {
            const std::int64_t dy = row + y;
            // Rows and columns outside the image are skipped, which also handles the `MAX_SIDE`
            // cap.
            if (dy < 0 || dy >= out.height) continue;
            for (std::uint32_t x = 0; x < k.image.width; ++x) {
                const std::int64_t dx = column + x;
                if (dx < 0 || dx >= out.width) continue;
                const std::uint8_t c =
                    k.image.coverage[static_cast<std::size_t>(y) * k.image.width + x];
                // Zero coverage would change nothing, so its blend is skipped.
                if (c == 0) continue;
                blend_coverage(
                    out.pixels.data() + (static_cast<std::size_t>(dy) * out.width + dx) * 4, c,
                    text_color);
            }
        }
    }
    return out;
}

RgbaImage rotate_image(const RgbaImage& image, TextRotation rotation) {
    // Upright returns an unchanged copy.
    if (rotation == TextRotation::Upright) return image;
    RgbaImage out;
    const bool quarter = rotation != TextRotation::UpsideDown;
    out.width = quarter ? image.height : image.width;
    out.height = quarter ? image.width : image.height;
    // A quarter turn only swaps width and height, so the byte count stays the same.
    out.pixels.resize(image.pixels.size());
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t nx = 0;
            std::uint32_t ny = 0;
            switch (rotation) {
                // Example: a 3 × 2 image becomes 2 × 3, and its top-left pixel (0, 0) lands at (1,
                // 0), the new top-right.
                case TextRotation::Clockwise90:
                    nx = h - 1 - y;
                    ny = x;
                    break;
                case TextRotation::UpsideDown:
                    nx = w - 1 - x;
                    ny = h - 1 - y;
                    break;
                case TextRotation::CounterClockwise90:
                    nx = y;
                    ny = w - 1 - x;
                    break;
                // Never reached, because Upright returned above.
                case TextRotation::Upright:
                    break;
            }
            const std::uint8_t* s = image.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            std::uint8_t* d =
                out.pixels.data() + (static_cast<std::size_t>(ny) * out.width + nx) * 4;
            std::copy(s, s + 4, d);
        }
    }
    return out;
}

}  // namespace zelkor::canvas
