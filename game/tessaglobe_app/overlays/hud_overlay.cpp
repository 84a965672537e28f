/*
 * Draws the statistics HUD over the board. HudFigures::read takes one snapshot of the game and
 * world state, and record_hud lays it out as rows of white text at several alphas.
 * HudManager::init installs the shared overlay effect with a factory that builds a HudOverlayView
 * from the manager's model handles. HudManager::tick passes the current viewport to note_rect so
 * the effect reapplies the overlay's bounds when the viewport changes. The view state rereads the
 * figures on every paint and then asks for one frame at the clocks' next whole second, so an idle
 * HUD schedules no frames between clock changes.
 */
#include "game/tessaglobe_app/overlays/hud_overlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "game/tessaglobe_app/rules/version.h"
#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"

namespace tessaglobe::app {

namespace canvas = zelkor::canvas;

namespace {

// Weight steps: the weight drawn is 300 + 100 × step.
constexpr std::uint8_t WEIGHT_400 = 1;
constexpr std::uint8_t WEIGHT_600 = 3;
constexpr std::uint8_t WEIGHT_700 = 4;

// Takes a weight step, not a weight, so WEIGHT_700 (4) gives 300 + 100 × 4 = 700.
canvas::FontConfig font(float size, std::uint8_t weight) {
    canvas::FontConfig config = canvas::FontConfig::with_size(size);
    config.font_weight = weight;
    return config;
}

// Line height as a multiple of font size: the 16 px heading takes 19.2, the 28 px value 33.6, the
// 20 px value 24 and the 14 px label 16.8.
constexpr float LINE_FACTOR = 1.2f;
constexpr float MARGIN = 16.0f;
constexpr float LABEL_INSET = 12.0f;
constexpr float VALUE_INSET = 70.0f;
constexpr float BOTTOM_RIGHT_WIDTH = 140.0f;

canvas::Color white(float alpha) {
    return {1.0f, 1.0f, 1.0f, alpha};
}

// Truncates to whole seconds, so 2.9 s gives 2, and a start at or after `now` gives 0 rather than
// a negative count.
std::uint64_t whole_seconds(Instant from, Instant now) {
    if (now <= from) return 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(now - from).count());
}

}  // namespace

Instant next_clock_change(const GameState& game, Instant now) {
    // A clock counts whole seconds from its start: it turns over at start + n seconds, the
    // first of them one second after the start, also for a start still to come.
    const auto turn_after = [now](Instant from) {
        // Example: a start at t0 with now at t0 + 5.3 s gives 5 whole seconds, so the next change
        // is t0 + 6 s. A start still in the future gives 0, so the answer is start + 1 s.
        return from + std::chrono::seconds(whole_seconds(from, now) + 1);
    };
    // The earlier of the two turnovers wins, so neither clock skips a visible second.
    return std::min(turn_after(game.started_at), turn_after(game.last_play_at));
}

std::string format_clock(std::uint64_t seconds) {
    const std::uint64_t h = seconds / 3600;
    // Example: 3725 s gives h = 1, m = (3725 − 3600) / 60 = 2 and r = 5, shown as "1:02:05". 125 s
    // stays below the hour and shows "2:05", with the minutes unpadded.
    const std::uint64_t m = (seconds - 3600 * h) / 60;
    const std::uint64_t r = seconds % 60;
    if (seconds < 3600) return fmt::format("{}:{:02}", m, r);
    return fmt::format("{}:{:02}:{:02}", h, m, r);
}

HudFigures HudFigures::read(const GameState& game, const WorldState& world, Instant now) {
    HudFigures f;
    f.score = game.score;
    f.coins = game.coins;
    f.words = game.words_played;
    f.cost = game.spent_since_last_play;
    f.game_seconds = whole_seconds(game.started_at, now);
    f.word_seconds = whole_seconds(game.last_play_at, now);
    f.cells = world.cell_count();
    // Scans every cell on each call, which means once per paint. A cell can count as both locked
    // and empty.
    for (std::size_t cell = 0; cell < f.cells; ++cell) {
        if (world.is_locked(cell)) ++f.locked;
        if (world.letter(cell).is_empty()) ++f.empty;
    }
    return f;
}

