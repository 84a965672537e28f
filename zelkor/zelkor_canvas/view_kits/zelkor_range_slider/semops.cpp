/*
 * Runs the slider's scripted operations: stepping the value, setting it as a fraction of the
 * range, and reading back min, max, range and fraction. The descriptor list advertises the
 * value-holder operations first and then these seven, in the order the tests index by. Execution
 * reads min, max and value once on entry, picks a branch by name, and writes only through
 * write_value_now, so each change is flushed before the result returns. Parameters are checked by
 * number_param and results pass through json_number, so non-finite floats never reach a script as
 * numbers.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/semops.h"

#include <fmt/format.h>

#include <cmath>
#include <expected>
#include <string>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_canvas/semops/capabilities.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_range_slider/range_slider.h"

namespace zelkor::range_slider {
namespace {

using canvas::SemOpResult;
using canvas::SemOpValueKind;

// Set as the provider of every descriptor built here.
constexpr std::string_view GROUP = "zelkor_range_slider";

// A numeric parameter: `fallback` when absent and not required; an error text when missing
// but required, not a number, or not finite.
std::expected<float, std::string> number_param(const canvas::SemOpParams& params,
                                               const std::string& name, bool required,
                                               float fallback) {
    const auto it = params.find(name);
    // An explicit JSON null counts the same as a missing parameter.
    if (it == params.end() || it->second.is_null()) {
        if (required) return std::unexpected(fmt::format("Missing required parameter '{}'", name));
        return fallback;
    }
    if (!it->second.is_number()) {
        return std::unexpected(fmt::format("Parameter '{}' must be a number", name));
    }
    // JSON integers pass is_number too and are read as doubles. The finite check runs after
    // narrowing to float, so a step of 1e300 is refused as not finite.
    const auto value = static_cast<float>(it->second.get<double>());
    if (!std::isfinite(value)) {
        return std::unexpected(fmt::format("Parameter '{}' must be a finite number", name));
    }
    return value;
}

}  // namespace

// NaN and infinities become JSON null; an infinite max, for instance, reads back as null.
nlohmann::json json_number(float value) {
    if (!std::isfinite(value)) return nullptr;
    // Through the shortest text, so 0.1f answers 0.1 rather than its double expansion.
    return std::stod(base::display(value));
}

std::vector<canvas::SemOpDescriptor> range_slider_semops() {
    // The value-holder descriptors come first, so increment sits at index 2 and set_normalized at
    // index 7.
    auto ops = canvas::value_holder_semops();
    // Every descriptor shares the builder steps of label, description and provider. Params and
    // return kind are added per operation.
    auto op = [](std::string_view name, std::string_view label, std::string_view description) {
        return canvas::SemOpDescriptorBuilder(name)
            .label(label)
            .description(description)
            .provider(GROUP);
    };
    ops.push_back(
        op("increment", "Increment", "Increase value by a step amount")
            .param("step", "Amount to increment (default: 1.0)", SemOpValueKind::Float, false)
            .build());
    ops.push_back(
        op("decrement", "Decrement", "Decrease value by a step amount")
            .param("step", "Amount to decrement (default: 1.0)", SemOpValueKind::Float, false)
            .build());
    ops.push_back(op("get_min", "Get Minimum", "Returns the minimum value of the range")
                      .returns(SemOpValueKind::Number)
                      .build());
    ops.push_back(op("get_max", "Get Maximum", "Returns the maximum value of the range")
                      .returns(SemOpValueKind::Number)
                      .build());
    ops.push_back(op("get_range", "Get Range", "Returns the full range as [min, max]")
                      .returns(SemOpValueKind::List)
                      .build());
    ops.push_back(
        op("set_normalized", "Set Normalized", "Set value as a fraction 0.0-1.0 of the range")
            .param("value", "Value as fraction (0.0 = min, 1.0 = max)", SemOpValueKind::Float, true)
            .build());
    ops.push_back(
        op("get_normalized", "Get Normalized", "Get value as a fraction 0.0-1.0 of the range")
            .returns(SemOpValueKind::Number)
            .build());
    return ops;
}

SemOpResult execute_range_slider_local_semop(RangeSliderState& state, std::string_view name,
                                             const canvas::SemOpParams& params) {
    // Read once before dispatch, so each operation works on one consistent snapshot.
    const float min = state.read_min();
    const float max = state.read_max();
    const float value = state.read_value();
    // Within the range on both sides, whichever way the step goes.
    auto clamp_range = [&](float v) { return std::fmin(max, std::fmax(min, v)); };

    // The step defaults to 1 and may be negative: increment by −5 from 2 clamps to 0. From 99.5, a
    // plain increment reaches 100.5 and is clamped to 100.
    if (name == "increment" || name == "decrement") {
        const auto step = number_param(params, "step", false, 1.0f);
        if (!step) return SemOpResult::failure(step.error());
        const float moved = name == "increment" ? value + *step : value - *step;
        state.write_value_now(clamp_range(moved));
        return SemOpResult::ok();
    }
    if (name == "set_normalized") {
        const auto fraction = number_param(params, "value", true, 0.0f);
        if (!fraction) return SemOpResult::failure(fraction.error());
        // The fraction itself is clamped to [0, 1] before scaling: 3 becomes 1, giving max. Over
        // 0..100, 0.25 gives 25.
        state.write_value_now(min + (max - min) * std::fmin(1.0f, std::fmax(0.0f, *fraction)));
        return SemOpResult::ok();
    }
    if (name == "get_min") return SemOpResult::ok(json_number(min));
    if (name == "get_max") return SemOpResult::ok(json_number(max));
    if (name == "get_range") {
        return SemOpResult::ok(
            nlohmann::json{{"min", json_number(min)}, {"max", json_number(max)}});
    }
    if (name == "get_normalized") {
        const float range = max - min;
        // An empty or inverted range reports 0 instead of dividing by zero or a negative span. The
        // value is not clamped, so one outside the range gives a fraction outside [0, 1].
        return SemOpResult::ok(json_number(range > 0.0f ? (value - min) / range : 0.0f));
    }
    // Unknown names come back unsupported under their own name, for example "explode".
    return SemOpResult::unsupported(name);
}

}  // namespace zelkor::range_slider
