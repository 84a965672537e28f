#include "zelkor/zelkor_canvas/text/text_shaper.h"

#include <hb.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/text/utf8_chars.h"

namespace zelkor::canvas {
namespace {

// Wrapping tolerates rounding in the sums of advances: a line exactly as wide as the limit
// must not wrap because the float sum came out a hair larger.
constexpr float WRAP_EPSILON = 1e-3f;

// Marks, joiners and variation selectors belong to the character before them and must be
// shaped with its face, or a cluster would be torn between two fonts.
bool joins_previous(char32_t c) {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0xE0100 && c <= 0xE01EF)) {
        return true;
    }
    auto category = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

bool is_space(char c) {
    return c == ' ' || c == '\t';
}

struct RawGlyph {
    FontFaceRef font;
    std::uint32_t glyph_id;
    float advance;
    float x_offset;
    float y_offset;
    std::size_t cluster;
    std::size_t cluster_end;  // where the next cluster begins
    bool space;
};

struct Run {
    std::size_t start;
    std::size_t end;
    FontFaceRef font;
};

class ParagraphShaper {
public:
    ParagraphShaper(FontSystem& fonts, FontFaceRef primary, float font_size)
        : fonts_(fonts), primary_(primary), font_size_(font_size) {
        // Per-glyph fallback: Inter first (it covers the symbols the other faces lack), then
        // every other face in load order.
        FontFaceRef inter = fonts.resolve("Inter", primary.weight);
        if (!(inter == primary)) fallbacks_.push_back(inter);
        for (std::size_t i = 0; i < fonts.face_count(); ++i) {
            auto face = static_cast<std::uint16_t>(i);
            if (face == primary.face || face == inter.face) continue;
            fallbacks_.push_back(fonts.resolve(fonts.face_family(face), primary.weight));
        }
    }

    std::vector<RawGlyph> shape(std::string_view paragraph) {
        std::vector<RawGlyph> glyphs;
        // Usually one glyph per byte or fewer: one allocation instead of a series of growths.
        glyphs.reserve(paragraph.size());
        for (const Run& run : itemize(paragraph)) {
            shape_run(paragraph, run, glyphs);
        }
        // A cluster ends where the next larger cluster begins (or at its run's end).
        for (std::size_t i = glyphs.size(); i-- > 0;) {
            if (i + 1 < glyphs.size() && glyphs[i + 1].cluster > glyphs[i].cluster) {
                glyphs[i].cluster_end = glyphs[i + 1].cluster;
            } else if (i + 1 < glyphs.size() && glyphs[i + 1].cluster == glyphs[i].cluster) {
                glyphs[i].cluster_end = glyphs[i + 1].cluster_end;
            }
        }
        return glyphs;
    }

private:
    FontFaceRef face_for(char32_t c) {
        if (c < 0x20 || fonts_.has_glyph(primary_, c)) return primary_;
        for (const FontFaceRef& fallback : fallbacks_) {
            if (fonts_.has_glyph(fallback, c)) return fallback;
        }
        return primary_;
    }

    std::vector<Run> itemize(std::string_view paragraph) {
        std::vector<Run> runs;
        for (std::size_t at = 0; at < paragraph.size();) {
            detail::Utf8Char cp = detail::utf8_char_at(paragraph, at);
            FontFaceRef font =
                (!runs.empty() && joins_previous(cp.value)) ? runs.back().font : face_for(cp.value);
            if (!runs.empty() && runs.back().font == font) {
                runs.back().end = at + cp.length;
            } else {
                runs.push_back({at, at + cp.length, font});
            }
            at += cp.length;
        }
        return runs;
    }

    void shape_run(std::string_view paragraph, const Run& run, std::vector<RawGlyph>& out) {
        hb_buffer_t* buffer = fonts_.scratch_buffer();
        hb_buffer_clear_contents(buffer);
        // The whole paragraph is passed as context so that shaping at run edges sees its
        // neighbours; clusters come back as byte offsets into the paragraph.
        hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()),
                           static_cast<unsigned>(run.start), static_cast<int>(run.end - run.start));
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(fonts_.hb_font(run.font), buffer, nullptr, 0);

        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        // Shaping runs at design units; every length, offsets included, is scaled to pixels.
        float scale = font_size_ / fonts_.units_per_em(run.font.face);
        for (unsigned i = 0; i < count; ++i) {
            std::size_t cluster = infos[i].cluster;
            out.push_back({run.font, infos[i].codepoint,
                           static_cast<float>(positions[i].x_advance) * scale,
                           static_cast<float>(positions[i].x_offset) * scale,
                           static_cast<float>(positions[i].y_offset) * scale, cluster, run.end,
                           cluster < paragraph.size() && is_space(paragraph[cluster])});
        }
    }

    FontSystem& fonts_;
    FontFaceRef primary_;
    float font_size_;
    std::vector<FontFaceRef> fallbacks_;
};

struct LineSpan {
    std::size_t begin;
    std::size_t end;
};

