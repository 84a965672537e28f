/*
 * Builds a white slab mesh of one font character. FreeType's outline is flattened into point
 * contours by OutlineCollector, and wall_polygons removes repeated points. GLU tessellates the
 * polygons into cap triangles wound counter-clockwise. glyph_mesh then centres and scales
 * everything into a unit box, emits a front and a back cap and one quad per outline edge for the
 * walls. Any failure along the way gives no mesh.
 */
#include "zelkor/zelkor_scene3d/glyph_mesh.h"

// epoxy must come before GLU, which would otherwise pull in the system GL header.
#include <epoxy/gl.h>
// (kept apart so that sorting includes cannot put GLU first)
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>

#include "zelkor/zelkor_base/log.h"

namespace zelkor::scene3d {

// ---- Outline flattening ----

void OutlineCollector::move_to(float x, float y) {
    // A new contour begins; the previous one is kept only if it holds points.
    if (!current.empty()) contours.push_back(std::move(current));
    current.clear();
    // The start point is recorded, and last becomes the start of the next curve segment.
    current.push_back({x, y});
    last = {x, y};
}

void OutlineCollector::line_to(float x, float y) {
    current.push_back({x, y});
    last = {x, y};
}

void OutlineCollector::quad_to(float x1, float y1, float x, float y) {
    const Vec2 start = last, control{x1, y1}, end{x, y};
    // Samples t = 1/steps through 1, leaving out t = 0 because the start is already the last
    // point; with steps 8 this adds 8 points, ending exactly on `end`.
    for (std::uint32_t i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float u = 1.0f - t;
        current.push_back(start * (u * u) + control * (2.0f * u * t) + end * (t * t));
    }
    last = end;
}

void OutlineCollector::curve_to(float x1, float y1, float x2, float y2, float x, float y) {
    const Vec2 start = last, c1{x1, y1}, c2{x2, y2}, end{x, y};
    // Same sampling as quad_to, on the cubic Bernstein form; with steps 0 no point is added,
    // though last still moves to the end.
    for (std::uint32_t i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float u = 1.0f - t;
        current.push_back(start * (u * u * u) + c1 * (3.0f * u * u * t) + c2 * (3.0f * u * t * t) +
                          end * (t * t * t));
    }
    last = end;
}

void OutlineCollector::close() {
    // Commits the open contour; FreeType signals a new contour only by the next move_to, so the
    // last one needs this call.
    if (!current.empty()) contours.push_back(std::move(current));
    current.clear();
}

// Example: (0,0) (0,0) (1,0) (1,1) (0,0) becomes (0,0) (1,0) (1,1); contours left with fewer than
// two points are dropped.
std::vector<std::vector<Vec2>> wall_polygons(const std::vector<std::vector<Vec2>>& contours) {
    std::vector<std::vector<Vec2>> polygons;
    for (const auto& contour : contours) {
        std::vector<Vec2> polygon;
        polygon.reserve(contour.size());
        for (const Vec2 p : contour) {
            if (polygon.empty() || !(polygon.back() == p)) polygon.push_back(p);
        }
        while (polygon.size() > 1 && polygon.back() == polygon.front()) polygon.pop_back();
        if (polygon.size() >= 2) polygons.push_back(std::move(polygon));
    }
    return polygons;
}

namespace {

// ---- Font access ----

struct FtLibrary {
    FT_Library library = nullptr;
    FtLibrary() {
        // A failed init leaves the library null, which glyph_contours treats as no glyph.
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FtLibrary() {
        if (library) FT_Done_FreeType(library);
    }
};

struct FtFace {
    // Filled by FT_New_Memory_Face; the destructor frees it only if that succeeded.
    FT_Face face = nullptr;
    ~FtFace() {
        if (face) FT_Done_Face(face);
    }
};

OutlineCollector& collector_of(void* user) {
    return *static_cast<OutlineCollector*>(user);
}
float units(FT_Pos v) {
    // No scaling: glyphs are loaded unscaled, so the coordinates stay in font units.
    return static_cast<float>(v);
}

// Callbacks for move, line, conic and cubic segments, each returning 0 so that decomposition goes
// on; the trailing shift and delta of 0 pass the coordinates through unchanged.
const FT_Outline_Funcs OUTLINE_FUNCS = {
    [](const FT_Vector* to, void* user) {
        collector_of(user).move_to(units(to->x), units(to->y));
        return 0;
    },
    [](const FT_Vector* to, void* user) {
        collector_of(user).line_to(units(to->x), units(to->y));
        return 0;
    },
    [](const FT_Vector* control, const FT_Vector* to, void* user) {
        collector_of(user).quad_to(units(control->x), units(control->y), units(to->x),
                                   units(to->y));
        return 0;
    },
    [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        collector_of(user).curve_to(units(c1->x), units(c1->y), units(c2->x), units(c2->y),
                                    units(to->x), units(to->y));
        return 0;
    },
    0,
    0,
};

// The glyph's contours in font units, or none when the font, the glyph or its outline is
// missing.
std::optional<std::vector<std::vector<Vec2>>> glyph_contours(std::span<const std::uint8_t> font,
                                                             char32_t character) {
    // A fresh library for each call, freed with the face when the function returns.
    FtLibrary ft;
    if (!ft.library || font.empty()) return std::nullopt;
    FtFace face;
    // FreeType reads the font from the caller's buffer without copying it, so the buffer must
    // outlive the face, which it does here.
    if (FT_New_Memory_Face(ft.library, font.data(), static_cast<FT_Long>(font.size()), 0,
                           &face.face) != 0) {
        return std::nullopt;
    }
    if (FT_Select_Charmap(face.face, FT_ENCODING_UNICODE) != 0) return std::nullopt;
    const FT_UInt glyph = FT_Get_Char_Index(face.face, static_cast<FT_ULong>(character));
    // Index 0 is the font's missing-glyph slot, so an unmapped character gives no contours.
    if (glyph == 0) return std::nullopt;
    if (FT_Load_Glyph(face.face, glyph,
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return std::nullopt;
    }
    OutlineCollector collector;
    // Eight straight segments per curve segment.
    collector.steps = 8;
    if (FT_Outline_Decompose(&face.face->glyph->outline, &OUTLINE_FUNCS, &collector) != 0) {
        return std::nullopt;
    }
    collector.close();
    if (collector.contours.empty()) return std::nullopt;
    return std::move(collector.contours);
}

// ---- Tessellation ----

struct Tessellation {
    std::vector<Vec2> vertices;
    std::vector<std::uint32_t> indices;
};

struct TessState {
    // Addresses handed to GLU must stay put until the polygon ends.
    std::deque<std::array<GLdouble, 3>> coords;
    std::deque<std::uint32_t> ids;
    Tessellation out;
    std::vector<std::uint32_t> pending;
    bool failed = false;

    // Stores the coordinates that GLU reads, plus the vertex's index and a float copy in the
    // output. It returns the index's address as the GLU vertex data, and the deque keeps that
    // address valid. Example: the third vertex added gets index 2.
    void* add_vertex(double x, double y) {
        coords.push_back({x, y, 0.0});
        ids.push_back(static_cast<std::uint32_t>(out.vertices.size()));
        out.vertices.push_back({static_cast<float>(x), static_cast<float>(y)});
        return &ids.back();
    }
};

using GluCallback = void(APIENTRY*)();

void APIENTRY on_vertex(void* data, void* user) {
    auto& state = *static_cast<TessState*>(user);
    state.pending.push_back(*static_cast<std::uint32_t*>(data));
    // Indices arrive one per call; every third completes a triangle.
    if (state.pending.size() < 3) return;
    const auto [a, b, c] = std::array{state.pending[0], state.pending[1], state.pending[2]};
    state.pending.clear();
    if (a == b || b == c || a == c) {
        // A triangle with a repeated corner has no area and only confuses the walls' closure.
        log::debug("bad triangle {} {} {}", a, b, c);
        return;
    }
    // Front faces wind counter-clockwise seen from +z, whatever order the tessellator chose.
    const Vec2 pa = state.out.vertices[a], pb = state.out.vertices[b], pc = state.out.vertices[c];
    // Twice the signed area: a(0,0), b(1,0), c(0,1) gives +1 and keeps its order, while a negative
    // value swaps b and c.
    const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
    if (area < 0.0f) {
        state.out.indices.insert(state.out.indices.end(), {a, c, b});
    } else {
        state.out.indices.insert(state.out.indices.end(), {a, b, c});
    }
}

void APIENTRY on_combine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4],
                         void** out, void* user) {
    *out = static_cast<TessState*>(user)->add_vertex(coords[0], coords[1]);
}

void APIENTRY on_error(GLenum /*code*/, void* user) {
    // An error does not abort the tessellation, but tessellate returns nothing once this flag is
    // set.
    static_cast<TessState*>(user)->failed = true;
}

// Asking for edge flags makes GLU emit separate triangles only, never fans or strips.
void APIENTRY on_edge_flag(GLboolean /*flag*/, void* /*user*/) {}

void APIENTRY on_begin(GLenum /*type*/, void* user) {
    // Drops any indices left over from a previous primitive, so triangles always start on a fresh
    // triple.
    static_cast<TessState*>(user)->pending.clear();
}

std::optional<Tessellation> tessellate(const std::vector<std::vector<Vec2>>& polygons,
                                       float tolerance) {
    std::unique_ptr<GLUtesselator, void (*)(GLUtesselator*)> tess(gluNewTess(), gluDeleteTess);
    if (!tess) return std::nullopt;
    TessState state;
    state.out.vertices.reserve(512);
    state.out.indices.reserve(1024);
    // Nonzero fills outer contours and leaves holes open in either convention, since holes run
    // opposite to their outer contour.
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess.get(), GLU_TESS_TOLERANCE, tolerance);
    // Fixing the normal at +z makes GLU treat every contour in the same plane orientation.
    gluTessNormal(tess.get(), 0.0, 0.0, 1.0);
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<GluCallback>(on_begin));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<GluCallback>(on_vertex));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<GluCallback>(on_combine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<GluCallback>(on_error));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA,
                    reinterpret_cast<GluCallback>(on_edge_flag));

    // &state becomes the user argument of every _DATA callback above.
    gluTessBeginPolygon(tess.get(), &state);
    for (const auto& polygon : polygons) {
        gluTessBeginContour(tess.get());
        for (const Vec2 p : polygon) {
            void* id = state.add_vertex(p.x, p.y);
            // coords.back() is the array just pushed by add_vertex, and the deque keeps its
            // address stable until the polygon ends.
            gluTessVertex(tess.get(), state.coords.back().data(), id);
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    // A tessellation that failed, or that yields no triangles, gives no mesh.
    if (state.failed || state.out.indices.empty()) return std::nullopt;
    return std::move(state.out);
}

// Twice the signed area of all polygons together: positive when the filled outer contours run
// counter-clockwise (PostScript outlines), negative when they run clockwise (TrueType).
float signed_area(const std::vector<std::vector<Vec2>>& polygons) {
    // Shoelace sum accumulated in double; the square (0,0) (1,0) (1,1) (0,1) gives 2.
    double sum = 0.0;
    for (const auto& polygon : polygons) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
    }
    return static_cast<float>(sum);
}

}  // namespace

