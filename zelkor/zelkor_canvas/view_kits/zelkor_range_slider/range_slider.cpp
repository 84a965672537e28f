/*
 * Turns a horizontal slider's properties into painted ticks, track and thumb, and turns pointer
 * input and script text back into writes of its value signal. RangeSlider only describes the
 * slider; the RangeSliderState it creates holds the property handles and does the work. Painting
 * records the view's bounds and refreshes the tick cache, and mouse handling maps x through those
 * recorded bounds, so pointer mapping relies on a frame having been painted first. Pointer writes
 * are queued with a plain set; script writes go through write_value_now, which flushes at once.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/range_slider.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/semops.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::range_slider {
namespace {

// Divisions by a track or range shorter than this use this length instead.
constexpr float MIN_SPAN = 0.001f;

// Hands a read-write property over as a read-only one. A RwSignal is swapped for its reader, and a
// constant or a memo passes through unchanged, so layout can follow the size without being able to
// write it.
template <typename T>
reactive::MaybeReadSignal<T> read_only(const MaybeRwSignal<T>& property) {
    // Visiting the variant keeps each alternative's own type, so the if constexpr below can pick
    // out the RwSignal case at compile time.
    return std::visit(
        [](const auto& source) -> reactive::MaybeReadSignal<T> {
            if constexpr (std::is_same_v<std::decay_t<decltype(source)>, reactive::RwSignal<T>>) {
                return source.reader();
            } else {
                return source;
            }
        },
        property.variant());
}

// The whole text as an f32; an error text in the number parser's words otherwise.
std::expected<float, std::string> parse_f32(std::string_view text) {
    // An empty text gets its own message, separate from the generic literal error below.
    if (text.empty()) return std::unexpected("cannot parse float from empty string");
    std::string_view digits = text;
    // std::from_chars rejects a leading '+', so it is dropped here: "+1.5" parses to 1.5. A lone
    // "+" leaves nothing behind and fails the empty check below.
    if (digits.front() == '+') digits.remove_prefix(1);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up: "1.5x" stops early and is refused. An overflow or underflow
    // still falls through to the branch below.
    if (end != digits.data() + digits.size() || digits.empty() ||
        (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        return std::unexpected("invalid float literal");
    }
    // For example "1e39" overflows an f32 and becomes +infinity here, which set_value then refuses
    // as not finite. "1e-50" becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Too large for an f32 reads as infinity, too small as zero.
        value = std::fabs(std::strtod(std::string(digits).c_str(), nullptr)) > 1.0
                    ? std::numeric_limits<float>::infinity()
                    : 0.0f;
        // strtod's magnitude has no sign, so the sign of the text is applied again afterwards.
        if (digits.front() == '-') value = -value;
    }
    return value;
}

}  // namespace

// ---- RangeSlider ----

std::unique_ptr<canvas::ViewState> RangeSlider::create_state() const {
    // The state is built from this view's property handles; the view itself is not kept.
    return std::make_unique<RangeSliderState>(*this);
}

// Layout takes its size from the width and height properties, read only.
reactive::MaybeReadSignal<float> RangeSlider::intrinsic_width() const {
    return read_only(width);
}
reactive::MaybeReadSignal<float> RangeSlider::intrinsic_height() const {
    return read_only(height);
}

// Asks for mouse and hover events. on_event handles only the press, move and release variants.
canvas::EventConfig RangeSlider::event_config() const {
    canvas::EventConfig config;
    config.mask.mouse = true;
    config.mask.hover = true;
    return config;
}

// ---- RangeSliderState ----

RangeSliderState::RangeSliderState(const RangeSlider& view)
    : value_(view.value),
      min_(view.min),
      max_(view.max),
      height_(view.height),
      track_height_(view.track_height),
      track_corner_radius_(view.track_corner_radius),
      track_fill_(view.track_fill),
      thumb_size_(view.thumb_size),
      thumb_corner_radius_(view.thumb_corner_radius),
      thumb_fill_(view.thumb_fill),
      thumb_active_fill_(view.thumb_active_fill),
      ticks_(view.ticks) {}

// Fills the tick cache before the first paint. Painting refreshes it on every frame after that.
void RangeSliderState::on_mount(canvas::ViewContext&) {
    update_tick_cache();
}

void RangeSliderState::update_tick_cache() {
    // Positions come from the placement over the current min and max. They are cached so pointer
    // snapping need not recompute them on each move.
    tick_cache_ = ticks_.get().placement.tick_positions(min_.get(), max_.get());
}

// The thumb centre can travel over width − thumb. With width 216 and thumb 16 the track is 200
// long, starting at x 8. So x 58 gives offset 50 and fraction 0.25, which over 0..100 is 25.
void RangeSliderState::update_value_from_position(float x, float width) {
    const float thumb = thumb_size_.get();
    const float min = min_.get();
    const float max = max_.get();
    const float track = width - thumb;
    // A NaN x counts as the track's start rather than spreading NaN through the value.
    const float offset = std::isnan(x) ? 0.0f : x - thumb / 2.0f;
    // The offset is clamped into [0, track], so a press left of or beyond the track pins to that
    // end.
    const float p = std::fmin(track, std::fmax(offset, 0.0f));
    // MIN_SPAN keeps a zero-length track from dividing by zero.
    const float fraction = p / std::fmax(track, MIN_SPAN);
    float v = min + fraction * (max - min);

    // With no ticks, or with snapping off, the raw value stands.
    if (!tick_cache_.empty()) {
        const TickSnap snap = ticks_.get().snap;
        if (snap.kind != TickSnap::Kind::None) {
            const float* best = nullptr;
            // The nearest qualifying tick wins. The strict < keeps the first of two equally near
            // ticks: 0.25 between ticks 0 and 0.5 snaps to 0.
            for (const float& tick : tick_cache_) {
                const float distance = std::fabs(v - tick);
                // Under WithinDistance, ticks farther than snap.distance are skipped. If none
                // qualifies, best stays null and v is left unsnapped.
                if (snap.kind == TickSnap::Kind::WithinDistance && !(distance <= snap.distance)) {
                    continue;
                }
                if (!best || distance < std::fabs(v - *best)) best = &tick;
            }
            if (best) v = *best;
        }
    }
    // Not a number gives min; an inverted range gives max.
    v = std::isnan(v) ? min : std::fmax(min, v);
    // Applied after snapping, so a custom tick outside the range still cannot carry v past max.
    v = std::fmin(max, v);
    if (min > max) v = max;
    // A plain set: the write is queued until the reactive system flushes. Callers that need the
    // value at once must flush themselves.
    value_.set(v);
}

canvas::EventResult RangeSliderState::on_event(const canvas::ViewEvent& event,
                                               canvas::ViewContext& ctx) {
    using namespace canvas::view_event;
    // Only the left button starts a drag. The press captures the mouse, so moves and the release
    // keep arriving while the pointer is outside the view.
    if (const auto* down = std::get_if<MouseDown>(&event)) {
        if (down->button != canvas::MouseButton::left()) return canvas::EventResult::NotHandled;
        ctx.tree.capture_mouse(ctx.view_id);
        drag_.set(true);
        // The press jumps the value to the pressed point right away, before any move.
        update_value_from_position(down->x, last_bounds_.width);
        return canvas::EventResult::Handled;
    }
    if (const auto* move = std::get_if<MouseMove>(&event)) {
        // While dragging, each move rewrites the value, and hover is left untouched.
        if (drag_.get()) {
            update_value_from_position(move->x, last_bounds_.width);
            return canvas::EventResult::Handled;
        }
        const float thumb = thumb_size_.get();
        const float min = min_.get();
        const float max = max_.get();
        // The same value-to-x mapping that painting uses. It reads the value untracked, so the
        // hover test does not subscribe to value changes.
        const float cx = thumb / 2.0f + (value_.get_untracked() - min) /
                                            std::fmax(max - min, MIN_SPAN) *
                                            (last_bounds_.width - thumb);
        const float cy = last_bounds_.height / 2.0f;
        // Hover is a circle of radius thumb/2 around the thumb centre. It is only updated by moves
        // delivered to this view, so it keeps its last state once the pointer leaves.
        hovered_ = std::hypot(move->x - cx, move->y - cy) <= thumb / 2.0f;
        return canvas::EventResult::Handled;
    }
    // A left release ends a drag and always reports Handled, even when no drag was running.
    if (const auto* up = std::get_if<MouseUp>(&event)) {
        if (up->button != canvas::MouseButton::left()) return canvas::EventResult::NotHandled;
        if (drag_.get()) {
            drag_.set(false);
            ctx.tree.release_mouse();
            // Hover is cleared on release, so the thumb loses its active fill until the next move
            // finds it again.
            hovered_ = false;
        }
        return canvas::EventResult::Handled;
    }
    return canvas::EventResult::NotHandled;
}

void RangeSliderState::record_render_ops(canvas::PaintContext& paint) {
    const float w = paint.local_bounds.width;
    const float h = paint.local_bounds.height;
    // Stores the absolute position and the size. Event handling uses only the width and height
    // from here.
    last_bounds_ = {paint.absolute_position.x, paint.absolute_position.y, w, h};
    // Rebuilt on every paint, so the ticks follow changes of min, max or the tick config.
    update_tick_cache();

    const float min = min_.get();
    const float max = max_.get();
    const float value = value_.get();
    const float track_height = track_height_.get();
    const float track_radius = track_corner_radius_.get();
    const float thumb = thumb_size_.get();
    const TickConfig ticks = ticks_.get();
    // y0 is the track's top edge, centred vertically: (24 − 6) / 2 = 9 with the default sizes.
    const float y0 = (h - track_height) / 2.0f;
    const float radius = thumb_corner_radius_.get().resolve(thumb);
    // MIN_SPAN keeps a flat range (min == max) from dividing by zero. An inverted range is clamped
    // to MIN_SPAN as well.
    const float span = std::fmax(max - min, MIN_SPAN);
    auto& r = paint.renderer;
    const canvas::Color none{0, 0, 0, 0};

    if (ticks.placement.kind != TickPlacement::Kind::None) {
        for (const float t : tick_cache_) {
            // The tick is centred on its value's thumb-centre x. For value 0 with thumb 16: 8 + 0
            // − tick_width/2.
            const float x = thumb / 2.0f + (t - min) / span * (w - thumb) - ticks.tick_width / 2.0f;
            // Any position other than Below draws above the track, and any other than Above draws
            // below it. Both therefore draws two rects per tick.
            if (ticks.position != TickPosition::Below) {
                r.draw_rect(ticks.color, x, y0 - ticks.tick_length, ticks.tick_width,
                            ticks.tick_length);
            }
            if (ticks.position != TickPosition::Above) {
                r.draw_rect(ticks.color, x, y0 + track_height, ticks.tick_width, ticks.tick_length);
            }
        }
    }

    // The thumb centre in view coordinates. Value 50 over 0..100 with w 216 gives 50/100 × 200 + 8
    // = 108.
    const float cx = (value - min) / span * (w - thumb) + thumb / 2.0f;
    const TrackFill fill = track_fill_.get();
    // A solid fill paints one full-width bar. Any other kind paints fill.track over the full
    // width, then fill.color up to the thumb centre.
    if (fill.kind == TrackFill::Kind::Solid) {
        r.draw_rect_with_custom_corners(fill.color, none, none, 0, y0, w, track_height,
                                        track_radius, track_radius, track_radius, track_radius, 0,
                                        0, 0, 0, 0);
    } else {
        r.draw_rect_with_custom_corners(fill.track, none, none, 0, y0, w, track_height,
                                        track_radius, track_radius, track_radius, track_radius, 0,
                                        0, 0, 0, 0);
        const float filled = std::fmax(cx, 0.0f);
        if (filled > 0.0f) {
            // The top-right radius is 0, so the progress part ends square where it meets the thumb
            // rather than rounding into it.
            r.draw_rect_with_custom_corners(fill.color, none, none, 0, y0, filled, track_height,
                                            track_radius, 0, track_radius, 0, 0, 0, 0, 0, 0);
        }
    }

    const ThumbFill thumb_fill =
        hovered_ || drag_.get() ? thumb_active_fill_.get() : thumb_fill_.get();
    const float tx = cx - thumb / 2.0f;
    const float ty = h / 2.0f - thumb / 2.0f;
    if (thumb_fill.kind == ThumbFill::Kind::Solid) {
        r.draw_rect_with_custom_corners(thumb_fill.color, none, none, tx, ty, thumb, thumb, radius,
                                        radius, radius, radius, 0, 0, 0, 0, 0);
    } else {
        // An outline fill puts its colour in the border slot, with a transparent fill and the
        // spec's border width.
        r.draw_rect_with_custom_corners(none, thumb_fill.color, none, tx, ty, thumb, thumb, radius,
                                        radius, radius, radius, thumb_fill.border_width, 0, 0, 0,
                                        0);
    }
}

// Refusals come in a fixed order: a parse error, then a non-finite value, then out of range. Any
// refusal leaves the value untouched.
std::expected<void, std::string> RangeSliderState::set_value(std::string_view text) {
    const auto parsed = parse_f32(text);
    if (!parsed) return std::unexpected(fmt::format("Invalid number: {}", parsed.error()));
    const float v = *parsed;
    // The message echoes the caller's text, for example "inf", not the parsed float.
    if (!std::isfinite(v)) {
        return std::unexpected(fmt::format("Invalid number: {} is not finite", text));
    }
    const float min = min_.get();
    const float max = max_.get();
    // With min > max every finite v fails one of these two checks, so an inverted range accepts
    // nothing.
    if (v < min || v > max) {
        return std::unexpected(fmt::format("Value {} is out of range [{}, {}]", base::display(v),
                                           base::display(min), base::display(max)));
    }
    // Unlike pointer input, the value is not snapped to ticks, and it is flushed immediately.
    write_value_now(v);
    return {};
}

std::string RangeSliderState::get_value() const {
    // Written in its shortest display form, for example 1.5 as "1.5".
    return base::display(value_.get_untracked());
}

void RangeSliderState::write_value_now(float v) {
    value_.set(v);
    // The flush lets readers and effects see the new value before the caller's next step.
    reactive::flush_sync();
}

std::vector<canvas::SemOpDescriptor> RangeSliderState::supported_semops() const {
    return range_slider_semops();
}

canvas::SemOpResult RangeSliderState::execute_semop(const canvas::SemOp& op) {
    // Generic value-holder operations such as get_value and set_value are tried first. Anything
    // else that reaches here is reported unsupported under the op's name.
    if (auto result = canvas::execute_value_holder_semop(*this, op)) return *result;
    return canvas::SemOpResult::unsupported(op.name());
}

canvas::SemOpResult RangeSliderState::execute_local_semop(std::string_view name,
                                                          const canvas::SemOpParams& params) {
    return execute_range_slider_local_semop(*this, name, params);
}

}  // namespace zelkor::range_slider
