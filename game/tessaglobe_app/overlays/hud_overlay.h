#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/tessaglobe_app/overlays/overlay_manager.h"
#include "game/tessaglobe_app/rules/actions.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// The statistics HUD: transparent text straight on the board view (title, the game block of
// score, coins and game time, the word block of cost and word time, board progress bottom
// left and word statistics bottom right), read afresh from the game and world state on every
// frame.
namespace tessaglobe::app {

// "{m}:{ss}" below an hour, "{h}:{mm}:{ss}" from an hour on, from whole seconds.
std::string format_clock(std::uint64_t seconds);

// Everything one HUD frame shows, read from the models in one place.
struct HudFigures {
    std::uint32_t score = 0;
    std::uint32_t coins = 0;
    std::uint32_t words = 0;
    std::uint32_t cost = 0;
    std::uint64_t game_seconds = 0;
    std::uint64_t word_seconds = 0;
    std::size_t cells = 0;
    std::size_t locked = 0;
    std::size_t empty = 0;

    static HudFigures read(const GameState& game, const WorldState& world, Instant now);
};

// The first instant after `now` at which either clock (game time or word time) shows another
// whole second: the HUD asks for its next frame then, and for none in between.
Instant next_clock_change(const GameState& game, Instant now);

// Records the HUD into `bounds` (the overlay's own coordinates). Texts carry the surface size
// in physical pixels, as text commands need.
void record_hud(zelkor::canvas::ImmediateRenderer& renderer, const zelkor::canvas::Rect& bounds,
                const HudFigures& figures, std::uint32_t surface_width,
                std::uint32_t surface_height);

class HudManager;
using SharedHud = zelkor::base::SharedCell<HudManager>;

class HudManager : public OverlayManager {
public:
    HudManager(SharedGame game, SharedWorld world, SharedViewport viewport);

    SharedGame game_state;
    SharedWorld world_state;

    // Installs the overlay's structural effect; once, while the game screen is built.
    static void init(const SharedHud& manager);
    // Once per frame: follows the viewport. The overlay asks for the frame at the clocks'
    // next second itself, when it paints.
    void tick();
};

class HudOverlayView : public zelkor::canvas::View {
public:
    HudOverlayView(SharedGame game, SharedWorld world);

    std::unique_ptr<zelkor::canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "HudOverlayView"; }

private:
    SharedGame game_;
    SharedWorld world_;
};

class HudOverlayViewState : public zelkor::canvas::PaintOnlyState {
public:
    HudOverlayViewState(SharedGame game, SharedWorld world);

    void record_render_ops(zelkor::canvas::PaintContext& paint) override;

private:
    SharedGame game_;
    SharedWorld world_;
};

}  // namespace tessaglobe::app