void record_hud(canvas::ImmediateRenderer& renderer, const canvas::Rect& bounds,
                const HudFigures& figures, std::uint32_t surface_width,
                std::uint32_t surface_height) {
    const canvas::FontConfig title = font(16.0f, WEIGHT_600);
    const canvas::FontConfig heading = font(16.0f, WEIGHT_700);
    const canvas::FontConfig big_value = font(28.0f, WEIGHT_700);
    const canvas::FontConfig value = font(20.0f, WEIGHT_700);
    const canvas::FontConfig label = font(14.0f, WEIGHT_400);
    const float heading_line = heading.size * LINE_FACTOR;
    const float big_line = big_value.size * LINE_FACTOR;
    const float value_line = value.size * LINE_FACTOR;
    const float label_line = label.size * LINE_FACTOR;

    const auto text = [&](std::string_view s, const canvas::FontConfig& f, float x, float y,
                          float alpha) {
        renderer.draw_text(s, f, x, y, white(alpha), surface_width, surface_height);
    };
    // All text shares one left edge: MARGIN inside the bounds, plus LABEL_INSET or VALUE_INSET
    // inside a row.
    const float x = bounds.x + MARGIN;
    // A label beside its value, both centred on the same line.
    const auto row = [&](float top, std::string_view name, std::string_view shown,
                         const canvas::FontConfig& value_font, float value_alpha) {
        const float value_line_height = value_font.size * LINE_FACTOR;
        // Centres the label on its value's line. Beside the 28 px score the label drops (33.6 −
        // 16.8) / 2 = 8.4 px, and beside a 20 px value it drops 3.6 px.
        text(name, label, x + LABEL_INSET, top + (value_line_height - label_line) / 2.0f, 0.45f);
        text(shown, value_font, x + VALUE_INSET, top, value_alpha);
    };

    const float y0 = bounds.y + MARGIN;
    text(fmt::format("{} v{}", GAME_NAME, GAME_VERSION), title, x, y0, 0.25f);
    // Each y adds the previous line's height plus a gap. The gap is 16 before the word block and 4
    // or 12 elsewhere, so a font change shifts every row below it.
    const float y1 = y0 + heading_line + 12.0f;
    text("game", heading, x, y1, 0.9f);
    const float y2 = y1 + heading_line + 4.0f;
    row(y2, "score", fmt::format("{}", figures.score), big_value, 0.95f);
    const float y3 = y2 + big_line + 4.0f;
    row(y3, "coins", fmt::format("{}", figures.coins), value, 0.85f);
    const float y4 = y3 + value_line + 4.0f;
    row(y4, "time", format_clock(figures.game_seconds), value, 0.7f);
    const float y5 = y4 + value_line + 16.0f;
    text("word", heading, x, y5, 0.9f);
    const float y6 = y5 + heading_line + 4.0f;
    // A nonzero cost shows with a minus sign at 0.85 alpha. Zero shows as a plain "0", dimmed to
    // 0.4.
    if (figures.cost > 0) {
        row(y6, "cost", fmt::format("-{}", figures.cost), value, 0.85f);
    } else {
        row(y6, "cost", "0", value, 0.4f);
    }
    const float y7 = y6 + value_line + 4.0f;
    row(y7, "time", format_clock(figures.word_seconds), value, 0.7f);

    // The bottom line's top sits one label line plus MARGIN above the bottom of the bounds.
    const float bottom = bounds.y + bounds.height - MARGIN - label_line;
    const bool any_locked = figures.locked > 0;
    // Reports locked cells while any remain, and only then the empty ones.
    const std::size_t n = any_locked ? figures.locked : figures.empty;
    const std::string_view kind = any_locked ? "locked" : "empty";
    std::uint32_t percent = 0;
    // Truncates toward zero, so 37 of 120 cells shows 30%. The guard keeps an empty board at 0%
    // instead of dividing by zero.
    if (figures.cells > 0) {
        percent = static_cast<std::uint32_t>(static_cast<float>(n) /
                                             static_cast<float>(figures.cells) * 100.0f);
    }
    text(fmt::format("{} {} \u2014 {}%", n, kind, percent), label, x, bottom, 0.6f);

    // The right column starts BOTTOM_RIGHT_WIDTH in from the right margin. The average sits on the
    // bottom line, and the word count sits one label line plus 2 px above it.
    const float right = bounds.x + bounds.width - MARGIN - BOTTOM_RIGHT_WIDTH;
    if (figures.words > 0) {
        // Example: a score of 250 over 3 words shows "avg 83.3pts".
        const float average = static_cast<float>(figures.score) / static_cast<float>(figures.words);
        text(fmt::format("avg {:.1f}pts", average), label, right, bottom, 0.5f);
        const std::string count =
            figures.words == 1 ? std::string("1 word") : fmt::format("{} words", figures.words);
        text(count, label, right, bottom - label_line - 2.0f, 0.5f);
    } else {
        text("0 words", label, right, bottom, 0.5f);
    }
}

HudManager::HudManager(SharedGame game, SharedWorld world, SharedViewport viewport)
    : OverlayManager(std::move(viewport)),
      game_state(std::move(game)),
      world_state(std::move(world)) {}

void HudManager::init(const SharedHud& manager) {
    auto m = manager.borrow();
    // Covers the whole viewport and lets clicks through to the board. The factory borrows the
    // manager only when the effect creates the view.
    install_overlay_effect(*m, {.layer = BOARD_OVERLAY_LAYER,
                                .mouse = MouseTransparency::PassThrough,
                                .bounds = [](const canvas::Rect& viewport) { return viewport; },
                                .make_view = [manager]() -> std::unique_ptr<canvas::View> {
                                    auto hud = manager.borrow();
                                    return std::make_unique<HudOverlayView>(hud->game_state,
                                                                            hud->world_state);
                                }});
}

void HudManager::tick() {
    // note_rect bumps the version only when the rectangle changed, so an unchanged viewport costs
    // no effect run.
    note_rect(current_viewport());
}

HudOverlayView::HudOverlayView(SharedGame game, SharedWorld world)
    : game_(std::move(game)), world_(std::move(world)) {}

std::unique_ptr<canvas::ViewState> HudOverlayView::create_state() const {
    return std::make_unique<HudOverlayViewState>(game_, world_);
}

HudOverlayViewState::HudOverlayViewState(SharedGame game, SharedWorld world)
    : game_(std::move(game)), world_(std::move(world)) {}

void HudOverlayViewState::record_render_ops(canvas::PaintContext& paint) {
    // A single `now` feeds both the figures and the next-frame request, so the scheduled frame is
    // the one at which the drawn seconds turn over.
    const Instant now = std::chrono::steady_clock::now();
    const HudFigures figures = HudFigures::read(*game_.borrow(), *world_.borrow(), now);
    record_hud(paint.renderer, paint.local_bounds, figures, paint.surface_width,
               paint.surface_height);
    // Everything else the HUD shows changes with the player's actions, which draw frames of
    // their own; the clocks alone move with time, one step a second.
    zelkor::base::request_animation_frame_at(next_clock_change(*game_.borrow(), now));
}

}  // namespace tessaglobe::app
