#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/draw/color.h"

namespace zelkor::canvas::icons {

struct SvgError {
    enum class Kind : std::uint8_t { ParseError, RenderError, IconNotFound };
    Kind kind = Kind::IconNotFound;
    std::string detail;

    // "SVG parse error: {}", "SVG render error: {}", "Icon not found: {}".
    std::string text() const;
    friend bool operator==(const SvgError&, const SvgError&) = default;
};

// width × height × 4 bytes, rows top-down, R, G, B, A with the colour channels premultiplied by
// alpha (draw them with premultiplied blending).
using IconPixels = std::vector<std::uint8_t>;

// Rasterises an SVG document at width × height. The document's own size is scaled uniformly by
// the smaller ratio and anchored at the top-left corner.
std::expected<IconPixels, SvgError> render_svg(std::string_view svg, std::uint32_t width,
                                               std::uint32_t height);

// "#RRGGBB" from the colour's red, green and blue (× 255, rounded half away from zero,
// clamped); alpha is not used.
std::string color_text(Color color);

// The process-wide icon service. It keeps nothing that affects its results: every call builds
// the document and rasterises it anew (the renderer keeps the textures).
class IconCache {
public:
    static const IconCache& instance();

    // `id` is "library:name" with library "heroicons-outline", "heroicons-solid" or "feather".
    std::expected<IconPixels, SvgError> get_icon(std::string_view id, std::uint32_t width,
                                                 std::uint32_t height, Color color) const;
    // The recoloured document that get_icon rasterises.
    std::expected<std::string, SvgError> icon_document(std::string_view id, Color color) const;
};

}  // namespace zelkor::canvas::icons