float advance_sum(const std::vector<RawGlyph>& glyphs, std::size_t begin, std::size_t end) {
    float sum = 0.0f;
    for (std::size_t i = begin; i < end; ++i) sum += glyphs[i].advance;
    return sum;
}

// Greedy wrapping: words (a run of glyphs and the spaces after it) are put on the line while
// their visible part fits; a word wider than the limit on its own is split between clusters.
// Spaces at a wrap point are dropped from the line they end.
std::vector<LineSpan> wrap(const std::vector<RawGlyph>& glyphs, std::optional<float> limit) {
    std::vector<LineSpan> lines;
    const std::size_t n = glyphs.size();
    if (!limit) {
        lines.push_back({0, n});
        return lines;
    }
    const float max_width = *limit + WRAP_EPSILON;
    std::size_t line_start = 0;
    float line_width = 0.0f;
    auto close_line = [&](std::size_t at) {
        std::size_t end = at;
        while (end > line_start && glyphs[end - 1].space) --end;
        lines.push_back({line_start, end});
        line_start = at;
        line_width = 0.0f;
    };
    std::size_t word_start = 0;
    while (word_start < n) {
        std::size_t content_end = word_start;
        while (content_end < n && !glyphs[content_end].space) ++content_end;
        std::size_t word_end = content_end;
        while (word_end < n && glyphs[word_end].space) ++word_end;

        float content = advance_sum(glyphs, word_start, content_end);
        if (line_start < word_start && line_width + content > max_width) {
            close_line(word_start);
        }
        if (line_start == word_start && content > max_width) {
            for (std::size_t i = word_start; i < content_end;) {
                std::size_t j = i + 1;
                while (j < content_end && glyphs[j].cluster == glyphs[i].cluster) ++j;
                float piece = advance_sum(glyphs, i, j);
                if (line_start < i && line_width + piece > max_width) close_line(i);
                line_width += piece;
                i = j;
            }
            line_width += advance_sum(glyphs, content_end, word_end);
        } else {
            line_width += advance_sum(glyphs, word_start, word_end);
        }
        word_start = word_end;
    }
    if (line_start < n || lines.empty()) {
        lines.push_back({line_start, n});
    }
    return lines;
}

}  // namespace

namespace {
std::atomic<std::uint64_t> shaped_texts{0};
}  // namespace

std::uint64_t shaped_text_count() {
    return shaped_texts.load(std::memory_order_relaxed);
}

ShapedBuffer shape_text(FontSystem& fonts, std::string_view text, const FontAttrs& attrs,
                        float font_size, float line_height_px, std::optional<float> width_limit) {
    shaped_texts.fetch_add(1, std::memory_order_relaxed);
    ShapedBuffer buffer;
    buffer.text = std::string(text);
    buffer.font_size = font_size;
    buffer.line_height = line_height_px;
    buffer.width_limit = width_limit;
    if (text.empty()) {
        return buffer;
    }

    FontFaceRef primary = fonts.resolve(attrs.family, attrs.weight);
    FaceMetrics metrics = fonts.metrics(primary, font_size);
    ParagraphShaper shaper(fonts, primary, font_size);
    // Lines are centred in their line height the way the glyph renderer places them.
    const float baseline_in_line =
        (line_height_px - (metrics.ascent + metrics.descent)) * 0.5f + metrics.ascent;

    float top = 0.0f;
    std::size_t paragraph_index = 0;
    std::size_t paragraph_start = 0;
    while (paragraph_start <= text.size()) {
        std::size_t newline = text.find('\n', paragraph_start);
        std::size_t paragraph_end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view paragraph = text.substr(paragraph_start, paragraph_end - paragraph_start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);

        std::vector<RawGlyph> glyphs = shaper.shape(paragraph);
        for (const LineSpan& span : wrap(glyphs, width_limit)) {
            ShapedLine line;
            line.paragraph = paragraph_index;
            line.paragraph_start = paragraph_start;
            line.top = top;
            line.height = line_height_px;
            line.baseline = top + baseline_in_line;
            line.ascent = metrics.ascent;
            line.descent = metrics.descent;
            if (span.begin < span.end) {
                line.start_byte = glyphs[span.begin].cluster;
                line.end_byte = glyphs[span.end - 1].cluster_end;
            }
            float pen = 0.0f;
            line.glyphs.reserve(span.end - span.begin);
            for (std::size_t i = span.begin; i < span.end; ++i) {
                const RawGlyph& g = glyphs[i];
                ShapedGlyph glyph{g.font,     g.glyph_id, pen + g.x_offset,
                                  g.y_offset, g.advance,  g.cluster};
                pen += g.advance;
                float right = glyph.x + glyph.advance;
                if (!std::isnan(right)) line.width = std::max(line.width, right);
                line.glyphs.push_back(glyph);
            }
            buffer.lines.push_back(std::move(line));
            top += line_height_px;
        }

        if (newline == std::string_view::npos) break;
        paragraph_start = newline + 1;
        ++paragraph_index;
    }
    return buffer;
}

}  // namespace zelkor::canvas
