/*
 * Breaks a confirmation message into short lines and paints them as text. `word_wrap` walks the
 * UTF-8 text one code point at a time and collects runs of non-white-space as words. Its
 * `add_word` lambda then packs those words greedily into lines of at most `max_width` bytes.
 * `create_state` passes the already wrapped lines to the state, which draws one line per
 * `CONFIRM_LINE_HEIGHT` step.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/confirm.h"

#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/text/font_config.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"

namespace zelkor::dialog {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::vector<std::string> word_wrap(std::string_view text, std::size_t max_width) {
    std::vector<std::string> lines;
    std::string line;
    auto add_word = [&](std::string_view word) {
        // The first word of a line is always taken, even when it alone is longer than `max_width`.
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= max_width) {
            line += ' ';
            line += word;
        } else {
            lines.push_back(std::move(line));
            line = word;
        }
    };
    std::size_t word_start = 0;
    bool in_word = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = base::utf8::decode_at(text, at);
        // Bytes that fail to decode count as non-space, so they stay inside the surrounding word.
        const bool space = decoded.valid && is_white_space(decoded.code_point);
        if (space && in_word) {
            add_word(text.substr(word_start, at - word_start));
            in_word = false;
        } else if (!space && !in_word) {
            word_start = at;
            in_word = true;
        }
        // Advancing by the decoded byte length skips a multi-byte space such as U+3000 as a whole.
        at += decoded.length;
    }
    if (in_word) add_word(text.substr(word_start));
    if (!line.empty()) lines.push_back(std::move(line));
    // Empty or all-space text still yields one empty line, so `content_height` always counts at
    // least one line.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

std::unique_ptr<canvas::ViewState> ConfirmDialogContent::create_state() const {
    return std::make_unique<ConfirmDialogContentState>(lines);
}

void ConfirmDialogContentState::record_render_ops(canvas::PaintContext& paint) {
    canvas::FontConfig font;
    font.size = 14.0f;
    font.line_height = 1.5f;
    const canvas::Color text_color{0.2f, 0.2f, 0.22f, 1.0f};
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // Each line is drawn 16 px from the left at y = 16 + 21·i, so the third line (i = 2) sits
        // at y = 58.
        paint.renderer.draw_text(lines_[i], font, 16.0f,
                                 16.0f + CONFIRM_LINE_HEIGHT * static_cast<float>(i), text_color,
                                 paint.surface_width, paint.surface_height);
    }
}

}  // namespace zelkor::dialog
