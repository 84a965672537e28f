#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/semops/capabilities.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/types.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/signal.h"

// A horizontal slider editing one value between a minimum and a maximum. The value lives in
// the caller's signal, so the slider and the rest of the program see one value. A press
// anywhere jumps the thumb there and starts a drag that holds the mouse until the release.
namespace zelkor::range_slider {

using reactive::MaybeRwSignal;

class RangeSlider : public canvas::View {
public:
    RangeSlider(reactive::RwSignal<float> value, MaybeRwSignal<float> min, MaybeRwSignal<float> max)
        : value(std::move(value)), min(std::move(min)), max(std::move(max)) {}

    RangeSlider with_width(MaybeRwSignal<float> v) && { return set(&RangeSlider::width, v); }
    RangeSlider with_height(MaybeRwSignal<float> v) && { return set(&RangeSlider::height, v); }
    RangeSlider with_track_height(MaybeRwSignal<float> v) && {
        return set(&RangeSlider::track_height, v);
    }
    RangeSlider with_track_corner_radius(MaybeRwSignal<float> v) && {
        return set(&RangeSlider::track_corner_radius, v);
    }
    RangeSlider with_track_fill(MaybeRwSignal<TrackFill> v) && {
        return set(&RangeSlider::track_fill, v);
    }
    RangeSlider with_thumb_size(MaybeRwSignal<float> v) && {
        return set(&RangeSlider::thumb_size, v);
    }
    RangeSlider with_thumb_corner_radius(MaybeRwSignal<CornerRadiusSpec> v) && {
        return set(&RangeSlider::thumb_corner_radius, v);
    }
    RangeSlider with_thumb_fill(MaybeRwSignal<ThumbFill> v) && {
        return set(&RangeSlider::thumb_fill, v);
    }
    RangeSlider with_thumb_active_fill(MaybeRwSignal<ThumbFill> v) && {
        return set(&RangeSlider::thumb_active_fill, v);
    }
    RangeSlider with_ticks(MaybeRwSignal<TickConfig> v) && { return set(&RangeSlider::ticks, v); }

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override {
        return "zelkor_range_slider::range_slider::RangeSlider";
    }
    reactive::MaybeReadSignal<float> intrinsic_width() const override;
    reactive::MaybeReadSignal<float> intrinsic_height() const override;
    bool wants_events() const override { return true; }
    canvas::EventConfig event_config() const override;

    reactive::RwSignal<float> value;
    MaybeRwSignal<float> min;
    MaybeRwSignal<float> max;
    MaybeRwSignal<float> width{200.0f};
    MaybeRwSignal<float> height{24.0f};
    MaybeRwSignal<float> track_height{6.0f};
    MaybeRwSignal<float> track_corner_radius{3.0f};
    MaybeRwSignal<TrackFill> track_fill{TrackFill::solid({0.9f, 0.9f, 0.9f, 1.0f})};
    MaybeRwSignal<float> thumb_size{16.0f};
    MaybeRwSignal<CornerRadiusSpec> thumb_corner_radius{CornerRadiusSpec::round()};
    MaybeRwSignal<ThumbFill> thumb_fill{ThumbFill::solid({0.3f, 0.5f, 0.8f, 1.0f})};
    MaybeRwSignal<ThumbFill> thumb_active_fill{ThumbFill::solid({0.4f, 0.6f, 0.9f, 1.0f})};
    MaybeRwSignal<TickConfig> ticks{TickConfig{}};

private:
    template <typename T>
    RangeSlider set(MaybeRwSignal<T> RangeSlider::*field, MaybeRwSignal<T>& v) {
        this->*field = std::move(v);
        return std::move(*this);
    }
};

class RangeSliderState : public canvas::ViewState, public canvas::ValueHolder {
public:
    explicit RangeSliderState(const RangeSlider& view);

    void on_mount(canvas::ViewContext& ctx) override;
    canvas::EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;
    std::vector<canvas::SemOpDescriptor> supported_semops() const override;
    canvas::SemOpResult execute_semop(const canvas::SemOp& op) override;
    canvas::SemOpResult execute_local_semop(std::string_view name,
                                            const canvas::SemOpParams& params) override;

    // ValueHolder: a finite number inside the range, written as it is (no snapping).
    std::expected<void, std::string> set_value(std::string_view text) override;
    std::string get_value() const override;

    void update_tick_cache();
    // Maps a pointer x (view coordinates) on a view of width `width` to a value, snaps it to
    // the ticks as configured, clamps it to the range and writes it (queued).
    void update_value_from_position(float x, float width);

    float read_min() const { return min_.get(); }
    float read_max() const { return max_.get(); }
    float read_value() const { return value_.get_untracked(); }
    // Writes and flushes at once, as scripted writes do.
    void write_value_now(float v);

    bool dragging() const { return drag_.get(); }
    bool hovered() const { return hovered_; }
    const std::vector<float>& tick_cache() const { return tick_cache_; }
    canvas::Rect last_bounds() const { return last_bounds_; }

private:
    reactive::RwSignal<float> value_;
    MaybeRwSignal<float> min_;
    MaybeRwSignal<float> max_;
    MaybeRwSignal<float> height_;
    MaybeRwSignal<float> track_height_;
    MaybeRwSignal<float> track_corner_radius_;
    MaybeRwSignal<TrackFill> track_fill_;
    MaybeRwSignal<float> thumb_size_;
    MaybeRwSignal<CornerRadiusSpec> thumb_corner_radius_;
    MaybeRwSignal<ThumbFill> thumb_fill_;
    MaybeRwSignal<ThumbFill> thumb_active_fill_;
    MaybeRwSignal<TickConfig> ticks_;
    base::SharedCell<bool> drag_{false};
    canvas::Rect last_bounds_;
    std::vector<float> tick_cache_;
    bool hovered_ = false;
};

}  // namespace zelkor::range_slider
