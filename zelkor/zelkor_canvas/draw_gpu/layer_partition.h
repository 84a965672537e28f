#pragma once

#include <vector>

#include "zelkor/zelkor_canvas/draw/render_command.h"

namespace zelkor::canvas {

using CommandLayer = std::vector<RenderCommand>;

// Splits a frame's command list into stacking layers at `LayerBoundary` commands (leading and
// repeated boundaries make no empty layers; a trailing one leaves an empty last layer). A layer
// holding glass is split once more before its first glass panel, so that the backdrop can be
// captured between the two passes; the second part re-opens the clips that were open there.
std::vector<CommandLayer> partition_commands_by_layer(std::vector<RenderCommand> commands);

bool has_glass_commands(const CommandLayer& layer);

// The largest blur radius among the layer's glass panels; 0 without glass (a negative or NaN
// radius never raises it above 0).
float max_glass_blur_radius(const CommandLayer& layer);

}  // namespace zelkor::canvas
