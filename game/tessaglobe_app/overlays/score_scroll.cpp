/*
 * Shows a stack of panels at the top right of the board, newest first, each a headline over
 * coloured detail lines, fading out after a few seconds. ScoreScrollManager::push inserts at the
 * front and trims the list to its capacity. tick drops entries past their lifetime, follows the
 * viewport, and schedules frames: one every frame while any panel is past its fade start,
 * otherwise a single frame at the earliest coming fade. The view state paints the shared entry
 * list with the frame clock through record_score_scroll. It keeps its own PanelTextWrapper, whose
 * cache spares remeasuring the same texts on every frame. breakdown_details and
 * saved_folder_detail build the detail lines that callers push.
 */
#include "game/tessaglobe_app/overlays/score_scroll.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>

#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"

namespace tessaglobe::app {

namespace canvas = zelkor::canvas;
using words::WordProperty;

namespace {

// Panels are 260 px wide, placed MARGIN from the right and top edges and PANEL_GAP apart
// vertically.
constexpr float PANEL_WIDTH = 260.0f;
constexpr float MARGIN = 16.0f;
constexpr float PANEL_GAP = 8.0f;
constexpr float HEADLINE_SIZE = 16.0f;
constexpr float DETAIL_SIZE = 13.0f;
constexpr float LINE_FACTOR = 1.2f;
constexpr float PEAK_ALPHA = 0.9f;
constexpr std::uint8_t WEIGHT_700 = 4;
// Where the headline and the detail texts start in a panel, and the room kept at its right.
constexpr float HEADLINE_LEFT = 10.0f;
constexpr float DETAIL_LEFT = 30.0f;
constexpr float PANEL_RIGHT_PADDING = 10.0f;
// The whole cache is cleared once this many texts are stored, rather than evicting single entries.
constexpr std::size_t WRAP_CACHE_LIMIT = 64;
constexpr canvas::Color SAVED_FOLDER_COLOR{0.75f, 0.75f, 0.75f, 1.0f};

// Fractional seconds, clamped to 0 for a creation time at or after `now`.
float seconds_between(Instant from, Instant now) {
    if (now <= from) return 0.0f;
    return std::chrono::duration<float>(now - from).count();
}

}  // namespace

canvas::Color property_color(WordProperty property) {
    switch (property) {
        case WordProperty::HighValue:
            return {1.0f, 0.85f, 0.3f, 1.0f};
        case WordProperty::LongWord:
            return {0.5f, 0.8f, 1.0f, 1.0f};
        case WordProperty::DoubleUp:
            return {0.4f, 0.8f, 0.7f, 1.0f};
        case WordProperty::RareDouble:
            return {1.0f, 0.6f, 0.2f, 1.0f};
        case WordProperty::TripleVowel:
            return {0.7f, 0.5f, 1.0f, 1.0f};
        case WordProperty::DoubleDouble:
            return {1.0f, 0.5f, 0.7f, 1.0f};
        case WordProperty::AllVowel:
            return {0.5f, 1.0f, 0.5f, 1.0f};
    }
    // Reached only for a value outside the listed properties; it gives white.
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

std::vector<ScoreScrollDetail> breakdown_details(const words::ScoreBreakdown& breakdown,
                                                 std::uint32_t cost) {
    std::vector<ScoreScrollDetail> details;
    // One line per property hit. The repeat multiplier appears only for a property already seen:
    // bonus 12 with multiplier 1.5 reads "+12 name 1.5x!".
    for (const words::PropertyHit& hit : breakdown.hits) {
        const std::string_view name = words::name(hit.property);
        std::string text = hit.times_seen > 0 ? fmt::format("+{} {} {:.1f}x!", hit.bonus, name,
                                                            hit.repeat_multiplier)
                                              : fmt::format("+{} {}", hit.bonus, name);
        details.push_back({std::move(text), property_color(hit.property)});
    }
    // A length line appears only above 1.0, with two decimals (1.25 gives "length 1.25x"). A cost
    // of 5 adds "-5C cost".
    if (breakdown.length_multiplier > 1.0) {
        details.push_back(
            {fmt::format("length {:.2f}x", breakdown.length_multiplier), {0.8f, 0.8f, 0.8f, 1.0f}});
    }
    if (cost != 0) details.push_back({fmt::format("-{}C cost", cost), {0.9f, 0.45f, 0.4f, 1.0f}});
    return details;
}

float score_scroll_fade_start(std::size_t position) {
    // Position is 1-based. The newest panel holds full strength for 3 s and every lower panel for
    // 2 s.
    return position == 1 ? 3.0f : 2.0f;
}

float score_scroll_alpha(std::size_t position, float age_seconds) {
    const float fade_start = score_scroll_fade_start(position);
    const float fade_end = fade_start + 2.0f;
    if (age_seconds < fade_start) return PEAK_ALPHA;
    // Fades linearly to zero over 2 s. At position 2 and age 3.0 the alpha is (1 − 0.5 × 1) × 0.9
    // = 0.45, and from age 4.0 it is 0. Position depends on later pushes, so a panel pushed down
    // to position 2 at age 2.5 is already fading.
    if (age_seconds < fade_end) return (1.0f - 0.5f * (age_seconds - fade_start)) * PEAK_ALPHA;
    return 0.0f;
}

ScoreScrollDetail saved_folder_detail(const std::filesystem::path& file) {
    std::string folder = file.parent_path().string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        const std::string prefix = std::filesystem::path(home).lexically_normal().string();
        // A trailing slash is trimmed from HOME, except when HOME is the root. With HOME "/h/p/",
        // the folder "/h/p" becomes "~" and "/h/p/games" becomes "~/games". The "/" check means a
        // root HOME shortens only the folder "/" itself.
        const std::string trimmed = prefix.size() > 1 && prefix.back() == '/'
                                        ? prefix.substr(0, prefix.size() - 1)
                                        : prefix;
        if (folder == trimmed) {
            folder = "~";
        } else if (trimmed != "/" && folder.starts_with(trimmed + "/")) {
            folder = "~" + folder.substr(trimmed.size());
        }
    }
    return {fmt::format("in {}", folder), SAVED_FOLDER_COLOR};
}

std::vector<std::string> PanelTextWrapper::lines(std::string_view text,
                                                 const canvas::FontConfig& font, float width) {
    // The key holds the text, size, weight and width, so the same text wrapped at another width is
    // measured anew.
    Key key{std::string(text), font.size, font.font_weight, width};
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (cache_.size() >= WRAP_CACHE_LIMIT) cache_.clear();

    canvas::FontAttrs attrs;
    attrs.family = font.family;
    attrs.weight = static_cast<std::uint16_t>(canvas::weight_of_step(font.font_weight));
    const auto fonts = canvas::SHARED_FONT_SYSTEM();
    // Each call lays out the piece in full. The greedy loop measures a candidate line for every
    // word, which is the cost the cache avoids.
    const auto measure = [&](std::string_view piece) {
        return canvas::TextMetrics::perform_layout_with_attrs(*fonts, piece, std::nullopt, attrs,
                                                              font.size, font.line_height)
            .bounds.width;
    };

    std::vector<std::string> out;
    std::string line;
    // A word wider than the whole line is broken between characters; its last piece stays
    // open as the current line.
    const auto place_long_word = [&](std::string_view word) {
        std::size_t at = 0;
        while (true) {
            std::size_t end = at;
            while (end < word.size()) {
                const std::size_t next =
                    end + std::max<std::size_t>(1, zelkor::base::utf8::decode_at(word, end).length);
                if (end > at && measure(word.substr(at, next - at)) > width) break;
                end = next;
            }
            // The tail stays in `line` rather than going to `out`, so the next word can still join
            // it.
            if (end >= word.size()) {
                line = std::string(word.substr(at));
                return;
            }
            out.emplace_back(word.substr(at, end - at));
            at = end;
        }
    };
    std::size_t at = 0;
    // `<=` lets empty text and the segment after a trailing space run once, each adding an empty
    // word. Consecutive spaces give empty words too.
    while (at <= text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::size_t end = space == std::string_view::npos ? text.size() : space;
        const std::string_view word = text.substr(at, end - at);
        const std::string candidate =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        // The first word on an empty line is always accepted. A word that is too wide on its own
        // is then caught just below.
        if (line.empty() || measure(candidate) <= width) {
            line = candidate;
        } else {
            out.push_back(std::move(line));
            line = std::string(word);
        }
        // Also catches a word that overflowed, was moved to a fresh line, and still does not fit
        // there.
        if (measure(line) > width) {
            const std::string long_word = std::move(line);
            line.clear();
            place_long_word(long_word);
        }
        if (space == std::string_view::npos) break;
        at = space + 1;
    }
    // The last line is always emitted, so empty text yields one empty line.
    out.push_back(std::move(line));
    cache_.emplace(std::move(key), out);
    return out;
}

void record_score_scroll(canvas::ImmediateRenderer& renderer, const canvas::Rect& bounds,
                         const std::vector<ScoreScrollEntry>& entries, Instant now,
                         std::uint32_t surface_width, std::uint32_t surface_height,
                         PanelTextWrapper& wrapper) {
    // No entries means no drawing at all.
    if (entries.empty()) return;
    canvas::FontConfig headline = canvas::FontConfig::with_size(HEADLINE_SIZE);
    headline.font_weight = WEIGHT_700;
    const canvas::FontConfig detail = canvas::FontConfig::with_size(DETAIL_SIZE);
    const float headline_line = HEADLINE_SIZE * LINE_FACTOR;
    const float detail_line = DETAIL_SIZE * LINE_FACTOR;

    // Panels share one x position and stack downward from the top margin. A fully faded entry is
    // skipped and takes no room, so the panels below it move up.
    const float px = bounds.x + bounds.width - MARGIN - PANEL_WIDTH;
    float py = bounds.y + MARGIN;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ScoreScrollEntry& entry = entries[i];
        const float alpha = score_scroll_alpha(i + 1, seconds_between(entry.created, now));
        if (alpha <= 0.0f) continue;
        const std::vector<std::string> heads =
            wrapper.lines(entry.text, headline, PANEL_WIDTH - HEADLINE_LEFT - PANEL_RIGHT_PADDING);
        std::vector<std::vector<std::string>> lines;
        std::size_t detail_count = 0;
        for (const ScoreScrollDetail& line : entry.details) {
            lines.push_back(
                wrapper.lines(line.text, detail, PANEL_WIDTH - DETAIL_LEFT - PANEL_RIGHT_PADDING));
            detail_count += lines.back().size();
        }
        // Example: one headline line and three detail lines give 12 + 19.2 + 3 × 15.6 + 4 = 82 px.
        // The 12 px is the headline's 6 px top padding plus room below, and the 4 px separates
        // headline from details.
        float height = 12.0f + static_cast<float>(heads.size()) * headline_line;
        if (detail_count > 0) height += static_cast<float>(detail_count) * detail_line + 4.0f;
        // The backdrop runs at half the text alpha.
        renderer.draw_rect({0.1f, 0.1f, 0.12f, alpha * 0.5f}, px, py, PANEL_WIDTH, height);
        float hy = py + 6.0f;
        for (const std::string& head : heads) {
            renderer.draw_text(head, headline, px + HEADLINE_LEFT, hy, {1.0f, 1.0f, 1.0f, alpha},
                               surface_width, surface_height);
            hy += headline_line;
        }
        float ly = hy + 4.0f;
        for (std::size_t d = 0; d < entry.details.size(); ++d) {
            const canvas::Color c = entry.details[d].color;
            // A 6 × 6 swatch centred on each detail's first line, (15.6 − 6) / 2 = 4.8 px below
            // its top.
            renderer.draw_rect({c.r, c.g, c.b, alpha}, px + 18.0f, ly + (detail_line - 6.0f) / 2.0f,
                               6.0f, 6.0f);
            for (const std::string& text : lines[d]) {
                // Lightens the detail colour toward white: a channel of 0.5 becomes 0.3 + 0.35 =
                // 0.65. The text alpha is 0.85 of the panel alpha.
                renderer.draw_text(
                    text, detail, px + DETAIL_LEFT, ly,
                    {0.3f + 0.7f * c.r, 0.3f + 0.7f * c.g, 0.3f + 0.7f * c.b, alpha * 0.85f},
                    surface_width, surface_height);
                ly += detail_line;
            }
        }
        py += height + PANEL_GAP;
    }
}