// ---- Slab ----

std::optional<Mesh> glyph_mesh(std::span<const std::uint8_t> font_data, char32_t character,
                               float depth, float tolerance) {
    const auto contours = glyph_contours(font_data, character);
    if (!contours) return std::nullopt;
    const auto polygons = wall_polygons(*contours);
    if (polygons.empty()) return std::nullopt;
    const auto tess = tessellate(polygons, tolerance);
    if (!tess) return std::nullopt;

    // Bounds over every tessellated vertex, including points from on_combine; NaN coordinates are
    // skipped.
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const Vec2 p : tess->vertices) {
        if (std::isnan(p.x) || std::isnan(p.y)) continue;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const Vec2 extent = hi - lo;
    // The negated comparisons also reject a NaN extent, and a box left empty, where hi - lo is
    // negative.
    if (!(extent.x >= 1e-6f) || !(extent.y >= 1e-6f)) return std::nullopt;
    const Vec2 centre = (lo + hi) * 0.5f;
    // The longer side becomes 1: an extent of 1000 by 1400 gives scale 1/1400, so y spans -0.5 to
    // 0.5 and x about -0.357 to 0.357.
    const float scale = 1.0f / std::max(extent.x, extent.y);
    auto normalised = [&](Vec2 p) { return (p - centre) * scale; };
    const float front_z = depth / 2.0f, back_z = -depth / 2.0f;
    const Rgba white{1.0f, 1.0f, 1.0f, 1.0f};

    std::size_t edge_count = 0;
    for (const auto& polygon : polygons) edge_count += polygon.size();
    const std::size_t cap_vertices = tess->vertices.size();

    Mesh mesh;
    // Two caps share the tessellated vertices, and each outline edge adds four wall vertices and
    // six indices.
    mesh.vertices.reserve(2 * cap_vertices + 4 * edge_count);
    mesh.indices.reserve(2 * tess->indices.size() + 6 * edge_count);

    for (const Vec2 p : tess->vertices) {
        const Vec2 q = normalised(p);
        // v is flipped so that the top of the glyph has v = 0.
        const Vec2 uv{(p.x - lo.x) / extent.x, 1.0f - (p.y - lo.y) / extent.y};
        mesh.vertices.push_back({{q.x, q.y, front_z}, {0, 0, 1}, uv, white, {1, 0, 0, 1}});
    }
    for (const Vec2 p : tess->vertices) {
        const Vec2 q = normalised(p);
        const Vec2 uv{(p.x - lo.x) / extent.x, 1.0f - (p.y - lo.y) / extent.y};
        // The back cap reuses the front uv, with its normal and tangent both reversed.
        mesh.vertices.push_back({{q.x, q.y, back_z}, {0, 0, -1}, uv, white, {-1, 0, 0, 1}});
    }
    // Front cap indices are used as they are: the tessellation is already counter-clockwise seen
    // from +z.
    mesh.indices = tess->indices;
    const auto base = static_cast<std::uint32_t>(cap_vertices);
    for (std::size_t t = 0; t < tess->indices.size(); t += 3) {
        // Offset to the back-cap copies, with the last two corners swapped so that the triangle
        // faces -z.
        mesh.indices.insert(
            mesh.indices.end(),
            {base + tess->indices[t], base + tess->indices[t + 2], base + tess->indices[t + 1]});
    }

    // The walls must face away from the filled side, which lies to the right of travel on
    // clockwise (TrueType) outer contours and to the left on counter-clockwise ones; holes run
    // the other way round in either convention. Winding and normal both follow that side.
    const bool filled_on_right = signed_area(polygons) < 0.0f;
    for (const auto& polygon : polygons) {
        // Walks every edge, including the closing edge from the last point back to the first.
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Vec2 a = normalised(polygon[i]);
            const Vec2 b = normalised(polygon[(i + 1) % polygon.size()]);
            const Vec2 d = b - a;
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            // The left-hand perpendicular of travel: d = (1, 0) gives (0, 1, 0); an edge shrunk to
            // nothing by normalising falls back to +x.
            const Vec3 left = len > 1e-8f ? Vec3{-d.y / len, d.x / len, 0.0f} : Vec3{1, 0, 0};
            const Vec3 normal = filled_on_right ? left : -left;
            const float safe = std::max(len, 1e-8f);
            const Vec4 tangent{d.x / safe, d.y / safe, 0.0f, 1.0f};
            // Each edge has its own four vertices, so the walls get flat normals that are not
            // shared with the caps.
            const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
            mesh.vertices.push_back({{a.x, a.y, front_z}, normal, {0, 0}, white, tangent});
            mesh.vertices.push_back({{b.x, b.y, front_z}, normal, {1, 0}, white, tangent});
            mesh.vertices.push_back({{b.x, b.y, back_z}, normal, {1, 1}, white, tangent});
            mesh.vertices.push_back({{a.x, a.y, back_z}, normal, {0, 1}, white, tangent});
            // The winding is picked to match the side the normal was flipped to, so each wall's
            // front face points away from the fill.
            if (filled_on_right) {
                mesh.indices.insert(mesh.indices.end(),
                                    {first, first + 1, first + 2, first, first + 2, first + 3});
            } else {
                mesh.indices.insert(mesh.indices.end(),
                                    {first, first + 2, first + 1, first, first + 3, first + 2});
            }
        }
    }
    return mesh;
}

}  // namespace zelkor::scene3d
