/*
 * Shortens text to fit a width by keeping the longest whole-character prefix that still fits
 * beside an ellipsis. Every width comes from the caller's measure callback, which is called for
 * the ellipsis, the full text and each bisection probe. Cuts fall on offsets from the UTF-8
 * splitter, so no multi-byte character is ever split.
 */
#include "zelkor/zelkor_canvas/text/text_overflow.h"

#include "zelkor/zelkor_canvas/text/utf8_chars.h"

namespace zelkor::canvas {

TruncationResult truncate_with_ellipsis(std::string_view text, float max_width, EllipsisForm form,
                                        const MeasureWidth& measure) {
    const std::string_view ellipsis = form == EllipsisForm::SingleCharacter ? "\u2026" : "...";
    const float ellipsis_width = measure(ellipsis);
    // Not even the ellipsis fits, so the result is empty, and it is flagged truncated only if
    // there was text to lose.
    if (ellipsis_width > max_width) {
        return {"", !text.empty()};
    }
    if (measure(text) <= max_width) {
        return {std::string(text), false};
    }

    const std::vector<detail::Utf8Char> chars = detail::utf8_chars(text);
    auto prefix = [&](std::size_t count) {
        std::size_t bytes = count == chars.size() ? text.size() : chars[count].offset;
        return text.substr(0, bytes);
    };
    std::size_t lo = 0;
    std::size_t hi = chars.size();
    std::size_t best = 0;
    while (lo <= hi) {
        std::size_t mid = (lo + hi) / 2;
        if (measure(prefix(mid)) + ellipsis_width <= max_width) {
            best = mid;
            lo = mid + 1;
        } else {
            if (lo + hi < 2) break;  // hi would go below zero
            hi = mid - 1;
        }
    }
    if (best == 0) {
        return {"", true};
    }
    std::string_view kept = prefix(best);
    std::size_t space = kept.rfind(' ');
    // Example: the kept prefix "Hello wor" has its space at byte 5, past 9 / 2, so the result is
    // "Hello…".
    if (space != std::string_view::npos && space > kept.size() / 2) {
        kept = kept.substr(0, space);
    }
    return {std::string(kept) + std::string(ellipsis), true};
}

}  // namespace zelkor::canvas