ScoreScrollManager::ScoreScrollManager(SharedViewport viewport)
    : OverlayManager(std::move(viewport)) {}

void ScoreScrollManager::init(const SharedScoreScroll& manager) {
    auto m = manager.borrow();
    // Placed on SCORE_SCROLL_LAYER, above the other overlays, and passing clicks through. The view
    // gets the shared entries handle, so it reads the current list on every paint.
    install_overlay_effect(*m,
                           {.layer = SCORE_SCROLL_LAYER,
                            .mouse = MouseTransparency::PassThrough,
                            .bounds = [](const canvas::Rect& viewport) { return viewport; },
                            .make_view = [manager]() -> std::unique_ptr<canvas::View> {
                                return std::make_unique<ScoreScrollView>(manager.borrow()->entries);
                            }});
}

void ScoreScrollManager::push(ScoreScrollEntry entry) {
    {
        // Newest first: past SCORE_SCROLL_CAPACITY the oldest entries are cut from the back. The
        // inner block ends the borrow before the version is bumped.
        auto list = entries.borrow_mut();
        list->insert(list->begin(), std::move(entry));
        if (list->size() > SCORE_SCROLL_CAPACITY) list->resize(SCORE_SCROLL_CAPACITY);
    }
    bump_version();
}

void ScoreScrollManager::push_message(std::string_view text, Instant now) {
    push({std::string(text), {}, now});
}
void ScoreScrollManager::push_message(std::string_view text, std::vector<ScoreScrollDetail> details,
                                      Instant now) {
    push({std::string(text), std::move(details), now});
}

