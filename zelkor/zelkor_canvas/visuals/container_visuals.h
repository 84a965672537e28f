#pragma once

#include <span>

#include "zelkor/zelkor_canvas/draw/canvas_theme.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/visuals/background.h"
#include "zelkor/zelkor_canvas/visuals/border.h"
#include "zelkor/zelkor_canvas/visuals/corner_radii.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

namespace zelkor::canvas {

class ImmediateRenderer;

// Records a container's own visuals into `renderer`: its drop shadows in list order, then its
// background, then its border, all over `local_bounds` (logical pixels in the renderer's
// current coordinates, normally (0, 0, width, height) of the view being painted). Nothing is
// clipped here; clipping the children is the painter's business.
//
// The view tree's paint context is the caller's to unpack: it passes its renderer and the
// view's local bounds. Background, border and radii held in signals are read tracked, so the
// painting view depends on them and repaints when they change; constants are copied.
//
// A background whose innermost base paints nothing (none, or a solid colour or colour preview
// with alpha exactly 0) records nothing, its overlays included.
void render_container_visuals(ImmediateRenderer& renderer, const Bounds& local_bounds,
                              const reactive::MaybeRwSignal<Background>& background,
                              const reactive::MaybeRwSignal<Border>& border,
                              const reactive::MaybeRwSignal<CornerRadii>& corner_radii,
                              std::span<const theme::ShadowToken> shadows);

}  // namespace zelkor::canvas
