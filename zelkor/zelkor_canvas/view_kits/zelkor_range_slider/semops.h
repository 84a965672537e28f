#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/semops/semop_descriptor.h"
#include "zelkor/zelkor_canvas/semops/semop_result.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// The slider's operations for scripts: the value-holder pair and seven of its own. Writes
// flush the reactive system at once, so a script reads the new value in its next step.
namespace zelkor::range_slider {

class RangeSliderState;

// The value-holder descriptors, then increment, decrement, get_min, get_max, get_range,
// set_normalized and get_normalized.
std::vector<canvas::SemOpDescriptor> range_slider_semops();

canvas::SemOpResult execute_range_slider_local_semop(RangeSliderState& state, std::string_view name,
                                                     const canvas::SemOpParams& params);

// A float as a JSON number in its shortest round-trip form; null when not finite.
nlohmann::json json_number(float value);

}  // namespace zelkor::range_slider
