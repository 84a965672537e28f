/*
 * Keeps a small font database over FreeType and HarfBuzz: font files are copied into owned
 * buffers, opened by both libraries and stored in load order, so a face's index is its position.
 * Requests for a family and weight resolve to a face index plus weight; HarfBuzz fonts are created
 * lazily and cached per face and weight. Rasterising reuses one FreeType face per file, whose
 * weight and size are changed only when a request differs. Shaping is passed on to shape_text, and
 * a process-wide instance loads the embedded fonts once, in table order.
 */
#include "zelkor/zelkor_canvas/text/font_system.h"

#include <ft2build.h>

#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_canvas/text/text_shaper.h"
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

namespace zelkor::canvas {

// One loaded font file. FreeType and HarfBuzz both read from data, so it must outlive ft and hb;
// the destructor releases those two first.
struct FontSystem::Face {
    std::vector<std::uint8_t> data;  // FreeType and HarfBuzz read the file from here
    std::string family;
    // The family name FreeType reads from the file, or empty when the file has none; find_family
    // matches it as well as family.
    std::string stored_family;
    // A static face has weight_min equal to weight_max; a variable face covers the whole range
    // through its weight axis.
    std::uint16_t weight_min = 400;
    std::uint16_t weight_max = 400;
    FT_Face ft = nullptr;
    hb_face_t* hb = nullptr;
    float units_per_em = 1000.0f;
    // Set only when the file has variation axes and the given weight range is not a single value.
    bool variable = false;
    // Both start at 0, so the first rasterize_glyph call always sets the FreeType instance; later
    // calls reset it only when the weight or size changes.
    std::uint16_t raster_weight = 0;  // the weight FreeType's instance is set to
    float raster_size = 0.0f;
};

namespace {

// The faces that the generic names "sans-serif"/"system-ui" and "monospace" resolve to.
constexpr std::string_view SANS_SERIF_FAMILY = "Inter";
constexpr std::string_view MONOSPACE_FAMILY = "JetBrains Mono";

// ASCII case-insensitive comparison: lengths must match first, and the unsigned char cast keeps
// tolower defined for bytes above 127.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// CSS weight matching over the weights a family offers: for 400 to 500 try upward to 500 first,
// below 400 try downward first, above 500 upward first.
std::uint16_t nearest_weight(const std::vector<std::uint16_t>& available, std::uint16_t want) {
    // Needs a non-empty list. With Geist's {400, 500, 600, 700}: 450 has no exact match, above is
    // {500, 600, 700}, and the first of those at most 500 is 500. For 650, above is {700}, giving
    // 700. For 300, below is empty, so above.front() gives 400.
    auto exact = std::find(available.begin(), available.end(), want);
    if (exact != available.end()) return want;
    std::vector<std::uint16_t> below, above;
    for (std::uint16_t w : available) (w < want ? below : above).push_back(w);
    // Lighter weights are sorted descending and heavier ones ascending, so front() is the nearest
    // weight in each direction.
    std::sort(below.begin(), below.end(), std::greater<>());
    std::sort(above.begin(), above.end());
    if (want >= 400 && want <= 500) {
        for (std::uint16_t w : above) {
            if (w <= 500) return w;
        }
        // In the 400..500 band with nothing heavier up to 500, the nearest lighter weight comes
        // next, and only then the nearest weight above 500.
        if (!below.empty()) return below.front();
        return above.front();
    }
    if (want < 400) return below.empty() ? above.front() : below.front();
    return above.empty() ? below.front() : above.front();
}

}  // namespace

// ---- Attributes ----

std::string_view FontAttrs::family_name(FontSpecFamily family) {
    switch (family) {
        case FontSpecFamily::Geist:
            return "Geist";
        case FontSpecFamily::Inter:
            return "Inter";
        case FontSpecFamily::JetBrainsMono:
            return "JetBrains Mono";
        case FontSpecFamily::SansSerif:
            return "sans-serif";
        case FontSpecFamily::Monospace:
            return "monospace";
    }
    // Reached only for a value outside the listed enumerators.
    return "sans-serif";
}

FontAttrs FontAttrs::from_spec(const FontSpec& spec) {
    // The style is always Normal, whatever the spec.
    return {std::string(family_name(spec.family)), spec.css_weight(), FontStyle::Normal};
}

std::string debug(const FontAttrs& attrs) {
    // Any style other than Normal or Italic prints as Oblique.
    const char* style = attrs.style == FontStyle::Normal   ? "Normal"
                        : attrs.style == FontStyle::Italic ? "Italic"
                                                           : "Oblique";
    return "FontAttrs { family: \"" + attrs.family + "\", weight: " + std::to_string(attrs.weight) +
           ", style: " + style + " }";
}

// ---- Database ----

FontSystem::FontSystem() {
    base::check(FT_Init_FreeType(&library_) == 0, "FreeType could not be initialised");
    // A single HarfBuzz buffer, lent out through scratch_buffer(), so callers that shape with it
    // must not run at the same time.
    buffer_ = hb_buffer_create();
}

FontSystem::~FontSystem() {
    // Release order matters: HarfBuzz fonts before the faces they were made from, and faces before
    // the FreeType library.
    for (auto& [key, font] : hb_fonts_) hb_font_destroy(font);
    hb_buffer_destroy(buffer_);
    for (auto& face : faces_) {
        hb_face_destroy(face->hb);
        FT_Done_Face(face->ft);
    }
    FT_Done_FreeType(library_);
}

std::optional<std::uint16_t> FontSystem::load_font_data(std::span<const std::uint8_t> bytes,
                                                        std::string family,
                                                        std::uint16_t weight_min,
                                                        std::uint16_t weight_max) {
    auto face = std::make_unique<Face>();
    // The copy means the caller's bytes need not outlive the call.
    face->data.assign(bytes.begin(), bytes.end());
    // On failure the new Face is dropped, faces_ is unchanged and no index is used up.
    if (FT_New_Memory_Face(library_, face->data.data(), static_cast<FT_Long>(face->data.size()), 0,
                           &face->ft) != 0) {
        return std::nullopt;
    }
    // Read-only mode with no destroy callback makes HarfBuzz read face->data in place. Destroying
    // the blob right after hb_face_create is fine because the face keeps its own reference.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->data.data()),
                                     static_cast<unsigned>(face->data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face->hb = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    face->family = std::move(family);
    face->stored_family = face->ft->family_name ? face->ft->family_name : "";
    face->weight_min = weight_min;
    face->weight_max = weight_max;
    face->units_per_em = static_cast<float>(hb_face_get_upem(face->hb));
    // The load-time range and the file's axes must agree; a file with axes but a single weight is
    // treated as static.
    face->variable = FT_HAS_MULTIPLE_MASTERS(face->ft) && weight_min != weight_max;
    faces_.push_back(std::move(face));
    return static_cast<std::uint16_t>(faces_.size() - 1);
}

const std::string& FontSystem::face_family(std::uint16_t face) const {
    // at() throws std::out_of_range for an index past the loaded faces.
    return faces_.at(face)->family;
}

const std::string& FontSystem::face_stored_family(std::uint16_t face) const {
    return faces_.at(face)->stored_family;
}

float FontSystem::units_per_em(std::uint16_t face) const {
    return faces_.at(face)->units_per_em;
}

// Returns the first face in load order that matches, so "Geist" finds face 1, its Regular.
std::optional<std::uint16_t> FontSystem::find_family(std::string_view family) const {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        if (same_name(faces_[i]->family, family) || same_name(faces_[i]->stored_family, family)) {
            return static_cast<std::uint16_t>(i);
        }
    }
    return std::nullopt;
}

// Example: ("Geist", 650) finds face 1, collects weights {400, 500, 600, 700}, picks 700 and
// returns {4, 700}. ("JetBrains Mono", 700) sees only {400}, so it returns {5, 400}. ("Inter",
// 300) clamps into 100..900 and returns {0, 300}.
FontFaceRef FontSystem::resolve(std::string_view family, std::uint16_t weight) const {
    base::check(!faces_.empty(), "The font system holds no font");
    std::string_view name = family;
    if (name.empty() || same_name(name, "sans-serif") || same_name(name, "system-ui")) {
        name = SANS_SERIF_FAMILY;
    } else if (same_name(name, "monospace")) {
        name = MONOSPACE_FAMILY;
    }
    std::optional<std::uint16_t> first = find_family(name);
    // An unknown family falls back to Inter; if Inter is not loaded, face 0 is used.
    if (!first) first = find_family(SANS_SERIF_FAMILY);
    if (!first) first = 0;
    // Faces are grouped by the name they were loaded under, even when the match came through the
    // stored name.
    const std::string& canonical = faces_[*first]->family;

    // Every face of the family, with the weights it offers.
    std::vector<std::uint16_t> weights;
    for (const auto& face : faces_) {
        if (face->family != canonical) continue;
        if (face->variable) {
            // A variable face offers the requested weight itself, clamped into its axis range.
            weights.push_back(std::clamp(weight, face->weight_min, face->weight_max));
        } else {
            weights.push_back(face->weight_min);
        }
    }
    std::uint16_t chosen = nearest_weight(weights, weight);
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        const Face& face = *faces_[i];
        if (face.family != canonical) continue;
        // Takes the first face of the family in load order that covers the chosen weight.
        if (face.variable ? (chosen >= face.weight_min && chosen <= face.weight_max)
                          : face.weight_min == chosen) {
            return {static_cast<std::uint16_t>(i), chosen};
        }
    }
    // Used when no face of the family covers the chosen weight: the first matched face at its
    // minimum weight.
    return {*first, faces_[*first]->weight_min};
}

