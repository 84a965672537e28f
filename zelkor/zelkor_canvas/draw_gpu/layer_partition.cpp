/*
 * Cuts a frame's command list into layers at `LayerBoundary` commands. Each layer is then scanned
 * up to its first glass command while the clips open there are tracked. If the layer has glass, it
 * is split in two. The first part gets pops that close those clips. The second part starts by
 * pushing them again. Two helpers report whether a layer has glass and the largest blur radius
 * among its glass panels.
 */
#include "zelkor/zelkor_canvas/draw_gpu/layer_partition.h"

#include <cstddef>

namespace zelkor::canvas {

namespace {

bool is_glass(const RenderCommand& command) {
    return std::holds_alternative<commands::DrawGlassRect>(command);
}

}  // namespace

// The vector is taken by value, so its commands can be moved into the layers.
std::vector<CommandLayer> partition_commands_by_layer(std::vector<RenderCommand> commands) {
    std::vector<CommandLayer> layers;
    // Empty input gives no layers at all, not one empty layer.
    if (commands.empty()) return layers;
    layers.emplace_back();
    for (auto& command : commands) {
        if (std::holds_alternative<commands::LayerBoundary>(command)) {
            // A boundary starts a new layer only after a non-empty one. This drops leading and
            // repeated boundaries, but a trailing boundary still leaves an empty last layer.
            if (!layers.back().empty()) layers.emplace_back();
            continue;
        }
        layers.back().push_back(std::move(command));
    }

    std::vector<CommandLayer> output;
    output.reserve(layers.size());
    for (auto& layer : layers) {
        // A value equal to the layer's size means the layer has no glass.
        std::size_t glass_at = layer.size();
        std::vector<RenderCommand> open_clips;
        // Only commands before the first glass are scanned. A `PopClip` with no matching push is
        // ignored.
        for (std::size_t i = 0; i < layer.size(); ++i) {
            if (is_glass(layer[i])) {
                glass_at = i;
                break;
            }
            if (std::holds_alternative<commands::PushClip>(layer[i])) {
                open_clips.push_back(layer[i]);
            } else if (std::holds_alternative<commands::PopClip>(layer[i]) && !open_clips.empty()) {
                open_clips.pop_back();
            }
        }
        // A layer without glass passes through unchanged.
        if (glass_at == layer.size()) {
            output.push_back(std::move(layer));
            continue;
        }
        // Glass as the layer's first command produces no first part.
        if (glass_at > 0) {
            CommandLayer before(
                std::make_move_iterator(layer.begin()),
                std::make_move_iterator(layer.begin() + static_cast<std::ptrdiff_t>(glass_at)));
            // Example: [PushClip A, Rect, Glass, PopClip] gives a first part of [PushClip A, Rect,
            // PopClip].
            for (std::size_t i = 0; i < open_clips.size(); ++i)
                before.emplace_back(commands::PopClip{});
            output.push_back(std::move(before));
        }
        // The second part then becomes [PushClip A, Glass, PopClip]. Later glass in the same layer
        // stays in this part and is not split again.
        CommandLayer after = std::move(open_clips);
        after.insert(after.end(),
                     std::make_move_iterator(layer.begin() + static_cast<std::ptrdiff_t>(glass_at)),
                     std::make_move_iterator(layer.end()));
        output.push_back(std::move(after));
    }
    return output;
}

bool has_glass_commands(const CommandLayer& layer) {
    for (const auto& command : layer) {
        if (is_glass(command)) return true;
    }
    return false;
}

float max_glass_blur_radius(const CommandLayer& layer) {
    // Starting at 0 keeps negative radii from ever becoming the result.
    float radius = 0.0f;
    for (const auto& command : layer) {
        if (const auto* glass = std::get_if<commands::DrawGlassRect>(&command)) {
            // NaN compares false, so it never raises the maximum.
            if (glass->glass.blur_radius > radius) radius = glass->glass.blur_radius;
        }
    }
    return radius;
}

}  // namespace zelkor::canvas
