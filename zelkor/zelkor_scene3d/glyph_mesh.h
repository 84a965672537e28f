#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// One character of a font turned into a solid 3D letter: the outline flattened into polygons,
// filled with triangles and extruded into a slab with front and back faces and side walls,
// normalised so that its larger extent is 1 and centred on the origin. Callers place and size
// letters with the node transform alone.
namespace zelkor::scene3d {

// Receives a glyph outline as move, line, quadratic, cubic and close commands (font units, y
// up) and flattens every curve into `steps` straight segments.
struct OutlineCollector {
    std::vector<std::vector<Vec2>> contours;
    std::vector<Vec2> current;
    // The start of the next segment.
    Vec2 last;
    std::uint32_t steps = 8;

    void move_to(float x, float y);
    void line_to(float x, float y);
    // The segment's points at t = i / steps for i = 1..steps: never its start point, which is
    // the previous last point. With steps = 0 only `last` moves.
    void quad_to(float x1, float y1, float x, float y);
    void curve_to(float x1, float y1, float x2, float y2, float x, float y);
    // Ends the current contour; contours are closed implicitly, with no closing point added.
    void close();
};

// The closed polygons of a collector's contours as the mesh walls them: consecutive equal
// points merged and a final point equal to the first dropped (font parsers repeat each start
// point at the end, which would otherwise become a zero-length wall), contours of fewer than
// two points left out.
std::vector<std::vector<Vec2>> wall_polygons(const std::vector<std::vector<Vec2>>& contours);

// The slab of `character` from the font's first face: front face at z = +depth / 2 facing +z,
// back face at -depth / 2 wound the other way, one wall quad per polygon edge (closing edges
// included) facing out of the letter. `tolerance` is handed to the tessellator. None for an
// unparsable font, a character without a glyph or outline (a space), a failed or empty
// tessellation, or a glyph thinner than 1e-6 in x or y; never a partial mesh.
std::optional<Mesh> glyph_mesh(std::span<const std::uint8_t> font_data, char32_t character,
                               float depth, float tolerance);

}  // namespace zelkor::scene3d