// ---- HarfBuzz fonts ----

hb_font_t* FontSystem::hb_font(FontFaceRef ref) {
    // Each (face, weight) pair gets its own HarfBuzz font, and it stays valid until the FontSystem
    // is destroyed.
    auto key = std::make_pair(ref.face, ref.weight);
    auto found = hb_fonts_.find(key);
    if (found != hb_fonts_.end()) return found->second;
    const Face& face = *faces_.at(ref.face);
    hb_font_t* font = hb_font_create(face.hb);
    if (face.variable) {
        // The variable instance is set through the weight axis; static faces keep their single
        // design.
        hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'), static_cast<float>(ref.weight)};
        hb_font_set_variations(font, &variation, 1);
    }
    hb_fonts_.emplace(key, font);
    return font;
}

bool FontSystem::has_glyph(FontFaceRef font, char32_t codepoint) {
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the missing-glyph glyph, so a lookup that maps to it counts as absent.
    return hb_font_get_nominal_glyph(hb_font(font), codepoint, &glyph) && glyph != 0;
}

FaceMetrics FontSystem::metrics(FontFaceRef font, float font_size) {
    hb_font_extents_t extents{};
    hb_font_get_h_extents(hb_font(font), &extents);
    // HarfBuzz extents come in design units. For example, 16 px over 1000 units per em gives a
    // scale of 0.016, so an ascender of 900 becomes 14.4 px. HarfBuzz's descender is negative
    // below the baseline, and negating it makes descent positive.
    float scale = font_size / faces_.at(font.face)->units_per_em;
    return {static_cast<float>(extents.ascender) * scale,
            -static_cast<float>(extents.descender) * scale};
}

