/*
 * Checks tick placement and corner-radius resolution directly, then drives real sliders through a
 * ViewTree, FrameDriver and ImmediateRenderer. The fixture mounts each slider as the window root
 * at a given width by 24 and paints one frame, so the state's bounds and tick cache exist before
 * any input. Pointer writes are queued, so tests call flush_sync before reading the value signal,
 * which all sliders in one test share. Expected numbers assume a 16-wide thumb and a 6-high track:
 * at width 216 the thumb centre runs from x 8 to 208.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/range_slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/semops/semop.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/semops.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::range_slider {
namespace {

using canvas::SemOpResult;
using nlohmann::json;

// Tick positions for a placement over [min, max].
std::vector<float> ticks(TickPlacement placement, float min, float max) {
    return placement.tick_positions(min, max);
}

TEST(TickPlacement, IntervalCustomAndNone) {
    EXPECT_EQ(ticks(TickPlacement::every(0.25f), 0, 1),
              (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_TRUE(ticks(TickPlacement::every(0), 0, 1).empty());
    EXPECT_TRUE(ticks(TickPlacement::every(-1), 0, 1).empty());
    EXPECT_TRUE(ticks(TickPlacement::every(NAN), 0, 1).empty());
    EXPECT_TRUE(ticks(TickPlacement::none(), 0, 1).empty());
    EXPECT_EQ(ticks(TickPlacement::custom({-1, 0.5f, 2, NAN}), 0, 1), (std::vector<float>{0.5f}));
    EXPECT_EQ(ticks(TickPlacement::every(5), 3, 21), (std::vector<float>{5, 10, 15, 20}));

    // Each tick is k × interval: no drift across the range, and the end tick survives.
    const auto tenths = ticks(TickPlacement::every(0.1f), 0, 1);
    // 0 to 1 in tenths, with both ends included, makes 11 ticks.
    ASSERT_EQ(tenths.size(), 11u);
    EXPECT_EQ(tenths.back(), 1.0f);
    EXPECT_FLOAT_EQ(tenths[7], 0.7f);
    const auto long_run = ticks(TickPlacement::every(0.01f), 0, 9.99f);
    ASSERT_EQ(long_run.size(), 1000u);
    EXPECT_FLOAT_EQ(long_run[999], 9.99f);

    // Tiny intervals over a wide range are capped rather than exhausting memory or looping.
    EXPECT_EQ(ticks(TickPlacement::every(1e-6f), 0, 1e6f).size(),
              TickPlacement::MAX_INTERVAL_TICKS);
    // Near 1e9, adding 1 no longer changes a float. The check is only that the count stays within
    // the cap.
    EXPECT_LE(ticks(TickPlacement::every(1.0f), 1e9f, 1e9f + 1e3f).size(),
              TickPlacement::MAX_INTERVAL_TICKS);
}

// A pixel radius stays as given and round is half the size. A fraction is of the size and ends in
// [0, half]: 2 gives 8 and −1 gives 0.
TEST(CornerRadiusSpec, Resolves) {
    EXPECT_EQ(CornerRadiusSpec::pixels(3).resolve(16), 3.0f);
    EXPECT_EQ(CornerRadiusSpec::round().resolve(16), 8.0f);
    EXPECT_EQ(CornerRadiusSpec::fraction(0.25f).resolve(16), 4.0f);
    EXPECT_EQ(CornerRadiusSpec::fraction(2).resolve(16), 8.0f);
    EXPECT_EQ(CornerRadiusSpec::fraction(-1).resolve(16), 0.0f);
}

class RangeSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test runs under the minimal test theme.
        canvas::view_tree::theme::set_view_tree_theme(
            canvas::view_tree::theme::create_minimal_test_theme());
    }

    // A slider as the root of a window, laid out and painted once at `width` × 24.
    RangeSliderState& mount(RangeSlider slider, float width = 216) {
        // Each call creates a fresh view and makes it the root, replacing any earlier one. The
        // returned reference points at the new view's state.
        id = tree.create_view(
            std::make_unique<RangeSlider>(std::move(slider).with_width(width).with_height(24.0f)));
        tree.set_root(id);
        tree.mount_all();
        // One frame stores last_bounds_, whose width the pointer mapping needs.
        frame(width);
        RangeSliderState* out = nullptr;
        tree.with_view_state(id, [&](canvas::ViewState& s, canvas::ViewContext&) {
            out = s.as<RangeSliderState>();
        });
        return *out;
    }

    void frame(float width = 216) {
        driver.set_viewport(width, 24);
        // Drops earlier commands, so after the frame renderer.commands() holds only this frame's
        // drawing.
        renderer.take_commands();
        driver.run_frame(renderer, static_cast<std::uint32_t>(width), 24);
    }

    void press(float x) {
        // A move comes first so the tree knows where the pointer is. release() reuses that
        // position.
        tree.handle_mouse_move(x, 12);
        tree.handle_mouse_input(true, canvas::MouseButton::left(), x, 12, false, false, false,
                                false);
        // The press wrote through a queued set, so the flush makes the value readable.
        reactive::flush_sync();
    }
    void release() {
        // The release comes at the last known pointer position, wherever the drag left it.
        const auto [x, y] = tree.mouse_position();
        tree.handle_mouse_input(false, canvas::MouseButton::left(), x, y, false, false, false,
                                false);
        reactive::flush_sync();
    }

    canvas::ViewTree tree;
    canvas::FrameDriver driver{tree};
    canvas::ImmediateRenderer renderer;
    canvas::ViewId id;
    // One value signal for the whole test. Sliders mounted later in the same test keep writing to
    // it.
    reactive::RwSignal<float> value = reactive::create_signal(0.0f);
};

TEST_F(RangeSliderTest, PressesMapPositionsToValuesAndDragsHoldTheMouse) {
    RangeSliderState& s = mount(RangeSlider(value, 0.0f, 100.0f));
    struct Case {
        float x;
        float expected;
    };
    // x 8 is the track start (0), 208 the end (100) and 108 the middle (50). Points beyond either
    // end clamp.
    for (const Case c : {Case{8, 0}, Case{208, 100}, Case{108, 50}, Case{-40, 0}, Case{500, 100}}) {
        s.update_value_from_position(c.x, 216);
        reactive::flush_sync();
        EXPECT_FLOAT_EQ(value.get_untracked(), c.expected) << c.x;
    }

    // 58 − 8 = 50 of a 200-long track, which is 25 over 0..100.
    press(58);
    EXPECT_FLOAT_EQ(value.get_untracked(), 25.0f);
    EXPECT_TRUE(s.dragging());
    EXPECT_EQ(tree.mouse_capture(), std::optional(id));
    // The capture keeps the drag going outside the slider.
    tree.handle_mouse_move(400, 90);
    reactive::flush_sync();
    // x 400 lies past the track end, so the drag pins the value at 100.
    EXPECT_FLOAT_EQ(value.get_untracked(), 100.0f);
    release();
    EXPECT_FALSE(s.dragging());
    EXPECT_EQ(tree.mouse_capture(), std::nullopt);
    // Releasing also clears hover, even though the pointer may still be over the slider.
    EXPECT_FALSE(s.hovered());

    // A right press is not the slider's.
    canvas::ViewContext ctx{id, tree};
    EXPECT_EQ(s.on_event(canvas::view_event::MouseDown{{canvas::MouseButton::right(), 8, 12}}, ctx),
              canvas::EventResult::NotHandled);
    EXPECT_FALSE(s.dragging());
}

// Custom ticks at 0, 0.5 and 1. within(0.1) leaves 0.3 unchanged, since 0.5 is 0.2 away, but pulls
// 0.45 to 0.5. The nearest rule sends 0.8 to 1.
TEST_F(RangeSliderTest, SnappingToTicks) {
    struct Case {
        TickSnap snap;
        float raw;
        float expected;
    };
    const Case cases[] = {
        {TickSnap::nearest(), 0.25f, 0.0f},  // the first of two equally near ticks
        {TickSnap::nearest(), 0.8f, 1.0f},     {TickSnap::within(0.1f), 0.3f, 0.3f},
        {TickSnap::within(0.1f), 0.45f, 0.5f}, {TickSnap::none(), 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        TickConfig config;
        config.placement = TickPlacement::custom({0, 0.5f, 1});
        config.snap = c.snap;
        // A fresh slider per case, so each snap setting is tested alone.
        RangeSliderState& s = mount(RangeSlider(value, 0.0f, 1.0f).with_ticks(config));
        // Track 200 long from x 8: value v sits at x = 8 + 200 v.
        s.update_value_from_position(8 + 200 * c.raw, 216);
        reactive::flush_sync();
        EXPECT_NEAR(value.get_untracked(), c.expected, 1e-6f) << c.raw;
    }
}

// Ticks every 50 over 0..100 give 0, 50 and 100, each drawn above and below, making six rects.
// With value 50 the thumb centre sits at x 108.
TEST_F(RangeSliderTest, PaintsTicksTrackProgressAndThumb) {
    TickConfig config;
    config.placement = TickPlacement::every(50);
    config.position = TickPosition::Both;
    value.set(50);
    mount(RangeSlider(value, 0.0f, 100.0f)
              .with_ticks(config)
              .with_track_fill(TrackFill::progress({1, 0, 0, 1}, {0.8f, 0.8f, 0.8f, 1}))
              .with_thumb_fill(ThumbFill::outline(2, {0, 0, 1, 1})));
    std::vector<canvas::commands::DrawRect> tick_rects;
    std::vector<canvas::commands::DrawRoundedRect> rounded;
    for (const auto& c : renderer.commands()) {
        if (const auto* r = std::get_if<canvas::commands::DrawRect>(&c)) tick_rects.push_back(*r);
        if (const auto* r = std::get_if<canvas::commands::DrawRoundedRect>(&c)) {
            rounded.push_back(*r);
        }
    }
    ASSERT_EQ(tick_rects.size(), 6u);  // three ticks, above and below
    // 7.5 is the first tick's centre x of 8 less half its width. Its top is the track top 9 less
    // the tick length.
    EXPECT_FLOAT_EQ(tick_rects[0].x, 7.5f);
    EXPECT_FLOAT_EQ(tick_rects[0].y, 9 - 6);
    // The below-track rect starts at the track's bottom edge: 9 + 6 = 15.
    EXPECT_FLOAT_EQ(tick_rects[1].y, 15);
    // Index 4 is the tick at 100 above the track: 8 + 200 − 0.5.
    EXPECT_FLOAT_EQ(tick_rects[4].x, 207.5f);

    // Three rounded rects in order: the whole track, the progress fill and the thumb.
    ASSERT_EQ(rounded.size(), 3u);
    EXPECT_EQ(rounded[0].width, 216.0f);  // the whole track
    EXPECT_EQ(rounded[0].fill_color, (canvas::Color{0.8f, 0.8f, 0.8f, 1}));
    EXPECT_EQ(rounded[1].width, 108.0f);  // filled to the thumb centre
    EXPECT_EQ(rounded[1].radius_top_right, 0.0f);
    EXPECT_EQ(rounded[1].radius_top_left, 3.0f);
    // The thumb's left edge is 108 − 8 and its top is 12 − 8. A round corner radius on a 16 thumb
    // is 8.
    EXPECT_EQ(rounded[2].x, 100.0f);  // the thumb, outlined
    EXPECT_EQ(rounded[2].y, 4.0f);
    EXPECT_EQ(rounded[2].border_width, 2.0f);
    EXPECT_EQ(rounded[2].fill_color.a, 0.0f);
    EXPECT_EQ(rounded[2].radius_top_left, 8.0f);
}

// The move lands exactly on the thumb centre (108, 12). A move to x 150 is 42 away, more than the
// radius of 8.
TEST_F(RangeSliderTest, HoverFollowsTheThumbAndStaysUntilTheNextMove) {
    value.set(50);
    const ThumbFill active = ThumbFill::solid({1, 1, 0, 1});
    RangeSliderState& s = mount(RangeSlider(value, 0.0f, 100.0f).with_thumb_active_fill(active));
    tree.handle_mouse_move(108, 12);
    EXPECT_TRUE(s.hovered());
    // Repainting after the hover switches the thumb to its active fill. It is the last rounded
    // rect drawn.
    frame();
    std::optional<canvas::commands::DrawRoundedRect> thumb;  // the last one painted
    for (const auto& c : renderer.commands()) {
        if (const auto* r = std::get_if<canvas::commands::DrawRoundedRect>(&c)) thumb = *r;
    }
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->fill_color, active.color);
    tree.handle_mouse_move(150, 12);
    EXPECT_FALSE(s.hovered());
    tree.handle_mouse_move(108, 12);
    // Without a capture, a move outside the view never reaches the slider, so the earlier hover
    // stays.
    tree.handle_mouse_move(108, 300);  // leaves the slider: no move over it, hover kept
    EXPECT_TRUE(s.hovered());
}

TEST_F(RangeSliderTest, SetValueAndGetValueAsAValueHolder) {
    RangeSliderState& s = mount(RangeSlider(value, 0.0f, 100.0f));
    struct Case {
        const char* text;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"abc", "Invalid number: invalid float literal"},
        {"", "Invalid number: cannot parse float from empty string"},
        {"150", "Value 150 is out of range [0, 100]"},
        {"-0.5", "Value -0.5 is out of range [0, 100]"},
        {"nan", "Invalid number: nan is not finite"},
        {"inf", "Invalid number: inf is not finite"},
        {"1e39", "Invalid number: 1e39 is not finite"},
        {"42", std::nullopt},
        {"+1.5", std::nullopt},
    };
    // The value is reset to 7 before each case. A refusal must leave it at 7, and an accepted text
    // must change it.
    for (const Case& c : cases) {
        value.set(7);
        reactive::flush_sync();
        const auto result = s.execute_semop(canvas::SemOp::set_value(c.text));
        if (c.error) {
            EXPECT_EQ(result, SemOpResult::failure(*c.error)) << c.text;
            EXPECT_EQ(value.get_untracked(), 7.0f) << c.text;
        } else {
            EXPECT_EQ(result, SemOpResult::ok()) << c.text;
            EXPECT_NE(value.get_untracked(), 7.0f) << c.text;
        }
    }
    // GetValue answers with the value's shortest display text as a JSON string.
    value.set(1.5f);
    EXPECT_EQ(s.execute_semop(canvas::SemOp(canvas::SemOpKind::GetValue)),
              SemOpResult::ok(json("1.5")));
    // Focus is not a value-holder operation, so it comes back unsupported under its name.
    EXPECT_EQ(s.execute_semop(canvas::SemOp(canvas::SemOpKind::Focus)),
              SemOpResult::unsupported("focus"));
}

TEST_F(RangeSliderTest, OwnOperationsClampAndRefuseBadParameters) {
    RangeSliderState& s = mount(RangeSlider(value, 0.0f, 100.0f));
    // Each case starts from a freshly flushed start value. The local-op writes flush themselves,
    // so the value can be read straight after.
    auto run = [&](float start, std::string_view name, canvas::SemOpParams params) {
        value.set(start);
        reactive::flush_sync();
        const auto result = s.execute_local_semop(name, params);
        return std::pair(result, value.get_untracked());
    };
    struct Case {
        float start;
        std::string_view name;
        canvas::SemOpParams params;
        SemOpResult result;
        float value;
    };
    const std::vector<Case> cases = {
        {99.5f, "increment", {}, SemOpResult::ok(), 100},
        {2, "decrement", {{"step", json(5)}}, SemOpResult::ok(), 0},
        {50, "increment", {{"step", json(2.5)}}, SemOpResult::ok(), 52.5f},
        // A negative step cannot carry the value out of the range either way.
        {2, "increment", {{"step", json(-5)}}, SemOpResult::ok(), 0},
        {98, "decrement", {{"step", json(-5)}}, SemOpResult::ok(), 100},
        {50,
         "increment",
         {{"step", json("big")}},
         SemOpResult::failure("Parameter 'step' must be a number"),
         50},
        {50,
         "increment",
         {{"step", json(std::numeric_limits<double>::infinity())}},
         SemOpResult::failure("Parameter 'step' must be a finite number"),
         50},
        {50,
         "decrement",
         {{"step", json(1e300)}},
         SemOpResult::failure("Parameter 'step' must be a finite number"),
         50},
        {50, "set_normalized", {{"value", json(0.25)}}, SemOpResult::ok(), 25},
        {50, "set_normalized", {{"value", json(3)}}, SemOpResult::ok(), 100},
        {50, "set_normalized", {}, SemOpResult::failure("Missing required parameter 'value'"), 50},
        {50,
         "set_normalized",
         {{"value", json("half")}},
         SemOpResult::failure("Parameter 'value' must be a number"),
         50},
        {50,
         "set_normalized",
         {{"value", json(std::nan(""))}},
         SemOpResult::failure("Parameter 'value' must be a finite number"),
         50},
        {25, "get_normalized", {}, SemOpResult::ok(json(0.25)), 25},
        {25, "get_min", {}, SemOpResult::ok(json(0)), 25},
        {25, "get_max", {}, SemOpResult::ok(json(100)), 25},
        {25, "get_range", {}, SemOpResult::ok(json{{"min", 0}, {"max", 100}}), 25},
        {25, "explode", {}, SemOpResult::unsupported("explode"), 25},
    };
    for (const Case& c : cases) {
        const auto [result, after] = run(c.start, c.name, c.params);
        EXPECT_EQ(result, c.result) << c.name << " " << c.start;
        EXPECT_FLOAT_EQ(after, c.value) << c.name << " " << c.start;
    }

    // With a flat range, get_normalized answers 0. With an infinite max, get_max answers null,
    // because json_number does not pass non-finite floats.
    RangeSliderState& flat = mount(RangeSlider(value, 5.0f, 5.0f));
    EXPECT_EQ(flat.execute_local_semop("get_normalized", {}), SemOpResult::ok(json(0)));
    RangeSliderState& open =
        mount(RangeSlider(value, 0.0f, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(open.execute_local_semop("get_max", {}), SemOpResult::ok(json(nullptr)));
}

TEST(RangeSliderSemops, Descriptors) {
    const auto ops = range_slider_semops();
    std::vector<std::string_view> names;
    for (const auto& d : ops) names.push_back(d.name);
    // Value-holder operations come first, then the slider's own seven in their fixed order.
    EXPECT_EQ(names, (std::vector<std::string_view>{"get_value", "set_value", "increment",
                                                    "decrement", "get_min", "get_max", "get_range",
                                                    "set_normalized", "get_normalized"}));
    const auto& increment = ops[2];
    EXPECT_EQ(increment.label, "Increment");
    EXPECT_EQ(increment.description, "Increase value by a step amount");
    EXPECT_EQ(increment.provider, std::optional<std::string_view>("zelkor_range_slider"));
    ASSERT_EQ(increment.params.size(), 1u);
    EXPECT_EQ(increment.params[0].name, "step");
    EXPECT_EQ(increment.params[0].description, "Amount to increment (default: 1.0)");
    EXPECT_EQ(increment.params[0].kind, canvas::SemOpValueKind::Float);
    EXPECT_FALSE(increment.params[0].required);
    EXPECT_EQ(increment.returns, std::nullopt);
    const auto& set_normalized = ops[7];
    EXPECT_TRUE(set_normalized.params[0].required);
    EXPECT_EQ(set_normalized.params[0].description, "Value as fraction (0.0 = min, 1.0 = max)");
    EXPECT_EQ(ops[4].returns, std::optional(canvas::SemOpValueKind::Number));
    EXPECT_EQ(ops[6].label, "Get Range");
    // The shortest-text round trip makes 0.1f compare equal to the JSON double 0.1.
    EXPECT_EQ(json_number(0.1f), json(0.1));
}

}  // namespace
}  // namespace zelkor::range_slider
