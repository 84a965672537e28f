#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"
#include "zelkor/zelkor_reactive/signal.h"

// What the four overlays over the board (statistics HUD, score scroll, camera toolbar, token
// dock) share. An overlay is created once and never rebuilt: its view state draws straight
// from the shared game models on every frame. The manager's version signal only drives the
// structural side, the overlay's existence and its rectangle, so a change of the models costs
// no view work at all.
namespace tessaglobe::app {

// The board view's absolute bounds in logical pixels, written by the board view on every
// paint; one cell serves all four managers.
using SharedViewport = std::shared_ptr<zelkor::base::SharedCell<zelkor::canvas::Rect>>;

// The score scroll lies above the other three overlays.
inline constexpr zelkor::canvas::Layer BOARD_OVERLAY_LAYER = zelkor::canvas::Layer::Overlay;
inline constexpr zelkor::canvas::Layer SCORE_SCROLL_LAYER = static_cast<zelkor::canvas::Layer>(500);

enum class MouseTransparency : std::uint8_t {
    // Clicks pass through to the board underneath.
    PassThrough,
    HitTestable,
};

// The fields every manager holds besides the handles of the models its overlay shows.
struct OverlayManager {
    explicit OverlayManager(SharedViewport shared_viewport);

    // Change counter; the only dependency of the manager's structural effect.
    zelkor::reactive::RwSignal<std::uint64_t> version;
    SharedViewport viewport;
    // The overlay view once created.
    zelkor::base::SharedCell<std::optional<zelkor::canvas::ViewId>> overlay;
    // The rectangle the previous tick watched; all zero at creation.
    zelkor::canvas::Rect last_rect;

    void bump_version() const;
    // Stores the rectangle and bumps the version when it differs from last_rect in any field
    // (a NaN counts as different). Answers whether it did.
    bool note_rect(const zelkor::canvas::Rect& rect);
    zelkor::canvas::Rect current_viewport() const;
};

// How one manager places its overlay.
struct OverlayPlacement {
    zelkor::canvas::Layer layer = BOARD_OVERLAY_LAYER;
    MouseTransparency mouse = MouseTransparency::PassThrough;
    // The overlay's bounds from the viewport rectangle.
    std::function<zelkor::canvas::Rect(const zelkor::canvas::Rect&)> bounds;
    // Builds the overlay's view description; it holds the manager handle, so the effect keeps
    // the manager alive for the life of the program.
    std::function<std::unique_ptr<zelkor::canvas::View>()> make_view;
};

// Installs the structural effect that creates the overlay once the viewport has a positive
// size, and on every later run applies its bounds again. The effect's id is not kept: it lives
// as long as the program.
void install_overlay_effect(const OverlayManager& manager, OverlayPlacement placement);

}  // namespace tessaglobe::app