ShapedBuffer FontSystem::shape(std::string_view text, const FontAttrs& attrs, float font_size,
                               float line_height_px, std::optional<float> width_limit) {
    return shape_text(*this, text, attrs, font_size, line_height_px, width_limit);
}

// ---- Rasterising ----

std::optional<GlyphImage> FontSystem::rasterize_glyph(FontFaceRef ref, std::uint32_t glyph_id,
                                                      float pixel_size) {
    Face& face = *faces_.at(ref.face);
    // The FreeType face holds only one instance, so the weight axis is reset only when the
    // requested weight differs from the last one used.
    if (face.variable && face.raster_weight != ref.weight) {
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(face.ft, &mm) == 0) {
            std::vector<FT_Fixed> coords(mm->num_axis);
            for (FT_UInt i = 0; i < mm->num_axis; ++i) {
                // Design coordinates are 16.16 fixed point, so weight 700 becomes 700 × 65536.
                // Every other axis stays at its default.
                coords[i] = mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't')
                                ? static_cast<FT_Fixed>(ref.weight) * 65536
                                : mm->axis[i].def;
            }
            FT_Set_Var_Design_Coordinates(face.ft, mm->num_axis, coords.data());
            FT_Done_MM_Var(library_, mm);
        }
        // The weight is remembered so later glyphs at the same weight skip the axis setup.
        face.raster_weight = ref.weight;
    }
    if (face.raster_size != pixel_size) {
        // At 72 dpi points equal pixels, and 26.6 fixed point means ×64: 13.5 px becomes 864.
        FT_Set_Char_Size(face.ft, 0, static_cast<FT_F26Dot6>(std::lround(pixel_size * 64.0f)), 72,
                         72);
        face.raster_size = pixel_size;
    }
    // FT_LOAD_RENDER renders straight into the glyph slot's bitmap, using light hinting.
    if (FT_Load_Glyph(face.ft, glyph_id, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        return std::nullopt;
    }
    const FT_GlyphSlot slot = face.ft->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A space gives an empty bitmap; bitmaps that are not 8-bit grey are also refused.
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return std::nullopt;
    }
    GlyphImage image;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = bitmap.width;
    image.height = bitmap.rows;
    image.coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // A row's pitch can be wider than its width, so each row's first width bytes are copied,
        // packing coverage as width × rows.
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy(src, src + bitmap.width, image.coverage.begin() + row * bitmap.width);
    }
    return image;
}

