#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/text/shaped_buffer.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_face_t;
struct hb_font_t;
struct hb_buffer_t;

// Our own small font database over FreeType and HarfBuzz. Only the embedded fonts are ever
// loaded (never the system's), so text measures the same on every machine.
namespace zelkor::canvas {

enum class FontStyle : std::uint8_t { Normal = 0, Italic = 1, Oblique = 2 };

// What a shaping call asks for: a family name (or the generic "sans-serif" / "monospace"), a
// weight and a style. Measurement always asks for normal width and the upright style.
struct FontAttrs {
    std::string family = "sans-serif";
    std::uint16_t weight = 400;
    FontStyle style = FontStyle::Normal;

    static FontAttrs from_spec(const FontSpec& spec);
    // The family name that a spec asks for ("Geist", "Inter", "JetBrains Mono", or generic).
    static std::string_view family_name(FontSpecFamily family);

    friend bool operator==(const FontAttrs&, const FontAttrs&) = default;
};

// Debug form, for diagnostics: FontAttrs { family: "Inter", weight: 400, style: Normal }.
std::string debug(const FontAttrs& attrs);

// Font-wide vertical metrics at one size, pixels; descent is positive below the baseline.
struct FaceMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
};

// One glyph rasterised by FreeType: coverage bytes (one per pixel), rows top to bottom, placed
// at (pen x + left, baseline y − top).
struct GlyphImage {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> coverage;
};

class FontSystem {
public:
    FontSystem();
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    // Copies the font file into an owned buffer and adds it under the family name (and under the
    // family name stored in the file, so "Inter Variable" finds Inter too). A variable face
    // covers weight_min..weight_max through its weight axis. Returns the face index, or none
    // when FreeType cannot read the data.
    std::optional<std::uint16_t> load_font_data(std::span<const std::uint8_t> bytes,
                                                std::string family, std::uint16_t weight_min,
                                                std::uint16_t weight_max);

    std::size_t face_count() const { return faces_.size(); }
    const std::string& face_family(std::uint16_t face) const;
    const std::string& face_stored_family(std::uint16_t face) const;

    // The face and weight that serve a request: the named family (case-insensitive; generic
    // "sans-serif" is Inter and "monospace" JetBrains Mono; an unknown family falls back to
    // sans-serif), at the nearest weight by the usual CSS rules. Variable faces take the weight
    // itself within their axis.
    FontFaceRef resolve(std::string_view family, std::uint16_t weight) const;

    // Shapes and lays out text: paragraphs at '\n', greedy wrapping at the width limit (at
    // spaces, or between glyphs when one word is wider than the limit), one line per visual
    // line. Glyphs the primary face lacks fall back per glyph to Inter, then to the other faces.
    ShapedBuffer shape(std::string_view text, const FontAttrs& attrs, float font_size,
                       float line_height_px, std::optional<float> width_limit);

    FaceMetrics metrics(FontFaceRef font, float font_size);

    // FreeType rasterisation of one glyph at a pixel size; none for an empty glyph (a space).
    std::optional<GlyphImage> rasterize_glyph(FontFaceRef font, std::uint32_t glyph_id,
                                              float pixel_size);

    // The HarfBuzz font of a face at a weight, at the face's design units (shaping results are
    // scaled to pixels by font size / units per em).
    hb_font_t* hb_font(FontFaceRef font);
    float units_per_em(std::uint16_t face) const;
    bool has_glyph(FontFaceRef font, char32_t codepoint);
    hb_buffer_t* scratch_buffer() { return buffer_; }

private:
    struct Face;
    std::optional<std::uint16_t> find_family(std::string_view family) const;

    FT_LibraryRec_* library_ = nullptr;
    std::vector<std::unique_ptr<Face>> faces_;
    std::map<std::pair<std::uint16_t, std::uint16_t>, hb_font_t*> hb_fonts_;
    hb_buffer_t* buffer_ = nullptr;
};

// The one process-wide font system, guarded by a reader-writer lock. Every shaping step takes
// the write lock, since shaping and rasterising change the libraries' caches.
struct SharedFontSystem {
    std::shared_mutex lock;
    FontSystem system;
};

// Creates the font system and loads the six embedded fonts on first use (from any thread;
// concurrent first uses wait for one initialisation).
std::shared_ptr<SharedFontSystem> SHARED_FONT_SYSTEM();

}  // namespace zelkor::canvas
