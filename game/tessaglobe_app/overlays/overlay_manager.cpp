#include "game/tessaglobe_app/overlays/overlay_manager.h"

#include <utility>

#include "zelkor/zelkor_canvas/view_tree/structural_effects.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace tessaglobe::app {

namespace canvas = zelkor::canvas;

OverlayManager::OverlayManager(SharedViewport shared_viewport)
    : version(zelkor::reactive::create_signal<std::uint64_t>(0)),
      viewport(std::move(shared_viewport)) {}

void OverlayManager::bump_version() const {
    version.set(version.get_untracked() + 1);
}

bool OverlayManager::note_rect(const canvas::Rect& rect) {
    if (rect == last_rect) return false;
    last_rect = rect;
    bump_version();
    return true;
}

canvas::Rect OverlayManager::current_viewport() const {
    return viewport ? viewport->get() : canvas::Rect{};
}

void install_overlay_effect(const OverlayManager& manager, OverlayPlacement placement) {
    auto version = manager.version;
    auto viewport = manager.viewport;
    auto overlay = manager.overlay;
    zelkor::reactive::create_structural_effect_with_deps(
        {version.id()}, [version, viewport, overlay, placement = std::move(placement)] {
            zelkor::reactive::suspend_effect([&] {
                // The subscription the effect was created with; the value is not needed.
                (void)version.get();
                const canvas::Rect area = viewport ? viewport->get() : canvas::Rect{};
                if (!(area.width > 0.0f) || !(area.height > 0.0f)) return;
                auto slot = overlay.borrow_mut();
                if (!slot->has_value()) {
                    // A creation queued for later would answer the null id, and the overlay it
                    // makes could never be moved; the flush runs effects where the tree takes
                    // changes at once, so anywhere else the run waits for the next bump.
                    if (!canvas::can_execute_immediately()) return;
                    const canvas::ViewId id = canvas::create_overlay_on_layer_boxed_in_effect(
                        placement.make_view(), placement.layer, canvas::DISMISS_NONE);
                    if (id.is_null()) return;
                    if (placement.mouse == MouseTransparency::PassThrough) {
                        canvas::set_mouse_transparent_in_effect(id, true);
                    }
                    *slot = id;
                }
                canvas::set_view_bounds_in_effect(**slot, placement.bounds(area));
            });
        });
}

}  // namespace tessaglobe::app