// ---- The shared font system ----

namespace {

// One embedded font file: an asset path, the family it is loaded under, and its weight range.
struct EmbeddedFont {
    const char* path;
    const char* family;
    std::uint16_t weight_min;
    std::uint16_t weight_max;
};

// Load order matters: the first face of a family answers when no weight matches better, and
// fallback for missing glyphs tries Inter first.
constexpr EmbeddedFont EMBEDDED_FONTS[] = {
    {"fonts/Inter-roman.var.ttf", "Inter", 100, 900},
    {"fonts/Geist-Regular.ttf", "Geist", 400, 400},
    {"fonts/Geist-Medium.ttf", "Geist", 500, 500},
    {"fonts/Geist-SemiBold.ttf", "Geist", 600, 600},
    {"fonts/Geist-Bold.ttf", "Geist", 700, 700},
    // No variable JetBrains Mono is packaged; the static regular stands in for every weight.
    {"fonts/JetBrainsMono-Regular.ttf", "JetBrains Mono", 400, 400},
};

}  // namespace

// call_once makes concurrent first callers wait for one initialisation, and every call returns the
// same pointer. All fonts are loaded before the pointer is published.
std::shared_ptr<SharedFontSystem> SHARED_FONT_SYSTEM() {
    static std::once_flag once;
    static std::shared_ptr<SharedFontSystem> shared;
    std::call_once(once, [] {
        auto created = std::make_shared<SharedFontSystem>();
        // Table order gives the face indices 0 to 5, and a font that fails to load stops
        // initialisation through base::check.
        for (const EmbeddedFont& font : EMBEDDED_FONTS) {
            auto face = created->system.load_font_data(assets::require(font.path), font.family,
                                                       font.weight_min, font.weight_max);
            base::check(face.has_value(), "An embedded font could not be read");
        }
        shared = std::move(created);
    });
    return shared;
}

}  // namespace zelkor::canvas
