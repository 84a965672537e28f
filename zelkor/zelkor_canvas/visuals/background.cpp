#include "zelkor/zelkor_canvas/visuals/background.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/visuals/fill_pixels.h"

namespace zelkor::canvas {
namespace {

using fill_pixels::PixelRegion;

// Gradients are smooth, so an image of at most this many pixels a side stretched by the GPU
// looks the same as one at full size.
constexpr std::uint32_t MAX_GRADIENT_PIXELS = 256;
// Patterns with hard edges (checkerboards, colour previews) are drawn one pixel per logical
// pixel, in tiles of at most this many pixels a side.
constexpr std::uint32_t TILE_PIXELS = 256;
// Frame coordinates (logical pixels) beyond which nothing can be on screen: well past the
// largest window we open. Bounds the generated area even when no clip is active.
constexpr float MAX_FRAME_EXTENT = 8192.0f;
// Box sizes are truncated to whole pixels; this keeps the conversion defined for absurd
// extents (the visible part is what gets generated anyway).
constexpr float MAX_BOX_PIXELS = 16777216.0f;
// Gradient angles this close to a quarter turn are drawn from one row or column.
constexpr float AXIS_TOLERANCE = 0.01f;

std::uint32_t whole_pixels(float extent) {
    if (!(extent >= 1.0f)) return 1;  // negative, NaN and below one pixel
    return static_cast<std::uint32_t>(std::min(extent, MAX_BOX_PIXELS));
}

void fill_solid(ImmediateRenderer& renderer, Color color, const Bounds& bounds,
                const CornerRadii& radii) {
    const auto& [x, y] = bounds.origin;
    const auto& [w, h] = bounds.size;
    if (radii.any_positive()) {
        float r = radii.largest();
        renderer.draw_rect_with_custom_corners(color, TRANSPARENT, TRANSPARENT, x, y, w, h, r, r, r,
                                               r, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        renderer.draw_rect(color, x, y, w, h);
    }
}

void draw_stretched(ImmediateRenderer& renderer, std::vector<std::uint8_t> pixels,
                    std::uint32_t pixel_width, std::uint32_t pixel_height, const Bounds& bounds) {
    renderer.draw_image(std::move(pixels), pixel_width, pixel_height, bounds.origin.x,
                        bounds.origin.y, bounds.size.width, bounds.size.height);
}

// Pixel i's pixels in reverse order, for gradients that run right to left or bottom to top.
void reverse_pixels(std::vector<std::uint8_t>& pixels) {
    std::size_t n = pixels.size() / 4;
    for (std::size_t i = 0; i < n / 2; ++i) {
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(i * 4),
                         pixels.begin() + static_cast<std::ptrdiff_t>(i * 4 + 4),
                         pixels.begin() + static_cast<std::ptrdiff_t>((n - 1 - i) * 4));
    }
}

// The quarter turn an angle lies on (0 to 3), or none.
std::optional<int> quarter_turn(float angle) {
    float a = std::fmod(angle, 360.0f);
    if (a < 0.0f) a += 360.0f;
    for (int q = 0; q <= 4; ++q) {
        if (std::abs(a - 90.0f * static_cast<float>(q)) <= AXIS_TOLERANCE) return q % 4;
    }
    return std::nullopt;
}

void paint_gradient(ImmediateRenderer& renderer, const Gradient& gradient, const Bounds& bounds,
                    std::uint32_t w, std::uint32_t h);
void paint_tiled(ImmediateRenderer& renderer, const Background::Kind& pattern, const Bounds& bounds,
                 std::uint32_t w, std::uint32_t h);

// One axis of the box: pixels 0 .. n − 1 spread over [origin, origin + extent).
struct Axis {
    float origin;
    float extent;
    std::uint32_t n;

    // Offset of pixel edge i from the origin; exact at both ends, so a single tile covers the
    // bounds exactly.
    float edge(std::uint32_t i) const {
        if (i == 0) return 0.0f;
        if (i == n) return extent;
        return extent * (static_cast<float>(i) / static_cast<float>(n));
    }

