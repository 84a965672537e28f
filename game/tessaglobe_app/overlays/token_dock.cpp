/*
 * Paints the token dock and connects it to the overlay system. record_token_dock is a pure draw:
 * it lays out the panel from the bounds, reads each slot's kind and count from the inventory, and
 * tints each square by its group's glow multiplier at the given instant. TokenDockManager installs
 * a pass-through overlay covering the viewport, bumps its version when told the inventory changed,
 * and requests frames while any pulse is live. The view and its state share the same inventory and
 * glow cells and redraw from them on each paint.
 */
#include "game/tessaglobe_app/overlays/token_dock.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"

namespace tessaglobe::app {

namespace canvas = zelkor::canvas;

namespace {

// Panel width 648 = inset 6 + 9 slot pitches of 64 + a slot of 60 + inset 6. Panel height 92 = 6 +
// 80 + 6.
constexpr float PANEL_WIDTH = 648.0f;
constexpr float PANEL_HEIGHT = 92.0f;
constexpr float MARGIN = 16.0f;
constexpr float SLOT_PITCH = 64.0f;
constexpr float SLOT_WIDTH = 60.0f;
constexpr float SLOT_HEIGHT = 80.0f;
constexpr float SLOT_INSET = 6.0f;
constexpr std::uint8_t WEIGHT_400 = 1;
constexpr std::uint8_t WEIGHT_700 = 4;

// Slot i is spent by key KEYS[i], so the tenth slot maps to "0", as on a keyboard's digit row.
constexpr std::array<std::string_view, TOKEN_SLOT_COUNT> KEYS = {"1", "2", "3", "4", "5",
                                                                 "6", "7", "8", "9", "0"};

canvas::Color white(float alpha) {
    return {1.0f, 1.0f, 1.0f, alpha};
}

// A glowing channel saturates at full strength; one that is not a number shows as full too.
float glow_channel(float base, float multiplier) {
    const float v = base * multiplier;
    if (std::isnan(v)) return 1.0f;
    // For example, base 0.85 with multiplier 2.5 gives 2.125, which is clamped to 1.
    return std::min(v, 1.0f);
}

}  // namespace

std::string_view dock_caption(TokenKind kind) {
    switch (kind) {
        case TokenKind::MagicSwap:
            return "Swap";
        case TokenKind::DoublePlay:
            return "Double";
        case TokenKind::TriplePlay:
            return "Triple";
        case TokenKind::Atm:
            return "ATM";
    }
    // This fallback covers values outside the four listed enumerators.
    return "?";
}

canvas::Color dock_glow_color(TokenKind kind) {
    switch (group_of(kind)) {
        case TokenGroup::Tactical:
            return {0.3f, 0.55f, 0.85f, 1.0f};
        case TokenGroup::Endurance:
            return {0.85f, 0.65f, 0.2f, 1.0f};
        case TokenGroup::Fortune:
            return {0.3f, 0.75f, 0.35f, 1.0f};
    }
    // The colour's alpha is not used by the dock, which draws squares at 0.9.
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

std::string_view dock_key(std::size_t slot) {
    // Returns an empty string for slots past the tenth instead of indexing out of range.
    return slot < KEYS.size() ? KEYS[slot] : "";
}

void record_token_dock(canvas::ImmediateRenderer& renderer, const canvas::Rect& bounds,
                       const TokenInventory& inventory, const GlowAnimator& glow, Instant now,
                       std::uint32_t surface_width, std::uint32_t surface_height) {
    canvas::FontConfig key_font = canvas::FontConfig::with_size(13.0f);
    key_font.font_weight = WEIGHT_700;
    canvas::FontConfig caption_font = canvas::FontConfig::with_size(10.0f);
    caption_font.font_weight = WEIGHT_400;

    // The panel is centred horizontally. Bounds narrower than 648 put px left of bounds.x, so the
    // panel overhangs both sides. Example: 100 + (800 − 648) / 2 = 176.
    const float px = bounds.x + (bounds.width - PANEL_WIDTH) / 2.0f;
    const float py = bounds.y + bounds.height - MARGIN - PANEL_HEIGHT;
    renderer.draw_rect({0.05f, 0.05f, 0.07f, 0.65f}, px, py, PANEL_WIDTH, PANEL_HEIGHT);

    for (std::size_t i = 0; i < TOKEN_SLOT_COUNT; ++i) {
        const float sx = px + SLOT_INSET + SLOT_PITCH * static_cast<float>(i);
        const float sy = py + SLOT_INSET;
        const std::optional<TokenKind> kind = inventory.slots[i];
        // An empty slot counts as 0 without querying the inventory.
        const std::uint32_t count = kind ? inventory.count(*kind) : 0;
        const bool lit = kind && count > 0;

        // Edges are drawn top, bottom, left, right. The tests index rectangles by this order.
        const canvas::Color outline = white(lit ? 0.25f : 0.12f);
        renderer.draw_rect(outline, sx, sy, SLOT_WIDTH, 1.0f);
        renderer.draw_rect(outline, sx, sy + SLOT_HEIGHT - 1.0f, SLOT_WIDTH, 1.0f);
        renderer.draw_rect(outline, sx, sy, 1.0f, SLOT_HEIGHT);
        renderer.draw_rect(outline, sx + SLOT_WIDTH - 1.0f, sy, 1.0f, SLOT_HEIGHT);

        // Indexing KEYS directly is in range because the loop bound and KEYS's size are both
        // TOKEN_SLOT_COUNT.
        renderer.draw_text(KEYS[i], key_font, sx + 26.1f, sy + 4.0f, white(lit ? 0.7f : 0.35f),
                           surface_width, surface_height);
        // An empty slot gets only its outline, its key and a dim "(empty)" caption, with no square
        // and no count.
        if (!kind) {
            renderer.draw_text("(empty)", caption_font, sx + 2.0f, sy + 62.0f, white(0.2f),
                               surface_width, surface_height);
            continue;
        }
        if (count > 0) {
            // The multiplier is looked up per group, so every kind in one group pulses together.
            const float m = glow.multiplier(group_of(*kind), now);
            const canvas::Color base = dock_glow_color(*kind);
            renderer.draw_rect(
                {glow_channel(base.r, m), glow_channel(base.g, m), glow_channel(base.b, m), 0.9f},
                sx + 18.0f, sy + 22.0f, 24.0f, 24.0f);
            renderer.draw_text(fmt::format("{}:{}", dock_caption(*kind), count), caption_font,
                               sx + 4.0f, sy + 62.0f, white(0.55f), surface_width, surface_height);
        } else {
            // A kind whose count reached 0 keeps its slot and shows, for example, "Triple:0"
            // dimmed to 0.25.
            renderer.draw_text(fmt::format("{}:0", dock_caption(*kind)), caption_font, sx + 4.0f,
                               sy + 62.0f, white(0.25f), surface_width, surface_height);
        }
    }
}

TokenDockManager::TokenDockManager(SharedInventory inventory_handle, SharedGlow glow_handle,
                                   SharedViewport viewport)
    : OverlayManager(std::move(viewport)),
      inventory(std::move(inventory_handle)),
      glow(std::move(glow_handle)) {}

void TokenDockManager::init(const SharedTokenDock& manager) {
    auto m = manager.borrow();
    // The bounds function returns the whole viewport, and the panel then places itself at the
    // bottom centre within it.
    install_overlay_effect(*m, {.layer = BOARD_OVERLAY_LAYER,
                                .mouse = MouseTransparency::PassThrough,
                                .bounds = [](const canvas::Rect& viewport) { return viewport; },
                                .make_view = [manager]() -> std::unique_ptr<canvas::View> {
                                    auto dock = manager.borrow();
                                    return std::make_unique<TokenDockView>(dock->inventory,
                                                                           dock->glow);
                                }});
}

void TokenDockManager::invalidate() const {
    // The version bump makes the structural side run again.
    bump_version();
}

void TokenDockManager::tick() {
    // This lets the manager follow viewport changes. The version test expects a changed rectangle
    // to count as one version bump.
    note_rect(current_viewport());
    // A pulse is forgotten by the glow's own tick once it is over; the dock draws every square
    // at rest the frame after.
    if (!glow.borrow()->pulses.empty()) zelkor::base::request_animation_frame();
}

TokenDockView::TokenDockView(SharedInventory inventory, SharedGlow glow)
    : inventory_(std::move(inventory)), glow_(std::move(glow)) {}

std::unique_ptr<canvas::ViewState> TokenDockView::create_state() const {
    return std::make_unique<TokenDockViewState>(inventory_, glow_);
}

TokenDockViewState::TokenDockViewState(SharedInventory inventory, SharedGlow glow)
    : inventory_(std::move(inventory)), glow_(std::move(glow)) {}

void TokenDockViewState::record_render_ops(canvas::PaintContext& paint) {
    // The glow is sampled at the paint's own clock reading. Frames requested by tick therefore
    // show the pulse's progress in real time.
    record_token_dock(paint.renderer, paint.local_bounds, *inventory_.borrow(), *glow_.borrow(),
                      std::chrono::steady_clock::now(), paint.surface_width, paint.surface_height);
}

}  // namespace tessaglobe::app
