#include "zelkor/zelkor_canvas/draw_gpu/frame_damage.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "zelkor/zelkor_canvas/draw_gpu/clip_math.h"
#include "zelkor/zelkor_canvas/text/shaped_buffer.h"

namespace zelkor::canvas {

namespace {

// The box around points, or none when a coordinate is not finite.
std::optional<Rect> box(std::initializer_list<float> xs, std::initializer_list<float> ys,
                        float margin = 0.0f) {
    const auto [x0, x1] = std::minmax(xs);
    const auto [y0, y1] = std::minmax(ys);
    for (float v : {x0, x1, y0, y1, margin}) {
        if (!std::isfinite(v)) return std::nullopt;
    }
    return Rect{x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin};
}

bool all_finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Where a drawing command may put pixels before its clip: none when that is not known (a
// zoomed run, rotated text, anything not finite), so that the clip bounds it. Every shape's
// quad lies within these bounds (a rounded rectangle's within its shadow's full expansion).
// Glyphs reach past their text's layout box: a shaped run's lines are widened by an em on
// every side; unshaped text is given two ems a byte on one line per line break, the widest
// glyph of the embedded faces being narrower than that.
std::optional<Rect> reach(const RenderCommand& command) {
    using namespace commands;
    if (const auto* c = std::get_if<DrawText>(&command)) {
        const float em = c->font_size;
        if (!(em > 0.0f) || !(c->line_height > 0.0f)) return std::nullopt;
        const auto lines = static_cast<float>(std::count(c->text.begin(), c->text.end(), '\n') + 1);
        const float width = 2.0f * em * static_cast<float>(c->text.size());
        const float height = lines * em * std::max(c->line_height, 1.0f);
        return box({c->x, c->x + width}, {c->y, c->y + height}, em);
    }
    if (const auto* c = std::get_if<DrawTextRun>(&command)) {
        if (!c->buffer || !(c->buffer->font_size > 0.0f)) return std::nullopt;
        float width = 0.0f;
        float bottom = 0.0f;
        for (const ShapedLine& line : c->buffer->lines) {
            width = std::max(width, line.width);
            bottom = std::max({bottom, line.top + line.height, line.baseline});
        }
        return box({c->x, c->x + width}, {c->y, c->y + bottom}, c->buffer->font_size);
    }
    if (const auto* c = std::get_if<DrawRect>(&command)) {
        return box({c->x, c->x + c->width}, {c->y, c->y + c->height});
    }
    if (const auto* c = std::get_if<DrawRoundedRect>(&command)) {
        if (!all_finite({c->shadow_offset_x, c->shadow_offset_y, c->shadow_blur})) {
            return std::nullopt;
        }
        const float expansion =
            std::max(std::max(std::fabs(c->shadow_offset_x), std::fabs(c->shadow_offset_y)) +
                         2.0f * c->shadow_blur,
                     0.0f);
        return box({c->x, c->x + c->width}, {c->y, c->y + c->height}, expansion);
    }
    if (const auto* c = std::get_if<DrawLineSegment>(&command)) {
        return box({c->x1, c->x2}, {c->y1, c->y2}, std::fabs(c->line_width) * 0.5f);
    }
    if (const auto* c = std::get_if<DrawQuad>(&command)) {
        return box({c->x1, c->x2, c->x3, c->x4}, {c->y1, c->y2, c->y3, c->y4});
    }
    if (const auto* c = std::get_if<DrawSvgIcon>(&command)) {
        return box({c->x, c->x + c->size}, {c->y, c->y + c->size});
    }
    if (const auto* c = std::get_if<DrawImage>(&command)) {
        return box({c->x, c->x + c->width}, {c->y, c->y + c->height});
    }
    if (const auto* c = std::get_if<DrawTextureView>(&command)) {
        return box({c->x, c->x + c->width}, {c->y, c->y + c->height});
    }
    return std::nullopt;
}

bool structural(const RenderCommand& command) {
    return std::holds_alternative<commands::PushClip>(command) ||
           std::holds_alternative<commands::PopClip>(command) ||
           std::holds_alternative<commands::LayerBoundary>(command);
}

std::uint64_t view_version(std::span<const std::uint64_t> views, std::size_t index) {
    return index < views.size() ? views[index] : 0;
}

}  // namespace

FrameDamage frame_damage(const std::vector<RenderCommand>& before,
                         std::span<const std::uint64_t> before_views,
                         const std::vector<RenderCommand>& now,
                         std::span<const std::uint64_t> now_views, const Rect& surface) {
    const FrameDamage everything{};
    if (before.size() != now.size()) return everything;
    std::optional<Rect> damage;
    const auto add = [&](const RenderCommand& command, const Rect& clip) {
        const auto bounds = reach(command);
        const Rect area = bounds ? intersect(*bounds, clip) : clip;
        if (!(area.width > 0.0f) || !(area.height > 0.0f)) return;
        if (!damage) {
            damage = area;
            return;
        }
        const float left = std::min(damage->x, area.x);
        const float top = std::min(damage->y, area.y);
        const float right = std::max(damage->x + damage->width, area.x + area.width);
        const float bottom = std::max(damage->y + damage->height, area.y + area.height);
        damage = Rect{left, top, right - left, bottom - top};
    };
    // The clips open at each command, as the layer execution intersects them.
    std::vector<Rect> clips{surface};
    for (std::size_t i = 0; i < now.size(); ++i) {
        const RenderCommand& old_command = before[i];
        const RenderCommand& command = now[i];
        if (old_command.index() != command.index() ||
            std::holds_alternative<commands::DrawGlassRect>(command)) {
            return everything;
        }
        if (structural(command)) {
            if (!(old_command == command)) return everything;
            if (const auto* c = std::get_if<commands::PushClip>(&command)) {
                clips.push_back(intersect(Rect{c->x, c->y, c->width, c->height}, clips.back()));
            } else if (std::holds_alternative<commands::PopClip>(command)) {
                if (clips.size() > 1) clips.pop_back();
            } else {
                // A layer starts with no clip open.
                clips.resize(1);
            }
            continue;
        }
        bool changed = !(old_command == command);
        if (const auto* c = std::get_if<commands::DrawTextureView>(&command)) {
            changed = changed ||
                      view_version(before_views, c->index) != view_version(now_views, c->index) ||
                      view_version(now_views, c->index) == 0;
        }
        if (!changed) continue;
        add(old_command, clips.back());
        add(command, clips.back());
    }
    if (!damage) return {FrameDamage::Kind::Nothing, {}};
    return {FrameDamage::Kind::Area, *damage};
}

}  // namespace zelkor::canvas
