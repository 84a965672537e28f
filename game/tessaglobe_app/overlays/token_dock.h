#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "game/tessaglobe_app/overlays/overlay_manager.h"
#include "game/tessaglobe_app/rules/token_commands.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// The token dock: ten numbered slots at the bottom centre of the board view. Each shows the
// digit key that spends it and the token kind placed there with the number held; a kind in
// stock carries a square that pulses with its group's glow.
namespace tessaglobe::app {

using SharedGlow = zelkor::base::SharedCell<GlowAnimator>;

// "Swap", "Double", "Triple", "ATM".
std::string_view dock_caption(TokenKind kind);
// The colour of the kind's square at rest (multiplier 1).
zelkor::canvas::Color dock_glow_color(TokenKind kind);
// The digit key of a slot: "1" to "9", then "0" for the tenth.
std::string_view dock_key(std::size_t slot);

// Records the dock into `bounds` (the overlay's own coordinates), the squares' glow measured
// at `now`.
void record_token_dock(zelkor::canvas::ImmediateRenderer& renderer,
                       const zelkor::canvas::Rect& bounds, const TokenInventory& inventory,
                       const GlowAnimator& glow, Instant now, std::uint32_t surface_width,
                       std::uint32_t surface_height);

class TokenDockManager;
using SharedTokenDock = zelkor::base::SharedCell<TokenDockManager>;

class TokenDockManager : public OverlayManager {
public:
    TokenDockManager(SharedInventory inventory, SharedGlow glow, SharedViewport viewport);

    SharedInventory inventory;
    SharedGlow glow;

    static void init(const SharedTokenDock& manager);
    // After the inventory changed: the structural side runs again (and creates the overlay
    // when the board view has been painted but the dock does not exist yet).
    void invalidate() const;
    // Once per frame, after the score scroll's: follows the viewport and keeps frames coming
    // while a square pulses.
    void tick();
};

class TokenDockView : public zelkor::canvas::View {
public:
    TokenDockView(SharedInventory inventory, SharedGlow glow);

    std::unique_ptr<zelkor::canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "TokenDockView"; }

private:
    SharedInventory inventory_;
    SharedGlow glow_;
};

class TokenDockViewState : public zelkor::canvas::PaintOnlyState {
public:
    TokenDockViewState(SharedInventory inventory, SharedGlow glow);

    void record_render_ops(zelkor::canvas::PaintContext& paint) override;

private:
    SharedInventory inventory_;
    SharedGlow glow_;
};

}  // namespace tessaglobe::app