void ScoreScrollManager::push_breakdown(const words::ScoreBreakdown& breakdown, std::uint32_t cost,
                                        Instant now) {
    // The headline is the breakdown's own summary, and the details come from breakdown_details
    // with the given cost.
    push({breakdown.toast_summary(), breakdown_details(breakdown, cost), now});
}

void ScoreScrollManager::tick(Instant now) {
    bool dropped = false;
    bool fading = false;
    std::optional<Instant> next_fade;
    {
        auto list = entries.borrow_mut();
        const std::size_t before = list->size();
        // Drops every entry whose age is not below the lifetime, so an entry at exactly the
        // lifetime goes too.
        std::erase_if(*list, [&](const ScoreScrollEntry& entry) {
            return !(seconds_between(entry.created, now) < SCORE_SCROLL_LIFETIME_SECONDS);
        });
        dropped = list->size() != before;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Instant created = (*list)[i].created;
            const float fade_start = score_scroll_fade_start(i + 1);
            // Counts any entry past its fade start as fading, including one already faded to zero.
            if (seconds_between(created, now) >= fade_start) {
                fading = true;
                continue;
            }
            // Rounded up to the clock's tick, so the requested frame falls no earlier than the
            // fade start.
            const Instant starts = created + std::chrono::ceil<Instant::duration>(
                                                 std::chrono::duration<float>(fade_start));
            if (!next_fade || starts < *next_fade) next_fade = starts;
        }
    }
    // A viewport change bumps the version itself. The separate bump for dropped entries happens
    // only when the viewport did not, so a tick bumps at most once.
    if (!note_rect(current_viewport()) && dropped) bump_version();
    // Fading entries need a frame every tick. Otherwise one frame is requested at the nearest fade
    // start, and an empty list requests none.
    if (fading) {
        zelkor::base::request_animation_frame();
    } else if (next_fade) {
        zelkor::base::request_animation_frame_at(*next_fade);
    }
}

void ScoreScrollManager::clear() {
    entries.borrow_mut()->clear();
    // Bumps even when the list was already empty.
    bump_version();
}

ScoreScrollView::ScoreScrollView(SharedScrollEntries entries) : entries_(std::move(entries)) {}

std::unique_ptr<canvas::ViewState> ScoreScrollView::create_state() const {
    return std::make_unique<ScoreScrollViewState>(entries_);
}

ScoreScrollViewState::ScoreScrollViewState(SharedScrollEntries entries)
    : entries_(std::move(entries)) {}

void ScoreScrollViewState::record_render_ops(canvas::PaintContext& paint) {
    // Uses the frame clock rather than the steady clock, so the fade follows the frame being
    // drawn.
    record_score_scroll(paint.renderer, paint.local_bounds, *entries_.borrow(),
                        canvas::frame_clock_now(), paint.surface_width, paint.surface_height,
                        wrapper_);
}

}  // namespace tessaglobe::app