    // The pixels that meet [lo, hi) (local coordinates), or an empty range.
    std::pair<std::uint32_t, std::uint32_t> pixels_within(float lo, float hi) const {
        if (!(extent > 0.0f)) return {0, n};  // degenerate boxes are one stretched pixel
        float step = extent / static_cast<float>(n);
        float first = std::floor((lo - origin) / step);
        float last = std::ceil((hi - origin) / step);
        auto clamp_to_grid = [this](float v) -> std::uint32_t {
            if (!(v > 0.0f)) return 0;
            return v >= static_cast<float>(n) ? n : static_cast<std::uint32_t>(v);
        };
        std::uint32_t a = clamp_to_grid(first);
        std::uint32_t b = clamp_to_grid(last);
        return {a, std::max(a, b)};
    }
};

// The part of the box's pixel grid that can be seen: inside the renderer's current clip and
// on the frame. Empty when the box is clipped away entirely.
PixelRegion visible_region(const ImmediateRenderer& renderer, const Axis& ax, const Axis& ay) {
    float lo_x = ax.origin, hi_x = ax.origin + ax.extent;
    float lo_y = ay.origin, hi_y = ay.origin + ay.extent;
    if (std::optional<Rect> clip = renderer.current_clip_local()) {
        lo_x = std::max(lo_x, clip->x);
        hi_x = std::min(hi_x, clip->x + clip->width);
        lo_y = std::max(lo_y, clip->y);
        hi_y = std::min(hi_y, clip->y + clip->height);
    }
    const CoordinateTransform& t = renderer.top_transform();
    if (t.scale > 0.0f && std::isfinite(t.scale)) {
        lo_x = std::max(lo_x, (0.0f - t.offset_x) / t.scale);
        hi_x = std::min(hi_x, (MAX_FRAME_EXTENT - t.offset_x) / t.scale);
        lo_y = std::max(lo_y, (0.0f - t.offset_y) / t.scale);
        hi_y = std::min(hi_y, (MAX_FRAME_EXTENT - t.offset_y) / t.scale);
    }
    auto [x0, x1] = ax.pixels_within(lo_x, hi_x);
    auto [y0, y1] = ay.pixels_within(lo_y, hi_y);
    if (ax.extent > 0.0f && !(hi_x > lo_x)) x1 = x0;
    if (ay.extent > 0.0f && !(hi_y > lo_y)) y1 = y0;
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<std::uint8_t> generate_tile(const Background::Kind& pattern, std::uint32_t full_width,
                                        const PixelRegion& region) {
    if (const auto* checker = std::get_if<Background::Checkerboard>(&pattern)) {
        return fill_pixels::generate_checkerboard(region, checker->cell_size, checker->color_a,
                                                  checker->color_b);
    }
    if (const auto* preview = std::get_if<Background::AlphaComposite>(&pattern)) {
        return fill_pixels::generate_alpha_composite(region, preview->checker_a, preview->checker_b,
                                                     preview->cell_size, preview->color);
    }
    const auto& alpha =
        std::get<Gradient::Alpha>(std::get<Background::GradientFill>(pattern).gradient.kind());
    return fill_pixels::generate_alpha_gradient_2d(full_width, region, alpha.color, alpha.cell_size,
                                                   alpha.checker_a, alpha.checker_b);
}

// Hard-edged patterns are drawn at one image pixel per box pixel. Only the visible part is
// generated, in tiles of at most TILE_PIXELS a side, so a huge box inside a scroll view costs
// what the screen shows, not what the box measures.
void paint_tiled(ImmediateRenderer& renderer, const Background::Kind& pattern, const Bounds& bounds,
                 std::uint32_t w, std::uint32_t h) {
    Axis ax{bounds.origin.x, bounds.size.width, w};
    Axis ay{bounds.origin.y, bounds.size.height, h};
    PixelRegion visible = visible_region(renderer, ax, ay);
    std::uint32_t x_end = visible.x + visible.width;
    std::uint32_t y_end = visible.y + visible.height;
    for (std::uint32_t ty = visible.y; ty < y_end; ty += std::min(TILE_PIXELS, y_end - ty)) {
        std::uint32_t th = std::min(TILE_PIXELS, y_end - ty);
        for (std::uint32_t tx = visible.x; tx < x_end; tx += std::min(TILE_PIXELS, x_end - tx)) {
            std::uint32_t tw = std::min(TILE_PIXELS, x_end - tx);
            PixelRegion tile{tx, ty, tw, th};
            float x = ax.origin + ax.edge(tx);
            float y = ay.origin + ay.edge(ty);
            renderer.draw_image(generate_tile(pattern, w, tile), tw, th, x, y,
                                ax.edge(tx + tw) - ax.edge(tx), ay.edge(ty + th) - ay.edge(ty));
        }
    }
}

void paint_gradient(ImmediateRenderer& renderer, const Gradient& gradient, const Bounds& bounds,
                    std::uint32_t w, std::uint32_t h) {
    if (gradient.as<Gradient::Alpha>()) {
        paint_tiled(renderer, Background::GradientFill{gradient}, bounds, w, h);
        return;
    }
    std::uint32_t columns = std::min(w, MAX_GRADIENT_PIXELS);
    std::uint32_t rows = std::min(h, MAX_GRADIENT_PIXELS);
    int turn = 0;  // the sweep kinds run left to right
    if (const auto* linear = gradient.as<Gradient::Linear>()) {
        std::optional<int> q = quarter_turn(linear->angle);
        if (!q) {
            draw_stretched(renderer, fill_pixels::generate_gradient_2d(columns, rows, gradient),
                           columns, rows, bounds);
            return;
        }
        turn = *q;
    }
    // Axis-aligned ramps vary along one direction only: one row (0 and 180 degrees) or one
    // column (90 and 270), reversed for the negative directions, stretched over the box.
    bool vertical = turn == 1 || turn == 3;
    std::uint32_t n = vertical ? rows : columns;
    std::vector<std::uint8_t> pixels = fill_pixels::generate_gradient_1d(n, gradient);
    if (turn >= 2) reverse_pixels(pixels);
    if (vertical) {
        draw_stretched(renderer, std::move(pixels), 1, n, bounds);
    } else {
        draw_stretched(renderer, std::move(pixels), n, 1, bounds);
    }
}

}  // namespace

// ---- Nested ----

Background::Nested::Nested(Background base, Color overlay_color)
    : overlay(overlay_color), base_(std::make_unique<Background>(std::move(base))) {}

Background::Nested::Nested(const Nested& other)
    : overlay(other.overlay), base_(std::make_unique<Background>(*other.base_)) {}

Background::Nested& Background::Nested::operator=(const Nested& other) {
    if (this != &other) {
        // Copy first: `other` may live inside our own base.
        auto copy = std::make_unique<Background>(*other.base_);
        overlay = other.overlay;
        base_ = std::move(copy);
    }
    return *this;
}

Background::Nested::~Nested() = default;

bool operator==(const Background::Nested& a, const Background::Nested& b) {
    return a.overlay == b.overlay && *a.base_ == *b.base_;
}

bool operator==(const Background::Glass& a, const Background::Glass& b) {
    const GlassParams& p = a.params;
    const GlassParams& q = b.params;
    return p.tint == q.tint && p.ior == q.ior && p.refraction_strength == q.refraction_strength &&
           p.fresnel_intensity == q.fresnel_intensity && p.blur_radius == q.blur_radius &&
           p.depth == q.depth && p.chromatic_aberration == q.chromatic_aberration &&
           p.max_overlap_opacity == q.max_overlap_opacity;
}

// ---- Background ----

const Background& Background::innermost() const {
    const Background* current = this;
    while (const auto* nested = current->as<Nested>()) current = &nested->base();
    return *current;
}

bool Background::requires_texture() const {
    const Kind& kind = innermost().kind();
    return std::holds_alternative<GradientFill>(kind) ||
           std::holds_alternative<Checkerboard>(kind) ||
           std::holds_alternative<AlphaComposite>(kind);
}

void Background::paint(ImmediateRenderer& renderer, const Bounds& bounds,
                       const CornerRadii& radii) const {
    std::uint32_t w = whole_pixels(bounds.size.width);
    std::uint32_t h = whole_pixels(bounds.size.height);
    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Solid>) {
                if (!(kind.color.a == 0.0f)) fill_solid(renderer, kind.color, bounds, radii);
            } else if constexpr (std::is_same_v<K, GradientFill>) {
                paint_gradient(renderer, kind.gradient, bounds, w, h);
            } else if constexpr (std::is_same_v<K, Checkerboard> ||
                                 std::is_same_v<K, AlphaComposite>) {
                paint_tiled(renderer, kind_, bounds, w, h);
            } else if constexpr (std::is_same_v<K, Nested>) {
                kind.base().paint(renderer, bounds, radii);
                if (kind.overlay.a > 0.0f) fill_solid(renderer, kind.overlay, bounds, radii);
            } else if constexpr (std::is_same_v<K, Glass>) {
                CornerRadii r = radii.any_positive() ? radii : CornerRadii{};
                renderer.draw_glass_rect_with_custom_corners(
                    kind.params, bounds.origin.x, bounds.origin.y, bounds.size.width,
                    bounds.size.height, r.top_left, r.top_right, r.bottom_left, r.bottom_right);
            }
        },
        kind_);
}

}  // namespace zelkor::canvas
